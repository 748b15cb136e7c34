// Warp Print: a cloth printed on its warp threads. The original is reduced
// to a palette of sixteen colours, thousands of short vertical threads smear
// the printed colours up and down, and a sparse grid of dots (the weft) is
// drawn again in slightly shifted colours.
#pragma once

#include "XformUnit.h"

#include <cstdint>

constexpr int WARPPRINT_COLOURS = 16;
constexpr double WARPPRINT_MIN_LENGTH = 0.5;
constexpr double WARPPRINT_MAX_LENGTH = 2.0;
constexpr double WARPPRINT_MIN_RANDOM_LENGTH = 1.25;
constexpr int WARPPRINT_MIN_LINES = 10500;
constexpr int WARPPRINT_MAX_LINES = 20000;
// The dialog's slider reaches down to this many threads.
constexpr int WARPPRINT_DIALOG_MIN_LINES = 1000;

struct WarpPrintParams {
    WarpPrintParams();

    int32_t m_iWizardChooses = 1;
    double m_dLineLength = (WARPPRINT_MIN_LENGTH + WARPPRINT_MAX_LENGTH) / 2; // percent of the diagonal
    int32_t m_iWarpLines = WARPPRINT_MIN_LINES;
    COLORREF m_crPalette[WARPPRINT_COLOURS];

    bool GoodParams();
    void AutoChoose();
};

// The palette entry nearest to `colour` (sum of the channel differences;
// the first of equally near ones).
int NearestPaletteEntry(const COLORREF (&palette)[WARPPRINT_COLOURS], COLORREF colour);

// Draws into the context's drawing; false when the pictures are missing or
// the user stopped. Worker thread.
bool ApplyWarpPrintFilter(const WarpPrintParams& params, XformContext& context);

template <>
struct XformUnit<47> {
    using Params = WarpPrintParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyWarpPrintFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"lines", SetMember<Params, &Params::m_iWarpLines>},
        {"length", SetMember<Params, &Params::m_dLineLength>},
    };
};
