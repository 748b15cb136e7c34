// Spider's Web: a web over a background. Spokes radiate from the middle of
// the picture towards anchors on a frame hung from the two top corners and
// the middle of the bottom edge; rings join them; every point is shaken and
// pulled down by gravity; dew hangs on the threads where the picture is
// bright (or near the selection colour).
#pragma once

#include "Background.h"
#include "XformUnit.h"

#include <cstdint>

constexpr unsigned SPIDERWEB_MIN_RINGS = 3, SPIDERWEB_MAX_RINGS = 50;
constexpr unsigned SPIDERWEB_MIN_SPOKES = 6, SPIDERWEB_MAX_SPOKES = 75;
constexpr unsigned SPIDERWEB_MIN_DEW = 1, SPIDERWEB_MAX_DEW = 99;
constexpr double SPIDERWEB_MIN_WOBBLE = 0.0, SPIDERWEB_MAX_WOBBLE = 2.0;
constexpr double SPIDERWEB_MIN_GRAVITY = 0.0, SPIDERWEB_MAX_GRAVITY = 0.5;
constexpr double SPIDERWEB_MIN_DROP = 0.1, SPIDERWEB_MAX_DROP = 1.0;

// How a thread or a drop is coloured.
enum SpiderWebColouring : int32_t { WEBCOL_FROM_IMAGE = 0, WEBCOL_RANDOM = 1, WEBCOL_FIXED = 2 };

struct SpiderWebParams {
    int32_t m_iWizardChooses = 1;
    uint8_t m_bThreadsVisible = 1;
    uint32_t m_uRings = (SPIDERWEB_MIN_RINGS + SPIDERWEB_MAX_RINGS) / 2;
    uint32_t m_uSpokes = (SPIDERWEB_MIN_SPOKES + SPIDERWEB_MAX_SPOKES) / 2;
    uint32_t m_uDewArea = (SPIDERWEB_MIN_DEW + SPIDERWEB_MAX_DEW) / 2; // percent of the field
    double m_dWobble = (SPIDERWEB_MIN_WOBBLE + SPIDERWEB_MAX_WOBBLE) / 2;   // percent of the diagonal
    double m_dGravity = (SPIDERWEB_MIN_GRAVITY + SPIDERWEB_MAX_GRAVITY) / 2;
    double m_dDropSize = (SPIDERWEB_MIN_DROP + SPIDERWEB_MAX_DROP) / 2;      // percent of the diagonal
    BackgroundParams m_Background;
    int32_t m_iThreadColouring = WEBCOL_FIXED;
    int32_t m_iDropColouring = WEBCOL_FIXED;
    COLORREF m_crThread = 0xFFFFFF;
    COLORREF m_crDrop = 0xFFFFFF;

    // Brings every number into its range (the dialog's): more rings than a
    // spoke holds or more spokes than there are anchors cannot be drawn.
    bool GoodParams();
    void AutoChoose(CHsv& selection);
};

// The colouring modes' names, as the dialog lists them.
const char* GetWebColDesc(int mode);
int GetWebColFromDesc(const char* text);

// Draws into the context's drawing; false when the pictures are missing,
// the force field cannot be made, the record asks for fewer than six
// spokes or the user stopped. Worker thread.
bool ApplySpiderWebFilter(const SpiderWebParams& params, XformContext& context);

template <>
struct XformUnit<40> {
    using Params = SpiderWebParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection); }
    static bool Apply(const Params& p, XformContext& c) { return ApplySpiderWebFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"threads", SetMember<Params, &Params::m_bThreadsVisible>},
        {"rings", SetMember<Params, &Params::m_uRings>},
        {"spokes", SetMember<Params, &Params::m_uSpokes>},
        {"dew-area", SetMember<Params, &Params::m_uDewArea>},
        {"wobble", SetMember<Params, &Params::m_dWobble>},
        {"gravity", SetMember<Params, &Params::m_dGravity>},
        {"drop-size", SetMember<Params, &Params::m_dDropSize>},
        {"thread-coloring", SetMember<Params, &Params::m_iThreadColouring>},
        {"drop-coloring", SetMember<Params, &Params::m_iDropColouring>},
        {"thread", SetMember<Params, &Params::m_crThread>},
        {"drop", SetMember<Params, &Params::m_crDrop>},
        {"use-image", SetMember<Params, &Params::m_Background, &BackgroundParams::m_bUseOriginal>},
        {"bg-color1", SetMember<Params, &Params::m_Background, &BackgroundParams::m_crColor1>},
        {"bg-color2", SetMember<Params, &Params::m_Background, &BackgroundParams::m_crColor2>},
        {"bg-geometry", SetMember<Params, &Params::m_Background, &BackgroundParams::m_iGeometry>},
    };
};
