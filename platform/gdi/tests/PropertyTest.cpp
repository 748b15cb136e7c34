// The rasteriser against plain per-pixel definitions of its rules, on many
// seeded random shapes: the span arithmetic must agree with a direct test
// of every pixel, and clipping must never change what lies inside the clip.
#include "Canvas.h"
#include "Raster.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>

using namespace gdi;
using namespace gdi::test;

namespace {

// The squared cross products below grow with the fourth power of the coordinates, so they are held
// in 128 bits. The prefix keeps strict compilers quiet about the extension.
__extension__ typedef __int128 i128;
using Pixels = std::set<std::pair<int, int>>;

constexpr int kSide = 24;
const RECT kAll{0, 0, kSide, kSide};

// Turns spans into single pixels, stored row first, so that two results compare whatever runs they
// were cut into. The set is taken by value because Normalize changes it and callers still need
// their own.
Pixels Of(SpanSet spans)
{
    spans.Normalize();
    Pixels p;
    for (const Span& s : spans.Spans())
        for (int x = s.x0; x < s.x1; ++x)
            p.insert({s.y, x});
    return p;
}

// Asks the rule about each pixel of the kSide square and of nothing beyond it. Spans compared with
// the result must therefore have been clipped to kAll.
Pixels Where(const std::function<bool(int x, int y)>& in)
{
    Pixels p;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (in(x, y))
                p.insert({y, x});
    return p;
}

// Both bounds can occur. The defaults reach past the picture on each side, so many shapes are cut
// by its edges.
int Coord(std::mt19937& rng, int lo = -4, int hi = kSide + 4)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

POINT RandomPoint(std::mt19937& rng)
{
    // The braces make x be drawn before y, an order that the arguments of a function call would
    // not promise.
    return {Coord(rng), Coord(rng)};
}

TEST(RasterRules, WideLineCoversExactlyThePixelsWithinHalfTheWidth)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        // Every tenth line has no length. It must still give a full disc, which the first branch
        // of the rule covers because along is 0 there.
        const POINT a = RandomPoint(rng), b = round % 10 == 0 ? a : RandomPoint(rng);
        const int w = std::uniform_int_distribution<int>(2, 9)(rng);
        SpanSet spans;
        raster::WideLine(spans, a, b, w, kAll);
        // Doubled units: pixel centres at 2x + 1; odd widths centred there,
        // even widths one unit up and left.
        const int64_t e = w % 2 == 0 ? 1 : 0;
        // For a = (3, 5), width 3 gives the centre (7, 11) and width 4 gives (6, 10). With doubled
        // coordinates all centres are whole numbers, so the rule needs no rounding.
        const int64_t ax = 2 * a.x + 1 - e, ay = 2 * a.y + 1 - e, dx = 2 * int64_t(b.x - a.x), dy = 2 * int64_t(b.y - a.y);
        const Pixels expected = Where([&](int x, int y) {
            const int64_t px = 2 * x + 1 - ax, py = 2 * y + 1 - ay;
            // along tells where the pixel falls beside the segment: at or before a when it is not
            // positive, at or past b once it reaches len2, otherwise between. The ends measure
            // distance to a point, which makes the round caps.
            const int64_t along = px * dx + py * dy, len2 = dx * dx + dy * dy;
            // Half the width is w in doubled units. For width 3 a diagonal neighbour has 4 + 4 =
            // 8, not above 9, and is in; two pixels to the side gives 16 and is out.
            if (along <= 0)
                return px * px + py * py <= int64_t(w) * w;
            if (along >= len2)
                return (px - dx) * (px - dx) + (py - dy) * (py - dy) <= int64_t(w) * w;
            // The distance to the line is |cross| divided by the root of len2. Squaring both sides
            // and multiplying out avoids the root and the division, so the comparison is exact.
            const i128 cross = i128(px) * dy - i128(py) * dx;
            return cross * cross <= i128(w) * w * len2;
        });
        ASSERT_EQ(Of(spans), expected) << "(" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ") w" << w;
    }
}

