/*
 * Runs the dialog on a copy of the selection and writes back only on acceptance, so a cancelled
 * run leaves the request untouched.
 */
#include "SelectionLink.h"

#include "HsvSelDlg.h"

#include <QDialog>

bool RunSelectionDialog(SelectionRequest& request, QWidget* parent)
{
    CHsvSelDlg dlg(parent);
    dlg.m_Hsv = request.selection;
    if (request.original)
        dlg.SetupPreviewOf(request.original);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    request.selection = dlg.m_Hsv;
    request.applyNow = dlg.m_bApplyNow;
    return true;
}
