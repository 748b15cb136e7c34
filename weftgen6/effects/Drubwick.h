// Drubwick: the picture as an action painting of drips. Over a background
// (or the original) hundreds or thousands of short random Bézier squiggles
// are thrown, each in the original's colour at a random point and lying
// round that point.
#pragma once

#include "Background.h"
#include "XformUnit.h"

#include <cstdint>

constexpr double DRUBWICK_MIN_WIDTH = 0.05;
constexpr double DRUBWICK_MAX_WIDTH = 0.5;
constexpr double DRUBWICK_MIN_LENGTH = 5.0;
constexpr double DRUBWICK_MAX_LENGTH = 15.0;
constexpr int DRUBWICK_MIN_SEGMENTS = 1;
constexpr int DRUBWICK_MAX_SEGMENTS = 3;
constexpr int DRUBWICK_MIN_DRIPS = 400;
constexpr int DRUBWICK_MAX_DRIPS = 4000;
constexpr int DRUBWICK_MAX_MARGIN = 15;

struct DrubwickParams {
    int32_t m_iWizardChooses = 1;
    double m_dDripWidth = (DRUBWICK_MIN_WIDTH + DRUBWICK_MAX_WIDTH) / 2;    // percent of the original's diagonal
    double m_dDripLength = (DRUBWICK_MIN_LENGTH + DRUBWICK_MAX_LENGTH) / 2; // spread, percent of the diagonal
    int32_t m_iSegments = 1;                                                // Bézier segments per drip
    int32_t m_iDripCount = 2200;
    int32_t m_iMargin = 7; // whole percent of the diagonal kept free at the edges
    BackgroundParams m_Background;

    bool GoodParams();
    void AutoChoose(SIZE originalSize);
};

// Draws into the context's drawing; false when a picture is missing or the
// user stopped. Worker thread.
bool ApplyDrubwickFilter(const DrubwickParams& params, XformContext& context);

template <>
struct XformUnit<35> {
    using Params = DrubwickParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.size); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyDrubwickFilter(p, c); }
};
