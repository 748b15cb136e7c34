// Explode: the picture bursting apart. Hundreds of short traces fly
// outward from the centre over a background, each widening along its
// length, fading from a start colour to an end colour (taken from the
// picture where it lies, or chosen) and sagging under gravity.
#pragma once

#include "Background.h"
#include "DC.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int EXPLODE_MIN_TRACES = 500;
constexpr int EXPLODE_MAX_TRACES = 2500;
constexpr double EXPLODE_MIN_LENGTH = 1.5;
constexpr double EXPLODE_MAX_LENGTH = 15.0;
constexpr double EXPLODE_MIN_WIDTH = 0.5;
constexpr double EXPLODE_MAX_WIDTH = 4.0;

struct ExplodeParams {
    // Draws random numbers: the background is the wizard's choice.
    ExplodeParams();

    int32_t m_iWizardChooses = 1;
    int32_t m_bStartFromImage = 1;
    int32_t m_bEndFromImage = 1;
    int32_t m_iTraces = (EXPLODE_MIN_TRACES + EXPLODE_MAX_TRACES) / 2;
    int32_t m_iGravity = 50; // 0 to 100
    double m_dTraceLength = (EXPLODE_MIN_LENGTH + EXPLODE_MAX_LENGTH) / 2; // percent of the half diagonal
    double m_dEndWidth = (EXPLODE_MIN_WIDTH + EXPLODE_MAX_WIDTH) / 2;      // percent of the half diagonal
    COLORREF m_crStart = 0x0000FF;
    COLORREF m_crEnd = 0xFF80FF;
    BackgroundParams m_Background;

    bool GoodParams();
    void AutoChoose();
};

// Draws into the context's drawing; false when a picture is missing or the
// user stopped. Worker thread.
bool ApplyExplodeFilter(const ExplodeParams& params, XformContext& context);

// One trace from `start` to `end` in ten segments, `width` wide at its
// end, sinking `sag` more pixels with every segment.
void DrawExplodeTrace(gdi::DC& dc, gdi::POINT start, gdi::POINT end, COLORREF startColour, COLORREF endColour,
                      double width, double sag);

template <>
struct XformUnit<12> {
    using Params = ExplodeParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyExplodeFilter(p, c); }
};
