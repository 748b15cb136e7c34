// Regions as pixel sets: each kind holds exactly the pixels its shape
// paints, combinations follow the pixel sets, and a region selected as the
// clip limits every drawing call to its pixels.
#include "Canvas.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace gdi;
using namespace gdi::test;

namespace {

// Checks regions against two references: the pixels a device context really paints, and plain
// boolean logic applied to point queries. The random tests draw coordinates from a generator with
// a fixed seed, build a region and its reference from the same numbers, and compare them pixel by
// pixel, with the round or the coordinates in the failure message. For the shape tests both sides
// become text pictures of equal layout, so one string comparison covers the whole canvas. Clipping
// is tested by repeating one drawing with and without the clip. The remaining tests pin small
// pictures, empty results, extreme coordinates and saved state by hand.
constexpr int kSide = 40;

// The pixels of the kSide × kSide canvas a region holds, as a canvas art.
std::string RegionArt(const Region& r)
{
    std::string s;
    // Rows run top to bottom and each ends in a newline, the same layout as the canvas art;
    // otherwise the string comparisons would fail even for equal pixel sets.
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x)
            s += r.PtInRegion(x, y) ? 'o' : '.';
        s += '\n';
    }
    return s;
}

// The canvas art with every painted pixel shown as 'o'.
std::string Painted(std::string art)
{
    // Pen and brush pixels become the same letter, because a region knows only whether a pixel
    // belongs to it, not which tool painted it.
    for (char& c : art)
        if (c != '.' && c != '\n')
            c = 'o';
    return art;
}

// Both bounds are inclusive, so the default range is -8 to 48. Shapes therefore often stick out of
// the 40-pixel canvas on every side, which exercises the cutting at its edges.
int Coord(std::mt19937& rng, int lo = -8, int hi = kSide + 8)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// Picks one of three kinds with equal chance. Corners are not sorted, so left may exceed right or
// equal it, and an empty region is a possible result that callers must accept.
Region RandomRegion(std::mt19937& rng)
{
    switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
    // The order in which these four arguments are evaluated is unspecified, so the same seed may
    // give other rectangles under another compiler. The braced pairs below are evaluated left to
    // right.
    case 0: return Region::CreateRect(Coord(rng), Coord(rng), Coord(rng), Coord(rng));
    case 1: return Region::CreateElliptic(Coord(rng), Coord(rng), Coord(rng), Coord(rng));
    default: {
        std::vector<POINT> p(size_t(std::uniform_int_distribution<int>(3, 7)(rng)));
        for (POINT& v : p)
            v = {Coord(rng), Coord(rng)};
        return Region::CreatePolygon(p.data(), int(p.size()), std::uniform_int_distribution<int>(1, 2)(rng));
    }
    }
}

TEST(Regions, PolygonRegionIsExactlyWhatThePolygonFillPaints)
{
    std::mt19937 rng(21);
    for (int round = 0; round < 500; ++round) {
        std::vector<POINT> p(size_t(std::uniform_int_distribution<int>(3, 9)(rng)));
        for (POINT& v : p)
            v = {Coord(rng), Coord(rng)};
        // With three corners this leaves only a line segment without area, so the fill and the
        // region must both come out empty.
        if (round % 10 == 0)
            p[1] = p[0]; // repeated and collinear corners
        for (int mode : {ALTERNATE, WINDING}) {
            Canvas c(kSide, kSide);
            // A pen would also paint the outline, which reaches pixels the fill rule leaves out.
            // Only the bare fill is comparable with a polygon region.
            c.dc->SelectObject(StockPen(NULL_PEN));
            c.dc->SetPolyFillMode(mode);
            c.dc->Polygon(p.data(), int(p.size()));
            const Region r = Region::CreatePolygon(p.data(), int(p.size()), mode);
            ASSERT_EQ(RegionArt(r), Painted(c.Art())) << "round " << round << " mode " << mode;
        }
    }
}

