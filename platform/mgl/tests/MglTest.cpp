/*
 * Checks context creation, the current-context rules, the pixel layouts and the clipped shapes by
 * drawing into small surfaces and reading the bytes back. Surface owns the memory and a context
 * over it, with guard bytes and row padding that show up stray writes. Current selects that
 * context for a scope and puts the previous one back, so it is declared after its Surface and ends
 * before it. Most tests then compare Set, pixel by pixel, with an expected shape and finish with
 * Clean.
 */
#include "Mgl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A surface of w x h pixels with row padding and guard bytes around it.
struct Surface {
    static constexpr int kGuard = 32;
    int w, h, bits, stride;
    // Declared after stride, which its size is computed from, and before dc, so that the context
    // is destroyed while its memory still exists.
    std::vector<std::uint8_t> mem;
    MGLDCPtr dc;
    // Rows are rounded up to a multiple of 4 bytes: 5 pixels take 8 bytes at 8 bits, and 15
    // rounded up to 16 at 24 bits. A width whose row is already a multiple of 4 gets no padding to
    // check.
    Surface(int w_, int h_, int bits_)
        : w(w_), h(h_), bits(bits_), stride((w_ * bits_ / 8 + 3) & ~3),
          mem(std::size_t(stride) * h_ + 2 * kGuard, 0xA5)
    {
        // Pixels and padding start at 0 while the guards keep 0xA5; Set and Clean depend on this.
        std::fill(mem.begin() + kGuard, mem.end() - kGuard, 0);
        dc = MGL_createCustomDC(w, h, bits, bits == 24 ? &MGL_PF_BGR24 : nullptr, stride, mem.data() + kGuard);
    }
    std::uint8_t* At(int x, int y) { return mem.data() + kGuard + std::ptrdiff_t(y) * stride + x * (bits / 8); }
    // Looks at the first byte only, which is the index or the blue byte, so a test must draw with
    // a colour whose low byte is not 0.
    bool Set(int x, int y) { return *At(x, y) != 0; }
    bool Clean() const // guards and row padding untouched
    {
        for (int i = 0; i < kGuard; ++i)
            if (mem[i] != 0xA5 || mem[mem.size() - 1 - i] != 0xA5)
                return false;
        // A write that runs past the end of a row lands in its padding first, where the guards
        // would not notice it.
        for (int y = 0; y < h; ++y)
            for (int i = w * bits / 8; i < stride; ++i)
                if (mem[kGuard + std::size_t(y) * stride + i] != 0)
                    return false;
        return true;
    }
};

// Makes a context current for one scope.
struct Current {
    MGLDC* previous;
    explicit Current(MGLDC* dc) : previous(MGL_makeCurrentDC(dc)) {}
    ~Current() { MGL_makeCurrentDC(previous); }
};

} // namespace

TEST(MglContexts, CreateChecksWhatItIsGiven)
{
    std::vector<std::uint8_t> mem(64);
    // Same masks as the accepted format with only the red and blue positions exchanged, so it is
    // the position check that must refuse it.
    pixel_format_t rgb = MGL_PF_BGR24;
    rgb.redPos = 0;
    rgb.bluePos = 16;
    EXPECT_TRUE(MGL_createCustomDC(4, 4, 24, &MGL_PF_BGR24, 12, mem.data()));
    EXPECT_TRUE(MGL_createCustomDC(4, 4, 8, nullptr, 4, mem.data()));
    EXPECT_FALSE(MGL_createCustomDC(4, 4, 24, &rgb, 12, mem.data()));   // R, G, B byte order
    EXPECT_FALSE(MGL_createCustomDC(4, 4, 16, nullptr, 8, mem.data())); // no 16-bit surfaces
    EXPECT_FALSE(MGL_createCustomDC(4, 4, 24, nullptr, 11, mem.data())); // rows too short
    EXPECT_FALSE(MGL_createCustomDC(0, 4, 8, nullptr, 4, mem.data()));
    EXPECT_FALSE(MGL_createCustomDC(4, 4, 8, nullptr, 4, nullptr));
    EXPECT_EQ(MGL_registerDriver("PACK8.DRV", PACKED8_getDriverAddr()), 0);
    EXPECT_EQ(MGL_registerDriver("PACK24.DRV", PACKED24_getDriverAddr()), 0);
    EXPECT_TRUE(MGL_initWindowed("..\\..\\..\\"));
}

