// Ivy: ivy grows over a brick wall or a background. A net of nodes spreads
// over the parts of the picture the force field selects; its connections
// become wandering stems with leaves and its nodes clusters of leaves.
#pragma once

#include "Background.h"
#include "BrickWall.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int IVY_MIN_DENSITY = 40;
constexpr int IVY_MAX_DENSITY = 200;
constexpr double IVY_MIN_LEAF = 2.0;
constexpr double IVY_MAX_LEAF = 6.0;
constexpr int IVY_MIN_AREA = 10; // the dialog's; the wizard goes down to 5
constexpr int IVY_MAX_AREA = 90;

struct IvyParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_iDensity = 120;    // nodes of the net
    double m_dLeafSize = 4.0;    // percent of the original's diagonal
    int32_t m_iAreaCovered = 50; // percent, when the field has no two clear peaks
    uint8_t m_bWall = 0;         // 1: a brick wall in place of the background
    BrickWallParams m_BrickWall;
    BackgroundParams m_Background;
    COLORREF m_crFill = 0x04BC41;
    COLORREF m_crLine = 0x046441;

    // Keeps what a damaged record could hold drawable: the density and
    // leaf size in their ranges, the area in 0..100, the wall in its own.
    bool GoodParams();
    void AutoChoose(CHsv& selection);
};

// Draws into the context's drawing; false when a picture or the force
// field is missing, the wall could not be drawn, or the user stopped.
// Worker thread.
bool ApplyIvyFilter(const IvyParams& params, XformContext& context);

template <>
struct XformUnit<20> {
    using Params = IvyParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyIvyFilter(p, c); }
    // The members the command-line renderer sets by name.
    static constexpr XformField<Params> kFields[] = {
        {"density", SetMember<Params, &Params::m_iDensity>},
        {"leaf-size", SetMember<Params, &Params::m_dLeafSize>},
        {"area", SetMember<Params, &Params::m_iAreaCovered>},
        {"wall", SetMember<Params, &Params::m_bWall>},
        {"fill", SetMember<Params, &Params::m_crFill>},
        {"line", SetMember<Params, &Params::m_crLine>},
        {"brick-size", SetMember<Params, &Params::m_BrickWall, &BrickWallParams::m_dBrickSize>},
        {"brick", SetMember<Params, &Params::m_BrickWall, &BrickWallParams::m_crBrick>},
        {"mortar", SetMember<Params, &Params::m_BrickWall, &BrickWallParams::m_crMortar>},
        {"geometric-regularity", SetMember<Params, &Params::m_BrickWall, &BrickWallParams::m_dGeomRegularity>},
        {"colour-regularity", SetMember<Params, &Params::m_BrickWall, &BrickWallParams::m_dColorRegularity>},
        {"bg-color1", SetMember<Params, &Params::m_Background, &BackgroundParams::m_crColor1>},
        {"bg-color2", SetMember<Params, &Params::m_Background, &BackgroundParams::m_crColor2>},
        {"bg-geometry", SetMember<Params, &Params::m_Background, &BackgroundParams::m_iGeometry>},
        {"bg-original", SetMember<Params, &Params::m_Background, &BackgroundParams::m_bUseOriginal>},
    };
};