TEST(RasterRules, LongWideLinesKeepTheRuleOnEveryRow)
{
    // Long segments and wide pens, where each row's bounds are stepped on
    // from the last row's: every row still holds exactly the pixels within
    // half the width.
    constexpr int kBig = 160;
    std::mt19937 rng(23);
    for (int round = 0; round < 120; ++round) {
        const POINT a{Coord(rng, -20, kBig + 20), Coord(rng, -20, kBig + 20)};
        const POINT b{Coord(rng, -20, kBig + 20), Coord(rng, -20, kBig + 20)};
        const int w = std::uniform_int_distribution<int>(2, 41)(rng);
        SpanSet spans;
        raster::WideLine(spans, a, b, w, RECT{0, 0, kBig, kBig});
        const int64_t e = w % 2 == 0 ? 1 : 0;
        const int64_t ax = 2 * a.x + 1 - e, ay = 2 * a.y + 1 - e, dx = 2 * int64_t(b.x - a.x), dy = 2 * int64_t(b.y - a.y);
        // Where covers only the small square, so this test walks its own larger one with the same
        // rule.
        Pixels expected;
        for (int y = 0; y < kBig; ++y)
            for (int x = 0; x < kBig; ++x) {
                const int64_t px = 2 * x + 1 - ax, py = 2 * y + 1 - ay;
                const int64_t along = px * dx + py * dy, len2 = dx * dx + dy * dy;
                bool in;
                // Also takes the case a == b, where len2 is 0 and the next branch would measure
                // from the same point.
                if (along <= 0)
                    in = px * px + py * py <= int64_t(w) * w;
                else if (along >= len2)
                    in = (px - dx) * (px - dx) + (py - dy) * (py - dy) <= int64_t(w) * w;
                else {
                    const i128 cross = i128(px) * dy - i128(py) * dx;
                    in = cross * cross <= i128(w) * w * len2;
                }
                if (in)
                    expected.insert({y, x});
            }
        ASSERT_EQ(Of(spans), expected) << "(" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ") w" << w;
    }
}

TEST(RasterRules, WidePathsCoverTheUnionOfTheirSegments)
{
    // Paths of many short segments (flattened curves) and of few long
    // ones, open and closed, reaching past the clip: the path's runs, taken
    // row by row, are exactly the segments' pixels together.
    std::mt19937 rng(11);
    // The picture itself, a window within it, and one reaching past it on all sides, so negative
    // rows and columns have to come out right as well.
    const RECT clips[] = {kAll, {3, 5, 19, 14}, {-10, -10, 40, 40}};
    for (int round = 0; round < 600; ++round) {
        const int n = std::uniform_int_distribution<int>(2, round % 3 == 0 ? 40 : 6)(rng);
        std::vector<POINT> path{RandomPoint(rng)};
        while (int(path.size()) < n) {
            const POINT last = path.back();
            // Every third round takes steps of at most 2, much like a flattened curve; the others
            // can cross the whole picture in one step.
            const int step = round % 3 == 0 ? 2 : kSide;
            path.push_back({last.x + Coord(rng, -step, step), last.y + Coord(rng, -step, step)});
        }
        const int w = std::uniform_int_distribution<int>(2, 14)(rng);
        const bool closed = round % 4 == 1;
        const RECT& clip = clips[size_t(round) % std::size(clips)];
        SpanSet stroke, segments;
        // StrokePath handles the whole path at once, while WideLine below draws each segment for
        // itself. The second is checked against the pixel rule in the tests above, so it can serve
        // as the measure here.
        raster::StrokePath(stroke, path.data(), n, closed, w, clip);
        for (int i = 0; i + 1 < n; ++i)
            raster::WideLine(segments, path[size_t(i)], path[size_t(i) + 1], w, clip);
        // A closed path has one more segment, from the last point back to the first.
        if (closed)
            raster::WideLine(segments, path.back(), path.front(), w, clip);
        ASSERT_EQ(Of(stroke), Of(segments)) << "round " << round << " w" << w;
        // Already one run per row and pixel, as Normalize would leave them.
        SpanSet normal = stroke;
        normal.Normalize();
        // An open path of two points is a single segment, and this demand on the order and merging
        // of runs is not made of it.
        if (n > 2 || closed) {
            EXPECT_EQ(normal.Spans(), stroke.Spans()) << "round " << round;
        }
    }
}

