/*
 * Checks small drawing helpers against values worked out by hand: sizes from a diagonal, colours,
 * points, sticks, ripples and leaf outlines. For helpers that use random numbers it also pins how
 * many they draw, because one draw more or less would shift each later number from the same seed.
 * Pixel checks draw into small in-memory pictures and read them back.
 */
#include "DrawHelpers.h"
#include "TestSupport.h"

#include <cmath>
#include <cstring>

namespace {

// How many numbers `f` draws from the generator.
template <class F>
int DrawsMadeBy(F f)
{
    // Notes the number that follows `f`, then replays the seed, skipping n numbers, until the next
    // one matches. If `f` draws three, the match comes at n = 3.
    SeedRandom(4242);
    f();
    const int next = RandomRaw();
    for (int n = 0; n < 100; ++n) {
        SeedRandom(4242);
        for (int i = 0; i < n; ++i)
            RandomRaw();
        if (RandomRaw() == next)
            return n;
    }
    // No match within 100 tries, as when `f` draws 100 numbers or more.
    return -1;
}

} // namespace

TEST(DrawHelpers, DiagonalPercent)
{
    struct Case {
        double percent;
        SIZE size;
        int pixels;
        double real;
    } cases[] = {
        {0.5, {30, 40}, 1, 0.25},   // rounds to 0: at least 1
        {10, {30, 40}, 5, 5.0},
        {100, {300, 400}, 500, 500.0},
        {150, {30, 40}, 3, 3.0},    // out of range
        {-1, {30, 40}, 3, 3.0},
        {NAN, {30, 40}, 3, 3.0},
    };
    // The 30 x 40 diagonal is 50, so 0.5 percent is 0.25, which becomes 1 pixel but stays 0.25 as
    // a real. NaN fails every ordered comparison, so a range check must be worded to reject it.
    for (const Case& c : cases) {
        EXPECT_EQ(GetPixelsFromDiagonalPercent(c.percent, c.size), c.pixels) << c.percent;
        EXPECT_DOUBLE_EQ(GetRealFromDiagonalPercent(c.percent, c.size), c.real) << c.percent;
    }
}

