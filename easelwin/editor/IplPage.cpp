#include "IplPage.h"

#include "SDIMain.h"

#include <QApplication>

TIplPage::TIplPage(TEaselwinForm& form, int32_t actionKind) : TToolPage(form), Frame(form, actionKind) {}

TIplPageFrame::Outcome TIplPage::ApplyFrame(bool wrap, bool banded)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Prepare();
    // The pass writes every row of the work copy before anything reads it,
    // so the ring may keep the work copy's block instead of a copy of it.
    IplImage* old = Form.PushUndoTakingWork() ? Form.NewestClone() : nullptr;
    const TIplPageFrame::Outcome outcome = Frame.WholePicture(Frame.Installed(), wrap, banded, old);
    Form.RefreshView();
    QApplication::restoreOverrideCursor();
    return outcome;
}
