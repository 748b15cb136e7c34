/*
 * Holds the chosen effect, the settings records of all effects, the seed and the pictures to work
 * on, and sends each request to the code of the current type. The type comes from a caller or from
 * WizardChooses; the settings come from a dialog or from AutoChooseParams. Drawing needs SetDCs
 * first, then Apply, which seeds the random numbers and runs the generator. The switches for the
 * dialog, the random choice, the check and the drawing handle effect 4; they refuse other effects,
 * mostly with an alert box.
 */
#include "FilSpec.h"

#include "ColorTVDlg.h"
#include "Log.h"
#include "Utils.h"

#include <ctime>

CFilSpec::CFilSpec()
{
    // The records' own constructors have run in member order; the ones that
    // draw random numbers do so there.
    m_bWizardChoosesAll = 1;
    m_iSeed = 0;
    // With this type Apply() returns false, so a new specification draws nothing until an effect
    // has been set.
    m_iType = NULLFILTER;
}

// Returns a pointer into this object, valid only as long as the object lives. Effect 48 has no
// case and gives null, as does any number outside the table, so callers must test the result.
int32_t* CFilSpec::WizardFlag(int effect)
{
    switch (effect) {
    case 0: return &m_Banya.m_iWizardChooses;
    case 1: return &m_BlueChina.m_iWizardChooses;
    case 2: return &m_Bubble.m_iWizardChooses;
    case 3: return &m_Clouds.m_iWizardChooses;
    case 4: return &m_ColorTV.m_iWizardChooses;
    case 5: return &m_CrazyPaving.m_iWizardChooses;
    case 6: return &m_CrossStitch.m_iWizardChooses;
    case 7: return &m_Cubist.m_iWizardChooses;
    case 8: return &m_Dalmation.m_iWizardChooses;
    case 9: return &m_Dice.m_iWizardChooses;
    case 10: return &m_Embroidery.m_iWizardChooses;
    case 11: return &m_Ethnic.m_iWizardChooses;
    case 12: return &m_Explode.m_iWizardChooses;
    case 13: return &m_FallenLeaves.m_iWizardChooses;
    case 14: return &m_FallenLetters.m_iWizardChooses;
    case 15: return &m_Flowers.m_iWizardChooses;
    case 16: return &m_Futurist.m_iWizardChooses;
    case 17: return &m_Haaisi.m_iWizardChooses;
    case 18: return &m_ImageChaos.m_iWizardChooses;
    case 19: return &m_Indigo.m_iWizardChooses;
    case 20: return &m_Ivy.m_iWizardChooses;
    case 21: return &m_Zemvo.m_iWizardChooses;
    case 22: return &m_LiquidEnergy.m_iWizardChooses;
    case 23: return &m_MadPainter.m_iWizardChooses;
    case 24: return &m_VessalineGostrel.m_iWizardChooses;
    case 25: return &m_Mist.m_iWizardChooses;
    case 26: return &m_Fendlaw.m_iWizardChooses;
    case 27: return &m_Mosaic.m_iWizardChooses;
    case 28: return &m_Net.m_iWizardChooses;
    case 29: return &m_NumberPuzzle.m_iWizardChooses;
    case 30: return &m_OldFilm.m_iWizardChooses;
    case 31: return &m_OpArt.m_iWizardChooses;
    case 32: return &m_Pearls.m_iWizardChooses;
    case 33: return &m_PeelingPlaster.m_iWizardChooses;
    case 34: return &m_Phases.m_iWizardChooses;
    case 35: return &m_Drubwick.m_iWizardChooses;
    case 36: return &m_PopArt.m_iWizardChooses;
    case 37: return &m_PrimitiveArt.m_iWizardChooses;
    case 38: return &m_ReliefMap.m_iWizardChooses;
    case 39: return &m_Quivenne.m_iWizardChooses;
    case 40: return &m_SpiderWeb.m_iWizardChooses;
    case 41: return &m_StarDust.m_iWizardChooses;
    case 42: return &m_Swarms.m_iWizardChooses;
    case 43: return &m_TeknoFrag.m_iWizardChooses;
    case 44: return &m_Text.m_iWizardChooses;
    case 45: return &m_Welkrin.m_iWizardChooses;
    case 46: return &m_Vorticist.m_iWizardChooses;
    case 47: return &m_WarpPrint.m_iWizardChooses;
    case 49: return &m_Wood.m_iWizardChooses;
    default: return nullptr;
    }
}