TEST(DrawHelpers, ColoursAndTheirDraws)
{
    // The complement cannot be undone by applying it twice: red gives black, and black gives cyan.
    EXPECT_EQ(ComplementaryColor(RGB(255, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(ComplementaryColor(RGB(0, 0, 0)), RGB(0, 255, 255));
    EXPECT_EQ(ComplementaryColor(RGB(255, 255, 255)), RGB(0, 0, 0));
    // A wobble of 0 keeps the colour (through HSV) yet still draws three
    // numbers; one outside 0..1 draws none.
    const COLORREF c = RGB(200, 100, 50);
    // The trip through HSV may round, so the expected colour makes the same trip instead of being
    // compared with `c` itself.
    CHsv hsv;
    hsv.SetFromRgb(c);
    const COLORREF roundTrip = CHsv(hsv.GetHue(), hsv.GetSaturation(), hsv.GetValue()).GetRgb();
    EXPECT_EQ(DrawsMadeBy([&] { EXPECT_EQ(WobbleColor(c, 0.0), roundTrip); }), 3);
    EXPECT_EQ(DrawsMadeBy([&] { EXPECT_EQ(WobbleColor(c, 1.5), c); }), 0);
    EXPECT_EQ(DrawsMadeBy([&] { EXPECT_EQ(WobbleColor(c, NAN), c); }), 0);
    EXPECT_EQ(DrawsMadeBy([&] { WobbleColor(c, 0.7); }), 3);
    COLORREF colour = 0, complement = 0;
    EXPECT_EQ(DrawsMadeBy([&] { RandomColorAndComplement(colour, complement); }), 3);
    EXPECT_EQ(complement, ComplementaryColor(colour));
}

TEST(DrawHelpers, PointsAndSticks)
{
    SeedRandom(9);
    for (int i = 0; i < 200; ++i) {
        // Starting in a corner makes many jitters leave the 10 x 8 area, so the clamp is really
        // used. `p` tests the low edges and `q` the high ones, where the last pixel is (9, 7).
        gdi::POINT p{0, 0};
        JitterPointWithin(p, 5, SIZE{10, 8});
        ASSERT_GE(p.x, 0);
        ASSERT_GE(p.y, 0);
        gdi::POINT q{9, 7};
        JitterPointWithin(q, 5, SIZE{10, 8});
        ASSERT_LE(q.x, 9);
        ASSERT_LE(q.y, 7);
    }
    EXPECT_EQ(PointsCentroid(nullptr, 0), (gdi::POINT{0, 0}));
    const gdi::POINT pts[3] = {{0, 0}, {10, 1}, {5, 9}};
    // The sums are 15 and 10; divided by 3 they give 5 and 3, with the fraction dropped.
    EXPECT_EQ(PointsCentroid(pts, 3), (gdi::POINT{5, 3}));
    gdi::POINT scaled[3];
    ScalePoints(scaled, pts, 3, 4);
    EXPECT_EQ(scaled[2], (gdi::POINT{20, 36}));

    // Angle 0, length 10: from (x - 1, y - 5) to (x + 1, y + 5), the end left out.
    dib::Dib picture;
    ASSERT_TRUE(picture.Create(20, 20, 24));
    gdi::DC dc(picture);
    dc.FillSolidRect(0, 0, 20, 20, 0xFFFFFF);
    DrawStick(STICK{10, 10, 0.0, 10}, dc);
    EXPECT_EQ(dc.GetPixel(9, 5), 0u);
    EXPECT_EQ(dc.GetPixel(11, 15), 0xFFFFFFu);
    // The target lies straight below the stick's centre, and y grows downwards, so the angle is a
    // positive quarter turn.
    EXPECT_NEAR(StickAngleTo(STICK{10, 10, 0.0, 4}, gdi::POINT{10, 20}), PI / 2, 1e-9);
}

TEST(DrawHelpers, RipplesByPeriod)
{
    const SIZE size{4, 2};
    // Each value equals its own index, so with period 2 the even cells take colour `b` and the odd
    // ones `a`. Period 0 must be handled apart from the multiples, as nothing can be divided by
    // it.
    const uint8_t field[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    const COLORREF a = RGB(255, 0, 0), b = RGB(0, 0, 255);
    struct Case {
        int period;
        COLORREF want[8];
    } cases[] = {
        {2, {b, a, b, a, b, a, b, a}},
        {1, {b, b, b, b, b, b, b, b}}, // every value is a multiple
        {0, {b, b, b, b, b, b, b, b}},
    };
    AbortFlag() = 0;
    for (const Case& c : cases) {
        dib::Dib picture;
        ASSERT_TRUE(picture.Create(8, 4, 24));
        gdi::DC dc(picture);
        std::atomic<int> percent{0};
        EXPECT_EQ(DrawRipples(dc, 2, c.period, a, b, field, size, &percent, 0, 50, "Silk..."), 1);
        // Each field value covers a 2 x 2 block and its lower right pixel is read: i = 5 is column
        // 1, row 1, so pixel (3, 3).
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(dc.GetPixel(2 * (i % 4) + 1, 2 * (i / 4) + 1), c.want[i]) << c.period << " " << i;
        // Progress ends at 25 of the 0 to 50 passed in, so a caller cannot take 50 as the sign
        // that drawing is done.
        EXPECT_EQ(percent.load(), 25);
    }
}

TEST(DrawHelpers, LeafShapes)
{
    // Kind 0 is none of the numbered shapes and still gives an outline with 10 vertices. The
    // second argument shifts x: -0.5 + 0.25 = -0.25.
    struct Case { int kind, vertices; double firstX; } cases[] = {{1, 10, -0.5}, {2, 16, -0.5}, {3, 10, -0.5}, {0, 10, -0.5}};
    for (auto c : cases) {
        const auto leaf = MakeLeafShape(c.kind, 0.25);
        ASSERT_TRUE(leaf);
        EXPECT_EQ(leaf->GetCount(), c.vertices) << c.kind;
        EXPECT_DOUBLE_EQ(leaf->GetVertex(0).x, c.firstX + 0.25) << c.kind;
        // Closed outlines, symmetric about the x axis: the last vertex mirrors the second.
        EXPECT_DOUBLE_EQ(leaf->GetVertex(c.vertices - 1).y, -leaf->GetVertex(1).y) << c.kind;
    }
}
