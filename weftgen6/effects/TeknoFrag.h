// Tekno Frag: the picture shattered into hundreds of small triangles
// scattered over a background, each flat with an outline or a radial
// gradient from one corner, in fixed colours or the picture's.
#pragma once

#include "Background.h"
#include "DC.h"
#include "XformUnit.h"

#include <cstdint>

constexpr double TEKNO_MIN_SIZE = 4.0;
constexpr double TEKNO_MAX_SIZE = 12.0;
constexpr int TEKNO_MIN_COUNT = 300;
constexpr int TEKNO_MAX_COUNT = 1400;

struct TeknoFragParams {
    int32_t m_iWizardChooses = 1;
    COLORREF m_crColor1 = RGB(255, 255, 0);
    COLORREF m_crColor2 = RGB(0, 0, 255);
    int32_t m_bColor1Solid = 1; // 0: the first colour comes from the picture
    int32_t m_bColor2Solid = 1;
    int32_t m_iCount = 850;
    BackgroundParams m_Background;
    double m_dSize = (TEKNO_MIN_SIZE + TEKNO_MAX_SIZE) / 2; // percent of the diagonal

    bool GoodParams();
    void AutoChoose();
};

// Draws into the context's drawing; false when a picture is missing or the
// user stopped. Worker thread.
bool ApplyTeknoFragFilter(const TeknoFragParams& params, XformContext& context);

// A triangle in drawing pixels shading from `fill` at its far edge toward
// `edge` at its first corner, clipped to itself and outlined in `fill`;
// nothing when the first corner lies within 4 × aa of another in both
// directions.
void DrawGradientTriangle(gdi::DC& drawing, const gdi::POINT q[3], COLORREF fill, COLORREF edge, int aa);

template <>
struct XformUnit<43> {
    using Params = TeknoFragParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyTeknoFragFilter(p, c); }
};
