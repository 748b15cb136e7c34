// The device context's state: defaults, objects, saved states, memory
// pictures, and calls that must stay safe whatever numbers they get.
#include "Canvas.h"

#include <chrono>
#include <climits>
#include <gtest/gtest.h>

using namespace gdi;
using namespace gdi::test;

namespace {

TEST(DcState, NewContextDefaults)
{
    dib::Dib picture;
    ASSERT_TRUE(picture.Create(5, 4, 24));
    const DC dc(picture);
    EXPECT_EQ(dc.GetCurrentPen(), StockPen(BLACK_PEN));
    EXPECT_EQ(dc.GetCurrentBrush(), StockBrush(WHITE_BRUSH));
    EXPECT_EQ(dc.GetCurrentFont(), StockFont(SYSTEM_FONT));
    EXPECT_EQ(dc.GetCurrentFont().Description().faceName, "System");
    EXPECT_EQ(dc.GetTextColor(), 0x000000u);
    EXPECT_EQ(dc.GetBkColor(), 0xFFFFFFu);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(dc.GetPolyFillMode(), ALTERNATE);
    EXPECT_EQ(dc.GetArcDirection(), AD_COUNTERCLOCKWISE);
    // Right and bottom are exclusive, so this box is the whole 5 by 4 picture.
    EXPECT_EQ(dc.GetClipBox(), (RECT{0, 0, 5, 4}));
    EXPECT_EQ(dc.GetCurrentPosition(), (POINT{0, 0}));
    EXPECT_TRUE(dc.CanDraw());
}

TEST(DcState, StockObjects)
{
    struct BrushCase { StockBrushId id; COLORREF colour; };
    // In these greys all three bytes are equal, so the table says nothing about byte order.
    for (const BrushCase& c : {BrushCase{WHITE_BRUSH, 0xFFFFFF}, {LTGRAY_BRUSH, 0xC0C0C0}, {GRAY_BRUSH, 0x808080},
                               {DKGRAY_BRUSH, 0x404040}, {BLACK_BRUSH, 0}}) {
        EXPECT_FALSE(StockBrush(c.id).IsNull());
        EXPECT_EQ(StockBrush(c.id).Color(), c.colour);
    }
    EXPECT_TRUE(StockBrush(NULL_BRUSH).IsNull());
    EXPECT_EQ(StockBrush(HOLLOW_BRUSH), StockBrush(NULL_BRUSH));
    // Pens compare by what they describe: a stock pen equals one built on the spot with the same
    // style, width and colour.
    EXPECT_EQ(StockPen(WHITE_PEN), Pen(PS_SOLID, 1, 0xFFFFFF));
    EXPECT_EQ(StockPen(BLACK_PEN), Pen(PS_SOLID, 1, 0));
    EXPECT_TRUE(StockPen(NULL_PEN).IsNull());
}

TEST(DcState, SelectObjectReturnsWhatItReplaces)
{
    Canvas c(4, 4);
    DC& dc = *c.dc;
    const Pen red(PS_SOLID, 3, 0x0000FF);
    const Pen old = dc.SelectObject(red);
    EXPECT_EQ(old, StockPen(BLACK_PEN));
    // Handing the returned pen back restores the first state, and this call in turn returns the
    // pen it displaced.
    EXPECT_EQ(dc.SelectObject(old), red);
    const Brush blue(0xFF0000);
    EXPECT_EQ(dc.SelectObject(blue), StockBrush(WHITE_BRUSH));
    EXPECT_EQ(dc.SelectObject(StockBrush(NULL_BRUSH)), blue);
    LogFont big;
    big.height = 40;
    big.faceName = "Arial";
    // The Font is a temporary that is gone when this statement ends, so the next check also shows
    // that the context does not depend on the caller's object.
    EXPECT_EQ(dc.SelectObject(Font(big)), StockFont(SYSTEM_FONT));
    EXPECT_EQ(dc.GetCurrentFont().Description(), big);
}

// A refused value returns 0 and leaves the mode as it was. An accepted one returns the previous
// mode, which is never 0 for the modes tried here.
TEST(DcState, SettersRefuseUnknownValues)
{
    Canvas c(2, 2);
    DC& dc = *c.dc;
    // The raster operations run from 1 to 16, so 0 and 17 are the nearest values on either side.
    EXPECT_EQ(dc.SetROP2(0), 0);
    EXPECT_EQ(dc.SetROP2(17), 0);
    EXPECT_EQ(dc.SetPolyFillMode(3), 0);
    EXPECT_EQ(dc.SetArcDirection(0), 0);
    EXPECT_EQ(dc.SetBkMode(5), 0);
    EXPECT_EQ(dc.SetStretchBltMode(9), 0);
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(dc.SetROP2(R2_MERGEPEN), R2_COPYPEN);
    EXPECT_EQ(dc.SetStretchBltMode(COLORONCOLOR), BLACKONWHITE);
    EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
    // Here 0 is no refusal but the earlier text colour, black.
    EXPECT_EQ(dc.SetTextColor(0x123456), 0u);
}

TEST(DcState, FillSolidRectTakesTheColourAsBackground)
{
    Canvas c(3, 3);
    c.dc->SetBkColor(0xFFFFFF);
    c.dc->FillSolidRect(0, 0, 2, 2, kPen);
    EXPECT_EQ(c.dc->GetBkColor(), kPen);
    // Negative extents fill the same rectangle the other way round.
    c.dc->FillSolidRect(3, 3, -1, -3, kBrush);
    // The second fill starts at (3, 3) and goes one left and three up, so it covers column 2 in
    // rows 0 to 2. The corner it starts from is not itself painted.
    EXPECT_EQ(c.Art(), "##o\n"
                       "##o\n"
                       "..o\n");
}

TEST(DcState, RasterOperationsSpareFillsPixelsAndBlits)
{
    Canvas c(4, 1);
    c.dc->SetROP2(R2_XORPEN);
    c.dc->FillSolidRect(0, 0, 1, 1, kPen);
    c.dc->SetPixelV(1, 0, kBrush);
    const auto source = DC::CreateCompatible(1, 1);
    source->SetPixelV(0, 0, kPen);
    c.dc->BitBlt(2, 0, 1, 1, *source, 0, 0, SRCCOPY);
    // If exclusive-or had applied, each colour would have merged with the ground and the row would
    // read "PBP.".
    EXPECT_EQ(c.Art(), "#o#.\n");
}

// Long brush interiors over a ground of every byte value: each pixel the
// shape covers (as a plain copy shows) takes the operation of its own
// bytes with the brush's, whatever its place in the span.
TEST(DcState, RasterOperationsOnLongSpansWorkPixelByPixel)
{
    // Three different bytes, so a brush byte applied to the wrong channel changes the result.
    const COLORREF brush = 0x5A0FC3;
    // Each operation is paired with a plain function on whole colours that serves as the
    // reference. R2_NOT ignores the brush, and its mask clears the top byte that inverting would
    // set, since pixels carry only 24 bits.
    const struct {
        int rop2;
        uint32_t (*op)(uint32_t ground, uint32_t brush);
    } ops[] = {
        {R2_MERGEPEN, [](uint32_t g, uint32_t b) { return g | b; }},
        {R2_XORPEN, [](uint32_t g, uint32_t b) { return g ^ b; }},
        {R2_MASKPEN, [](uint32_t g, uint32_t b) { return g & b; }},
        {R2_NOT, [](uint32_t g, uint32_t) { return ~g & 0xFFFFFF; }},
    };
    for (const auto& op : ops)
        for (int left : {0, 1, 2, 5, 17}) {
            dib::Dib ground, covered;
            ground.Create(120, 4, 24);
            covered.Create(120, 4, 24);
            DC dc(ground), mask(covered);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 120; ++x)
                    dc.SetPixelV(x, y, COLORREF((x * 37 + y * 101) * 0x010305) & 0xFFFFFF);
            // Taken before the rectangle is drawn, because the expected value needs the colours
            // that stood beneath it.
            dib::Dib before = ground;
            for (DC* d : {&dc, &mask}) {
                d->SelectObject(StockPen(NULL_PEN));
                d->SelectObject(Brush(brush));
            }
            // Without a pen the right column and bottom row drop out, so this covers 99 pixels
            // from left on. Bottom is 5 so that all four rows are filled.
            mask.Rectangle(left, 0, left + 100, 5);
            dc.SetROP2(op.rop2);
            dc.Rectangle(left, 0, left + 100, 5);
            DC original(before);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 120; ++x) {
                    const COLORREF g = original.GetPixel(x, y);
                    // Coverage is read from the plain copy and not worked out here, so the test
                    // judges the operation alone and not the shape's edges.
                    const COLORREF want = mask.GetPixel(x, y) == brush ? op.op(g, brush) : g;
                    ASSERT_EQ(dc.GetPixel(x, y), want) << op.rop2 << " " << left << " " << x << "," << y;
                }
        }
}

