#include "IplPage.h"

#include "SDIMain.h"

#include <QApplication>

TIplPage::TIplPage(TEaselwinForm& form, int32_t actionKind) : TToolPage(form), Frame(form, actionKind) {}

TIplPageFrame::Outcome TIplPage::ApplyFrame(bool wrap, bool banded)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Prepare();
    Form.PushUndo();
    const TIplPageFrame::Outcome outcome = Frame.WholePicture(Frame.Installed(), wrap, banded);
    Form.RefreshView();
    QApplication::restoreOverrideCursor();
    return outcome;
}