namespace {

// Runs an effect's settings dialog on a copy of its record; on OK the copy
// comes back whole and a cleared wizard flag clears the wizard-all flag.
template <typename Dlg, typename Params>
bool RunParamsDialog(Params& record, Params Dlg::*copy, int& wizardAll)
{
    Dlg dlg;
    // The dialog edits its own copy, so Cancel has nothing to undo in the record.
    dlg.*copy = record;
    if (dlg.exec() != QDialog::Accepted)
        return false;
    record = dlg.*copy;
    // A cleared flag means the user set the values by hand. If the wizard-all flag stayed on, the
    // next AutoChooseParams would turn this record's flag on again and overwrite those values.
    if (!record.m_iWizardChooses)
        wizardAll = 0;
    return true;
}

} // namespace

bool CFilSpec::OpenChooseParams()
{
    switch (m_iType) {
    case 4: return RunParamsDialog(m_ColorTV, &CColorTVDlg::m_ColorTV, m_bWizardChoosesAll);
    default:
        AlertBox("CFilSpec::OCP, Xforms %d not\n(yet) supported", m_iType);
        return false;
    }
}

// Finds the lowest count, then draws at random until an effect with that count comes up, so that
// ties aren't always won by the lowest number. With counts of 2 everywhere but 1 for effects 7 and
// 12, only 7 or 12 is accepted. The 5001st draw is taken whatever its count, which guarantees an
// end even if no count matches, as when all are above 64000.
int CFilSpec::ChooseLeastUsedType(const int usage[NUM_XFORMS]) const
{
    int least = 64000;
    for (int i = 0; i < NUM_XFORMS; ++i)
        if (usage[i] < least)
            least = usage[i];
    int k = 0;
    for (int draws = 1;; ++draws) {
        k = RandomInt(0, NUM_XFORMS - 1);
        if (draws > 5000 || usage[k] == least)
            return k;
    }
}

void CFilSpec::WizardChooses(const int usage[NUM_XFORMS], bool vignette)
{
    // The type must be set first, because the random choice of the mix below depends on it.
    m_iType = ChooseLeastUsedType(usage);
    if (vignette) {
        m_Mix.m_iMixType = 9;
        m_Mix.m_iPercentOrig = 80;
        m_Mix.m_iMixSharpness = 48;
    } else {
        m_Mix.AutoChoose(m_iType);
    }
    SetAllWizardFlags(1);
    m_Hsv.Reset();
    // The selection is reset first, so nothing of the previous one remains; a draw above 80,
    // roughly one in five, then inverts it.
    if (RandomInt(0, 100) > 80)
        m_Hsv.SetInvert(true);
}

void CFilSpec::SetAllWizardFlags(int value)
{
    m_bWizardChoosesAll = value;
    for (int i = 0; i < NUM_XFORMS; ++i)
        if (int32_t* flag = WizardFlag(i))
            *flag = 1;
}

