// Blue China: the picture as blue-and-white porcelain. Four brightness
// bands of the force field become solid blue, a blue cross-hatch, a single
// hatch and plain white, and a diagonally hatched border (rectangular,
// octagonal or elliptical) can frame the plate.
#pragma once

#include "XformUnit.h"

#include <cstdint>

constexpr double BLUECHINA_MIN_FRAME = 0.25;
constexpr double BLUECHINA_MAX_FRAME = 10.0;
constexpr double BLUECHINA_MIN_DENSITY = 0.2;
constexpr double BLUECHINA_MAX_DENSITY = 0.8;

enum BlueChinaFrame : int32_t { BC_RECTANGULAR = 0, BC_OCTAGONAL = 1, BC_ELLIPTICAL = 2, BC_NO_FRAME = 3 };

struct BlueChinaParams {
    int32_t m_iWizardChooses = 1;
    double m_dFrameWidth = (BLUECHINA_MIN_FRAME + BLUECHINA_MAX_FRAME) / 2; // percent of the drawing's diagonal
    double m_dDensity = (BLUECHINA_MIN_DENSITY + BLUECHINA_MAX_DENSITY) / 2;
    int32_t m_iFrameKind = BC_RECTANGULAR;
    int32_t HatchGeom = 0; // 0 diagonal, 1 square
    COLORREF m_crWhite = RGB(240, 240, 255);
    COLORREF m_crBlue = RGB(100, 100, 255);

    bool GoodParams();
    void AutoChoose();
};

// Draws into the context's drawing; false when a picture, the force field
// or the mask is missing, or the user stopped. Worker thread.
bool ApplyBlueChinaFilter(const BlueChinaParams& params, XformContext& context);

template <>
struct XformUnit<1> {
    using Params = BlueChinaParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyBlueChinaFilter(p, c); }
};
