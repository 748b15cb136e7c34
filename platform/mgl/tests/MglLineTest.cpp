#include "Mgl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<int, int>>;

Points Walk(int x1, int y1, int x2, int y2)
{
    Points pts;
    MGL_lineEngine(MGL_TOFIX(x1), MGL_TOFIX(y1), MGL_TOFIX(x2), MGL_TOFIX(y2),
                   [&](int x, int y) { pts.emplace_back(x, y); });
    return pts;
}

} // namespace

TEST(MglLineEngine, EveryOctant)
{
    struct Case { const char* name; int x1, y1, x2, y2; };
    const Case cases[] = {
        {"E shallow up", 0, 0, 7, 3},    {"NE steep", 1, 1, 4, 9},     {"N steep left", 5, 0, 2, 8},
        {"W shallow up", 9, 2, 1, 5},    {"W shallow down", 9, 5, 0, 1}, {"S steep left", 4, 9, 1, 0},
        {"S steep right", 2, 8, 5, 1},   {"E shallow down", 0, 6, 8, 2}, {"diagonal", 0, 0, 5, 5},
        {"anti-diagonal", 5, 0, 0, 5},   {"horizontal", 3, 2, -4, 2},  {"vertical up", 2, 0, 2, 6},
        {"vertical down", 2, 6, 2, 0},   {"point", 3, 3, 3, 3},        {"negative", -5, -2, -1, -9},
    };
    for (const Case& c : cases) {
        const Points pts = Walk(c.x1, c.y1, c.x2, c.y2);
        const int dx = std::abs(c.x2 - c.x1), dy = std::abs(c.y2 - c.y1);
        ASSERT_EQ(int(pts.size()), std::max(dx, dy) + 1) << c.name;
        // From the left end; a vertical line from its first end.
        const bool swapped = c.x2 < c.x1;
        const std::pair<int, int> first = swapped ? std::pair{c.x2, c.y2} : std::pair{c.x1, c.y1};
        const std::pair<int, int> last = swapped ? std::pair{c.x1, c.y1} : std::pair{c.x2, c.y2};
        EXPECT_EQ(pts.front(), first) << c.name;
        EXPECT_EQ(pts.back(), last) << c.name;
        EXPECT_EQ(std::set(pts.begin(), pts.end()).size(), pts.size()) << c.name;
        const double len = std::hypot(c.x2 - c.x1, c.y2 - c.y1);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            if (i > 0) { // one step along the longer axis, at most one along the other
                const int sx = pts[i].first - pts[i - 1].first, sy = pts[i].second - pts[i - 1].second;
                EXPECT_EQ(dx >= dy ? std::abs(sx) : std::abs(sy), 1) << c.name << " step " << i;
                EXPECT_LE(dx >= dy ? std::abs(sy) : std::abs(sx), 1) << c.name << " step " << i;
                EXPECT_GE(sx, 0) << c.name; // never back to the left
            }
            if (len > 0) { // within half a pixel of the true line (across the longer axis)
                const double cross = std::abs(double(pts[i].first - c.x1) * (c.y2 - c.y1) -
                                              double(pts[i].second - c.y1) * (c.x2 - c.x1));
                EXPECT_LE(cross / std::max(dx, dy), 0.5 + 1e-9) << c.name << " point " << i;
            }
        }
    }
}

TEST(MglLineEngine, BothDirectionsGiveTheSameWalk)
{
    // A line dragged right to left is walked from its left end, so a fade
    // along it knows which end comes first.
    for (auto [x1, y1, x2, y2] : {std::tuple{0, 0, 9, 4}, {0, 4, 9, 0}, {1, 0, 3, 9}, {3, 0, 1, 9}, {0, 0, 6, 6}})
        EXPECT_EQ(Walk(x1, y1, x2, y2), Walk(x2, y2, x1, y1)) << x1 << "," << y1 << " " << x2 << "," << y2;
}

TEST(MglLineEngine, FixedPointAndLargeCoordinates)
{
    Points pts;
    auto collect = [&](int x, int y) { pts.emplace_back(x, y); };
    // Fractions round to the nearest pixel.
    MGL_lineEngine(MGL_TOFIX(2) + 0x7FFF, MGL_TOFIX(1) + 0x8000, MGL_TOFIX(5), MGL_TOFIX(2), collect);
    EXPECT_EQ(pts.front(), (std::pair{2, 2}));
    EXPECT_EQ(pts.size(), 4u);
    // Beyond what 16.16 in 32 bits holds (pictures up to 65535 wide).
    pts.clear();
    MGL_lineEngine(MGL_TOFIX(40000), MGL_TOFIX(60000), MGL_TOFIX(40003), MGL_TOFIX(60000), collect);
    EXPECT_EQ(pts, (Points{{40000, 60000}, {40001, 60000}, {40002, 60000}, {40003, 60000}}));
    // The engine does not clip: the plot function sees points outside any context.
    pts.clear();
    MGL_lineEngine(MGL_TOFIX(-2), MGL_TOFIX(-1), MGL_TOFIX(0), MGL_TOFIX(-1), collect);
    EXPECT_EQ(pts, (Points{{-2, -1}, {-1, -1}, {0, -1}}));
}

TEST(MglLineEngine, DrawsThroughClippedPixels)
{
    std::vector<std::uint8_t> mem(8 * 4, 0);
    MGLDCPtr dc = MGL_createCustomDC(7, 4, 8, nullptr, 8, mem.data());
    MGLDC* previous = MGL_makeCurrentDC(dc.get());
    MGL_setColorCI(3);
    MGL_beginPixel();
    MGL_lineEngine(MGL_TOFIX(-3), MGL_TOFIX(-3), MGL_TOFIX(10), MGL_TOFIX(10), [](int x, int y) { MGL_pixelCoordFast(x, y); });
    MGL_endPixel();
    MGL_makeCurrentDC(previous);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(mem[std::size_t(y) * 8 + x], x == y && x < 7 ? 3 : 0) << x << "," << y;
}
