// The recipe of one image idea, copied by value: the effect number, the
// wizard flag, the mix, the selection colour, the run context, the seed and
// one parameter record per effect. It is also the one place that dispatches
// to the effects by number (check, random choice, dialog, drawing).
// Everything but Apply and DeleteXformDC runs on the window thread.
#pragma once

#include "FilterThread.h"
#include "Hsv.h"
#include "Mixer.h"
#include "XformTable.h"

#include <functional>
#include <type_traits>

class QWidget;

class CFilSpec {
public:
    CFilSpec();

    bool ChooseEffectDlg(int usage[NUM_XFORMS], QWidget* parent = nullptr);
    bool OpenChooseParams();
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

    int m_iType = NULLFILTER;
    int m_bWizardChoosesAll = 1;
    MixParams m_Mix;
    CHsv m_Hsv;
    XformContext m_Context;
    int m_iSeed = 0;

    // The records, in their fixed order.
    ReliefMapParams m_ReliefMap;
    BanyaParams m_Banya;
    BubbleParams m_Bubble;
    CloudsParams m_Clouds;
    ColorTVParams m_ColorTV;
    CubistParams m_Cubist;
    CrossStitchParams m_CrossStitch;
    CrazyPavingParams m_CrazyPaving;
    StarDustParams m_StarDust;
    DalmationParams m_Dalmation;
    EmbroideryParams m_Embroidery;
    EthnicParams m_Ethnic;
    ExplodeParams m_Explode;
    WebFadeParams m_WebFade;
    FallenLeavesParams m_FallenLeaves;
    FallenLettersParams m_FallenLetters;
    FlowersParams m_Flowers;
    FuturistParams m_Futurist;
    HaaisiParams m_Haaisi;
    IndigoParams m_Indigo;
    ImageChaosParams m_ImageChaos;
    IvyParams m_Ivy;
    PearlsParams m_Pearls;
    ZemvoParams m_Zemvo;
    LiquidEnergyParams m_LiquidEnergy;
    MadPainterParams m_MadPainter;
    DiceParams m_Dice;
    VessalineGostrelParams m_VessalineGostrel;
    MistParams m_Mist;
    FendlawParams m_Fendlaw;
    MosaicParams m_Mosaic;
    NetParams m_Net;
    NumberPuzzleParams m_NumberPuzzle;
    OldFilmParams m_OldFilm;
    OpArtParams m_OpArt;
    PhasesParams m_Phases;
    PeelingPlasterParams m_PeelingPlaster;
    DrubwickParams m_Drubwick;
    PopArtParams m_PopArt;
    PrimitiveArtParams m_PrimitiveArt;
    QuivenneParams m_Quivenne;
    BlueChinaParams m_BlueChina;
    SpiderWebParams m_SpiderWeb;
    SwarmsParams m_Swarms;
    TeknoFragParams m_TeknoFrag;
    CText m_Text;
    WelkrinParams m_Welkrin;
    VorticistParams m_Vorticist;
    WarpPrintParams m_WarpPrint;
    WoodParams m_Wood;

private:
    // The wizard flag of effect `effect`'s record, or null (Web Fade, or a
    // number outside 0 to 49).
    int32_t* WizardFlag(int effect);
};

static_assert(std::is_trivially_copyable_v<CFilSpec>, "an idea is copied byte for byte");
