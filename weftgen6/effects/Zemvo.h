// Zemvo: a painting of overlapping, slightly irregular squares in the
// picture's colours, laid in four passes in random order on a mid-grey
// ground, some with a smaller square of a nearby colour inside.
#pragma once

#include "DC.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int ZEMVO_MIN_STROKES = 10;
constexpr int ZEMVO_MAX_STROKES = 50;
constexpr double ZEMVO_MIN_FREEDOM = 0.0;
constexpr double ZEMVO_MAX_FREEDOM = 0.5;

struct ZemvoParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_iStrokesAcross = 30;
    double m_dColorFreedom = 0.25; // the wobble of each square's colour

    bool GoodParams();
    void AutoChoose();
};

// Draws into the context's drawing; false when a picture is missing or the
// user stopped. Worker thread.
bool ApplyZemvoFilter(const ZemvoParams& params, XformContext& context);

// One square of side `size` round `centre`, corners pushed out at random,
// with the selected (null) pen.
void DrawZemvoSquare(gdi::DC& dc, gdi::POINT centre, int size, COLORREF colour);

template <>
struct XformUnit<21> {
    using Params = ZemvoParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyZemvoFilter(p, c); }
};