TEST(DcState, SaveAndRestoreNest)
{
    Canvas c(8, 8);
    DC& dc = *c.dc;
    const Pen red(PS_SOLID, 2, 0x0000FF), green(PS_SOLID, 1, 0x00FF00);
    const Region clip = Region::CreateRect(1, 1, 3, 3);
    dc.SelectObject(red);
    dc.MoveTo(5, 6);
    // SaveDC returns the number of the state just saved, counting from 1; RestoreDC takes that
    // number. State 1 holds the red pen, the whole clip and position (5, 6).
    EXPECT_EQ(dc.SaveDC(), 1);
    dc.SelectObject(green);
    dc.SelectObject(StockBrush(NULL_BRUSH));
    dc.SetROP2(R2_MERGEPEN);
    dc.SelectClipRgn(&clip);
    dc.MoveTo(1, 1);
    // State 2 holds the green pen, the hollow brush, R2_MERGEPEN, the small clip and position (1,
    // 1).
    EXPECT_EQ(dc.SaveDC(), 2);
    dc.SelectObject(StockPen(NULL_PEN));
    EXPECT_EQ(dc.SaveDC(), 3);

    EXPECT_TRUE(dc.RestoreDC(-1)); // back to state 3
    EXPECT_TRUE(dc.GetCurrentPen().IsNull());
    // Restoring a state removes it from the stack, so after this only state 1 is left.
    EXPECT_TRUE(dc.RestoreDC(2));
    EXPECT_EQ(dc.GetCurrentPen(), green);
    EXPECT_EQ(dc.GetClipBox(), (RECT{1, 1, 3, 3}));
    EXPECT_FALSE(dc.RestoreDC(2)); // used up
    EXPECT_FALSE(dc.RestoreDC(0));
    // Negative numbers count back from the newest state. With one state left, -1 would be valid
    // and -2 reaches past the bottom.
    EXPECT_FALSE(dc.RestoreDC(-2));
    // Goes back past everything changed since the first save, so pen, brush, raster operation,
    // clip and position must all return together.
    EXPECT_TRUE(dc.RestoreDC(1));
    EXPECT_EQ(dc.GetCurrentPen(), red);
    EXPECT_EQ(dc.GetCurrentBrush(), StockBrush(WHITE_BRUSH));
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(dc.GetClipBox(), (RECT{0, 0, 8, 8}));
    EXPECT_EQ(dc.GetCurrentPosition(), (POINT{5, 6}));
    EXPECT_FALSE(dc.RestoreDC(-1));
}