// Unlike the polygon test, this one keeps the canvas's pen: the outline counts as part of these
// shapes, and the region must include it.
TEST(Regions, EllipticAndRectangleRegionsAreWhatTheShapesPaintWithAPen)
{
    std::mt19937 rng(22);
    for (int round = 0; round < 300; ++round) {
        // Separate declarators fix the order of the draws. Reversed and zero-width boxes occur,
        // and the region must treat them just as the drawing call does.
        const int l = Coord(rng), t = Coord(rng), r = Coord(rng), b = Coord(rng);
        Canvas ellipse(kSide, kSide), rectangle(kSide, kSide);
        ellipse.dc->Ellipse(l, t, r, b);
        rectangle.dc->Rectangle(l, t, r, b);
        ASSERT_EQ(RegionArt(Region::CreateElliptic(l, t, r, b)), Painted(ellipse.Art())) << l << "," << t << "," << r << "," << b;
        ASSERT_EQ(RegionArt(Region::CreateRect(l, t, r, b)), Painted(rectangle.Art())) << l << "," << t << "," << r << "," << b;
    }
}

TEST(Regions, CombinationsFollowThePixelSets)
{
    std::mt19937 rng(23);
    // Indexed directly by the combine mode, RGN_AND to RGN_COPY being 1 to 5. Slot 0 is only
    // padding, and calling it would throw, so the mode loop must start at RGN_AND.
    const std::function<bool(bool, bool)> ops[] = {
        nullptr,
        [](bool a, bool b) { return a && b; },
        [](bool a, bool b) { return a || b; },
        [](bool a, bool b) { return a != b; },
        [](bool a, bool b) { return a && !b; },
        [](bool a, bool) { return a; },
    };
    for (int round = 0; round < 200; ++round) {
        // Every ninth round combines a region with an equal one, where XOR and DIFF must leave
        // nothing and AND and OR must give the operand back.
        const Region a = RandomRegion(rng), b = round % 9 == 0 ? a : RandomRegion(rng);
        for (int mode = RGN_AND; mode <= RGN_COPY; ++mode) {
            Region r;
            const int kind = r.CombineRgn(a, b, mode);
            // Wider than any of the shapes, so the whole result is seen.
            int count = 0, left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
            for (int y = -12; y < kSide + 12; ++y)
                for (int x = -12; x < kSide + 12; ++x) {
                    const bool in = ops[mode](a.PtInRegion(x, y), b.PtInRegion(x, y));
                    ASSERT_EQ(r.PtInRegion(x, y), in) << "round " << round << " mode " << mode << " at " << x << "," << y;
                    // The box is gathered with exclusive right and bottom edges: a lone pixel at
                    // (5, 7) gives 5, 7, 6, 8.
                    if (in) {
                        ++count;
                        left = std::min(left, x), top = std::min(top, y);
                        right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
                    }
                }
            // The kind and the box describe the same set.
            RECT box;
            EXPECT_EQ(r.GetRgnBox(&box), kind);
            // An empty set has to leave here: the box still holds its INT_MAX and INT_MIN start
            // values, and subtracting them below would overflow.
            if (count == 0) {
                EXPECT_EQ(kind, NULLREGION);
                EXPECT_EQ(box, RECT{});
                EXPECT_TRUE(r.IsEmpty());
                continue;
            }
            EXPECT_EQ(box, (RECT{left, top, right, bottom}));
            // A region is simple exactly when it fills its bounding box: 12 pixels in a 4 by 3 box
            // are simple, 11 are complex.
            EXPECT_EQ(kind, count == (right - left) * (bottom - top) ? SIMPLEREGION : COMPLEXREGION);
            // Combining into one of its own operands gives the same set.
            Region in = a;
            in.CombineRgn(in, b, mode);
            EXPECT_EQ(in, r);
        }
    }
}

