// Welkrin: a calligraphic abstract. Thousands of small irregular
// quadrilaterals cover the canvas, shaded between two colours by the
// picture's force field, and small abstract signs stand on its brightest
// part.
#pragma once

#include "DC.h"
#include "XformUnit.h"

#include <cstdint>

constexpr uint32_t WELKRIN_MAX_SIGNS = 1000;
constexpr uint32_t WELKRIN_MIN_AREA = 5;
constexpr uint32_t WELKRIN_MAX_AREA = 95;

struct WelkrinParams {
    int32_t m_iWizardChooses = 1;
    uint32_t m_uSigns = 500;
    uint32_t m_uAreaPercent = 50; // of the field, brightest first, where signs may stand
    COLORREF m_crSign = RGB(0, 0, 0);
    COLORREF m_crColor1 = RGB(200, 200, 200); // the canvas, and scratches on the brightest places
    COLORREF m_crColor2 = RGB(255, 255, 255); // scratches on the darkest places

    bool GoodParams();
    void AutoChoose(CHsv& selection);
};

// Draws into the context's drawing; false when a picture or the force
// field is missing, or the user stopped. Worker thread.
bool ApplyWelkrinFilter(const WelkrinParams& params, XformContext& context);

// One sign of size z round (x, y) with the context's pen and brush: a
// stroke, a bent stroke or a zigzag with a head.
void DrawWelkrinSign(gdi::DC& dc, int x, int y, int z);

template <>
struct XformUnit<45> {
    using Params = WelkrinParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyWelkrinFilter(p, c); }
};
