// The recipe of one image idea, copied by value: the effect number, the
// wizard flag, the mix, the selection colour, the run context, the seed and
// one parameter record per effect. Check, random choice and drawing go to
// the effect through the table of effects (XformTable.h); the dialogs that
// edit a specification are the window library's (ChooseEffectDlg in
// ChFilDlg.h, OpenChooseParams in XformDlgTable.h).
//
// The records are held by value in slots, so that this header names no
// effect: RecordOf<N> reaches effect N's record in a unit that includes the
// effect's header, and only the units that reach every effect include them
// all (Xforms.h), so a new or changed effect header recompiles only those.
//
// Threads: a specification belongs to one thread at a time. The document's
// working specification and its sequence are the window thread's; the worker
// draws a copy of its own (CFilterWorker::Start), so no field is shared and
// none needs a lock. Apply and DeleteXformDC are the worker's calls, every
// other member the window thread's.
#pragma once

#include "Hsv.h"
#include "Mixer.h"
#include "XformContext.h"
#include "XformTable.h"
#include "XformUnit.h"

#include <array>
#include <cstddef>
#include <functional>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

// Room for effect N's record inside a specification. The specification's
// constructor, which sees every effect, builds each record in its slot;
// copies move the bytes. A record that outgrows its slot stops the build;
// give its member a larger slot then.
template <int N, std::size_t Size = 256>
struct XformSlot {
    static constexpr int kEffect = N;
    alignas(8) unsigned char m_bytes[Size];

    template <class Record>
    Record& As()
    {
        Fits<Record>();
        return *std::launder(reinterpret_cast<Record*>(m_bytes));
    }
    template <class Record>
    const Record& As() const
    {
        Fits<Record>();
        return *std::launder(reinterpret_cast<const Record*>(m_bytes));
    }
    // Stops the build unless Record may live in this slot.
    template <class Record>
    static constexpr void Fits()
    {
        static_assert(sizeof(Record) <= Size, "the record outgrows its slot in CFilSpec");
        static_assert(alignof(Record) <= 8, "the record needs a stricter alignment than its slot's");
        static_assert(std::is_trivially_copyable_v<Record> && std::is_trivially_destructible_v<Record>,
                      "a record is copied byte for byte and owns nothing");
    }
};

class CFilSpec {
public:
    CFilSpec();

    void WizardChooses(const int usage[NUM_XFORMS], bool vignette);
    int ChooseLeastUsedType(const int usage[NUM_XFORMS]) const;
    void SetAllWizardFlags(int value);
    void AutoChooseParams(const CDADC* original);
    bool GoodParams(SIZE originalSize);
    void NewSeed();
    void SetDCs(CDADC* view, CDADC* drawing, CDADC* original);
    // Worker thread: seeds its generator, copies the selection, draws.
    bool Apply();
    // The same steps around another generator (the worker's tests use it).
    bool ApplyWith(const std::function<bool(CFilSpec&)>& generator);
    // Forgets the drawing picture once the worker has freed it.
    void DeleteXformDC();

    int GetType() const { return m_iType; }
    void SetType(int type) { m_iType = type; }
    CDADC* GetDrawDC() const { return m_Context.pdcDrw; }
    CDADC* GetFilterDC() const { return m_Context.pdcFil; }
    CDADC* GetOriginalDC() const { return m_Context.pdcIn; }
    XformContext& Context() { return m_Context; }
    const XformContext& Context() const { return m_Context; }
    // The wizard flag of effect `effect`'s record, or null (Web Fade, or a
    // number outside 0 to 49).
    int32_t* WizardFlag(int effect);

    int m_iType = NULLFILTER;
    int m_bWizardChoosesAll = 1;
    MixParams m_Mix;
    CHsv m_Hsv;
    XformContext m_Context;
    int m_iSeed = 0;

    // The records, in their fixed order: effect N's record (ReliefMapParams,
    // BanyaParams, ...) in the slot XformSlot<N>, reached by RecordOf<N>.
    XformSlot<38> m_ReliefMap{};
    XformSlot<0> m_Banya{};
    XformSlot<2> m_Bubble{};
    XformSlot<3> m_Clouds{};
    XformSlot<4> m_ColorTV{};
    XformSlot<7> m_Cubist{};
    XformSlot<6> m_CrossStitch{};
    XformSlot<5> m_CrazyPaving{};
    XformSlot<41> m_StarDust{};
    XformSlot<8> m_Dalmation{};
    XformSlot<10> m_Embroidery{};
    XformSlot<11> m_Ethnic{};
    XformSlot<12> m_Explode{};
    XformSlot<48> m_WebFade{};
    XformSlot<13> m_FallenLeaves{};
    XformSlot<14> m_FallenLetters{};
    XformSlot<15> m_Flowers{};
    XformSlot<16> m_Futurist{};
    XformSlot<17> m_Haaisi{};
    XformSlot<19> m_Indigo{};
    XformSlot<18> m_ImageChaos{};
    XformSlot<20> m_Ivy{};
    XformSlot<32> m_Pearls{};
    XformSlot<21> m_Zemvo{};
    XformSlot<22> m_LiquidEnergy{};
    XformSlot<23> m_MadPainter{};
    XformSlot<9> m_Dice{};
    XformSlot<24> m_VessalineGostrel{};
    XformSlot<25> m_Mist{};
    XformSlot<26> m_Fendlaw{};
    XformSlot<27> m_Mosaic{};
    XformSlot<28> m_Net{};
    XformSlot<29> m_NumberPuzzle{};
    XformSlot<30> m_OldFilm{};
    XformSlot<31> m_OpArt{};
    XformSlot<34> m_Phases{};
    XformSlot<33> m_PeelingPlaster{};
    XformSlot<35> m_Drubwick{};
    XformSlot<36> m_PopArt{};
    XformSlot<37> m_PrimitiveArt{};
    XformSlot<39> m_Quivenne{};
    XformSlot<1> m_BlueChina{};
    XformSlot<40> m_SpiderWeb{};
    XformSlot<42> m_Swarms{};
    XformSlot<43> m_TeknoFrag{};
    XformSlot<44, 512> m_Text{};
    XformSlot<45> m_Welkrin{};
    XformSlot<46> m_Vorticist{};
    XformSlot<47> m_WarpPrint{};
    XformSlot<49> m_Wood{};
};