// The original picture is only tested for null here; without one, nothing is chosen or changed.
void CFilSpec::AutoChooseParams(const CDADC* original)
{
    if (!original) {
        AlertBox("No original image approach");
        return;
    }
    // While the wizard decides everything, the flags are turned on again at each call, so a record
    // set by hand earlier is chosen anew too.
    if (m_bWizardChoosesAll)
        SetAllWizardFlags(1);
    const int type = m_iType;
    // Leaving here keeps effect 48 from the alert box of the switch below.
    if (type == 48)
        return; // Web Fade has no random choice
    if (type == NULLFILTER) {
        TheLog().Log(0, "Trying to choose NULLFILTER params");
        return;
    }
    switch (type) {
    case 4:
        // A record whose flag is off keeps the values the user gave it.
        if (m_ColorTV.m_iWizardChooses)
            m_ColorTV.AutoChoose();
        break;
    default: AlertBox("ACP::Xform %d not\n(yet) supported", type); break;
    }
    // The random choice must not change the effect. If it did, the change is reported and the type
    // from the start of the call is put back.
    if (m_iType != type) {
        AlertBox("Name change in Autochoose(%d-->%d)", type, m_iType);
        m_iType = type;
    }
}

// The size isn't used by the one check there is. The null effect falls through to the alert box
// and gives false.
bool CFilSpec::GoodParams(SIZE)
{
    switch (m_iType) {
    case 4: return m_ColorTV.GoodParams();
    default: break;
    }
    AlertBox("CFilSpec::Effect %d not\n(yet) supported, ::GoodParams", m_iType);
    return false;
}

void CFilSpec::NewSeed()
{
    // clock() lets two calls within the same second give different seeds. The sum is unsigned
    // because it may wrap around, which would be undefined for a signed int.
    m_iSeed = int(uint32_t(std::time(nullptr)) + uint32_t(std::clock()));
}

// Takes all three pictures or none: if one is null, the context keeps what it had.
void CFilSpec::SetDCs(CDADC* view, CDADC* drawing, CDADC* original)
{
    if (!view || !drawing || !original) {
        AlertBox("Bad DC in CFilSpec::SetDCs()\nin=%p out=%p drw=%p", static_cast<void*>(original),
                 static_cast<void*>(drawing), static_cast<void*>(view));
        return;
    }
    m_Context.pdcDrw = view;
    m_Context.pdcFil = drawing;
    m_Context.pdcIn = original;
}

bool CFilSpec::Apply()
{
    return ApplyWith([](CFilSpec& spec) {
        switch (spec.m_iType) {
        // The null effect is a valid choice with nothing to draw, so it returns without an alert
        // box.
        case NULLFILTER: return false;
        case 4: return ApplyColorTVFilter(spec.m_ColorTV, spec.Context());
        default: break;
        }
        // Every number that reaches here is either out of range or an
        // effect whose generator has not arrived yet.
        AlertBox("FI:Xform %d,%s not \n(yet) supported", spec.m_iType, GetXformName(spec.m_iType));
        return false;
    });
}

bool CFilSpec::ApplyWith(const std::function<bool(CFilSpec&)>& generator)
{
    // The test comes before the seeding, so a refused call leaves the random numbers undisturbed.
    if (!m_Context.pdcIn || !m_Context.pdcFil || !m_Context.pdcDrw) {
        AlertBox("Bad DC in Xform.Apply()\nin=%p out=%p drw=%p", static_cast<void*>(m_Context.pdcIn),
                 static_cast<void*>(m_Context.pdcFil), static_cast<void*>(m_Context.pdcDrw));
        return false;
    }
    // The generator gets the whole specification and could change the type, so it is saved here
    // and put back afterwards.
    const int type = m_iType;
    // Seeding right before the generator makes a run repeatable: the same seed and settings draw
    // the same random numbers, whatever was drawn earlier.
    SeedRandom(uint32_t(m_iSeed));
    // Taken over at each run, so a change to m_Hsv after SetDCs still counts.
    m_Context.selection = m_Hsv;
    const bool result = generator(*this);
    m_iType = type;
    return result;
}

// Only forgets the pointer and frees no picture. Apply() refuses to draw until SetDCs() supplies a
// new one.
void CFilSpec::DeleteXformDC()
{
    if (!m_Context.pdcFil)
        AlertBox("Deleting a NULL Xform DC");
    m_Context.pdcFil = nullptr;
}
