// Mad Painter: thousands of curved brush strokes at random places over a
// background, each in the colour of a ten-colour random palette nearest to
// the original under it, following a fixed angle, circles round a centre
// or rays from it; the painter's madness bends and varies them.
#pragma once

#include "Background.h"
#include "DC.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int MADPAINTER_MIN_STROKES = 3000;
constexpr int MADPAINTER_MAX_STROKES = 9000;
constexpr double MADPAINTER_MIN_WIDTH = 1.0;
constexpr double MADPAINTER_MAX_WIDTH = 2.5;
constexpr double MADPAINTER_MIN_LENGTH = 0.5;
constexpr double MADPAINTER_MAX_LENGTH = 8.0;
constexpr double MADPAINTER_MIN_MADNESS = 0.0;
constexpr double MADPAINTER_MAX_MADNESS = 1.0;

enum MadPainterMode : int32_t { MADPAINTER_ANGLE = 1, MADPAINTER_AROUND = 2, MADPAINTER_TOWARDS = 3 };

struct MadPainterParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_iMode = MADPAINTER_ANGLE;
    double m_dAngle = 0.0; // radians, added to each stroke's direction
    int32_t m_iCentreX = 100;
    int32_t m_iCentreY = 100; // original pixels
    BackgroundParams m_Background;
    int32_t m_iStrokes = (MADPAINTER_MIN_STROKES + MADPAINTER_MAX_STROKES) / 2;
    double m_dStrokeWidth = (MADPAINTER_MIN_WIDTH + MADPAINTER_MAX_WIDTH) / 2;    // percent of the drawing's width
    double m_dStrokeLength = (MADPAINTER_MIN_LENGTH + MADPAINTER_MAX_LENGTH) / 2; // percent of the drawing's width
    double m_dMadness = (MADPAINTER_MIN_MADNESS + MADPAINTER_MAX_MADNESS) / 2;

    bool GoodParams();
    void AutoChoose(const CDADC& original);
};

// Draws into the context's drawing; false when a picture is missing or the
// user stopped. Worker thread.
bool ApplyMadPainterFilter(const MadPainterParams& params, XformContext& context);

// The palette entry nearest to `colour`, wobbled a little.
COLORREF NearestPaletteColor(const COLORREF palette[10], COLORREF colour);
// One stroke: its Bézier, pen width and colour.
struct MadStroke {
    gdi::POINT points[4];
    int width = 3;
    COLORREF colour = 0;
};
// The stroke round `point` of a drawing `drawingWidth` wide (its random
// draws), and its painting.
MadStroke MakeMadStroke(gdi::POINT point, gdi::POINT centre, int drawingWidth, COLORREF colour,
                        const MadPainterParams& params);
void DrawMadStroke(gdi::DC& dc, const MadStroke& stroke);
void PaintMadStroke(gdi::DC& dc, gdi::POINT point, gdi::POINT centre, int drawingWidth, COLORREF colour,
                    const MadPainterParams& params);

template <>
struct XformUnit<23> {
    using Params = MadPainterParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.original); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyMadPainterFilter(p, c); }
};