static_assert(std::is_trivially_copyable_v<CFilSpec>, "an idea is copied byte for byte");

// The record slots in member order.
inline constexpr auto kXformRecords = std::make_tuple(
    &CFilSpec::m_ReliefMap, &CFilSpec::m_Banya, &CFilSpec::m_Bubble, &CFilSpec::m_Clouds, &CFilSpec::m_ColorTV,
    &CFilSpec::m_Cubist, &CFilSpec::m_CrossStitch, &CFilSpec::m_CrazyPaving, &CFilSpec::m_StarDust,
    &CFilSpec::m_Dalmation, &CFilSpec::m_Embroidery, &CFilSpec::m_Ethnic, &CFilSpec::m_Explode, &CFilSpec::m_WebFade,
    &CFilSpec::m_FallenLeaves, &CFilSpec::m_FallenLetters, &CFilSpec::m_Flowers, &CFilSpec::m_Futurist,
    &CFilSpec::m_Haaisi, &CFilSpec::m_Indigo, &CFilSpec::m_ImageChaos, &CFilSpec::m_Ivy, &CFilSpec::m_Pearls,
    &CFilSpec::m_Zemvo, &CFilSpec::m_LiquidEnergy, &CFilSpec::m_MadPainter, &CFilSpec::m_Dice,
    &CFilSpec::m_VessalineGostrel, &CFilSpec::m_Mist, &CFilSpec::m_Fendlaw, &CFilSpec::m_Mosaic, &CFilSpec::m_Net,
    &CFilSpec::m_NumberPuzzle, &CFilSpec::m_OldFilm, &CFilSpec::m_OpArt, &CFilSpec::m_Phases,
    &CFilSpec::m_PeelingPlaster, &CFilSpec::m_Drubwick, &CFilSpec::m_PopArt, &CFilSpec::m_PrimitiveArt,
    &CFilSpec::m_Quivenne, &CFilSpec::m_BlueChina, &CFilSpec::m_SpiderWeb, &CFilSpec::m_Swarms,
    &CFilSpec::m_TeknoFrag, &CFilSpec::m_Text, &CFilSpec::m_Welkrin, &CFilSpec::m_Vorticist, &CFilSpec::m_WarpPrint,
    &CFilSpec::m_Wood);

namespace xform_detail {

template <class Member>
struct SlotOfMember;
template <int N, std::size_t Size>
struct SlotOfMember<XformSlot<N, Size> CFilSpec::*> {
    static constexpr int kEffect = N;
};

template <std::size_t... I>
constexpr std::array<int, sizeof...(I)> SlotEffects(std::index_sequence<I...>)
{
    using Members = std::remove_const_t<decltype(kXformRecords)>;
    return {SlotOfMember<std::tuple_element_t<I, Members>>::kEffect...};
}

inline constexpr auto kSlotEffects =
    SlotEffects(std::make_index_sequence<std::tuple_size_v<decltype(kXformRecords)>>{});

// Every effect has exactly one slot.
constexpr bool OneSlotEach()
{
    std::array<int, NUM_XFORMS> seen{};
    for (int effect : kSlotEffects) {
        if (effect < 0 || effect >= NUM_XFORMS || seen[std::size_t(effect)]++)
            return false;
    }
    return kSlotEffects.size() == NUM_XFORMS;
}
static_assert(OneSlotEach(), "one record slot per effect");

constexpr std::size_t SlotIndex(int effect)
{
    std::size_t i = 0;
    while (kSlotEffects[i] != effect)
        ++i;
    return i;
}

} // namespace xform_detail

// Effect N's slot as a record of type Record. The units that gather every
// effect use it with the stored record (Xforms.h); everyone else RecordOf.
template <int N, class Record>
Record& RecordIn(CFilSpec& spec)
{
    return (spec.*std::get<xform_detail::SlotIndex(N)>(kXformRecords)).template As<Record>();
}
template <int N, class Record>
const Record& RecordIn(const CFilSpec& spec)
{
    return (spec.*std::get<xform_detail::SlotIndex(N)>(kXformRecords)).template As<Record>();
}

// Effect N's record; the unit must include effect N's header.
template <int N>
auto& RecordOf(CFilSpec& spec)
{
    static_assert(XformUnitSeen<N>, "RecordOf<N> needs effect N's header");
    return RecordIn<N, XformRecord<N>>(spec);
}
template <int N>
const auto& RecordOf(const CFilSpec& spec)
{
    static_assert(XformUnitSeen<N>, "RecordOf<N> needs effect N's header");
    return RecordIn<N, XformRecord<N>>(spec);
}
