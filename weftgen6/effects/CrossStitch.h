// Cross Stitch: the picture embroidered on cloth. A square grid of cells,
// and in each cell two crossing stitches, each in the thread of a palette of
// 25 nearest to the original's colour near one end of the stitch, over a
// designed background or the original.
#pragma once

#include "Background.h"
#include "DC.h"
#include "XformUnit.h"

#include <cstdint>

constexpr uint32_t CROSSSTITCH_MIN_ACROSS = 20;
constexpr uint32_t CROSSSTITCH_MAX_ACROSS = 150;
constexpr int CROSSSTITCH_COLORS = 25;

struct CrossStitchParams {
    CrossStitchParams();

    int32_t m_iWizardChooses = 1;
    uint32_t m_uStitchesAcross = (CROSSSTITCH_MIN_ACROSS + CROSSSTITCH_MAX_ACROSS) / 2;
    BackgroundParams m_Background;
    COLORREF m_crPalette[CROSSSTITCH_COLORS];

    bool GoodParams();
    void AutoChoose();
    // The thread nearest the colour (sum of channel differences); the first
    // of equals, entry 0 when none is nearer than 765.
    COLORREF NearestColor(COLORREF colour) const;
};

// Draws into the context's drawing; false when a picture is missing or the
// user stopped. Worker thread.
bool ApplyCrossStitchFilter(const CrossStitchParams& params, XformContext& context);

template <>
struct XformUnit<6> {
    using Params = CrossStitchParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyCrossStitchFilter(p, c); }
};
