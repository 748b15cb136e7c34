// Draw modes, channel arithmetic, the restriction test, colour records,
// fall-off, HSV and line geometry of the painter engine.
#include "PainterTestSupport.h"

#include <cmath>
#include <vector>
#include <gtest/gtest.h>

namespace {

// Checks the colour arithmetic under the painters with tables of worked values, then checks the
// whole-picture draw-mode pass against it. The static helpers need no setup, while the combining
// and restriction calls read limits, divisor, bump factor and random source from a PainterState.
// The pass is run beside a plain loop over the same pixel calls, and both must leave equal bytes
// and an equal next random number. The last cases cover stopping, the mirrored copy and the
// painter slot. Pixels are held blue, green, red except where a case says otherwise.
const uint8_t kPixel[3] = {10, 200, 100};

// A mode gives a colour and a factor. The factor is not yet multiplied in; BlendColourIntoPixel
// applies it to the colour's share later.
struct ModeCase {
    int mode;
    Bgr3 expected;
    float factor;
};

// Blue is the channel that leaves the byte range, so it tells similar modes apart. The sum 10 +
// 250 = 260 becomes 255 in mode 4, 5 in mode 6 and 0 in mode 15; the difference -240 becomes 15 in
// mode 7 and 255 in mode 16. Mode 18 is a remainder: 200 mod 20 = 0 and 100 mod 60 = 40. Modes 13
// and 14 keep the pixel's colour and return reciprocal factors, and mode 20 returns the pixel's
// largest byte over 255, 200 / 255.
TEST(PainterModes, CombineDrawModeTable)
{
    // Pixel (10, 200, 100) with colour (250, 20, 60), limits 0..255.
    const ModeCase cases[] = {
        {0, {250, 20, 60}, 1.0f},    {1, {240, 220, 88}, 1.0f},   {2, {10, 0, 36}, 1.0f},
        {3, {250, 220, 124}, 1.0f},  {4, {255, 220, 160}, 1.0f},  {5, {240, 180, 40}, 1.0f},
        {6, {5, 220, 160}, 1.0f},    {7, {15, 180, 40}, 1.0f},    {8, {250, 200, 100}, 1.0f},
        {9, {10, 20, 60}, 1.0f},     {10, {130, 110, 80}, 1.0f},  {11, {250, 200, 100}, 1.0f},
        {13, {10, 200, 100}, 1.152105f}, {14, {10, 200, 100}, 0.867977f},
        {15, {0, 220, 160}, 1.0f},   {16, {255, 180, 40}, 1.0f},  {17, {9, 15, 23}, 1.0f},
        {18, {10, 0, 40}, 1.0f},     {19, {0, 0, 255}, 1.0f},     {20, {250, 20, 60}, 0.784314f},
        {21, {0, 0, 0}, 1.0f},       {22, {0, 150, 50}, 1.0f},    {23, {10, 200, 100}, 1.0f},
    };
    PainterState s;
    for (const auto& c : cases) {
        const ColorSpec r = s.CombineDrawMode(kPixel, 250, 20, 60, 0, false, c.mode);
        EXPECT_EQ((Bgr3{r.Bgr[0], r.Bgr[1], r.Bgr[2]}), c.expected) << "mode " << c.mode;
        // The factors in the table are rounded to six places, so they are compared with a small
        // tolerance while the bytes must match exactly.
        EXPECT_NEAR(r.Factor, c.factor, 1e-5) << "mode " << c.mode;
    }
}

TEST(PainterModes, CombineDrawModeVariants)
{
    // One state serves all the checks below, so DivColor, BackColor, BumpFactor and the limits
    // stay set for those that follow.
    PainterState s;
    auto bgr = [](const ColorSpec& c) { return Bgr3{c.Bgr[0], c.Bgr[1], c.Bgr[2]}; };

    // MinMax lowers the channel of the colour's minimum when it is below the pixel's.
    EXPECT_EQ(bgr(s.CombineDrawMode(kPixel, 100, 5, 150, 0, false, 11)), (Bgr3{10, 5, 100}));
    // Complement, then shift within 8 bits (Higher with black returns P).
    EXPECT_EQ(bgr(s.CombineDrawMode(kPixel, 0, 0, 0, 2, true, 8)), (Bgr3{212, 220, 108}));
    // A negative parameter shifts right, 200 >> 3 = 25, and a shift by 8 in the next check moves
    // every bit out of the byte.
    EXPECT_EQ(bgr(s.CombineDrawMode(kPixel, 0, 0, 0, -3, false, 8)), (Bgr3{1, 25, 12}));
    EXPECT_EQ(bgr(s.CombineDrawMode(kPixel, 0, 0, 0, 8, false, 8)), (Bgr3{0, 0, 0}));
    // Multiply with a zero divisor byte taken as 1.
    s.DivColor = BgrColour({0, 100, 200});
    // Blue is 10 * 250 / 1, clamped to 255; green is 200 * 20 / 100 = 40 and red 100 * 60 / 200 =
    // 30.
    EXPECT_EQ(bgr(s.CombineDrawMode(kPixel, 250, 20, 60, 0, false, 17)), (Bgr3{255, 40, 30}));
    // A x B of equal vectors is black.
    const uint8_t same[3] = {30, 60, 90};
    EXPECT_EQ(bgr(s.CombineDrawMode(same, 30, 60, 90, 0, false, 19)), (Bgr3{0, 0, 0}));
    // Taken in red, green, blue order the product is (49800, -24400, -10000). The large positive
    // term ends at 255 in red and the two negative ones at 0.
    EXPECT_EQ(bgr(s.CrossProductColour(BgrColour({10, 200, 100}), BgrColour({250, 20, 60}))), (Bgr3{0, 0, 255}));
    // Bump modes scale by BumpFactor; 0 leaves the pixel.
    s.BumpFactor = 0.5f;
    s.BackColor = BgrColour({30, 40, 50});
    // The expected bytes are the back colour less 50 * 0.5 = 25. Mode 21 does not start from the
    // pixel, while mode 22 takes the same 25 from the pixel: 200 - 25 = 175.
    EXPECT_EQ(bgr(s.CombineDrawMode(kPixel, 250, 20, 60, 0, false, 21)), (Bgr3{5, 15, 25}));
    EXPECT_EQ(bgr(s.CombineDrawMode(kPixel, 250, 20, 60, 0, false, 22)), (Bgr3{0, 175, 75}));
    s.BumpFactor = 0.0f;
    // With factor 0, mode 21 must return the pixel. Without that special case the back colour
    // would come out.
    EXPECT_EQ(bgr(s.CombineDrawMode(kPixel, 250, 20, 60, 0, false, 21)), (Bgr3{10, 200, 100}));
    // A huge factor saturates instead of overflowing.
    s.BumpFactor = 1e30f;
    // The amount to subtract is far beyond the range of an int, so it has to be limited before it
    // becomes a whole number.
    EXPECT_EQ(bgr(s.CombineDrawMode(kPixel, 250, 20, 60, 0, false, 22)), (Bgr3{0, 0, 0}));
    // Random takes the colour on an odd draw.
    ScriptedRandom r({1, 2});
    s.Random = r.Ref();
    EXPECT_EQ(bgr(s.CombineDrawMode(kPixel, 250, 20, 60, 0, false, 12)), (Bgr3{250, 20, 60}));
    EXPECT_EQ(bgr(s.CombineDrawMode(kPixel, 250, 20, 60, 0, false, 12)), (Bgr3{10, 200, 100}));
    // Limits apply to the clamping modes.
    s.LowColor = BgrColour({0, 0, 0});
    s.HighColor = BgrColour({200, 0, 255}); // green degenerate
    // Blue 260 stops at the upper limit 200. Green has low = high = 0 and gives 0, although its
    // sum is 220.
    EXPECT_EQ(bgr(s.CombineDrawMode(kPixel, 250, 20, 60, 0, false, 4)), (Bgr3{200, 0, 160}));
}

// Three ways to bring a value into lo..hi: hold it at the near limit, jump to the far limit, or
// wrap. A wrap moves by hi - lo, not by 256, so 256 becomes 1 and 510 becomes 0, while 255 is in
// range and stays. With 10..20 the period is 10, and both 25 and 5 become 15. Limits that are
// equal or crossed give 0 in all three.
TEST(PainterModes, ChannelClampsAtTheEdges)
{
    struct Case {
        int v;
        uint8_t lo, hi;
        int clamp, swap, wrap;
    } cases[] = {
        {256, 0, 255, 255, 0, 1},   {255, 0, 255, 255, 255, 255}, {-1, 0, 255, 0, 255, 254},
        {510, 0, 255, 255, 0, 0},   {0, 0, 255, 0, 0, 0},         {100, 0, 255, 100, 100, 100},
        {25, 10, 20, 20, 10, 15},   {5, 10, 20, 10, 20, 15},      {15, 10, 20, 15, 15, 15},
        {5, 20, 20, 0, 0, 0},       {5, 30, 20, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PainterState::ClampChannel(c.v, c.lo, c.hi), c.clamp) << c.v << " " << int(c.lo) << ".." << int(c.hi);
        EXPECT_EQ(PainterState::SwapClampChannel(c.v, c.lo, c.hi), c.swap) << c.v;
        EXPECT_EQ(PainterState::WrapChannel(c.v, c.lo, c.hi), c.wrap) << c.v;
    }
}

// Mode numbers from 8 on do not mean the same here as in CombineDrawMode. Here 8 adds and jumps to
// the low limit when the sum is too high, 10 multiplies and divides by div, and 11 takes a
// remainder. A divisor of 0 counts as 1, a remainder by 0 returns a, and mode -2 gives 200 AND the
// complement of 100, which is 136.
TEST(PainterModes, CombineChannelTable)
{
    struct Case {
        uint8_t a, b, div;
        int mode, channel, expected;
    } cases[] = {
        {200, 100, 1, 1, 0, 172}, {200, 100, 1, 2, 0, 64},   {200, 100, 1, 3, 0, 236},
        {200, 100, 1, 4, 0, 255}, {200, 100, 1, 5, 0, 100},  {200, 100, 1, 6, 0, 45},
        {200, 100, 1, 7, 0, 100}, {20, 100, 1, 7, 0, 175},   {200, 100, 1, 8, 0, 0},
        {200, 100, 1, 9, 0, 100}, {20, 3, 0, 10, 0, 60},     {200, 100, 50, 10, 0, 255},
        {200, 30, 1, 11, 0, 20},  {200, 0, 1, 11, 0, 200},   {200, 100, 1, 0, 0, 200},
        {200, 100, 1, 12, 0, 200}, {200, 100, 1, -2, 0, 136},
        // Channel 1 is limited to 10..60.
        {20, 30, 1, 4, 1, 50},    {40, 30, 1, 4, 1, 60},     {40, 30, 1, 8, 1, 10},
    };
    PainterState s;
    // Only channel 1 gets a narrow range. The rows with channel 0 would give other values if the
    // limits were looked up for the wrong channel.
    s.LowColor = BgrColour({0, 10, 0});
    s.HighColor = BgrColour({255, 60, 255});
    for (const auto& c : cases)
        EXPECT_EQ(s.CombineChannel(c.a, c.b, c.div, c.mode, c.channel), c.expected)
            << int(c.a) << " " << int(c.b) << " mode " << c.mode;
}

// Pairs of rows sit on both sides of a limit and fix which comparisons are strict. Kind 1 needs a
// largest byte above eps, so 30 fails at 30; kind 2 needs a smallest byte below eps; kinds 4 and
// 15 accept a value equal to eps. Kind 16 includes both range ends. Kind 0 lets every pixel
// through, and kinds 17 and -1 let none through.
TEST(PainterModes, RestrictionTable)
{
    struct Case {
        int kind, eps;
        Bgr3 pixel;
        bool passes;
    } cases[] = {
        {0, 0, {1, 2, 3}, true},       {1, 29, {10, 20, 30}, true},   {1, 30, {10, 20, 30}, false},
        {2, 11, {10, 20, 30}, true},   {2, 10, {10, 20, 30}, false},  {3, 5, {250, 252, 255}, true},
        {3, 4, {250, 252, 255}, false}, {4, 5, {100, 103, 98}, true}, {4, 4, {100, 103, 98}, false},
        {5, 5, {10, 20, 30}, true},    {5, 10, {10, 20, 30}, false},  {6, 5, {30, 10, 20}, true},
        {7, 5, {30, 20, 10}, true},    {7, 5, {10, 20, 30}, false},   {8, 5, {10, 30, 20}, true},
        {9, 5, {10, 20, 30}, true},    {9, 5, {10, 30, 20}, false},   {10, 5, {30, 10, 20}, true},
        {11, 5, {30, 10, 20}, true},   {11, 0, {20, 20, 10}, false},  {12, 5, {20, 30, 10}, true},
        {13, 5, {10, 20, 30}, true},   {15, 3, {3, 0, 2}, true},      {15, 2, {3, 0, 2}, false},
        {16, 0, {15, 30, 40}, true},   {16, 0, {9, 30, 40}, false},   {16, 0, {15, 31, 40}, false},
        {17, 0, {1, 2, 3}, false},     {-1, 0, {1, 2, 3}, false},
    };
    PainterState s;
    s.RangeLowColor = BgrColour({10, 10, 10});
    s.RangeHighColor = BgrColour({20, 30, 40});
    for (const auto& c : cases) {
        RestrictBlock block;
        block.RestrictIndex = c.kind;
        block.RestrictEpsilon = c.eps;
        const uint8_t px[3] = {c.pixel[0], c.pixel[1], c.pixel[2]};
        EXPECT_EQ(s.PassesRestriction(px, block), c.passes) << "kind " << c.kind << " eps " << c.eps;
    }
    // Kind 14 takes the odd draws.
    ScriptedRandom r({1, 2});
    s.Random = r.Ref();
    RestrictBlock random;
    random.RestrictIndex = 14;
    EXPECT_TRUE(s.PassesRestriction(kPixel, random));
    EXPECT_FALSE(s.PassesRestriction(kPixel, random));

    // Given the indexes of the largest and smallest channels, the middle one is what is left of 0,
    // 1 and 2. Equal indexes leave no single answer, hence -1.
    EXPECT_EQ(PainterState::MiddleChannel(2, 0), 1);
    EXPECT_EQ(PainterState::MiddleChannel(1, 2), 0);
    EXPECT_EQ(PainterState::MiddleChannel(0, 0), -1);
}

TEST(PainterModes, ColourRecordsJitterAndCrossover)
{
    ColorSpec in;
    in.Color = 0x112233;
    in.Bgr[3] = 0x44;
    in.Factor = 3.0f;
    // Fills the bytes from Color, with blue from its highest byte. The fourth byte is kept and the
    // factor is set back to 1, so a caller who needs another factor must set it afterwards.
    const ColorSpec r = PainterState::SetColourRecord(in);
    EXPECT_EQ(r.Bgr, (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(r.Factor, 1.0f);

    ColorSpec b;
    b.Bgr = {1, 2, 3, 0};
    b.Factor = 0.5f;
    // The other direction builds Color from the bytes and, unlike SetColourRecord, keeps the
    // factor.
    EXPECT_EQ(PainterState::SetColourRecordBgr(b).Color, 0x010203u);
    EXPECT_EQ(PainterState::SetColourRecordBgr(b).Factor, 0.5f);

    PainterState s;
    ScriptedRandom draws({25});
    s.Random = draws.Ref();
    const ColorSpec base = BgrColour({252, 100, 0}, 0.5f);
    EXPECT_EQ(s.JitterColour(base), base); // ColorVary 0: a copy, no draw
    EXPECT_EQ(draws.draws, 0u);
    s.Brush.ColorVary = 10; // 10 - 25 mod 20 = +5
    // One draw shifts all three channels by the same 5, so the hue moves little. Blue stops at 255
    // instead of wrapping to 1, and Color is rebuilt to match the bytes.
    const ColorSpec j = s.JitterColour(base);
    EXPECT_EQ(j.Bgr[0], 255);
    EXPECT_EQ(j.Bgr[1], 105);
    EXPECT_EQ(j.Bgr[2], 5);
    EXPECT_EQ(j.Color, 0xFF6905u);
    EXPECT_EQ(j.Factor, 0.5f);

    ScriptedRandom cut({3});
    s.Random = cut.Ref();
    const uint8_t a[3] = {0xF0, 0x0F, 0x80};
    uint8_t child[3] = {0x0F, 0xF0, 0x80};
    // Each byte is cut at the same place: the top 3 bits come from a and the low 5 stay from
    // child. Blue is 111 from 0xF0 and 01111 from 0x0F, which makes 0xEF; green is 000 and 10000,
    // which makes 0x10.
    s.CrossColors(a, child);
    EXPECT_EQ((Bgr3{child[0], child[1], child[2]}), (Bgr3{0xEF, 0x10, 0x80}));
}

// The step is kHard divided by the width of the soft zone, a * b / 100 pixels. Size 7 at 30 % has
// a zone of 2.1, giving 1069547520 / 2.1 = 509308343. A zone under one pixel would ask for more
// than kHard: size 10 at 4 % is 0.4 pixels, and 2673868800 does not fit an int32_t.
TEST(PainterModes, FallOffStaysAPositiveStepNoSteeperThanAHardEdge)
{
    constexpr int32_t kHard = 0x400000 * 255;
    struct Case {
        int a, b;
        int32_t expected;
    } cases[] = {
        {10, 0, kHard},          {10, 100, 106954752}, {100, 100, 10695475}, {7, 30, 509308343},
        {5, 100, 213909504},     {65535, 100, 16320},
        // A fall-off zone under one pixel used to overflow into a negative step.
        {10, 4, kHard},          {3, 7, kHard},        {1, 1, kHard},
        // No pen (the line pattern's ring count can be 0): no division by zero.
        {0, 50, kHard},          {-3, 50, kHard},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PainterState::FallOff(c.a, c.b), c.expected) << c.a << " " << c.b;

    // A soft dab's rings (level k * step >> 22, stop past 255) always end.
    for (int pen = 0; pen <= 100; ++pen)
        for (int pct = 0; pct <= 100; ++pct) {
            const int64_t step = PainterState::FallOff(pen, pct);
            ASSERT_GT(step, 0);
            int rings = 0;
            // The product needs 64 bits, since three hard steps already exceed a signed 32-bit
            // number. A full soft zone of 100 pixels gives 100 rings, so the bound of 100000 only
            // catches a loop that would not end.
            for (int64_t k = 1; ((k * step) >> 22) <= 255; ++k)
                ASSERT_LT(++rings, 100000);
        }
}

// Hue is in degrees, with saturation and value from 0 to 1. Greys have no hue and report -1. For
// (255, 128, 0) the hue is 60 * 128 / 255 = 30.117647.
TEST(PainterModes, HsvKnownValuesAndRoundTrips)
{
    struct Case {
        // Unlike the other tables here, this one lists red first, matching the argument order of
        // RgbToHsv.
        Bgr3 rgb;
        float h, s, v;
    } cases[] = {
        {{255, 0, 0}, 0.0f, 1.0f, 1.0f},   {{0, 255, 0}, 120.0f, 1.0f, 1.0f}, {{0, 0, 255}, 240.0f, 1.0f, 1.0f},
        {{255, 0, 255}, 300.0f, 1.0f, 1.0f}, {{255, 255, 0}, 60.0f, 1.0f, 1.0f},
        {{128, 128, 128}, -1.0f, 0.0f, 128.0f / 255.0f}, {{0, 0, 0}, -1.0f, 0.0f, 0.0f},
        {{255, 128, 0}, 30.117647f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const HsvValue hsv = PainterState::RgbToHsv(c.rgb[0], c.rgb[1], c.rgb[2]);
        EXPECT_NEAR(hsv.h, c.h, 1e-4) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
        EXPECT_NEAR(hsv.s, c.s, 1e-6);
        EXPECT_NEAR(hsv.v, c.v, 1e-6);
    }
    // Turns the record's blue, green, red bytes round so that results compare directly with
    // red-first triples.
    auto rgb = [](const ColorSpec& c) { return Bgr3{c.Bgr[2], c.Bgr[1], c.Bgr[0]}; };
    EXPECT_EQ(rgb(PainterState::HsvToRgb(0.0f, 1.0f, 1.0f)), (Bgr3{255, 0, 0}));
    EXPECT_EQ(rgb(PainterState::HsvToRgb(120.0f, 1.0f, 1.0f)), (Bgr3{0, 255, 0}));
    // 0.5 * 255 = 127.5 is cut to 127, not rounded to 128. This is the loss the round trips below
    // have to allow for.
    EXPECT_EQ(rgb(PainterState::HsvToRgb(-1.0f, 0.0f, 0.5f)), (Bgr3{127, 127, 127}));
    // Hue 360 (the Adjust page's upper clamp) is red again.
    EXPECT_EQ(rgb(PainterState::HsvToRgb(360.0f, 1.0f, 1.0f)), (Bgr3{255, 0, 0}));
    // Out-of-range values stay within the bytes.
    EXPECT_EQ(rgb(PainterState::HsvToRgb(-1.0f, 0.0f, 2.0f)), (Bgr3{255, 255, 255}));

    // Round trips over a grid of colours: the truncating conversion may lose
    // at most one step per channel.
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 5) {
                const HsvValue hsv = PainterState::RgbToHsv(uint8_t(r), uint8_t(g), uint8_t(b));
                const Bgr3 back = rgb(PainterState::HsvToRgb(hsv.h, hsv.s, hsv.v));
                ASSERT_LE(std::abs(back[0] - r), 1) << r << "," << g << "," << b;
                ASSERT_LE(std::abs(back[1] - g), 1) << r << "," << g << "," << b;
                ASSERT_LE(std::abs(back[2] - b), 1) << r << "," << g << "," << b;
            }
    // Greys and pure primaries come back exactly.
    for (int v = 0; v < 256; ++v) {
        const HsvValue hsv = PainterState::RgbToHsv(uint8_t(v), uint8_t(v), uint8_t(v));
        // A grey has to take the path for hue -1 on the way back, and its value v / 255 must
        // return to v without losing a step.
        EXPECT_EQ(rgb(PainterState::HsvToRgb(hsv.h, hsv.s, hsv.v)), (Bgr3{uint8_t(v), uint8_t(v), uint8_t(v)}));
    }
}

// Rows grow downwards, so the angle is measured with y turned over: an end point 10 rows higher is
// at +90 and one 10 rows lower at -90. A line from (5, 5) to (0, 10) goes left and down, hence
// -135. A line without length has angle 0.
TEST(PainterModes, LineGeometryAndRotation)
{
    struct Case {
        int x0, y0, x1, y1;
        double length, angle;
    } cases[] = {
        {0, 0, 10, 0, 10, 0},    {0, 0, 0, -10, 10, 90},  {0, 0, -10, 0, 10, 180},
        {0, 0, 0, 10, 10, -90},  {1, 1, 4, -3, 5, 53.130102354}, {2, 3, 2, 3, 0, 0},
        {5, 5, 0, 10, 7.0710678119, -135},
    };
    for (const auto& c : cases) {
        const LineRecord l = PainterState::LineGeometry(c.x0, c.y0, c.x1, c.y1);
        EXPECT_NEAR(l.Length, c.length, 1e-9) << c.x1 << "," << c.y1;
        EXPECT_NEAR(l.Angle, c.angle, 1e-9) << c.x1 << "," << c.y1;
        EXPECT_EQ(l.X0, c.x0);
        EXPECT_EQ(l.Y1, c.y1);
    }
    const LineRecord seg = PainterState::LineGeometry(2, 3, 12, 3);
    // Turns the end point about the start: (12, 3) about (2, 3) by 90 becomes (2, 13), further
    // down the picture. A positive turn here therefore runs the opposite way to a positive Angle
    // from LineGeometry.
    const LineRecord quarter = PainterState::RotatePoint(seg, 90);
    EXPECT_NEAR(quarter.RotX, 2, 1e-9);
    EXPECT_NEAR(quarter.RotY, 13, 1e-9);
    EXPECT_EQ(quarter.Length, seg.Length);
    const LineRecord back = PainterState::RotatePoint(seg, -90); // taken as 270
    EXPECT_NEAR(back.RotX, 2, 1e-9);
    EXPECT_NEAR(back.RotY, -7, 1e-9);
}

// The Draw page's pass as it was first written: the two pixel calls per
// pixel, the restriction test first.
void PixelByPixelDrawPass(PainterState& s)
{
    // The colour is taken once, before the loops, and serves unchanged for all pixels.
    const ColorSpec paint = s.PaintColor;
    for (int32_t row = 0; row < s.ImageHeight; ++row) {
        uint8_t* p = s.DisplayBits + size_t(row) * size_t(s.RowStride24);
        for (int32_t col = 0; col < s.ImageWidth; ++col, p += 3) {
            // A refused pixel is skipped before the mode and the blend, so it uses no random draws
            // beyond those of the test itself. Index 0 or below skips the test here, although
            // PassesRestriction refuses -1.
            if (s.Restrict.RestrictIndex > 0 && !s.PassesRestriction(p, s.Restrict))
                continue;
            const ColorSpec c = s.CombineDrawMode(p, paint.Bgr[0], paint.Bgr[1], paint.Bgr[2], s.DrawModeParam,
                                                  s.DrawComplement, s.DrawMode);
            // The pixel is source and target at once. The mode must read it before the blend
            // overwrites it, and Transparency is the share of the old pixel that stays.
            s.BlendColourIntoPixel(p, s.Channels.Transparency, c);
        }
    }
}

TEST(PainterModes, DrawModePassMatchesThePixelPath)
{
    // Every mode under random settings, on a random picture whose rows are
    // padded: the same bytes and the same random draws as pixel by pixel.
    uint32_t seed = 2024;
    auto next = [&seed](uint32_t n) {
        // The arithmetic wraps at 32 bits by design. The low bits of such a generator repeat after
        // a few steps, so they are dropped before the remainder is taken.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    auto colour = [&] { return BgrColour({uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256))}); };
    for (int mode = 0; mode <= 23; ++mode) {
        for (int variant = 0; variant < 10; ++variant) {
            PaintRig fast(37, 11), slow(37, 11);
            // Both pictures get the same bytes, padding included. The comparison later covers the
            // whole buffer, so a pass that wrote into the padding would fail.
            for (size_t i = 0; i < fast.display.ByteSize(); ++i)
                fast.display.Bits8()[i] = slow.display.Bits8()[i] = uint8_t(next(256));
            PainterState settings;
            settings.DrawMode = mode;
            settings.PaintColor = colour();
            settings.DrawComplement = next(2) == 1;
            // Shifts run from -9 to 9, which includes those that push every bit out of a byte. The
            // first three variants have no shift.
            settings.DrawModeParam = variant < 3 ? 0 : int32_t(next(19)) - 9;
            // The two ends, colour only and old pixel only, are picked as often as a value between
            // them.
            const int32_t alphas[3] = {0, int32_t(next(kCapacity)), kCapacity};
            settings.Channels.Transparency = alphas[next(3)];
            settings.Channels.ChannelB = next(4) != 0;
            settings.Channels.ChannelG = next(4) != 0;
            settings.Channels.ChannelR = next(4) != 0;
            settings.Channels.PixelVary = variant % 4 == 1 ? int32_t(next(40)) : 0;
            settings.Channels.Mutation = variant % 5 == 2 ? int32_t(next(8)) : 0;
            if (variant % 3 == 1) {
                // The limits are drawn independently and may be crossed in a channel, which must
                // give 0 on both paths.
                settings.LowColor = colour();
                settings.HighColor = colour();
            }
            settings.DivColor = colour();
            // Green always has the zero divisor, so the rule that takes it as 1 is met in every
            // run of the multiply mode.
            settings.DivColor.Bgr[1] = 0;
            settings.BackColor = colour();
            settings.BumpFactor = float(next(5)) * 0.25f;
            // Odd variants draw kinds 0 to 16. This includes 14, which takes a random number per
            // pixel and so tests the order of draws as well as the bytes.
            settings.Restrict.RestrictIndex = variant % 2 ? int32_t(next(17)) : 0;
            settings.Restrict.RestrictEpsilon = int32_t(next(60));
            // The settings are copied field by field. Assigning the whole state would also replace
            // the picture pointers and sizes that tie each rig to its own bitmaps.
            for (PaintRig* rig : {&fast, &slow}) {
                PainterState& s = rig->state;
                s.DrawMode = settings.DrawMode;
                s.PaintColor = settings.PaintColor;
                s.DrawComplement = settings.DrawComplement;
                s.DrawModeParam = settings.DrawModeParam;
                s.Channels = settings.Channels;
                s.LowColor = settings.LowColor;
                s.HighColor = settings.HighColor;
                s.DivColor = settings.DivColor;
                s.BackColor = settings.BackColor;
                s.BumpFactor = settings.BumpFactor;
                s.Restrict = settings.Restrict;
            }
            ASSERT_TRUE(fast.state.DrawModePass());
            PixelByPixelDrawPass(slow.state);
            ASSERT_EQ(std::vector<uint8_t>(fast.display.Bits8(), fast.display.Bits8() + fast.display.ByteSize()),
                      std::vector<uint8_t>(slow.display.Bits8(), slow.display.Bits8() + slow.display.ByteSize()))
                << "mode " << mode << " variant " << variant;
            // Equal next numbers show that both paths used the same count of draws, even where the
            // extra draws would not have changed a byte.
            EXPECT_EQ(fast.state.Random.Next(), slow.state.Random.Next()) << "mode " << mode << " variant " << variant;
        }
    }
}

TEST(PainterModes, DrawModePassStopsWhereProgressSays)
{
    PaintRig rig(8, 6);
    rig.display.Fill(10, 20, 30);
    rig.state.DrawMode = 1; // XOR
    rig.state.PaintColor = BgrColour({0xFF, 0, 0});
    std::vector<int> asked;
    rig.state.Progress = [&asked](int row, int total) {
        asked.push_back(row * 1000 + total);
        // Progress is asked before a row is painted. Stopping at row 4 therefore leaves rows 0 to
        // 3 done and rows 4 and 5 untouched.
        return row == 4;
    };
    // False reports the stop; a pass that reaches the end returns true.
    EXPECT_FALSE(rig.state.DrawModePass());
    EXPECT_EQ(asked, (std::vector<int>{6, 1006, 2006, 3006, 4006}));
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(rig.display.Row(row)[0], row < 4 ? 0xFF - 10 : 10) << row;
}

TEST(PainterModes, DrawModePassMirrorGetsEachRowDoneAndNothingElse)
{
    // Widths around the stretches the pass mirrors, rows with padding, the
    // table path with and without the restriction, the pixel path, and a stop
    // midway: the display is what the pass gives without a mirror, the mirror
    // holds exactly the display's rows done (padding included) and keeps its
    // own bytes in the rows not reached.
    struct Case {
        // The widths lie on both sides of 64 and 128 pixels, so a stretch that ends exactly at the
        // row's end and one with a single pixel left over are both met.
        int width;
        int32_t restrictIndex;
        int32_t pixelVary;
        int stopRow; // -1: runs to the end
    };
    const Case cases[] = {
        {5, 0, 0, -1},  {63, 0, 0, -1},  {64, 0, 0, -1}, {65, 0, 0, 3}, {130, 0, 0, -1},
        {129, 4, 0, -1}, {64, 9, 0, 2},  {67, 0, 30, -1}, {67, 4, 30, 5}, {200, 0, 0, 0},
    };
    constexpr int kHeight = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " restrict " << c.restrictIndex << " vary "
                                        << c.pixelVary << " stop " << c.stopRow);
        PaintRig plain(c.width, kHeight), mirrored(c.width, kHeight);
        dib::Dib mirror;
        mirror.Create(c.width, kHeight, 24);
        uint32_t seed = uint32_t(c.width * 31 + c.stopRow);
        auto next = [&seed] { return uint8_t((seed = seed * 1664525u + 1013904223u) >> 24); };
        for (size_t i = 0; i < plain.display.ByteSize(); ++i) {
            plain.display.Bits8()[i] = mirrored.display.Bits8()[i] = next();
            // The mirror gets its own noise instead of a copy of the display. Otherwise a row that
            // was never copied could look correct.
            mirror.Bits8()[i] = next();
        }
        const std::vector<uint8_t> mirrorBefore(mirror.Bits8(), mirror.Bits8() + mirror.ByteSize());
        for (PaintRig* rig : {&plain, &mirrored}) {
            PainterState& s = rig->state;
            s.DrawMode = 1; // XOR
            s.PaintColor = BgrColour({0x5A, 0xC3, 0x17});
            s.Channels.Transparency = kCapacity / 3;
            s.Channels.PixelVary = c.pixelVary;
            s.Restrict.RestrictIndex = c.restrictIndex;
            s.Restrict.RestrictEpsilon = 40;
            // The test row < total keeps a closing call at the end from counting as a stop. A stop
            // row of -1 matches no row, so that pass runs through.
            s.Progress = [stop = c.stopRow](int row, int total) { return row < total && row == stop; };
        }
        const bool whole = c.stopRow < 0;
        EXPECT_EQ(plain.state.DrawModePass(), whole);
        EXPECT_EQ(mirrored.state.DrawModePass({}, mirror.Bits8()), whole);
        const size_t stride = mirror.Stride();
        // A stop at row n means n finished rows. The case with stop row 0 has none, so its mirror
        // must keep all its own bytes.
        const size_t done = whole ? kHeight : size_t(c.stopRow);
        const uint8_t* shown = mirrored.display.Bits8();
        // Asking for a mirror must not change what the display receives, with a stop midway or
        // without.
        ASSERT_EQ(std::vector<uint8_t>(shown, shown + mirrored.display.ByteSize()),
                  std::vector<uint8_t>(plain.display.Bits8(), plain.display.Bits8() + plain.display.ByteSize()));
        EXPECT_EQ(std::vector<uint8_t>(mirror.Bits8(), mirror.Bits8() + done * stride),
                  std::vector<uint8_t>(shown, shown + done * stride));
        EXPECT_EQ(std::vector<uint8_t>(mirror.Bits8() + done * stride, mirror.Bits8() + mirror.ByteSize()),
                  std::vector<uint8_t>(mirrorBefore.begin() + std::ptrdiff_t(done * stride), mirrorBefore.end()));
        // Copying to the mirror may not use random numbers, or a later painter would differ
        // depending on whether a mirror was given.
        EXPECT_EQ(mirrored.state.Random.Next(), plain.state.Random.Next());
    }
}

// An empty slot tests as false, so callers can check it before they call. A bound slot works on
// the object it was given: two calls raise this counter to 2, not that of a copy, so the object
// must outlive the slot.
TEST(PainterModes, PainterSlotCallsTheInstalledMember)
{
    struct Counter {
        int calls = 0;
        void Count() { ++calls; }
    } counter;
    PixelPainter slot;
    EXPECT_FALSE(slot);
    slot = PixelPainter::Of<&Counter::Count>(&counter);
    ASSERT_TRUE(slot);
    slot();
    slot();
    EXPECT_EQ(counter.calls, 2);
}

} // namespace