TEST(Regions, HalfMoonShadows)
{
    // The shadows of a planet: a half region with an ellipse added, and a
    // half region with an ellipse taken away (as xor, then and).
    const Region half = Region::CreateRect(6, 1, 14, 10);
    const Region lens = Region::CreateElliptic(4, 1, 9, 10);
    Region waxing, waning;
    EXPECT_EQ(waxing.CombineRgn(half, lens, RGN_OR), COMPLEXREGION);
    // Traced on row 3: the lens holds x 4 to 8 and the half 6 to 13. XOR leaves 4, 5 and 9 to 13;
    // AND with the half then drops 4 and 5. That equals the half minus the lens, which the DIFF
    // below confirms.
    waning.CombineRgn(lens, half, RGN_XOR);
    EXPECT_EQ(waning.CombineRgn(waning, half, RGN_AND), COMPLEXREGION);
    Region diff;
    diff.CombineRgn(half, lens, RGN_DIFF);
    EXPECT_EQ(diff, waning);
    auto art = [](const Region& r) {
        Canvas c(12, 11);
        c.dc->SelectClipRgn(&r);
        // Filling the whole canvas makes the clip itself visible. The canvas is 12 wide, so
        // columns 12 and 13 of the half region don't show.
        c.dc->FillSolidRect(0, 0, 12, 11, kBrush);
        return c.Art();
    };
    EXPECT_EQ(art(waxing), "............\n"
                           ".....ooooooo\n"
                           ".....ooooooo\n"
                           "....oooooooo\n"
                           "....oooooooo\n"
                           "....oooooooo\n"
                           "....oooooooo\n"
                           "....oooooooo\n"
                           ".....ooooooo\n"
                           ".....ooooooo\n"
                           "............\n");
    EXPECT_EQ(art(waning), "............\n"
                           "........oooo\n"
                           "........oooo\n"
                           ".........ooo\n"
                           ".........ooo\n"
                           ".........ooo\n"
                           ".........ooo\n"
                           ".........ooo\n"
                           "........oooo\n"
                           "........oooo\n"
                           "............\n");
}