TEST(RasterRules, WideCurvesCoverTheUnionOfTheirSegments)
{
    // Flattened curves under pens far wider than their pieces (brush
    // strokes), and a few long pieces under thin pens, reaching past the
    // clip: the path is walked disc by disc and band strip by band strip,
    // and must still hold exactly the pixels of its segments drawn one by
    // one.
    std::mt19937 rng(31);
    const RECT clips[] = {{0, 0, 400, 300}, {90, 40, 260, 210}};
    for (int round = 0; round < 160; ++round) {
        POINT q[4];
        for (POINT& p : q)
            p = {Coord(rng, -60, 460), Coord(rng, -60, 360)};
        if (round % 5 == 0)
            q[3] = q[0]; // a loop
        // Both sides below use the same flattened points, so the test does not depend on how
        // finely the curve was divided.
        const std::vector<POINT> path = raster::FlattenBeziers(q, 4);
        ASSERT_GE(path.size(), 1u);
        // Three rounds in four use pens of 8 to 301, wide enough to overlap many pieces at once;
        // the fourth uses 2 to 6.
        const int w = round % 4 == 3 ? std::uniform_int_distribution<int>(2, 6)(rng)
                                     : std::uniform_int_distribution<int>(8, 301)(rng);
        const RECT& clip = clips[size_t(round) % std::size(clips)];
        SpanSet stroke, segments;
        // Always stroked as open. A loop ends where it began by its own points and needs no
        // closing segment.
        raster::StrokePath(stroke, path.data(), int(path.size()), false, w, clip);
        // Written as i + 1 < size so that a path of one point gives no segments; size - 1 would do
        // for one, but not for zero.
        for (size_t i = 0; i + 1 < path.size(); ++i)
            raster::WideLine(segments, path[i], path[i + 1], w, clip);
        // Only the segments are normalised. The stroke must already be sorted and merged as it
        // stands, since the runs themselves are compared and not just the pixels.
        segments.Normalize();
        ASSERT_EQ(stroke.Spans(), segments.Spans()) << "round " << round << " w" << w;
    }
}

TEST(RasterRules, CosmeticLineStaysWithinHalfAPixelOfTheLine)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 400; ++round) {
        // Both ends lie within the picture, so no pixel is lost to the clip and the count below
        // can be exact.
        const POINT a{Coord(rng, 0, kSide - 1), Coord(rng, 0, kSide - 1)};
        const POINT b{Coord(rng, 0, kSide - 1), Coord(rng, 0, kSide - 1)};
        SpanSet spans;
        raster::CosmeticLine(spans, a, b, kAll);
        const Pixels got = Of(spans);
        const int dx = b.x - a.x, dy = b.y - a.y, n = std::max(std::abs(dx), std::abs(dy));
        // One pixel for each step along the longer axis, with the end left out: (0, 0) to (9, 4)
        // gives 9. Equal ends give none, and the checks that follow would not hold for them.
        ASSERT_EQ(int(got.size()), n);
        if (n == 0)
            continue;
        EXPECT_TRUE(got.count({a.y, a.x}));
        EXPECT_FALSE(got.count({b.y, b.x}));
        // The longer axis decides which coordinate is judged. On the line from (0, 0) to (9, 4),
        // pixel (2, 1) gives |2 * (1 * 9 - 2 * 4)| = 2, within the 9 allowed.
        for (const auto& [y, x] : got) {
            // |minor - ideal| <= 1/2 along the major axis, in whole numbers.
            if (std::abs(dx) >= std::abs(dy))
                EXPECT_LE(std::abs(2 * ((y - a.y) * dx - (x - a.x) * dy)), std::abs(dx)) << x << "," << y;
            else
                EXPECT_LE(std::abs(2 * ((x - a.x) * dy - (y - a.y) * dx)), std::abs(dy)) << x << "," << y;
        }
    }
}

