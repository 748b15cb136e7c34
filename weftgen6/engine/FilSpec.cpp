/*
 * Builds a specification and carries out its steps on the current effect through the rows of the
 * effect table. The constructor fills the record slots; the wizard then picks an effect and a mix,
 * AutoChooseParams fills that effect's record and GoodParams checks it. Apply needs the three
 * pictures in the run context and runs the effect's generator inside ApplyWith, which does the
 * seeding.
 */
#include "FilSpec.h"

#include "Log.h"
#include "Utils.h"
#include "Xforms.h"

#include <ctime>

namespace {

// Builds the record of the slot at member position I.
template <std::size_t I>
void BuildRecord(CFilSpec& spec)
{
    using Record = XformStoredRecord<xform_detail::kSlotEffects[I]>;
    auto& slot = spec.*std::get<I>(kXformRecords);
    slot.template Fits<Record>();
    ::new (static_cast<void*>(slot.m_bytes)) Record();
}

template <std::size_t... I>
void BuildRecords(CFilSpec& spec, std::index_sequence<I...>)
{
    // In member order: two records draw random numbers as they are built.
    (BuildRecord<I>(spec), ...);
}

} // namespace

CFilSpec::CFilSpec()
{
    BuildRecords(*this, std::make_index_sequence<NUM_XFORMS>{});
    m_bWizardChoosesAll = 1;
    m_iSeed = 0;
    m_iType = NULLFILTER;
}

int32_t* CFilSpec::WizardFlag(int effect)
{
    const XformRow* row = GetXformRow(effect);
    return row && row->wizardFlag ? row->wizardFlag(*this) : nullptr;
}

int CFilSpec::ChooseLeastUsedType(const int usage[NUM_XFORMS]) const
{
    int least = 64000;
    for (int i = 0; i < NUM_XFORMS; ++i)
        if (usage[i] < least)
            least = usage[i];
    int k = 0;
    // Draws until a least-used effect turns up, so ties are settled by chance. The cap returns
    // draw 5001 whatever it is, and also ends the loop when every count is above 64000 and none
    // can match.
    for (int draws = 1;; ++draws) {
        k = RandomInt(0, NUM_XFORMS - 1);
        if (draws > 5000 || usage[k] == least)
            return k;
    }
}

void CFilSpec::WizardChooses(const int usage[NUM_XFORMS], bool vignette)
{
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
    // The values 81 to 100 pass, 20 out of 101, so about one idea in five is inverted.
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

void CFilSpec::AutoChooseParams(const CDADC* original)
{
    if (!original) {
        AlertBox("No original image approach");
        return;
    }
    if (m_bWizardChoosesAll)
        SetAllWizardFlags(1);
    // The effect gets the whole specification, so its number is kept here and put back below
    // should the choice change it.
    const int type = m_iType;
    if (type == 48)
        return; // Web Fade has no random choice
    if (type == NULLFILTER) {
        TheLog().Log(0, "Trying to choose NULLFILTER params");
        return;
    }
    const XformRow* row = GetXformRow(type);
    if (row && row->choose) {
        // A record without a flag counts as the wizard's; a flag of 0 keeps the present values
        // without a message.
        if (const int32_t* flag = WizardFlag(type); !flag || *flag) {
            XformChoice choice{m_Hsv, SIZE{original->Width(), original->Height()}, *original};
            row->choose(*this, choice);
        }
    } else {
        AlertBox("ACP::Xform %d not\n(yet) supported", type);
    }
    if (m_iType != type) {
        AlertBox("Name change in Autochoose(%d-->%d)", type, m_iType);
        m_iType = type;
    }
}

bool CFilSpec::GoodParams(SIZE originalSize)
{
    const XformRow* row = GetXformRow(m_iType);
    if (row && row->check)
        return row->check(*this, originalSize);
    AlertBox("CFilSpec::Effect %d not\n(yet) supported, ::GoodParams", m_iType);
    return false;
}

void CFilSpec::NewSeed()
{
    // Unsigned addition wraps instead of overflowing; the processor time lets two seeds taken in
    // the same second differ.
    m_iSeed = int(uint32_t(std::time(nullptr)) + uint32_t(std::clock()));
}

void CFilSpec::SetDCs(CDADC* view, CDADC* drawing, CDADC* original)
{
    // All three are set or none: one null pointer leaves the earlier pictures in place.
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
        if (spec.m_iType == NULLFILTER)
            return false;
        const XformRow* row = GetXformRow(spec.m_iType);
        if (row && row->apply)
            return row->apply(spec);
        // Every number that reaches here is either out of range or an
        // effect whose generator has not arrived yet.
        spec.Context().ReportError("FI:Xform %d,%s not \n(yet) supported", spec.m_iType,
                                   GetXformName(spec.m_iType));
        return false;
    });
}

bool CFilSpec::ApplyWith(const std::function<bool(CFilSpec&)>& generator)
{
    if (!m_Context.pdcIn || !m_Context.pdcFil || !m_Context.pdcDrw) {
        m_Context.ReportError("Bad DC in Xform.Apply()\nin=%p out=%p drw=%p", static_cast<void*>(m_Context.pdcIn),
                              static_cast<void*>(m_Context.pdcFil), static_cast<void*>(m_Context.pdcDrw));
        return false;
    }
    const int type = m_iType;
    // Seeding comes before the generator runs, so that the same seed repeats the same random
    // sequence.
    SeedRandom(uint32_t(m_iSeed));
    m_Context.selection = m_Hsv;
    const bool result = generator(*this);
    m_iType = type;
    return result;
}

void CFilSpec::DeleteXformDC()
{
    if (!m_Context.pdcFil)
        m_Context.ReportError("Deleting a NULL Xform DC");
    // Only the pointer is dropped; CFilterWorker frees the picture itself after this call.
    m_Context.pdcFil = nullptr;
}