TEST(MglContexts, MakeCurrentReturnsThePreviousOne)
{
    Surface a(3, 3, 8), b(3, 3, 24);
    // Starts from a known state, since the next line expects no previous context.
    MGL_makeCurrentDC(nullptr);
    EXPECT_EQ(MGL_makeCurrentDC(a.dc.get()), nullptr);
    EXPECT_EQ(MGL_makeCurrentDC(b.dc.get()), a.dc.get());
    EXPECT_EQ(MGL_makeCurrentDC(a.dc.get()), b.dc.get());
    // Colours belong to contexts.
    MGL_setColorCI(7);
    MGL_makeCurrentDC(b.dc.get());
    MGL_setColorRGB(1, 2, 3);
    EXPECT_EQ(a.dc->color(), 7u);
    // Packed as 1 << 16 | 2 << 8 | 3. The index 7 set earlier stays with a, because setting a
    // colour touches only the current context.
    EXPECT_EQ(b.dc->color(), 0x010203u);
    // Destroying the current context leaves none current; drawing is then a no-op.
    MGL_destroyDC(b.dc);
    // The destructor empties the slot; a is not brought back although it was current before b.
    EXPECT_EQ(MGL_getCurrentDC(), nullptr);
    MGL_pixelCoord(1, 1);
    MGL_fillRectCoord(0, 0, 2, 2);
    MGL_fillEllipseCoord(1, 1, 1, 1);
    MGL_lineEngine(0, 0, MGL_TOFIX(2), MGL_TOFIX(2), [](int x, int y) { MGL_pixelCoordFast(x, y); });
    // b.mem outlives its context, so its guards and padding can still be read.
    EXPECT_TRUE(b.Clean());
}

TEST(MglPixels, EightAndTwentyFourBitLayouts)
{
    Surface s8(5, 3, 8), s24(5, 3, 24); // both with row padding
    {
        Current c(s8.dc.get());
        MGL_setColorCI(200);
        MGL_pixelCoord(4, 2);
        MGL_beginPixel();
        MGL_pixelCoordFast(0, 1);
        MGL_endPixel();
        MGL_setColorRGB(10, 20, 30); // an 8-bit surface keeps the blue byte
        MGL_pixelCoord(1, 0);
    }
    EXPECT_EQ(*s8.At(4, 2), 200);
    EXPECT_EQ(*s8.At(0, 1), 200);
    EXPECT_EQ(*s8.At(1, 0), 30);
    {
        Current c(s24.dc.get());
        MGL_setColorRGB(10, 20, 30);
        MGL_pixelCoord(4, 2);
        MGL_beginPixel();
        MGL_pixelCoordFast(0, 0);
        MGL_endPixel();
    }
    const std::uint8_t* p = s24.At(4, 2); // y is the memory row
    EXPECT_EQ(p[0], 30); // B, G, R
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 10);
    EXPECT_EQ(s24.At(0, 0)[2], 10);
    for (Surface* s : {&s8, &s24}) {
        Current c(s->dc.get());
        // On the 24-bit surface this is pure blue, so a stray pixel would still leave a byte that
        // is not 0.
        MGL_setColorCI(255);
        // One point just past each edge, then one far outside. Unclipped, (5, 0) would hit the row
        // padding and (0, -1) and (0, 3) the guards, which is where Clean looks.
        for (auto [x, y] : {std::pair{-1, 0}, {5, 0}, {0, -1}, {0, 3}, {-100000, 100000}}) {
            MGL_pixelCoord(x, y);
            MGL_pixelCoordFast(x, y);
        }
        EXPECT_TRUE(s->Clean()) << s->bits;
    }
}