TEST(DcState, ClipRegions)
{
    Canvas c(6, 4);
    DC& dc = *c.dc;
    // CreateRect puts the corners in order: (5, 3, 2, 1) becomes left 2, top 1, right 5, bottom 3.
    const Region swapped = Region::CreateRect(5, 3, 2, 1);
    EXPECT_EQ(dc.SelectClipRgn(&swapped), SIMPLEREGION);
    EXPECT_EQ(dc.GetClipBox(), (RECT{2, 1, 5, 3}));
    const Region beyond = Region::CreateRect(4, -5, 50, 2);
    // A clip reaching outside the picture is cut to it, so 4 to 50 across becomes 4 to 6 and -5 to
    // 2 down becomes 0 to 2.
    dc.SelectClipRgn(&beyond);
    EXPECT_EQ(dc.GetClipBox(), (RECT{4, 0, 6, 2}));
    const Region empty = Region::CreateRect(3, 3, 3, 9);
    // Left equals right, so the region holds no pixel. An empty clip lets nothing through, while
    // the null pointer passed further down takes the clip away.
    EXPECT_EQ(dc.SelectClipRgn(&empty), NULLREGION);
    dc.FillSolidRect(0, 0, 6, 4, kPen);
    EXPECT_EQ(c.Art(), "......\n......\n......\n......\n");
    EXPECT_EQ(dc.SelectClipRgn(nullptr), SIMPLEREGION);
    EXPECT_EQ(dc.GetClipBox(), (RECT{0, 0, 6, 4}));
}

TEST(DcMemory, CompatiblePicturesStartBlackAndBlit)
{
    const auto mem = DC::CreateCompatible(3, 2);
    ASSERT_TRUE(mem);
    EXPECT_EQ(mem->Width(), 3);
    EXPECT_EQ(mem->Height(), 2);
    EXPECT_EQ(mem->GetPixel(2, 1), 0u);
    mem->SelectObject(Brush(kBrush));
    mem->SelectObject(StockPen(NULL_PEN));
    // One larger than the picture each way, because a rectangle without a pen loses its right
    // column and bottom row.
    mem->Rectangle(0, 0, 4, 3);
    Canvas c(5, 3);
    EXPECT_TRUE(c.dc->BitBlt(1, 1, 3, 2, *mem, 0, 0, SRCCOPY));
    EXPECT_EQ(c.Art(), ".....\n"
                       ".ooo.\n"
                       ".ooo.\n");
    EXPECT_FALSE(c.dc->BitBlt(0, 0, 1, 1, *mem, 0, 0, 0x00F00021)); // needs a pattern
    // An impossible size, zero or too large, gives a result that tests false, so callers must
    // check before they use it.
    EXPECT_FALSE(DC::CreateCompatible(0, 5));
    EXPECT_FALSE(DC::CreateCompatible(70000, 5));
}