TEST(RasterRules, PolygonFillSamplesPixelCentres)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        std::vector<POINT> p(size_t(std::uniform_int_distribution<int>(3, 7)(rng)));
        for (POINT& v : p)
            v = RandomPoint(rng);
        for (int mode : {ALTERNATE, WINDING}) {
            SpanSet spans;
            raster::FillPolygon(spans, p.data(), int(p.size()), mode, kAll);
            const Pixels expected = Where([&](int x, int y) {
                // Edges crossing the centre's row at or left of the centre.
                int crossings = 0, winding = 0;
                for (size_t i = 0; i < p.size(); ++i) {
                    POINT u = p[i], v = p[(i + 1) % p.size()];
                    // The direction must be read before the swap below, which puts every edge in
                    // downward order and would hide it.
                    const int dir = u.y < v.y ? 1 : -1;
                    if (u.y > v.y)
                        std::swap(u, v);
                    // Doubled, a pixel centre is odd and a vertex even, so no centre's row passes
                    // through a vertex and none is counted twice. A level edge has both ends equal
                    // and never passes.
                    if (!(2 * u.y <= 2 * y + 1 && 2 * y + 1 < 2 * v.y))
                        continue;
                    const int64_t vy = v.y - u.y;
                    // Compares where the edge meets the row with the centre, multiplied by vy,
                    // which is positive after the swap. In a square from 0 to 4, pixel (0, 0) has
                    // only the left edge beside it, 0 <= 4, as the right one gives 32 > 4. Pixel
                    // (4, 0) counts both, since 32 <= 36, and is out.
                    if (2 * int64_t(u.x) * vy + (2 * int64_t(y) + 1 - 2 * u.y) * (v.x - u.x) <= (2 * int64_t(x) + 1) * vy)
                        ++crossings, winding += dir;
                }
                return mode == WINDING ? winding != 0 : crossings % 2 == 1;
            });
            ASSERT_EQ(Of(spans), expected) << "round " << round << " mode " << mode;
        }
    }
}

TEST(RasterRules, EllipseIsItsCentresWithTheirFourBoundaryAsOutline)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        const int l = Coord(rng), t = Coord(rng), r = Coord(rng), b = Coord(rng);
        Canvas c(kSide, kSide);
        c.dc->SelectObject(Pen(PS_SOLID, 1, kPen));
        c.dc->SelectObject(Brush(kBrush));
        c.dc->Ellipse(l, t, r, b);
        // The corners come in any order, so they are sorted for the rule; Ellipse gets them as
        // they are.
        const int64_t L = std::min(l, r), R = std::max(l, r), T = std::min(t, b), B = std::max(t, b);
        auto inside = [&](int x, int y) {
            // If both extents are zero, the comparison below reads 0 <= 0 and would hold for every
            // pixel.
            if (R == L || B == T)
                return false;
            // Offsets from the centre in doubled units, where the half axes become R - L and B -
            // T. For Ellipse(1, 1, 12, 10), px on the middle row is 2x - 12 and may reach 11
            // either way, which gives columns 1 to 11.
            const i128 px = 2 * int64_t(x) + 1 - L - R, py = 2 * int64_t(y) + 1 - T - B;
            return px * px * (B - T) * (B - T) + py * py * (R - L) * (R - L) <= i128(R - L) * (R - L) * (B - T) * (B - T);
        };
        const std::string art = c.Art();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Neighbours are judged by the rule and not by the picture, so an ellipse cut off
                // by the picture's side gets no outline along the cut.
                const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
                const char want = !inside(x, y) ? '.' : (edge ? '#' : 'o');
                // Each row of the art carries a newline, so rows lie kSide + 1 characters apart.
                ASSERT_EQ(art[size_t(y * (kSide + 1) + x)], want)
                    << "Ellipse(" << l << "," << t << "," << r << "," << b << ") at " << x << "," << y << "\n" << art;
            }
    }
}