TEST(MglShapes, RectanglesClippedAtEveryEdge)
{
    struct Case { const char* name; int l, t, r, b; };
    // The surface is 6 x 4 and row 0 is the bottom, so "over bottom" keeps only row 0 and "over
    // top" only row 3. "outside" starts at column 6, the first one past the right edge.
    const Case cases[] = {
        {"inside", 1, 1, 3, 2},          {"one pixel", 2, 2, 2, 2},       {"corners swapped", 3, 2, 1, 1},
        {"over left", -3, 1, 1, 2},      {"over right", 4, 0, 20, 1},     {"over bottom", 1, -5, 2, 0},
        {"over top", 0, 3, 1, 9},        {"everything", -9, -9, 99, 99},  {"outside", 6, 0, 9, 3},
    };
    for (const Case& c : cases)
        for (int bits : {8, 24}) {
            Surface s(6, 4, bits);
            Current cur(s.dc.get());
            MGL_setColorRGB(255, 255, 255);
            // Replaces the whole colour set above, so 9 is drawn at both depths; at 24 bits it is
            // the blue byte, the one Set reads.
            MGL_setColorCI(9);
            MGL_fillRectCoord(c.l, c.t, c.r, c.b);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 6; ++x) {
                    // Expected from the unclipped box with its corners sorted; the loops visit
                    // only pixels of the surface, which does the clipping.
                    const bool in = x >= std::min(c.l, c.r) && x <= std::max(c.l, c.r) && y >= std::min(c.t, c.b) &&
                                    y <= std::max(c.t, c.b);
                    ASSERT_EQ(s.Set(x, y), in) << c.name << " " << bits << " at " << x << "," << y;
                }
            EXPECT_TRUE(s.Clean()) << c.name;
        }
}

TEST(MglShapes, EllipseCoverage)
{
    // Size, symmetry and extremes of filled ellipses, drawn well inside.
    struct Case { int rx, ry; };
    // The zero radii give a point and two lines, and the negative pair must draw the same as 3, 2.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{5, 2}, Case{2, 6}, Case{0, 3}, Case{4, 0}, Case{-3, -2}}) {
        Surface s(21, 21, 8);
        Current cur(s.dc.get());
        MGL_setColorCI(1);
        MGL_fillEllipseCoord(10, 10, c.rx, c.ry);
        const int ax = std::abs(c.rx), ay = std::abs(c.ry);
        // Starting values no pixel can have, so an empty drawing fails the four extreme checks
        // below.
        int minX = 99, maxX = -1, minY = 99, maxY = -1;
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x)
                if (s.Set(x, y)) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                    // The centre is 10, so the mirror image of x is 20 - x.
                    EXPECT_TRUE(s.Set(20 - x, y) && s.Set(x, 20 - y)) << c.rx << "," << c.ry;
                }
        EXPECT_EQ(minX, 10 - ax) << c.rx << "," << c.ry;
        EXPECT_EQ(maxX, 10 + ax);
        EXPECT_EQ(minY, 10 - ay);
        EXPECT_EQ(maxY, 10 + ay);
        // The whole axes are inside.
        for (int x = 10 - ax; x <= 10 + ax; ++x)
            EXPECT_TRUE(s.Set(x, 10));
        for (int y = 10 - ay; y <= 10 + ay; ++y)
            EXPECT_TRUE(s.Set(10, y));
        // Smaller radii are left out because their corners are drawn: radius 1 fills the whole 3 x
        // 3 block, and with a zero radius the corner is the end of the line.
        if (ax >= 2 && ay >= 2) { // the box corners are not
            EXPECT_FALSE(s.Set(10 + ax, 10 + ay));
            EXPECT_FALSE(s.Set(10 - ax, 10 - ay));
        }
    }
}

TEST(MglShapes, SmallDabShapes)
{
    // Row widths, bottom to top, of the round dabs the brushes stamp most.
    struct Case { int r; std::vector<int> rows; };
    // For radius 2 the box side is 5. In the outermost row the doubled distance from the centre is
    // 4, so the doubled half width h must satisfy h * h < 25 - 16 = 9. That gives h = 2, one pixel
    // either side of the centre, a width of 3. One row further in, h * h < 25 - 4 = 21 gives h = 4
    // and a width of 5.
    const Case cases[] = {{0, {1}}, {1, {3, 3, 3}}, {2, {3, 5, 5, 5, 3}}, {3, {3, 5, 7, 7, 7, 5, 3}}};
    for (const Case& c : cases) {
        Surface s(11, 11, 8);
        Current cur(s.dc.get());
        MGL_setColorCI(1);
        MGL_fillEllipseCoord(5, 5, c.r, c.r);
        std::vector<int> rows;
        for (int y = 0; y < 11; ++y) {
            int n = 0;
            for (int x = 0; x < 11; ++x)
                n += s.Set(x, y);
            // Empty rows are dropped, so only the widths and their order are compared, not the
            // position.
            if (n)
                rows.push_back(n);
        }
        EXPECT_EQ(rows, c.rows) << "radius " << c.r;
    }
}

