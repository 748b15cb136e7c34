/*
 * Maps effect numbers to dialog runners in an array built at compile time, and runs the one for a
 * specification's current effect. Each included dialog header may specialise XformDialog for its
 * number; RunnerOf turns that into an instance of RunParamsDialog, or a null entry where there is
 * none. OpenChooseParams looks up the runner, which edits a copy of the record and writes it back
 * on OK.
 */
#include "XformDlgTable.h"

#include "DiceDlg.h"
#include "EmbroideryDlg.h"
#include "FendlawDlg.h"
#include "FilSpec.h"
#include "FlowersDlg.h"
#include "OpArtDlg.h"
#include "SpiderWebDlg.h"
#include "StarDustDlg.h"
#include "Utils.h"

#include <array>
#include <utility>

// The effect dialogs of this build: one line each.
#include "BanyaDlg.h"
#include "BlueChinaDlg.h"
#include "BubbleDlg.h"
#include "CloudsDlg.h"
#include "ColorTVDlg.h"
#include "CrossStitchDlg.h"
#include "DalmationDlg.h"
#include "CrazyPavingDlg.h"
#include "CubistDlg.h"
#include "DrubwickDlg.h"
#include "EthnicDlg.h"
#include "ExplodeDlg.h"
#include "FallenLeavesDlg.h"
#include "FallenLettersDlg.h"
#include "FuturistDlg.h"
#include "HaaisiDlg.h"
#include "ImageChaosDlg.h"
#include "IndigoDlg.h"
#include "IvyDlg.h"
#include "LiquidEnergyDlg.h"
#include "MadPainterDlg.h"
#include "MistDlg.h"
#include "MosaicDlg.h"
#include "NetDlg.h"
#include "NumberPuzzleDlg.h"
#include "OldFilmDlg.h"
#include "PearlsDlg.h"
#include "PeelingPlasterDlg.h"
#include "PopArtDlg.h"
#include "PhasesDlg.h"
#include "PrimitiveArtDlg.h"
#include "QuivenneDlg.h"
#include "ReliefMapDlg.h"
#include "SwarmsDlg.h"
#include "TeknoFragDlg.h"
#include "TextDlg.h"
#include "VessalineGostrelDlg.h"
#include "VorticistDlg.h"
#include "WarpPrintDlg.h"
#include "WebFadeDlg.h"
#include "WelkrinDlg.h"
#include "WoodDlg.h"
#include "ZemvoDlg.h"

namespace {

// Runs dialog Dlg on a copy of effect N's record (Dlg's member `copy`); on
// OK the copy comes back whole and a cleared wizard flag clears the
// wizard-all flag.
template <int N, typename Dlg, XformRecord<N> Dlg::*copy>
bool RunParamsDialog(CFilSpec& spec, QWidget* parent)
{
    Dlg dlg(parent);
    dlg.*copy = RecordOf<N>(spec);
    // On Cancel the edited copy dies with the dialog and the specification is left as it was.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    RecordOf<N>(spec) = dlg.*copy;
    // The flag is read after the record is stored, so it shows the user's new choice. A null
    // pointer means there is no flag to consult, and the wizard-all setting stays.
    if (const int32_t* flag = spec.WizardFlag(N); flag && !*flag)
        spec.m_bWizardChoosesAll = 0;
    return true;
}

template <int N>
constexpr XformDialogRunner RunnerOf()
{
    // The primary template has no Dlg, so this test tells whether a specialisation exists. Number
    // 48 yields the runner for CWebFadeDlg. The specialisation must be visible before the table
    // below is built, hence the includes at the top.
    if constexpr (requires { typename XformDialog<N>::Dlg; })
        return RunParamsDialog<N, typename XformDialog<N>::Dlg, XformDialog<N>::kRecord>;
    else
        return nullptr;
}

template <int... N>
constexpr std::array<XformDialogRunner, NUM_XFORMS> Runners(std::integer_sequence<int, N...>)
{
    // The pack expands in order from 0, so the entry at index N belongs to effect N.
    return {RunnerOf<N>()...};
}

constexpr std::array<XformDialogRunner, NUM_XFORMS> kDialogs = Runners(std::make_integer_sequence<int, NUM_XFORMS>{});

} // namespace

XformDialogRunner GetXformDialog(int effect)
{
    // The range is checked before the conversion to size_t, where a negative number would become a
    // huge index.
    return effect >= 0 && effect < NUM_XFORMS ? kDialogs[size_t(effect)] : nullptr;
}

bool OpenChooseParams(CFilSpec& spec, QWidget* parent)
{
    if (const XformDialogRunner run = GetXformDialog(spec.GetType()))
        return run(spec, parent);
    // An effect without a dialog returns false just as Cancel does, so only the message tells the
    // two apart.
    AlertBox("CFilSpec::OCP, Xforms %d not\n(yet) supported", spec.GetType());
    return false;
}
