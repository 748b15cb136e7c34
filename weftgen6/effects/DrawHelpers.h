// Small drawing functions the effect generators share: colour wobble and
// complement, the background-or-original floor, sizes as a percentage of
// the picture diagonal, point jitter and scaling, sticks, ripples from a
// force field, a wobbled cell and the leaf outlines. They keep no state; the
// ones that draw random numbers are part of their caller's order of draws.
// Worker thread (the colour functions also on the window thread, inside the
// random choices).
#pragma once

#include "Background.h"
#include "DC.h"
#include "Geometry.h"
#include "Utils.h"

#include <atomic>
#include <cstdint>
#include <memory>

// A short straight stroke: its middle, its angle (radians) and length.
struct STICK {
    int32_t x = 0;
    int32_t y = 0;
    double angle = 0.0;
    int32_t length = 0;
};

// A random colour near `colour`: three draws (hue, saturation, value)
// unless the wobble lies outside 0..1, which returns the colour untouched.
COLORREF WobbleColor(COLORREF colour, double wobble);
// Hue turned half round, saturation and value inverted.
COLORREF ComplementaryColor(COLORREF colour);
void RandomColorAndComplement(COLORREF& colour, COLORREF& complement);

// Selects a new pen and a new solid brush into the context. Callers keep
// the context's own pen and brush and select them back when done.
void SelectPenAndBrush(gdi::DC& dc, int penStyle, int penWidth, COLORREF penColour, COLORREF brushColour);

// The designed background over the whole drawing, or the original stretched
// over it when the design says so.
void DrawBackgroundOrImage(gdi::DC& drawing, const gdi::DC& original, const BackgroundParams& background,
                           const std::atomic<int>* stop = &AbortFlag());

// Pixels for `percent` of the diagonal of `size` (at least 1; 3 for a
// percentage outside 0..100), and the same unrounded (3.0 out of range).
int GetPixelsFromDiagonalPercent(double percent, SIZE size);
double GetRealFromDiagonalPercent(double percent, SIZE size);

void ScalePoints(gdi::POINT* destination, const gdi::POINT* source, int count, int factor);
// The mean point; the origin for no points.
gdi::POINT PointsCentroid(const gdi::POINT* points, int count);
// x, then y, each moved by RandomInt(-amount, amount).
void JitterPoint(gdi::POINT& point, int amount);
// The same, then kept inside a picture of `size`.
void JitterPointWithin(gdi::POINT& point, int amount, SIZE size);

// One line through the stick with the context's pen.
void DrawStick(const STICK& stick, gdi::DC& dc);
double StickAngleTo(const STICK& stick, gdi::POINT point);

// Each field value becomes a c × c cell shaded between colour B (multiples
// of the period) and colour A (half a period off). Reports the rows within
// the stage s0..s1; 0 when stopped, else 1.
int DrawRipples(gdi::DC& dc, int cellSize, int period, COLORREF colourA, COLORREF colourB, const uint8_t* field,
                SIZE size, std::atomic<int>* percent, int stageStart, int stageEnd, const char* text);

// The cell (x, y) of `cellSize` pixels in WobbleColor(colour, wobble).
void DrawWobbledPixel(gdi::DC& dc, int x, int y, int cellSize, COLORREF colour, double wobble);

// The font the effects that draw letters start from: "Arial" (drawn as
// Liberation Sans), weight 400, everything else zero.
gdi::LOGFONT DefaultEffectFont();
// Leaf outlines in a box about 1 wide and up to 2 high, moved `offset`
// along x: kind 1 broad, kind 2 slim, any other a lens.
std::unique_ptr<CVertexList> MakeLeafShape(int kind, double offset);
