// The Colors page's exchanges and the Adjust page's modes, pixel by pixel,
// against values worked out by hand; their whole-picture passes.
#include "Colorexchange.h"
#include "PainterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct ColoursRig : PaintRig {
    TColourPages pages{state};
    ColoursRig() : PaintRig(4, 3)
    {
        state.LowColor = BgrColour({0, 0, 0});
        state.HighColor = BgrColour({255, 255, 255});
        state.ForeColor = BgrColour({100, 150, 200});
        state.BackColor = BgrColour({20, 40, 60});
        state.CastColor = BgrColour({1, 2, 3});
    }
    Bgr3 Exchange(Bgr3 p, int kind, int tolerance = 0)
    {
        pages.Tolerance = tolerance;
        const ColorSpec c = pages.ColourExchange(p.data(), kind, state.Restrict);
        return {c.Bgr[0], c.Bgr[1], c.Bgr[2]};
    }
    Bgr3 Adjust(Bgr3 p, int mode, bool max, std::array<int32_t, 3> amountsBgr)
    {
        RestrictBlock b;
        b.Adjust = {mode, max ? 1 : 0, amountsBgr[0], amountsBgr[1], amountsBgr[2]};
        const ColorSpec c = pages.AdjustPixel(p.data(), b);
        return {c.Bgr[0], c.Bgr[1], c.Bgr[2]};
    }
};

constexpr int32_t kFull = PainterState::Capacity; // 100 %

TEST(ColourExchange, EveryKindOnOnePixel)
{
    ColoursRig rig;
    // Pixel B 10, G 200, R 90: largest green, smallest blue.
    const Bgr3 p{10, 200, 90};
    const struct {
        int kind;
        Bgr3 expected;
    } cases[] = {
        {0, {10, 90, 200}},    // Red-Green
        {1, {200, 10, 90}},    // Green-Blue
        {2, {90, 200, 10}},    // Blue-Red
        {3, {10, 200, 200}},   // Max RG
        {4, {200, 200, 90}},   // Max GB
        {5, {90, 200, 90}},    // "Max RGB": red and blue
        {6, {200, 200, 200}},  // "Max BR": all three
        {7, {10, 90, 90}},     // Min RG
        {8, {10, 10, 90}},     // Min GB
        {9, {10, 200, 10}},    // Min BR
        {10, {10, 10, 10}},    // Min RGB
        {11, {200, 10, 90}},   // MinMax: green and blue trade values
        {12, {90, 10, 200}},   // Circular: red := green, green := blue, blue := red
        {17, {10, 200, 90}},   // Reduction: whole picture only
        {18, {10, 200, 90}},   // the empty item
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(rig.Exchange(p, c.kind), c.expected);
    }
}

TEST(ColourExchange, ForegroundBackgroundCastAndThreshold)
{
    ColoursRig rig; // F (100, 150, 200), B (20, 40, 60), cast (1, 2, 3)
    // F<>B byte: exact matches only at tolerance 0; a byte near both becomes B.
    EXPECT_EQ(rig.Exchange({100, 40, 61}, 13), (Bgr3{20, 150, 61}));
    EXPECT_EQ(rig.Exchange({103, 40, 61}, 13, 3), (Bgr3{20, 150, 200}));
    // F<>B colour: the whole pixel must be near.
    EXPECT_EQ(rig.Exchange({100, 150, 200}, 14), (Bgr3{20, 40, 60}));
    EXPECT_EQ(rig.Exchange({22, 38, 60}, 14, 2), (Bgr3{100, 150, 200}));
    EXPECT_EQ(rig.Exchange({22, 38, 60}, 14, 1), (Bgr3{22, 38, 60}));
    // Cast: bytes between B and F take the cast colour's byte.
    EXPECT_EQ(rig.Exchange({50, 10, 200}, 15), (Bgr3{1, 10, 3}));
    // Threshold: into [B, F] per byte.
    EXPECT_EQ(rig.Exchange({5, 160, 100}, 16), (Bgr3{20, 150, 100}));
    // A background above the foreground in a byte: cast changes nothing
    // there, threshold gives the foreground byte.
    rig.state.BackColor = BgrColour({120, 40, 60});
    EXPECT_EQ(rig.Exchange({110, 10, 250}, 15), (Bgr3{110, 10, 250}));
    EXPECT_EQ(rig.Exchange({110, 10, 250}, 16), (Bgr3{100, 40, 200}));
}

TEST(ColourExchange, GreyPixelsAndTheRestriction)
{
    ColoursRig rig;
    EXPECT_EQ(rig.Exchange({70, 70, 70}, 11), (Bgr3{70, 70, 70}));
    // A pixel that fails the restriction keeps its colour.
    rig.state.Restrict.RestrictIndex = 1; // the largest channel above the tolerance
    rig.state.Restrict.RestrictEpsilon = 250;
    EXPECT_EQ(rig.Exchange({10, 200, 90}, 0), (Bgr3{10, 200, 90}));
}

