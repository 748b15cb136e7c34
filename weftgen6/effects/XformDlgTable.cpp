#include "XformDlgTable.h"

#include "ColorTVDlg.h"
#include "FilSpec.h"
#include "MosaicDlg.h"
#include "Utils.h"

namespace {

// Runs dialog Dlg on a copy of effect N's record (Dlg's member `copy`); on
// OK the copy comes back whole and a cleared wizard flag clears the
// wizard-all flag.
template <int N, typename Dlg, XformRecord<N> Dlg::*copy>
bool RunParamsDialog(CFilSpec& spec, QWidget* parent)
{
    Dlg dlg(parent);
    dlg.*copy = RecordOf<N>(spec);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    RecordOf<N>(spec) = dlg.*copy;
    if (const int32_t* flag = spec.WizardFlag(N); flag && !*flag)
        spec.m_bWizardChoosesAll = 0;
    return true;
}

const struct {
    int effect;
    XformDialogRunner run;
} kDialogs[] = {
    {4, RunParamsDialog<4, CColorTVDlg, &CColorTVDlg::m_ColorTV>},
    {27, RunParamsDialog<27, CMosaicDlg, &CMosaicDlg::m_Mosaic>},
};

} // namespace

XformDialogRunner GetXformDialog(int effect)
{
    for (const auto& d : kDialogs)
        if (d.effect == effect)
            return d.run;
    return nullptr;
}

bool CFilSpec::OpenChooseParams(QWidget* parent)
{
    if (const XformDialogRunner run = GetXformDialog(m_iType))
        return run(*this, parent);
    AlertBox("CFilSpec::OCP, Xforms %d not\n(yet) supported", m_iType);
    return false;
}
