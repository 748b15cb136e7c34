#include "DrawPage.h"

#include "SDIMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

void TDrawPage::Build(QWidget* page)
{
    Draw_LB1 = AddList(page, "Draw_LB1", Texts(kDrawModeNames, 21));
    Draw_rbt1 = new QRadioButton("Complement", page);
    Draw_rbt1->setObjectName("Draw_rbt1");
    // A switch of its own: a click turns it on and off.
    Draw_rbt1->setAutoExclusive(false);
    Draw_ed1 = new QSpinBox(page);
    Draw_ed1->setObjectName("Draw_ed1");
    // Beyond eight bits either way a shift leaves nothing of the pixel.
    Draw_ed1->setRange(-8, 8);
    Draw_ed1->setValue(0);
    auto* options = new QWidget(page);
    auto* form = new QFormLayout(options);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(Draw_rbt1);
    form->addRow("Bit shifting", Draw_ed1);
    page->layout()->addWidget(options);

    page->layout()->addWidget(new QLabel("Color choice", page));
    Draw_LB2 = AddList(page, "Draw_LB2", Texts(kColourSourceNames, 6));
    // The six sources show whole; the room left goes to the modes.
    Draw_LB2->setFixedHeight(Draw_LB2->sizeHintForRow(0) * Draw_LB2->count() + 2 * Draw_LB2->frameWidth() + 2);
    static_cast<QVBoxLayout*>(page->layout())->setStretchFactor(Draw_LB1, 1);
    Draw_chk1 = new QCheckBox("Wrap FH", page);
    Draw_chk1->setObjectName("Draw_chk1");
    page->layout()->addWidget(Draw_chk1);
}

void TDrawPage::ReadControls()
{
    DrawPageSettings& s = Form.DrawPage;
    // A list with nothing chosen keeps its item count as its choice: that
    // paints as the first item.
    const int mode = ListTag(Draw_LB1), source = ListTag(Draw_LB2);
    s.DrawMode = mode < Draw_LB1->count() ? mode : 0;
    s.ColorSource = source < Draw_LB2->count() ? source : 0;
    s.DrawComplement = Draw_rbt1->isChecked();
    s.DrawModeParam = Draw_ed1->value();
    s.WrapStroke = Draw_chk1->isChecked();
}

bool TDrawPage::Prepare()
{
    Form.ReadChannelSettings();
    ReadControls();
    Form.ShapeMenuItem = Form.CheckedShapeItem();
    return Form.PrepareDraw();
}

void TDrawPage::ApplyToImage()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Form.ReadChannelSettings();
    ReadControls();
    Form.ImgDrawClick();
    QApplication::restoreOverrideCursor();
}
