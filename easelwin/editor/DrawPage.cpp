#include "DrawPage.h"

#include "SDIMain.h"

#include <QApplication>
#include <QListWidget>

void TDrawPage::Build(QWidget* page)
{
    Draw_LB1 = AddList(page, "Draw_LB1", Texts(kDrawModeNames, 21));
    Draw_LB2 = AddList(page, "Draw_LB2", Texts(kColourSourceNames, 6));
}

bool TDrawPage::Prepare()
{
    Form.ReadChannelSettings();
    Form.ShapeMenuItem = Form.CheckedShapeItem();
    return Form.PrepareDraw();
}

void TDrawPage::ApplyToImage()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Form.ReadChannelSettings();
    Form.ImgDrawClick();
    QApplication::restoreOverrideCursor();
}
