// The recipe of one image idea, copied by value: the effect number, the
// wizard flag, the mix, the selection colour, the run context, the seed and
// one parameter record per effect. Check, random choice and drawing go to
// the effect through the table of effects (XformTable.h); the two dialog
// members are defined by the window library (ChFilDlg.cpp, XformDlgTable.cpp)
// and engine code never calls them.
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
#include "Xforms.h"

#include <functional>
#include <tuple>
#include <type_traits>

class QWidget;

class CFilSpec {
public:
    CFilSpec();

    // Window library: the Choose Effect dialog and the current effect's
    // settings dialog; true on OK.
    bool ChooseEffectDlg(int usage[NUM_XFORMS], QWidget* parent = nullptr);
    bool OpenChooseParams(QWidget* parent = nullptr);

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

    // The records, in their fixed order; each is its effect's record type
    // (ReliefMapParams, BanyaParams, ...) once the effect is built.
    XformRecord<38> m_ReliefMap;
    XformRecord<0> m_Banya;
    XformRecord<2> m_Bubble;
    XformRecord<3> m_Clouds;
    XformRecord<4> m_ColorTV;
    XformRecord<7> m_Cubist;
    XformRecord<6> m_CrossStitch;
    XformRecord<5> m_CrazyPaving;
    XformRecord<41> m_StarDust;
    XformRecord<8> m_Dalmation;
    XformRecord<10> m_Embroidery;
    XformRecord<11> m_Ethnic;
    XformRecord<12> m_Explode;
    XformRecord<48> m_WebFade;
    XformRecord<13> m_FallenLeaves;
    XformRecord<14> m_FallenLetters;
    XformRecord<15> m_Flowers;
    XformRecord<16> m_Futurist;
    XformRecord<17> m_Haaisi;
    XformRecord<19> m_Indigo;
    XformRecord<18> m_ImageChaos;
    XformRecord<20> m_Ivy;
    XformRecord<32> m_Pearls;
    XformRecord<21> m_Zemvo;
    XformRecord<22> m_LiquidEnergy;
    XformRecord<23> m_MadPainter;
    XformRecord<9> m_Dice;
    XformRecord<24> m_VessalineGostrel;
    XformRecord<25> m_Mist;
    XformRecord<26> m_Fendlaw;
    XformRecord<27> m_Mosaic;
    XformRecord<28> m_Net;
    XformRecord<29> m_NumberPuzzle;
    XformRecord<30> m_OldFilm;
    XformRecord<31> m_OpArt;
    XformRecord<34> m_Phases;
    XformRecord<33> m_PeelingPlaster;
    XformRecord<35> m_Drubwick;
    XformRecord<36> m_PopArt;
    XformRecord<37> m_PrimitiveArt;
    XformRecord<39> m_Quivenne;
    XformRecord<1> m_BlueChina;
    XformRecord<40> m_SpiderWeb;
    XformRecord<42> m_Swarms;
    XformRecord<43> m_TeknoFrag;
    XformRecord<44> m_Text;
    XformRecord<45> m_Welkrin;
    XformRecord<46> m_Vorticist;
    XformRecord<47> m_WarpPrint;
    XformRecord<49> m_Wood;
};

static_assert(std::is_trivially_copyable_v<CFilSpec>, "an idea is copied byte for byte");

// The records by effect number, so that the tables can reach effect N's.
inline constexpr auto kXformRecords = std::make_tuple(
    &CFilSpec::m_Banya, &CFilSpec::m_BlueChina, &CFilSpec::m_Bubble, &CFilSpec::m_Clouds, &CFilSpec::m_ColorTV,
    &CFilSpec::m_CrazyPaving, &CFilSpec::m_CrossStitch, &CFilSpec::m_Cubist, &CFilSpec::m_Dalmation,
    &CFilSpec::m_Dice, &CFilSpec::m_Embroidery, &CFilSpec::m_Ethnic, &CFilSpec::m_Explode,
    &CFilSpec::m_FallenLeaves, &CFilSpec::m_FallenLetters, &CFilSpec::m_Flowers, &CFilSpec::m_Futurist,
    &CFilSpec::m_Haaisi, &CFilSpec::m_ImageChaos, &CFilSpec::m_Indigo, &CFilSpec::m_Ivy, &CFilSpec::m_Zemvo,
    &CFilSpec::m_LiquidEnergy, &CFilSpec::m_MadPainter, &CFilSpec::m_VessalineGostrel, &CFilSpec::m_Mist,
    &CFilSpec::m_Fendlaw, &CFilSpec::m_Mosaic, &CFilSpec::m_Net, &CFilSpec::m_NumberPuzzle, &CFilSpec::m_OldFilm,
    &CFilSpec::m_OpArt, &CFilSpec::m_Pearls, &CFilSpec::m_PeelingPlaster, &CFilSpec::m_Phases,
    &CFilSpec::m_Drubwick, &CFilSpec::m_PopArt, &CFilSpec::m_PrimitiveArt, &CFilSpec::m_ReliefMap,
    &CFilSpec::m_Quivenne, &CFilSpec::m_SpiderWeb, &CFilSpec::m_StarDust, &CFilSpec::m_Swarms,
    &CFilSpec::m_TeknoFrag, &CFilSpec::m_Text, &CFilSpec::m_Welkrin, &CFilSpec::m_Vorticist,
    &CFilSpec::m_WarpPrint, &CFilSpec::m_WebFade, &CFilSpec::m_Wood);
static_assert(std::tuple_size_v<decltype(kXformRecords)> == NUM_XFORMS);

template <int N>
XformRecord<N>& RecordOf(CFilSpec& spec)
{
    // Each pending record is a type of its own, so a member out of place
    // stops the build here.
    static_assert(std::is_same_v<std::tuple_element_t<N, std::remove_const_t<decltype(kXformRecords)>>,
                                 XformRecord<N> CFilSpec::*>);
    return spec.*std::get<N>(kXformRecords);
}
