// Shapes drawn back to front beneath a cover leave the picture that
// drawing them front to back leaves, and the cover knows what it holds.
#include "Canvas.h"
#include "Cover.h"
#include "Paint24.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>

using namespace gdi;

namespace {

constexpr int kWidth = 160, kHeight = 120;

// Red sits in the low byte, so Rgb(200, 100, 50) is 0x3264C8. Nothing is masked, so each part must
// lie in 0 to 255 or it spills into the next.
COLORREF Rgb(int r, int g, int b)
{
    return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16;
}

struct Shape {
    int kind;
    POINT p[4];
    int width;
    COLORREF pen, brush;
};

// Selects pen and brush anew for each shape, so nothing carries over from the shape before and the
// order of drawing can be reversed.
void Draw(DC& dc, const Shape& s)
{
    dc.SelectObject(Pen(s.width == 0 ? PS_NULL : PS_SOLID, s.width, s.pen));
    dc.SelectObject(Brush(s.brush));
    switch (s.kind) {
    case 0: dc.PolyBezier(s.p, 4); break;
    case 1: dc.Polyline(s.p, 4); break;
    case 2: dc.Polygon(s.p, 4); break;
    case 3: dc.Ellipse(s.p[0].x, s.p[0].y, s.p[1].x, s.p[1].y); break;
    default: dc.RoundRect(s.p[0].x, s.p[0].y, s.p[1].x, s.p[1].y, 12, 9); break;
    }
}

} // namespace

TEST(Cover, BackToFrontBeneathACoverMatchesFrontToBack)
{
    std::mt19937 rng(5);
    auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 12; ++round) {
        std::vector<Shape> shapes(size_t(coord(1, 60)));
        for (Shape& s : shapes) {
            s.kind = coord(0, 4);
            for (POINT& p : s.p)
                p = {coord(-30, kWidth + 30), coord(-30, kHeight + 30)};
            s.width = coord(0, 3) == 0 ? coord(0, 1) : coord(2, 40);
            // Round 0 can draw a pen of Rgb(16, 0, 0), which equals kGround. That is why the cover
            // is checked below only where a pixel differs from the ground.
            s.pen = Rgb(coord(0, 255), coord(0, 255), round);
            s.brush = Rgb(round, coord(0, 255), coord(0, 255));
        }
        test::Canvas forward(kWidth, kHeight), backward(kWidth, kHeight);
        for (const Shape& s : shapes)
            Draw(*forward.dc, s);
        Cover cover(kHeight);
        backward.dc->SetCover(&cover);
        // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0
        // without wrapping.
        for (size_t i = shapes.size(); i-- > 0;)
            Draw(*backward.dc, shapes[i]);
        // The cover is declared after the canvases and dies before them, so it is detached while
        // it still exists.
        backward.dc->SetCover(nullptr);
        ASSERT_EQ(0, std::memcmp(forward.picture.Bits8(), backward.picture.Bits8(), forward.picture.ByteSize()))
            << "round " << round;

        // A fill ignores the cover; the cover holds exactly what was drawn.
        for (int y = 0; y < kHeight; y += 7)
            for (int x = 0; x < kWidth; x += 5) {
                const bool drawn = backward.dc->GetPixel(x, y) != test::kGround;
                if (drawn) {
                    EXPECT_TRUE(cover.Covers({x, y, x + 1, y + 1})) << x << "," << y;
                }
            }
    }
    Cover cover(10);
    std::vector<Span> spans = {{2, 0, 10}, {2, 20, 30}, {3, 5, 8}};
    // Row 2 now holds 0 to 10 and 20 to 30, row 3 holds 5 to 8; right ends are exclusive.
    cover.Take(spans);
    std::vector<Span> more = {{2, 5, 25}, {3, 0, 12}, {12, 0, 4}};
    // Take cuts its argument down to what was still free: {2, 5, 25} becomes {2, 10, 20}, and {3,
    // 0, 12} splits around 5 to 8. Row 12 lies past the cover's ten rows and comes back whole.
    cover.Take(more);
    EXPECT_EQ(more, (std::vector<Span>{{2, 10, 20}, {3, 0, 5}, {3, 8, 12}, {12, 0, 4}}));
    EXPECT_TRUE(cover.Covers({0, 2, 30, 3}));
    EXPECT_FALSE(cover.Covers({0, 2, 31, 3}));
    EXPECT_TRUE(cover.Covers({0, 3, 12, 4}));
    // Rows 2 and 3 are held this far, but row 4 has nothing, and one free row is enough to fail.
    EXPECT_FALSE(cover.Covers({0, 2, 12, 4 + 1}));
}

TEST(Cover, SpanFillsWriteEachLengthExactly)
{
    // Sixteen, four and one pixel at a time: every length and start, with
    // the pixels around left alone.
    for (int start = 0; start < 4; ++start)
        for (int n = 1; n <= 40; ++n) {
            dib::Dib picture;
            picture.Create(64, 1, 24);
            picture.Fill(1, 2, 3);
            // At three bytes a pixel, starts 0 to 3 give byte offsets 0, 3, 6 and 9, which is
            // every remainder modulo four. The longest span ends at 43, so ground remains to its
            // right.
            paint24::Spans(picture, {{0, start, start + n}}, Rgb(200, 100, 50), R2_COPYPEN);
            for (int x = 0; x < 64; ++x) {
                const COLORREF want = x >= start && x < start + n ? Rgb(200, 100, 50) : Rgb(3, 2, 1);
                ASSERT_EQ(paint24::Get(picture, x, 0), want) << start << " " << n << " " << x;
            }
        }
}