TEST(MglShapes, EllipsesClippedAtEveryEdge)
{
    // The same ellipse drawn in a large surface and in a small one at an
    // offset: the small one must hold exactly the window of the large one.
    struct Case { const char* name; int cx, cy, rx, ry; };
    const Case cases[] = {
        {"over left", 1, 4, 4, 3},  {"over right", 7, 3, 3, 2},  {"over bottom", 4, 0, 2, 3},
        {"over top", 3, 6, 5, 2},   {"over all", 4, 3, 12, 9},   {"outside", -6, 3, 2, 2},
    };
    for (const Case& c : cases)
        for (int bits : {8, 24}) {
            // The offset of 16 keeps every case wholly inside the large surface: "over all" spans
            // columns 8..32 and rows 10..28 there. The reference is therefore never clipped
            // itself.
            Surface big(40, 40, 8), small(8, 6, bits);
            {
                Current cur(big.dc.get());
                MGL_setColorCI(1);
                MGL_fillEllipseCoord(c.cx + 16, c.cy + 16, c.rx, c.ry);
            }
            {
                Current cur(small.dc.get());
                MGL_setColorRGB(1, 1, 1);
                MGL_fillEllipseCoord(c.cx, c.cy, c.rx, c.ry);
            }
            // Compares Set and not raw bytes, because the large surface is 8-bit while the small
            // one may be 24-bit.
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(small.Set(x, y), big.Set(x + 16, y + 16)) << c.name << " " << bits << " at " << x << "," << y;
            EXPECT_TRUE(small.Clean()) << c.name;
        }
}

TEST(MglShapes, EllipseInscribedInARectangle)
{
    // An odd box is the ellipse of its centre and half sizes.
    Surface a(12, 12, 8), b(12, 12, 8);
    {
        Current cur(a.dc.get());
        MGL_setColorCI(1);
        // Columns 2..10 and rows 3..7 have their centre at (6, 5) and half sizes 4 and 2, the
        // values passed to MGL_fillEllipseCoord below.
        MGL_fillEllipse(MGL_defRect(2, 3, 10, 7));
    }
    {
        Current cur(b.dc.get());
        MGL_setColorCI(1);
        MGL_fillEllipseCoord(6, 5, 4, 2);
    }
    // Both surfaces have the same size and depth, so the whole memory can be compared, guards and
    // padding included.
    EXPECT_EQ(a.mem, b.mem);

    // An even box centres between pixels: it touches all four sides, stays
    // inside and is symmetric; corner order does not matter.
    Surface c(12, 12, 8), d(12, 12, 8);
    {
        Current cur(c.dc.get());
        MGL_setColorCI(1);
        MGL_fillEllipse(MGL_defRect(1, 2, 8, 5));
        // Switches inside the scope; cur still restores the context that was current before c. The
        // colour is set again because d has its own.
        MGL_makeCurrentDC(d.dc.get());
        MGL_setColorCI(1);
        MGL_fillEllipse(MGL_defRect(8, 5, 1, 2));
    }
    EXPECT_EQ(c.mem, d.mem);
    bool left = false, right = false, bottom = false, top = false;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (c.Set(x, y)) {
                EXPECT_TRUE(x >= 1 && x <= 8 && y >= 2 && y <= 5) << x << "," << y;
                // The centre lies at (4.5, 3.5), so mirror images add up to the sum of the box
                // sides: 1 + 8 = 9 across and 2 + 5 = 7 up.
                EXPECT_TRUE(c.Set(9 - x, y) && c.Set(x, 7 - y)) << x << "," << y;
                left |= x == 1, right |= x == 8, bottom |= y == 2, top |= y == 5;
            }
    EXPECT_TRUE(left && right && bottom && top);
}