TEST(Regions, EmptyAndExtremeRegions)
{
    const Region empty;
    // Starts with non-zero values so that the comparison proves an empty region writes a zero box
    // instead of leaving the caller's alone.
    RECT box{1, 2, 3, 4};
    EXPECT_EQ(empty.GetRgnBox(&box), NULLREGION);
    EXPECT_EQ(box, RECT{});
    EXPECT_FALSE(empty.PtInRegion(0, 0));
    // Collinear corners, too few corners, a null array and an unknown fill mode all yield an empty
    // region, as do the shapes of zero width or height below.
    const POINT line[] = {{0, 0}, {5, 5}, {10, 10}};
    EXPECT_TRUE(Region::CreatePolygon(line, 3, ALTERNATE).IsEmpty());
    EXPECT_TRUE(Region::CreatePolygon(line, 2, ALTERNATE).IsEmpty());
    EXPECT_TRUE(Region::CreatePolygon(nullptr, 3, ALTERNATE).IsEmpty());
    EXPECT_TRUE(Region::CreatePolygon(line, 3, 7).IsEmpty());
    EXPECT_TRUE(Region::CreateElliptic(3, 3, 3, 9).IsEmpty());
    EXPECT_TRUE(Region::CreateRect(3, 3, 9, 3).IsEmpty());

    Region r = Region::CreateRect(0, 0, 2, 2);
    const Region before = r;
    // 0 and 6 lie just outside the valid modes. A refused combination must leave the destination
    // as it was, even when it is also an operand.
    EXPECT_EQ(r.CombineRgn(r, empty, 0), RGN_ERROR);
    EXPECT_EQ(r.CombineRgn(r, empty, 6), RGN_ERROR);
    EXPECT_EQ(r, before);
    EXPECT_EQ(r.CombineRgn(r, r, RGN_XOR), NULLREGION);

    // Beyond any picture nothing is kept, so huge shapes stay small.
    const Region all = Region::CreateRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(all.Kind(), SIMPLEREGION);
    EXPECT_TRUE(all.PtInRegion(0, 0));
    // The limits are half-open like any box: -kLimit is the first coordinate kept and kLimit the
    // first one dropped.
    EXPECT_TRUE(all.PtInRegion(-Region::kLimit, Region::kLimit - 1));
    EXPECT_FALSE(all.PtInRegion(Region::kLimit, 0));
    // The first edge spans more than an int can hold horizontally, so this also exercises the
    // coordinate arithmetic, not just the cut at the limits.
    const POINT huge[] = {{INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}};
    const Region tri = Region::CreatePolygon(huge, 3, WINDING);
    EXPECT_TRUE(tri.PtInRegion(0, 0));
    EXPECT_GE(tri.Box().top, -Region::kLimit);
    EXPECT_LE(tri.Box().bottom, Region::kLimit);
    const Region ellipse = Region::CreateElliptic(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_TRUE(ellipse.PtInRegion(0, 0));
}

// Draws on a kSide × kSide picture of the given depth, clipped or not.
using Draw = std::function<void(DC&, const std::vector<POINT>&)>;

std::vector<COLORREF> DrawClipped(bool mono, const Region* clip, const Draw& draw, const std::vector<POINT>& p,
                                  int width)
{
    const auto dc = mono ? DC::CreateMonochrome(kSide, kSide) : DC::CreateCompatible(kSide, kSide);
    // The ground is laid before the clip is selected, so it covers the whole picture and untouched
    // pixels have a known value.
    dc->FillSolidRect(0, 0, kSide, kSide, 0x808080);
    dc->SelectObject(Pen(PS_SOLID, width, mono ? 0 : kPen));
    dc->SelectObject(Brush(mono ? 0 : kBrush));
    dc->SetBkColor(0xFFFFFF);
    dc->SelectClipRgn(clip);
    draw(*dc, p);
    // The clip has to go before reading back: GetPixel answers CLR_INVALID outside it, which would
    // hide whether those pixels kept their ground.
    dc->SelectClipRgn(nullptr);
    std::vector<COLORREF> out;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            out.push_back(dc->GetPixel(x, y));
    return out;
}

TEST(Regions, ClipLimitsEveryDrawingCallToItsPixels)
{
    std::mt19937 rng(24);
    // Each source pixel gets its own colour: x and y fill separate bytes, at most 24 * 9 = 216, so
    // neither carries into the next. A pixel fetched from the wrong place is noticed.
    const auto source = DC::CreateCompatible(25, 25);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x)
            source->SetPixelV(x, y, COLORREF(x * 9 + y * 0x0900 + 0x300000));
    const auto mask = DC::CreateMonochrome(25, 25);
    mask->SelectObject(Brush(0));
    mask->Ellipse(0, 0, 25, 25);
    // Every entry takes what it needs from the same five random points. Differences of two points
    // may be negative, so fills and stretches also run with reversed extents.
    const Draw shapes[] = {
        [](DC& dc, const std::vector<POINT>& p) { dc.MoveTo(p[0].x, p[0].y), dc.LineTo(p[1].x, p[1].y); },
        [](DC& dc, const std::vector<POINT>& p) { dc.Polygon(p.data(), int(p.size())); },
        [](DC& dc, const std::vector<POINT>& p) { dc.PolyBezier(p.data(), 4); },
        [](DC& dc, const std::vector<POINT>& p) { dc.Ellipse(p[0].x, p[0].y, p[1].x, p[1].y); },
        [](DC& dc, const std::vector<POINT>& p) { dc.RoundRect(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); },
        [](DC& dc, const std::vector<POINT>& p) { dc.Arc(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y); },
        [](DC& dc, const std::vector<POINT>& p) { dc.FillSolidRect(p[0].x, p[0].y, p[1].x - p[0].x, p[1].y - p[0].y, 0); },
        [](DC& dc, const std::vector<POINT>& p) {
            for (const POINT& q : p)
                dc.SetPixelV(q.x, q.y, 0);
        },
        [&](DC& dc, const std::vector<POINT>& p) { dc.StretchBlt(p[0].x, p[0].y, p[1].x - p[0].x, p[1].y - p[0].y, *source, 0, 0, 25, 25, SRCCOPY); },
        [&](DC& dc, const std::vector<POINT>& p) { dc.BitBlt(p[0].x, p[0].y, 25, 25, *mask, 0, 0, SRCINVERT); },
        [](DC& dc, const std::vector<POINT>& p) { dc.StretchBlt(p[0].x, p[0].y, p[1].x - p[0].x, 9, dc, 3, 4, 20, 9, SRCCOPY); },
    };
    for (int round = 0; round < 700; ++round) {
        std::vector<POINT> p(5);
        for (POINT& v : p)
            v = {Coord(rng, -10, 50), Coord(rng, -10, 50)};
        const Region region = RandomRegion(rng);
        const bool mono = round % 3 == 0;
        // Eleven shapes and a depth that repeats every three rounds share no factor, so 33 rounds
        // cover each shape at both depths. A shape count divisible by three would tie each shape
        // to one depth.
        const size_t shape = size_t(round) % std::size(shapes);
        const int width = std::uniform_int_distribution<int>(0, 5)(rng);
        // Three pictures from identical settings: drawn unclipped, not drawn at all, and drawn
        // clipped. The last must match the first inside the region and the second outside it.
        const std::vector<COLORREF> whole = DrawClipped(mono, nullptr, shapes[shape], p, width);
        const std::vector<COLORREF> ground = DrawClipped(mono, nullptr, [](DC&, const std::vector<POINT>&) {}, p, width);
        const std::vector<COLORREF> clipped = DrawClipped(mono, &region, shapes[shape], p, width);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const size_t i = size_t(y * kSide + x);
                ASSERT_EQ(clipped[i], region.PtInRegion(x, y) ? whole[i] : ground[i])
                    << "round " << round << " shape " << shape << (mono ? " mono" : "") << " at " << x << "," << y;
            }
    }
}

