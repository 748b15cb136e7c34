// Wood: the picture as a plank. The force field is cut into bands that
// cycle through the four colours of one of seven woods, so the picture's
// shapes become growth rings; short dark strokes of grain are scattered over
// the most common band, at one angle, pointing at a centre or round it.
#pragma once

#include "XformUnit.h"

#include <cstdint>

constexpr int WOOD_MIN_STROKES = 320;
constexpr int WOOD_MAX_STROKES = 1000;
constexpr int WOOD_MIN_GRAIN = 8;
constexpr int WOOD_MAX_GRAIN = 64;
constexpr int WOOD_TYPES = 7;

struct WoodParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_iStrokes = (WOOD_MIN_STROKES + WOOD_MAX_STROKES) / 2;
    int32_t m_iGrainWidth = 32;  // ring period in force-field levels
    int32_t m_iWoodType = 0;     // row of the wood table
    int32_t m_iGrainDirection = 1; // 1 at the angle, 2 at a centre, 3 round it
    double m_dGrainAngle = 0.0;

    bool GoodParams();
    void AutoChoose(CHsv& selection);
};

// The name of wood `index`, null past the last (0 to 6 have one).
const char* GetWoodTypeName(int index);
// The four colours of wood `index` (0 to 6).
const COLORREF* GetWoodColours(int index);

// Draws into the context's drawing; false when the pictures are missing, a
// map cannot be made or the user stopped. Worker thread.
bool ApplyWoodFilter(const WoodParams& params, XformContext& context);

template <>
struct XformUnit<49> {
    using Params = WoodParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyWoodFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"grain", SetMember<Params, &Params::m_iGrainWidth>},
        {"wood", SetMember<Params, &Params::m_iWoodType>},
        {"strokes", SetMember<Params, &Params::m_iStrokes>},
        {"direction", SetMember<Params, &Params::m_iGrainDirection>},
        {"angle", SetMember<Params, &Params::m_dGrainAngle>},
    };
};