TEST(AdjustPixel, ModesWorkedOutByHand)
{
    ColoursRig rig;
    const int32_t half = kFull / 2;
    const struct {
        const char* name;
        Bgr3 pixel;
        int mode;
        bool max;
        std::array<int32_t, 3> amounts; // blue, green, red slot
        Bgr3 expected;
    } cases[] = {
        // +100 % of the current value doubles a byte (then the limit).
        {"brightness +100%", {10, 100, 200}, 0, false, {kFull, kFull, kFull}, {20, 200, 255}},
        {"brightness -100%", {10, 100, 200}, 0, false, {-kFull, -kFull, -kFull}, {0, 0, 0}},
        // +50 % of 255 adds 127.5, the fraction dropped.
        {"brightness max +50%", {10, 100, 200}, 0, true, {half, half, half}, {137, 227, 255}},
        // -50 % of 255 takes 127.5: the fraction goes toward minus infinity.
        {"brightness max -50%", {200, 200, 200}, 0, true, {-half, -half, -half}, {72, 72, 72}},
        // Stretch: the largest gains half its term, the smallest loses half.
        {"stretch", {40, 100, 200}, 1, false, {kFull, kFull, kFull}, {20, 100, 255}},
        {"stretch grey", {90, 90, 90}, 1, false, {kFull, kFull, kFull}, {90, 90, 90}},
        // MinMedMax: smallest gets the red slot's term, middle the green's,
        // largest the blue's, each with its own slot's base.
        {"minmedmax", {40, 100, 160}, 2, true, {kFull / 8, -kFull / 8, kFull / 4}, {103, 68, 191}},
        {"minmedmax grey", {90, 90, 90}, 2, false, {kFull, kFull, kFull}, {90, 90, 90}},
        // LMH: the band of the largest byte picks one term for all three.
        {"lmh low", {10, 20, 80}, 4, true, {kFull, kFull, half}, {137, 147, 207}},
        {"lmh middle", {10, 20, 100}, 4, true, {kFull, half, kFull}, {137, 147, 227}},
        {"lmh high", {10, 20, 180}, 4, true, {-half, kFull, kFull}, {0, 0, 52}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rig.Adjust(c.pixel, c.mode, c.max, c.amounts), c.expected);
    }
}

TEST(AdjustPixel, HsvHoldsHueAndLimitsApplyElsewhere)
{
    ColoursRig rig;
    // Pure red (hue 0): +100 % of a zero hue stays red; value -50 % halves it.
    EXPECT_EQ(rig.Adjust({0, 0, 200}, 3, false, {-50, 0, 100}), (Bgr3{0, 0, 100}));
    // "Max %" pushes the hue of blue (240) by 100 * 3.6 past 360: held at 360, red.
    EXPECT_EQ(rig.Adjust({255, 0, 0}, 3, true, {0, 0, 100}), (Bgr3{0, 0, 255}));
    // A grey has no hue: HSV leaves it.
    EXPECT_EQ(rig.Adjust({120, 120, 120}, 3, true, {0, 0, 50}), (Bgr3{120, 120, 120}));
    // A limit pair whose low byte is not below the high byte turns that byte
    // to 0 in every mode but HSV.
    rig.state.LowColor = BgrColour({0, 90, 0});
    rig.state.HighColor = BgrColour({255, 90, 255});
    EXPECT_EQ(rig.Adjust({10, 100, 200}, 0, false, {0, 0, 0}), (Bgr3{10, 0, 200}));
    EXPECT_EQ(rig.Adjust({0, 0, 200}, 3, false, {0, 0, 0}), (Bgr3{0, 0, 200}));
}

TEST(ColourPages, WholePicturePassesBlendWithTheTransparency)
{
    ColoursRig rig;
    rig.work.Fill(30, 60, 90);
    rig.display.Fill(30, 60, 90);
    // Swap red and green at 50 % transparency: each byte halfway.
    rig.state.Channels.Transparency = kFull / 2;
    rig.pages.Tolerance = 0;
    EXPECT_TRUE(rig.pages.ExchangeImage(0, rig.state.Restrict));
    EXPECT_EQ(rig.Display(0, 0), (Bgr3{30, 75, 75}));
    EXPECT_EQ(rig.Display(2, 3), (Bgr3{30, 75, 75}));
    // Adjust reads the work picture, so a second pass gives the same result.
    rig.state.Channels.Transparency = 0;
    RestrictBlock b;
    b.Adjust = {0, 0, kFull, kFull, kFull};
    EXPECT_TRUE(rig.pages.AdjustImage(b));
    EXPECT_TRUE(rig.pages.AdjustImage(b));
    EXPECT_EQ(rig.Display(1, 1), (Bgr3{60, 120, 180}));
    // Escape before the first row leaves everything as it was.
    rig.display.Fill(1, 2, 3);
    rig.state.Progress = [](int, int) { return true; };
    EXPECT_FALSE(rig.pages.AdjustImage(b));
    EXPECT_EQ(rig.Display(0, 0), (Bgr3{1, 2, 3}));
}

TEST(ColourPages, ReductionLeavesAtMostThePaletteSize)
{
    ColoursRig rig;
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 4; ++x)
            rig.SetWork(r, x, {uint8_t(x * 60), uint8_t(r * 100), uint8_t(x * 20 + r)});
    ASSERT_TRUE(rig.pages.ReduceColors(rig.work, 2));
    std::vector<Bgr3> seen;
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 4; ++x) {
            const Bgr3 d = rig.Display(r, x);
            EXPECT_EQ(d, (Bgr3{rig.work.Pixel24(x, r)[0], rig.work.Pixel24(x, r)[1], rig.work.Pixel24(x, r)[2]}));
            if (std::find(seen.begin(), seen.end(), d) == seen.end())
                seen.push_back(d);
        }
    EXPECT_LE(seen.size(), 2u);
    EXPECT_FALSE(rig.pages.ReduceColors(rig.work, 0));
}

} // namespace