TEST(Regions, ClipIsReadAndSavedWithTheContext)
{
    Canvas c(8, 8);
    const Region ring = [] {
        Region r;
        r.CombineRgn(Region::CreateElliptic(0, 0, 8, 8), Region::CreateRect(3, 3, 5, 5), RGN_DIFF);
        return r;
    }();
    EXPECT_EQ(c.dc->SelectClipRgn(&ring), COMPLEXREGION);
    // The clip box ignores the hole and the missing corners; only the pixel queries below can tell
    // them apart.
    EXPECT_EQ(c.dc->GetClipBox(), (RECT{0, 0, 8, 8}));
    EXPECT_EQ(c.dc->GetPixel(4, 4), CLR_INVALID); // in the hole
    EXPECT_EQ(c.dc->GetPixel(0, 0), CLR_INVALID); // outside the ellipse
    EXPECT_EQ(c.dc->GetPixel(2, 2), kGround);
    // Besides the return value, the final picture checks this call: its pixel lies in the hole and
    // must still show as ground.
    EXPECT_EQ(c.dc->SetPixel(4, 3, kPen), CLR_INVALID);
    c.dc->SaveDC();
    c.dc->SelectClipRgn(nullptr);
    EXPECT_EQ(c.dc->GetPixel(4, 4), kGround);
    // -1 names the most recently saved state. The read before it shows the clip was really gone,
    // so the next one proves that restoring brought it back.
    c.dc->RestoreDC(-1);
    EXPECT_EQ(c.dc->GetPixel(4, 4), CLR_INVALID);
    c.dc->FillSolidRect(0, 0, 8, 8, kBrush);
    c.dc->SelectClipRgn(nullptr);
    EXPECT_EQ(c.Art(), "..oooo..\n"
                       ".oooooo.\n"
                       "oooooooo\n"
                       "ooo..ooo\n"
                       "ooo..ooo\n"
                       "oooooooo\n"
                       ".oooooo.\n"
                       "..oooo..\n");
}

} // namespace