// A picture that is not of a depth the context can draw on makes each shape call return false.
// FillSolidRect's result is not looked at, so the byte check at the end speaks for it.
TEST(DcMemory, OtherDepthsAreLeftAlone)
{
    dib::Dib picture;
    ASSERT_TRUE(picture.Create(8, 8, 8));
    DC dc(picture);
    const POINT tri[] = {{0, 0}, {7, 0}, {0, 7}};
    EXPECT_FALSE(dc.CanDraw());
    EXPECT_FALSE(dc.Polygon(tri, 3));
    EXPECT_FALSE(dc.Ellipse(0, 0, 8, 8));
    EXPECT_FALSE(dc.LineTo(7, 7));
    EXPECT_FALSE(dc.SetPixelV(1, 1, 0xFFFFFF));
    dc.FillSolidRect(0, 0, 8, 8, 0xFFFFFF);
    for (size_t i = 0; i < picture.ByteSize(); ++i)
        ASSERT_EQ(picture.Bits8()[i], 0) << i;
}

TEST(DcSafety, ExtremeNumbersDrawQuicklyAndStayInThePicture)
{
    // Everything here runs under the sanitizers: no overflow, no stray write.
    const auto start = std::chrono::steady_clock::now();
    for (int width : {0, 1, 2, 7, 1 << 20}) {
        Canvas c(40, 30);
        DC& dc = *c.dc;
        dc.SelectObject(Pen(PS_SOLID, width, kPen));
        dc.SelectObject(Brush(kBrush));
        // The distance from lo to hi is 4294967295, twice what an int holds, so any extent
        // computed in int would overflow.
        const int lo = INT_MIN, hi = INT_MAX;
        dc.MoveTo(lo, lo);
        dc.LineTo(hi, hi);
        dc.LineTo(lo, hi);
        const POINT far[] = {{lo, lo}, {hi, 5}, {3, hi}, {lo, hi}};
        dc.Polygon(far, 4);
        dc.Polyline(far, 4);
        dc.PolyBezier(far, 4);
        dc.Ellipse(lo, lo, hi, hi);
        // One row high but as wide as the number range, so the two axes differ in size by nine
        // orders of magnitude.
        dc.Ellipse(lo, 3, hi, 4);
        dc.Rectangle(hi, hi, lo, lo);
        // The corner sizes are extreme too, one of them negative.
        dc.RoundRect(lo, lo, hi, hi, hi, lo);
        dc.Arc(lo, lo, hi, hi, hi, lo, lo, hi);
        dc.Arc(lo, 10, hi, 20, 0, 0, 0, 0);
        dc.FillSolidRect(lo, lo, hi, hi, kPen);
        // Left plus width is twice INT_MAX here, so the far edge cannot be formed in int.
        dc.FillSolidRect(hi, hi, hi, hi, kPen);
        // Source and target are the same picture, which adds the overlap case to the extreme
        // offsets.
        dc.BitBlt(lo, lo, hi, hi, dc, hi, lo, SRCCOPY);
        dc.StretchBlt(hi, lo, lo, hi, dc, lo, hi, hi, lo, SRCCOPY);
        dc.StretchBlt(0, 0, 40, 30, dc, 0, 0, 1, hi, SRCCOPY);
        EXPECT_EQ(dc.GetPixel(hi, lo), CLR_INVALID);
    }
    // A loop that walked the full coordinate range instead of the clipped part would take far
    // longer; the limit is loose so that slow machines pass.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST(DcSafety, DoublesBecomeCoordinatesSafely)
{
    struct Case { double in; int out; };
    const Case cases[] = {
        {2.9, 2}, {-2.9, -2}, {0.0, 0}, {std::nan(""), 0}, {1e300, INT_MAX}, {-1e300, INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MAX}, {-std::numeric_limits<double>::infinity(), INT_MIN},
        {2147483647.5, INT_MAX}, {-2147483648.5, INT_MIN},
    };
    // TruncToInt cuts toward zero, turns NaN into 0 and holds values out of range at the nearest
    // limit. A plain cast of 1e300 or NaN to int is undefined behaviour.
    for (const Case& c : cases)
        EXPECT_EQ(TruncToInt(c.in), c.out) << c.in;
}

} // namespace
