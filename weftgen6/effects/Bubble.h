// Bubble: soap bubbles blown over a background. Thin circles rise in
// columns from random points, more often where the picture is light, each
// column climbing while the picture under it stays light enough; a bubble
// may carry a highlight arc on one side.
#pragma once

#include "Background.h"
#include "DC.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int BUBBLE_MIN_COUNT = 100;
constexpr int BUBBLE_MAX_COUNT = 7500;
constexpr double BUBBLE_MIN_SIZE = 0.5;
constexpr double BUBBLE_MAX_SIZE = 3.0;

struct BubbleParams {
    int32_t m_iWizardChooses = 1;
    COLORREF m_crBubble = 0xFFFFFF;
    COLORREF m_crHilite = 0x00FF00;
    BackgroundParams m_Background; // colour 1 black, the original not shown
    int32_t m_iNumBubbles = 3800;
    int32_t m_iHilitePos = 0; // 0 none, 1 to 8 the side of the arc
    double m_dSize = 1.75;    // diameter, percent of the drawing's width

    bool GoodParams();
    void AutoChoose(CHsv& selection);
};

// Draws into the context's drawing; false when a picture or the force
// field is missing, or the user stopped. Worker thread.
bool ApplyBubbleFilter(const BubbleParams& params, XformContext& context);

// Selects `pen` and draws the highlight arc of `position` (1 to 8) inside
// the box; any other position draws nothing.
void HiliteEllipse(gdi::DC& dc, const gdi::Pen& pen, const gdi::RECT& box, int position);

template <>
struct XformUnit<2> {
    using Params = BubbleParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyBubbleFilter(p, c); }
};
