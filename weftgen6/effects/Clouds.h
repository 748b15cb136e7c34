// Clouds: the picture as a sky with clouds. A sum of sine waves in two
// directions, squeezed toward the bottom by a perspective, is mixed with the
// force field and coloured through a sky gradient, a backlight rim, a dark
// cloud edge and light cloud cores; the picture's light areas become cloud.
#pragma once

#include "XformUnit.h"

#include <cstdint>

constexpr double CLOUDS_MIN_HORIZON = 0.05;
constexpr double CLOUDS_MAX_HORIZON = 0.95;
constexpr int CLOUDS_MIN_COVERAGE = 5;
constexpr int CLOUDS_MAX_COVERAGE = 95;
constexpr int CLOUDS_MIN_DETAIL = 2;
constexpr int CLOUDS_MAX_DETAIL = 7;
constexpr int CLOUDS_PALETTES = 5;

struct CloudsParams {
    int32_t m_iWizardChooses = 1;
    double m_dHorizonEffect = (CLOUDS_MIN_HORIZON + CLOUDS_MAX_HORIZON) / 2;
    int32_t m_iCoverage = (CLOUDS_MIN_COVERAGE + CLOUDS_MAX_COVERAGE) / 2;
    int32_t m_iDetail = (CLOUDS_MIN_DETAIL + CLOUDS_MAX_DETAIL) / 2;
    COLORREF m_crHighSky = RGB(50, 50, 255);
    COLORREF m_crLowSky = RGB(150, 150, 255);
    COLORREF m_crBacklight = RGB(250, 100, 100);
    COLORREF m_crCloudLight = RGB(255, 255, 255);
    COLORREF m_crCloudDark = RGB(55, 55, 55);

    bool GoodParams();
    void AutoChoose(CHsv& selection);
    // The five colours of palette row `row` (0 to 4).
    void SetPalette(int row);
};

// Draws into the context's drawing; false when the pictures are missing,
// the force field or the row table cannot be made, or the user stopped.
// Draws four random numbers. Worker thread.
bool ApplyCloudsFilter(const CloudsParams& params, XformContext& context);

// The colour of a pixel whose mix of texture and picture is f, with the sky
// colour `sky` there and the level `level` (0 to 1).
COLORREF CloudColour(const CloudsParams& params, double f, double level, COLORREF sky);

template <>
struct XformUnit<3> {
    using Params = CloudsParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyCloudsFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"horizon", SetMember<Params, &Params::m_dHorizonEffect>},
        {"coverage", SetMember<Params, &Params::m_iCoverage>},
        {"detail", SetMember<Params, &Params::m_iDetail>},
        {"high-sky", SetMember<Params, &Params::m_crHighSky>},
        {"low-sky", SetMember<Params, &Params::m_crLowSky>},
        {"backlight", SetMember<Params, &Params::m_crBacklight>},
        {"cloud-light", SetMember<Params, &Params::m_crCloudLight>},
        {"cloud-dark", SetMember<Params, &Params::m_crCloudDark>},
    };
};
