// Regions: sets of pixels, kept as bands of rows that share the same runs
// of columns, so that a rectangle is one band and an ellipse a band per
// row. A rectangle region holds the pixels Rectangle paints with a pen, an
// elliptic region those Ellipse paints with a pen, a polygon region those
// the polygon's fill paints. Pixels beyond ±kLimit are left out: no picture
// reaches them.
#pragma once

#include "GdiTypes.h"
#include "Spans.h"

#include <cstdint>
#include <span>
#include <vector>

namespace gdi {

// CombineRgn's modes.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4; // the first without the second
constexpr int RGN_COPY = 5; // the first

class Region {
public:
    static constexpr int kLimit = 1 << 17;

    struct Run {
        int x0 = 0, x1 = 0; // columns x0 .. x1 - 1
        bool operator==(const Run&) const = default;
    };

    // The empty region.
    Region() = default;
    // Pixels left .. right - 1 by top .. bottom - 1 (corners in any order).
    static Region CreateRect(int left, int top, int right, int bottom);
    static Region CreateRect(const RECT& r) { return CreateRect(r.left, r.top, r.right, r.bottom); }
    // ALTERNATE (even-odd) or WINDING; fewer than three points is empty.
    static Region CreatePolygon(const POINT* points, int count, int fillMode);
    static Region CreateElliptic(int left, int top, int right, int bottom);
    static Region CreateElliptic(const RECT& r) { return CreateElliptic(r.left, r.top, r.right, r.bottom); }
    // The pixels of a normalised span set.
    static Region FromSpans(const SpanSet& spans);

    // This region becomes `a` combined with `b` (either may be this
    // region); an unknown mode leaves it as it was and gives RGN_ERROR.
    // Returns the kind of the result.
    int CombineRgn(const Region& a, const Region& b, int mode);

    bool PtInRegion(int x, int y) const;
    // The kind (NULLREGION, SIMPLEREGION for one rectangle, COMPLEXREGION),
    // and the bounding rectangle in `box` (all zero when empty).
    int GetRgnBox(RECT* box) const;
    const RECT& Box() const { return box_; }
    bool IsEmpty() const { return bands_.empty(); }
    int Kind() const;
    bool operator==(const Region&) const = default;

    // The runs of row y, left to right; empty when the row has none.
    std::span<const Run> RowRuns(int y) const;
    // Keeps of the normalised spans only the pixels of the region.
    void Clip(SpanSet& spans) const;
    // The rectangles the region covers within r, row bands from the top.
    std::vector<RECT> RectsWithin(const RECT& r) const;

private:
    struct Band {
        int top = 0, bottom = 0; // rows top .. bottom - 1
        uint32_t first = 0, count = 0; // its runs in runs_
        bool operator==(const Band&) const = default;
    };

    // Appends rows top .. bottom - 1 with the given runs, joining them to
    // the last band when it ends at `top` with the same runs.
    void AddBand(int top, int bottom, const Run* runs, size_t count);
    void UpdateBox();
    // The band holding row y, or null.
    const Band* BandAt(int y) const;

    std::vector<Band> bands_;
    std::vector<Run> runs_;
    RECT box_;
};

} // namespace gdi
