// The pixel rules of the drawing layer: which pixels a line, a wide stroke,
// a polygon, a rectangle, an ellipse or an arc covers, produced as spans
// already clipped to a rectangle. Pure integer geometry, no pixel memory.
//
// A pixel is named by its column x and row y. Lines and outlines run
// through the pixels their end points name; fills sample each pixel at its
// centre (x + 0.5, y + 0.5), so a polygon whose corners are (0, 0) and
// (4, 4) fills pixels 0 to 3. Coordinates are pinned into ±kCoordLimit, and
// every product fits in 64 bits (a few in 128).
#pragma once

#include "GdiTypes.h"
#include "Spans.h"

#include <cstdint>
#include <vector>

namespace gdi::raster {

// One-pixel line from a towards b; b itself is left out, so a polyline
// covers each joint once. Along the major axis each step moves one pixel;
// the minor coordinate is the nearest, rounding halves away from a.
void CosmeticLine(SpanSet& out, POINT a, POINT b, const RECT& clip);

// Every pixel within width / 2 of the segment, round caps included. An odd
// width is centred on the path's pixels; an even width is centred half a
// pixel up and to the left, so it covers exactly `width` rows or columns.
void WideLine(SpanSet& out, POINT a, POINT b, int width, const RECT& clip);

// The stroke of a path through n points (closed: back to the first) with a
// pen `width` wide (0 or 1: one-pixel lines). Not normalised.
void StrokePath(SpanSet& out, const POINT* p, int n, bool closed, int width, const RECT& clip);

// Pixels whose centres lie inside the polygon, ALTERNATE (even-odd) or
// WINDING. Edges through a centre belong to the pixel on their right.
void FillPolygon(SpanSet& out, const POINT* p, int n, int fillMode, const RECT& clip);

// Outlines finer than whole pixels (text): points in sixteenths of a pixel,
// so that (16x, 16y) is the corner of pixel (x, y) that FillPolygon's
// points name. Coordinates are pinned into ±kSubLimit.
constexpr int kSub = 16;
constexpr int64_t kSubLimit = int64_t(1) << 28;

// Closed contours: contour i runs through the points from ends[i - 1] (or
// 0) up to ends[i] - 1 and back to its first point.
struct Contours {
    std::vector<POINT> points;
    std::vector<size_t> ends;
    void Clear() { points.clear(), ends.clear(); }
    // Ends the contour begun after the last one (nothing when it is empty).
    void Close()
    {
        if (points.size() > (ends.empty() ? 0 : ends.back()))
            ends.push_back(points.size());
    }
};

// Pixels whose centres lie inside the contours, by the rules of FillPolygon.
void FillContours(SpanSet& out, const Contours& contours, int fillMode, const RECT& clip);

// A box with rounded corners: a core rectangle grown by a corner ellipse,
// in doubled coordinates (pixel x has its centre at 2x + 1) so that every
// half-pixel position is an integer. A pixel belongs to the box when its
// centre does. A rectangle has no corner ellipse; an ellipse has a core of
// one point.
struct Box {
    int64_t cxl = 0, cxr = 0, cyt = 0, cyb = 0; // the core, inclusive
    int64_t a = 0, b = 0;                       // corner semi-axes
};

// The box over pixels left..right-1, top..bottom-1 with corners cut by an
// ellipse `ew` by `eh` pixels (clamped to the box; 0 or 1 is square). The
// corners are normalised; false when no pixel is covered.
bool MakeBox(Box& box, int left, int top, int right, int bottom, int ew, int eh);

// Every pixel of the box.
void BoxArea(SpanSet& out, const Box& box, const RECT& clip);

// The outline of the box drawn with a pen `width` wide, and (when asked)
// the pixels inside it. One pixel: the pixels of the box that have a
// neighbour above, below, left or right outside it. Wider: the pixels
// within width / 2 of the path through the centres of the box's outermost
// pixels (half a pixel up and left for even widths), exactly so for
// rectangles and circles; ellipses take the ring between the ellipses
// width / 2 outside and inside that path.
void BoxOutline(SpanSet& stroke, SpanSet* interior, const Box& box, int width, const RECT& clip);

// The part of an ellipse's outline that runs from the ray through `start`
// to the ray through `end`, counter-clockwise on the screen (or clockwise);
// rays in the same direction give the whole outline. Wide pens add round
// caps at both ends. Not normalised.
void ArcOutline(SpanSet& stroke, const Box& ellipse, POINT start, POINT end, bool clockwise, int width,
                const RECT& clip);

// Cubic Bézier curves through 3k + 1 control points as a path of points,
// each curve cut into enough straight pieces to stay within a quarter pixel
// of it. Empty when the count is not 3k + 1 (k ≥ 1).
std::vector<POINT> FlattenBeziers(const POINT* p, int n);

} // namespace gdi::raster