TEST(RasterRules, WideCircleIsTheRingWithinHalfThePenOfItsPath)
{
    std::mt19937 rng(9);
    for (int round = 0; round < 200; ++round) {
        const int l = Coord(rng), t = Coord(rng), n = std::uniform_int_distribution<int>(1, 20)(rng);
        const int w = std::uniform_int_distribution<int>(2, 8)(rng);
        Canvas c(kSide, kSide);
        c.dc->SelectObject(Pen(PS_SOLID, w, kPen));
        c.dc->SelectObject(StockBrush(NULL_BRUSH));
        c.dc->Ellipse(l, t, l + n, t + n);
        // The path runs through the centres of the outermost pixels: radius
        // n - 1 in doubled units, its centre half a pixel up and left for
        // even widths.
        const int64_t e = w % 2 == 0 ? 1 : 0, cx = 2 * l + n - e, cy = 2 * t + n - e, rad = n - 1;
        const Pixels expected = Where([&](int x, int y) {
            const int64_t dx = 2 * x + 1 - cx, dy = 2 * y + 1 - cy, d2 = dx * dx + dy * dy;
            // The ring lies between rad - w and rad + w. With size 9 and width 3 that is 5 to 11,
            // so offsets of 6, 8 and 10 along the middle row give three pixels on each side. Once
            // the pen is as wide as the radius there is no hole, and squaring a negative
            // difference would invent one.
            return d2 <= (rad + w) * (rad + w) && (rad <= w || d2 >= (rad - w) * (rad - w));
        });
        Pixels got;
        const std::string art = c.Art();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (art[size_t(y * (kSide + 1) + x)] == '#')
                    got.insert({y, x});
        ASSERT_EQ(got, expected) << "circle " << l << "," << t << " size " << n << " width " << w << "\n" << art;
    }
}

TEST(RasterRules, ArcsInBothDirectionsMakeTheWholeOutline)
{
    std::mt19937 rng(13);
    for (int round = 0; round < 200; ++round) {
        // The box is at least 4 each way and stays inside the picture, so the outline is whole.
        const int l = Coord(rng, 0, 8), t = Coord(rng, 0, 8), r = Coord(rng, 12, 23), b = Coord(rng, 12, 23);
        const POINT s = RandomPoint(rng), e = RandomPoint(rng);
        // Rays in one direction draw the whole outline either way round.
        const int64_t sx = 2 * s.x - l - r, sy = 2 * s.y - t - b, ex = 2 * e.x - l - r, ey = 2 * e.y - t - b;
        // A point on the centre gives no direction. Two rays are the same when their cross product
        // is 0 and their dot product positive; opposite rays have a negative one and stay in the
        // test.
        if ((sx == 0 && sy == 0) || (ex == 0 && ey == 0) || (sx * ey == sy * ex && sx * ex + sy * ey > 0))
            continue;
        auto draw = [&](auto&& f) {
            Canvas c(kSide, kSide);
            c.dc->SelectObject(Pen(PS_SOLID, 1, kPen));
            c.dc->SelectObject(StockBrush(NULL_BRUSH));
            c.dc->SetROP2(R2_XORPEN);
            f(*c.dc);
            return c.Art();
        };
        const std::string whole = draw([&](DC& dc) { dc.Ellipse(l, t, r, b); });
        // Two sweeps that share only their end rays make the outline, with
        // at most the pixels on those rays painted twice (undone by XOR).
        const std::string halves = draw([&](DC& dc) {
            // The second call swaps the two rays, so it sweeps the part that the first leaves out.
            dc.Arc(l, t, r, b, s.x, s.y, e.x, e.y);
            dc.Arc(l, t, r, b, e.x, e.y, s.x, s.y);
        });
        int differ = 0;
        for (size_t i = 0; i < whole.size(); ++i)
            differ += whole[i] != halves[i];
        // Four allows for a few shared or missed pixels where the two rays meet the outline. A
        // sweep drawn twice or left out would differ in many more.
        ASSERT_LE(differ, 4) << whole << "\n" << halves;
        // Clockwise from e to s is counter-clockwise from s to e.
        EXPECT_EQ(draw([&](DC& dc) { dc.Arc(l, t, r, b, s.x, s.y, e.x, e.y); }),
                  draw([&](DC& dc) { dc.SetArcDirection(AD_CLOCKWISE), dc.Arc(l, t, r, b, e.x, e.y, s.x, s.y); }));
    }
}

