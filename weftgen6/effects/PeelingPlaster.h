// Peeling Plaster: a brick wall covered with plaster wherever the picture
// is bright. The picture's force field, mixed with the wall's own grey
// levels, decides where plaster stays; it is lit by its slope down each
// column and speckled, and a darker line of the original's colour runs
// along each lower edge of plaster.
#pragma once

#include "BrickWall.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int PLASTER_MIN_AREA = 10;
constexpr int PLASTER_MAX_AREA = 90;
constexpr int PLASTER_MIN_THICKNESS = 50;
constexpr int PLASTER_MAX_THICKNESS = 100;

extern const COLORREF kPlasterColours[3];

struct PeelingPlasterParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_iAreaCovered = 50; // percent, for the field's threshold
    int32_t m_iThickness = 75;   // percent weight of the picture against the wall
    BrickWallParams m_BrickWall;
    COLORREF m_crPlaster = 0xC6ADB7;

    // The area and thickness into 0..100 (the edit boxes' range), the wall
    // into its own ranges.
    bool GoodParams();
    void AutoChoose(CHsv& selection);
};

// Draws into the context's drawing; false when a picture or a force field
// is missing, the wall could not be drawn, or the user stopped. Worker
// thread.
bool ApplyPeelingPlasterFilter(const PeelingPlasterParams& params, XformContext& context);

template <>
struct XformUnit<33> {
    using Params = PeelingPlasterParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyPeelingPlasterFilter(p, c); }
    // The members the command-line renderer sets by name.
    static constexpr XformField<Params> kFields[] = {
        {"area", SetMember<Params, &Params::m_iAreaCovered>},
        {"thickness", SetMember<Params, &Params::m_iThickness>},
        {"plaster", SetMember<Params, &Params::m_crPlaster>},
        {"brick-size", SetMember<Params, &Params::m_BrickWall, &BrickWallParams::m_dBrickSize>},
        {"brick", SetMember<Params, &Params::m_BrickWall, &BrickWallParams::m_crBrick>},
        {"mortar", SetMember<Params, &Params::m_BrickWall, &BrickWallParams::m_crMortar>},
        {"geometric-regularity", SetMember<Params, &Params::m_BrickWall, &BrickWallParams::m_dGeomRegularity>},
        {"colour-regularity", SetMember<Params, &Params::m_BrickWall, &BrickWallParams::m_dColorRegularity>},
    };
};