TEST(RasterRules, ClippingKeepsWhatLiesInsideTheClip)
{
    std::mt19937 rng(17);
    using Draw = void (*)(DC&, const std::vector<POINT>&);
    // Each entry takes what it needs from the same five points, so p must hold at least four. None
    // of them captures anything, which lets them be plain function pointers.
    const Draw shapes[] = {
        [](DC& dc, const std::vector<POINT>& p) { dc.MoveTo(p[0].x, p[0].y), dc.LineTo(p[1].x, p[1].y); },
        [](DC& dc, const std::vector<POINT>& p) { dc.Polygon(p.data(), int(p.size())); },
        [](DC& dc, const std::vector<POINT>& p) { dc.Polyline(p.data(), int(p.size())); },
        [](DC& dc, const std::vector<POINT>& p) { dc.PolyBezier(p.data(), 4); },
        [](DC& dc, const std::vector<POINT>& p) { dc.Ellipse(p[0].x, p[0].y, p[1].x, p[1].y); },
        [](DC& dc, const std::vector<POINT>& p) { dc.Rectangle(p[0].x, p[0].y, p[1].x, p[1].y); },
        [](DC& dc, const std::vector<POINT>& p) { dc.RoundRect(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); },
        [](DC& dc, const std::vector<POINT>& p) { dc.Arc(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y); },
        [](DC& dc, const std::vector<POINT>&) { dc.FillSolidRect(3, 4, 30, 12, kBrush); },
    };
    for (int round = 0; round < 600; ++round) {
        std::vector<POINT> p(5);
        for (POINT& v : p)
            v = {Coord(rng, -30, 50), Coord(rng, -30, 50)};
        const int width = std::uniform_int_distribution<int>(0, 6)(rng);
        const Region region = Region::CreateRect(Coord(rng, -2, 20), Coord(rng, -2, 20), Coord(rng, 4, 26), Coord(rng, 4, 26));
        // Read back from the region because its corners were drawn at random and may have been
        // swapped or made it empty. An empty box leaves no pixel inside, so all ground is
        // expected.
        const RECT clip = region.Box();
        // Goes through the shapes in turn, so each gets at least 66 of the 600 rounds.
        const Draw shape = shapes[size_t(round) % std::size(shapes)];
        // Makes a fresh picture for each call with the same points and pen, so the clip is the
        // only difference between the two results. A null region means no clip.
        auto draw = [&](const Region* region) {
            Canvas c(kSide, kSide);
            c.dc->SelectObject(Pen(PS_SOLID, width, kPen));
            c.dc->SelectObject(Brush(kBrush));
            c.dc->SelectClipRgn(region);
            shape(*c.dc, p);
            return c.Art();
        };
        const std::string whole = draw(nullptr);
        const std::string clipped = draw(&region);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const size_t i = size_t(y * (kSide + 1) + x);
                const bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                // Checks both ways at once: inside, the clipped shape must match the whole one,
                // and outside nothing may be painted. Art does not read through the clip, so a
                // stray pixel would show.
                ASSERT_EQ(clipped[i], in ? whole[i] : '.') << "shape " << round % std::size(shapes) << " at " << x
                                                            << "," << y << "\n" << whole << "\n" << clipped;
            }
    }
}

} // namespace
