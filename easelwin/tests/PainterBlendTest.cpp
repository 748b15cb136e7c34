// The blending painters: capacity, the level rule, weights, random terms,
// channel switches and limits. Expected bytes were worked out separately in
// 64-bit integer arithmetic.
#include "PainterTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Runs the pixel painters on tiny pictures and compares the bytes they leave. A painter reads the
// mask at the cursor, compares it with the level plane, mixes a colour with the work pixel and
// writes display and level, so a case fills work, mask and settings first, then sets the cursor
// and calls the painter. One-pixel cases pin the arithmetic, scripted draws pin the random terms,
// and the larger pictures check area walking, sampling and stopping on Escape. State stays in the
// rig between calls, which is why most cases build a fresh one.
constexpr int32_t kCap = 0x400000;
// Bytes run blue, green, red. The three colours differ in every channel, so a swapped channel or a
// mix-up of work, paint and second colour shows in the result.
const Bgr3 kWork{100, 50, 200};
const Bgr3 kPaint{200, 10, 250};
const Bgr3 kSecond{20, 240, 60};

// A 1 x 1 picture with the cursor already on its pixel. The level plane carries over from one
// Paint call to the next, so calls on the same object act like successive dabs of one stroke.
struct OnePixel : PaintRig {
    OnePixel() : PaintRig(1, 1)
    {
        SetWork(0, 0, kWork);
        // The display starts at a value found in neither work nor paint. A result of 7, 7, 7
        // therefore means that nothing was written, while kWork means that the work pixel was
        // copied.
        SetDisplay(0, 0, {7, 7, 7});
        state.PaintColor = BgrColour(kPaint);
        state.SetCursor(0, 0);
    }
    // Sets the mask level, runs the given member once and returns the display pixel. The level
    // plane is not reset here, so a second call with the same or a lower mask level leaves the
    // display as it is.
    Bgr3 Paint(uint8_t maskLevel, void (PainterState::*painter)())
    {
        Mask(0, 0) = maskLevel;
        (state.*painter)();
        return Display(0, 0);
    }
};

// One row of brush settings with the display bytes they must give. The paint, work and starting
// display colours come from OnePixel and are the same for all rows.
struct BrushCase {
    uint8_t mask;
    int32_t capacity;
    bool invert;
    float factor;
    Bgr3 expected;
};

TEST(PainterBlend, BrushPixelByCapacityLevelAndFactor)
{
    const BrushCase cases[] = {
        {255, 0, false, 1.0f, {100, 50, 200}},         // 0 %: the work pixel
        {255, 0x200000, false, 1.0f, {150, 30, 225}},  // 50 %
        {255, kCap, false, 1.0f, {200, 10, 250}},      // 100 %: the paint
        {127, kCap, false, 1.0f, {150, 30, 225}},      // half level
        {63, 0x300000, false, 1.0f, {118, 41, 208}},
        {1, kCap, true, 1.0f, {199, 9, 249}},          // inverted: the edge weighs most
        {255, kCap, true, 1.0f, {99, 49, 199}},        // inverted: the centre weighs least
        {127, kCap, false, 0.5f, {100, 27, 162}},      // factor scales the paint term only
    };
    for (const auto& c : cases) {
        // A new pixel for each row, because a level left by the row before would block a mask that
        // is not higher.
        OnePixel px;
        px.state.Brush.BrushCapacity = c.capacity;
        px.state.Brush.InvertIntensity = c.invert;
        px.state.PaintColor.Factor = c.factor;
        EXPECT_EQ(px.Paint(c.mask, &PainterState::BlendBrushPixel), c.expected)
            << "mask " << int(c.mask) << " capacity " << c.capacity;
        // The level records the raw mask, not the weight: capacity 0 still stores 255, and an
        // inverted brush stores the mask without complementing it.
        EXPECT_EQ(px.Level(0, 0), c.mask);
    }
}

TEST(PainterBlend, LevelRuleRepaintsOnlyForAHigherLevel)
{
    OnePixel px;
    px.Paint(127, &PainterState::BlendBrushPixel);
    ASSERT_EQ(px.Display(0, 0), (Bgr3{150, 30, 225}));

    // Same and lower levels change nothing, whatever the paint now is.
    px.state.PaintColor = BgrColour({0, 0, 0});
    // Paint is black by now, so a repaint at an equal level would darken the pixel to half the
    // work colour. The unchanged bytes show that the comparison is strict.
    EXPECT_EQ(px.Paint(127, &PainterState::BlendBrushPixel), (Bgr3{150, 30, 225}));
    EXPECT_EQ(px.Paint(60, &PainterState::BlendBrushPixel), (Bgr3{150, 30, 225}));
    EXPECT_EQ(px.Level(0, 0), 127);

    // A higher level repaints from the work pixel: no accumulation of dabs.
    px.state.PaintColor = BgrColour(kPaint);
    EXPECT_EQ(px.Paint(255, &PainterState::BlendBrushPixel), (Bgr3{200, 10, 250}));
    EXPECT_EQ(px.Level(0, 0), 255);

    // Mask level 0 never paints.
    OnePixel fresh;
    EXPECT_EQ(fresh.Paint(0, &PainterState::BlendBrushPixel), (Bgr3{7, 7, 7}));
}

TEST(PainterBlend, EveryFamilyMemberKeepsTheLevelRule)
{
    // These two painters take no arguments and fit one pointer type. The two-colour and draw-mode
    // painters need arguments, so they are called by name further down.
    void (PainterState::*members[])() = {&PainterState::BlendBrushPixel, &PainterState::BlendPixelInPlace};
    for (auto member : members) {
        OnePixel px;
        // The level is set by hand to the mask about to be painted, as if an earlier dab had
        // already covered this pixel with the same strength.
        px.Level(0, 0) = 200;
        EXPECT_EQ(px.Paint(200, member), (Bgr3{7, 7, 7}));
        EXPECT_EQ(px.Level(0, 0), 200);
    }
    OnePixel two;
    two.Level(0, 0) = 90;
    two.Mask(0, 0) = 90;
    // Both calls work on the same pixel. Neither may write, since mask and level are both 90, so
    // one check of the display after them covers the two.
    two.state.BlendTwoColourPixel(false, BgrColour(kSecond));
    two.state.BlendDrawModePixel(false);
    EXPECT_EQ(two.Display(0, 0), (Bgr3{7, 7, 7}));
}

TEST(PainterBlend, ChalkDropsPixelsToTheWorkCopyAndStillRecordsTheLevel)
{
    OnePixel px;
    // A pixel is dropped when the draw is a multiple of Chalk. Any number is a multiple of 1, so
    // this setting drops the pixel whatever the generator gives.
    px.state.Brush.Chalk = 1;
    EXPECT_EQ(px.Paint(255, &PainterState::BlendBrushPixel), kWork);
    // The level is recorded for a dropped pixel too. Without that, a later dab of the same
    // strength would draw again for this pixel and gradually fill the chalk gaps.
    EXPECT_EQ(px.Level(0, 0), 255);

    // Chalk 2 keeps a pixel when the draw is odd.
    ScriptedRandom odd({3});
    OnePixel kept;
    kept.state.Brush.Chalk = 2;
    kept.state.Random = odd.Ref();
    EXPECT_EQ(kept.Paint(255, &PainterState::BlendBrushPixel), kPaint);
    // One draw, for the chalk test alone: with variation and mutation off, the painter must not
    // use up further numbers.
    EXPECT_EQ(odd.draws, 1u);
}

TEST(PainterBlend, ChannelSwitchesAndLimits)
{
    OnePixel red;
    // A channel that is switched off keeps its display byte, 7 here, and does not take the work
    // byte.
    red.state.Channels.ChannelB = red.state.Channels.ChannelG = false;
    EXPECT_EQ(red.Paint(255, &PainterState::BlendBrushPixel), (Bgr3{7, 7, 250}));

    OnePixel limited;
    limited.state.LowColor = BgrColour({120, 30, 0});
    limited.state.HighColor = BgrColour({180, 30, 240}); // green: low = high
    // Blue 200 is cut to the upper limit 180 and red 250 to 240. Green has equal limits, an empty
    // range, and becomes 0 rather than 30.
    EXPECT_EQ(limited.Paint(255, &PainterState::BlendBrushPixel), (Bgr3{180, 0, 240}));
}

TEST(PainterBlend, VariationAndMutationDrawnOncePerPixelAndChannel)
{
    // Draw order: variation, then one mutation per channel.
    ScriptedRandom script({3, 5, 8, 0});
    OnePixel px;
    px.state.Random = script.Ref();
    px.state.Channels.PixelVary = 10; // 10 - 3 mod 20 = +7
    // Mutation flips its bit before the variation is added. Blue is 100 ^ 2 = 102, then + 7 = 109;
    // the other order would give 107 ^ 2 = 105.
    px.state.Channels.Mutation = 3;   // bit 5 mod 4 = 1, 8 mod 4 = 0, 0
    px.state.PaintColor = BgrColour({100, 100, 100});
    // 100 ^ 2 + 7, 100 ^ 1 + 7, 100 ^ 1 + 7
    EXPECT_EQ(px.Paint(255, &PainterState::BlendBrushPixel), (Bgr3{109, 108, 108}));
    // One variation draw shared by the three channels and three mutation draws. A draw more or
    // less would shift every later random pixel in a seeded picture.
    EXPECT_EQ(script.draws, 4u);
}

// The bit to flip is the draw modulo bits + 1, so a setting of 8 reaches all bits 0 to 7 and also
// 8, which changes nothing. Setting -1 would make that modulus 0 and has its own rule.
TEST(PainterBlend, MutateColorBitsTable)
{
    struct Case {
        uint8_t value;
        int bits;
        uint32_t draw;
        uint8_t expected;
    } cases[] = {
        {0x10, 0, 7, 0x10},  // off
        {0x10, -1, 7, 0x11}, // always bit 0
        {0x10, 3, 6, 0x14},  // 6 mod 4 = bit 2
        {0x10, 8, 4, 0x00},  // bit 4
        {0x10, 9, 8, 0x10},  // bit 8 lies outside the byte
        {0x80, 8, 7, 0x00},
    };
    for (const auto& c : cases) {
        ScriptedRandom r({c.draw});
        EXPECT_EQ(MutateColorBits(c.value, c.bits, r.Ref()), c.expected) << c.bits << " " << c.draw;
    }
}

TEST(PainterBlend, SeededRandomTermsRepeatExactly)
{
    auto run = [](uint64_t seed) {
        PaintRig rig(16, 16);
        // The seed is set before any pixel is painted, so chalk, variation and mutation all take
        // their draws from a known start.
        rig.seeded.Seed(seed);
        rig.state.Brush.Chalk = 2;
        rig.state.Brush.BrushCapacity = 0x300000;
        rig.state.Channels.PixelVary = 20;
        rig.state.Channels.Mutation = 4;
        rig.state.PaintColor = BgrColour({30, 140, 220});
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) {
                rig.SetWork(r, c, {uint8_t(r * 16), uint8_t(c * 16), 90});
                // The mask runs from 1 to 255 over the picture, and the last pixel wraps to 0 and
                // is not painted. The other pixels pass the level rule, so they all reach the
                // random terms.
                rig.Mask(r, c) = uint8_t(1 + r * 16 + c % 16);
            }
        // Binds the painter to this rig's state. PaintArea then calls it through the Painter slot
        // for the pixels of the area.
        rig.state.Painter = PixelPainter::Of<&PainterState::BlendBrushPixel>(&rig.state);
        rig.state.PaintArea(0, 16, 0, 16);
        int dropped = 0;
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) {
                // Pixel24 is given the column first, while the rig's own accessors take the row
                // first.
                const uint8_t* w = rig.work.Pixel24(c, r);
                if (rig.Display(r, c) == Bgr3{w[0], w[1], w[2]})
                    ++dropped;
            }
        return std::pair{std::vector<uint8_t>(rig.display.Bits8(), rig.display.Bits8() + rig.display.ByteSize()),
                         dropped};
    };
    const auto a = run(77), b = run(77), c = run(78);
    EXPECT_EQ(a.first, b.first);
    EXPECT_NE(a.first, c.first);
    // Chalk 2 drops about half of the 256 pixels.
    EXPECT_GT(a.second, 90);
    // For 256 even chances the mean is 128 and the standard deviation 8, so 90 to 170 lies more
    // than four deviations out on both sides. With a fixed seed the count is the same on every
    // run.
    EXPECT_LT(a.second, 170);
}

TEST(PainterBlend, BumpAddPastTheByteRangeStaysInSixtyFourBits)
{
    // Paint 255 + bump 255 + variation 100 = 610 times a full weight of 2^22
    // does not fit 32 bits; the result must still clamp to 255.
    PaintRig rig(2, 1);
    // A draw of 0 makes the variation 100 - 0 mod 200 = +100, the largest it can be. Paint and
    // bump alone, 510 * 2^22 = 2139095040, still fit a signed 32-bit number; this last 100 goes
    // past it.
    ScriptedRandom none({0});
    rig.state.Random = none.Ref();
    rig.state.PaintColor = BgrColour({255, 255, 255});
    rig.state.Brush.BumpOn = true;
    rig.state.BumpScale = 8.0f;
    // The offset is subtracted from the cursor: column 1 with offset 1 is lit from column 0. The
    // slope is (255 - 0) * 8 = 2040, which is capped at 255.
    rig.state.BumpOffsetX = 1;
    rig.state.BumpOffsetY = 0;
    rig.state.BumpLimit = 255;
    rig.state.Channels.PixelVary = 100;
    rig.Mask(0, 0) = 0;
    rig.Mask(0, 1) = 255;
    rig.state.SetCursor(0, 1);
    rig.state.BlendBrushPixel();
    EXPECT_EQ(rig.state.BumpAdd, 255);
    EXPECT_EQ(rig.Display(0, 1), (Bgr3{255, 255, 255}));

    // The negative side: paint 0, bump -255, variation -99 clamps to 0.
    PaintRig low(2, 1);
    // 100 - 199 mod 200 = -99, the lowest variation for this setting.
    ScriptedRandom most({199});
    low.state.Random = most.Ref();
    low.state.PaintColor = BgrColour({0, 0, 0});
    low.SetWork(0, 0, {255, 255, 255});
    low.state.Brush.BumpOn = true;
    low.state.BumpScale = 8.0f;
    low.state.BumpOffsetX = -1;
    low.state.BumpOffsetY = 0;
    low.state.BumpLimit = 100; // the lit neighbour (255) is above it: full weight
    low.state.Channels.PixelVary = 100;
    low.Mask(0, 0) = 40;
    low.Mask(0, 1) = 255;
    low.state.SetCursor(0, 0);
    low.state.BlendBrushPixel();
    EXPECT_EQ(low.state.BumpAdd, -255);
    // The full weight matters here. At the centre's own weight of 41 / 256 most of the white work
    // pixel would remain, giving about 157 instead of 0.
    EXPECT_EQ(low.Display(0, 0), (Bgr3{0, 0, 0}));
}

// BumpAdd is (centre - neighbour) * scale, held to -255..255, with the sign turned when the brush
// is inverted. BumpWeight is the weight passed in, 201, or 256 once the neighbour is above the
// limit. An inverted brush compares the complement: neighbour 50 counts as 205, which is over a
// limit of 64.
TEST(PainterBlend, BumpTermTable)
{
    struct Case {
        const char* name;
        float scale;
        int offX, offY;
        bool invert;
        int limit;
        uint8_t centre, neighbour;
        int expectAdd, expectWeight;
    } cases[] = {
        {"scale 0", 0.0f, 1, 0, false, 64, 200, 50, 0, 201},
        {"slope", 0.5f, 1, 0, false, 64, 200, 50, 75, 201},
        {"over the limit", 1.0f, 1, 0, false, 64, 200, 100, 100, 256},
        {"inverted", 1.0f, 1, 0, true, 255, 200, 50, -150, 201},
        {"inverted over the limit", 1.0f, 1, 0, true, 64, 200, 50, -150, 256},
        {"capped", 4.0f, 1, 0, false, 255, 200, 0, 255, 201},
        {"offset beyond the picture is clamped", 1.0f, 9, 0, false, 255, 200, 50, 150, 201},
    };
    for (const auto& c : cases) {
        PaintRig rig(3, 1);
        rig.state.BumpScale = c.scale;
        rig.state.BumpOffsetX = c.offX;
        rig.state.BumpOffsetY = c.offY;
        rig.state.BumpLimit = c.limit;
        rig.state.Brush.InvertIntensity = c.invert;
        rig.Mask(0, 0) = c.neighbour;
        rig.Mask(0, 1) = c.centre;
        // The column on the other side holds 0, not the neighbour's value. Reading the wrong side
        // would turn the slope row into (200 - 0) * 0.5 = 100 instead of 75.
        rig.Mask(0, 2) = 0;
        rig.state.SetCursor(0, 1);
        rig.state.BumpTerm(c.centre, 201);
        EXPECT_EQ(rig.state.BumpAdd, c.expectAdd) << c.name;
        EXPECT_EQ(rig.state.BumpWeight, c.expectWeight) << c.name;
    }
}

TEST(PainterBlend, BumpTermNeighbourModeRoughnessAndTileCap)
{
    PaintRig rig(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rig.Mask(r, c) = 100;
    rig.Mask(2, 0) = 130; // top-left in memory terms: row + 1
    rig.Mask(0, 2) = 10;  // bottom-right: the largest difference
    rig.state.BumpScale = 1.0f;
    // This mode looks around the cursor instead of at one offset. The differences are 100 - 130 =
    // -30 and 100 - 10 = 90, and 0 for the others.
    rig.state.BumpNeighbourMode = 2;
    rig.state.BumpLimit = 255;
    rig.state.SetCursor(1, 1);
    rig.state.BumpTerm(100, 101);
    EXPECT_EQ(rig.state.BumpAdd, 90);

    // Roughness R adds R - (r mod 2R).
    ScriptedRandom r({3});
    // 5 - 3 mod 10 = 2 is added to the 90 found before.
    rig.state.Random = r.Ref();
    rig.state.BumpRoughness = 5;
    rig.state.BumpTerm(100, 101);
    EXPECT_EQ(rig.state.BumpAdd, 92);

    // A tile byte below the lighting neighbour lowers the stroke mask there.
    PaintRig tiled(2, 1);
    const uint8_t tile[2] = {30, 250};
    tiled.state.TileBits = tile;
    tiled.state.TileWidth = 2;
    tiled.state.TileHeight = 1;
    tiled.state.BumpScale = 1.0f;
    tiled.state.BumpOffsetX = 1;
    tiled.state.BumpOffsetY = 0;
    tiled.state.BumpLimit = 255;
    tiled.Mask(0, 0) = 90;
    tiled.Mask(0, 1) = 100;
    tiled.state.SetCursor(0, 1);
    tiled.state.BumpTerm(100, 101);
    // BumpTerm writes to the mask as well as reading it: the neighbour falls from 90 to the tile's
    // 30. The slope is then taken from the lowered value, 100 - 30 = 70, not 100 - 90 = 10.
    EXPECT_EQ(tiled.Mask(0, 0), 30);
    EXPECT_EQ(tiled.state.BumpAdd, 70);
}

// With solid set, the computed colour is written without mixing in the work pixel. Two colours mix
// paint over second by the weight: at 127, blue is 200 / 2 + 20 / 2 = 110, and the form that is
// not solid mixes this with work 100 to 105. The in-place painter pulls the display towards the
// work pixel and leaves PaintColor out: 7 / 2 = 3 plus 100 / 2 = 50 gives 53.
TEST(PainterBlend, FamilyMembersTable)
{
    struct Case {
        const char* name;
        uint8_t mask;
        int32_t capacity;
        int kind; // 0 two-colour, 1 gradient, 2 in place
        bool solid;
        int drawMode;
        Bgr3 expected;
    } cases[] = {
        {"two colours solid", 127, kCap, 0, true, 0, {110, 125, 155}},
        {"two colours", 127, kCap, 0, false, 0, {105, 87, 177}},
        {"two colours 75 % solid", 127, 0x300000, 0, true, 0, {87, 153, 130}},
        {"two colours 75 %", 127, 0x300000, 0, false, 0, {94, 88, 173}},
        {"two colours 75 % level 200", 200, 0x300000, 0, false, 0, {114, 80, 182}},
        {"gradient solid", 100, 0x300000, 1, true, 0, {90, 180, 30}},
        {"gradient", 100, 0x300000, 1, false, 0, {96, 88, 148}},
        {"gradient ADD solid", 100, 0x300000, 1, true, 4, {190, 230, 230}},
        {"gradient ADD", 100, 0x300000, 1, false, 4, {126, 103, 208}},
        {"in place", 127, kCap, 2, false, 0, {53, 75, 225}},
        {"in place 75 %", 200, 0x300000, 2, false, 0, {60, 70, 219}},
    };
    for (const auto& c : cases) {
        OnePixel px;
        px.state.Brush.BrushCapacity = c.capacity;
        // Only the palette entry at this mask level is filled, so a gradient painter that used
        // another index would miss the expected colour.
        px.state.GradientPalette[c.mask] = BgrColour({90, 180, 30});
        px.state.DrawMode = c.drawMode;
        // The in-place painter reads the display, so it needs a start that differs from the work
        // pixel in every channel.
        px.SetDisplay(0, 0, {7, 100, 250});
        px.Mask(0, 0) = c.mask;
        if (c.kind == 0)
            px.state.BlendTwoColourPixel(c.solid, BgrColour(kSecond));
        else if (c.kind == 1)
            px.state.BlendDrawModePixel(c.solid);
        else
            px.state.BlendPixelInPlace();
        EXPECT_EQ(px.Display(0, 0), c.expected) << c.name;
        EXPECT_EQ(px.Level(0, 0), c.mask) << c.name;
    }
}

// Alpha is the share the old pixel keeps, the reverse of brush capacity: 0 gives the colour and
// kCap leaves the pixel. At 0x100000, a quarter, green is 50 / 4 = 12 plus 10 * 0.75 = 7, so 19.
// Factor scales only the colour's share.
TEST(PainterBlend, ColourIntoPixelTable)
{
    struct Case {
        int32_t alpha;
        float factor;
        Bgr3 expected;
    } cases[] = {
        {0x100000, 1.0f, {175, 19, 237}},
        {0x100000, 0.5f, {100, 15, 143}},
        {0, 1.0f, {200, 10, 250}},
        {kCap, 1.0f, {100, 50, 200}},
    };
    for (const auto& c : cases) {
        PainterState s;
        uint8_t pixel[3] = {kWork[0], kWork[1], kWork[2]};
        s.BlendColourIntoPixel(pixel, c.alpha, BgrColour(kPaint, c.factor));
        EXPECT_EQ((Bgr3{pixel[0], pixel[1], pixel[2]}), c.expected) << c.alpha << " " << c.factor;
    }
}

TEST(PainterBlend, EqualizeOnBlackLeavesOnlyTheBaseTerm)
{
    PainterState s;
    const uint8_t black[3] = {0, 0, 0};
    const ColorSpec c = s.CombineDrawMode(black, 90, 180, 30, 0, false, 13);
    // A factor of 0 removes the colour's share altogether, so the blend below leaves a quarter of
    // the old pixel: 100 / 4, 50 / 4 and 200 / 4, cut to whole numbers.
    EXPECT_EQ(c.Factor, 0.0f);
    uint8_t pixel[3] = {100, 50, 200};
    s.BlendColourIntoPixel(pixel, 0x100000, c);
    EXPECT_EQ((Bgr3{pixel[0], pixel[1], pixel[2]}), (Bgr3{25, 12, 50}));
}

TEST(PainterBlend, ApplyWithCapacityShiftsOnceAndHonoursRestrictionAndEscape)
{
    PaintRig rig(2, 2);
    std::vector<uint8_t> result(rig.work.ByteSize());
    const Bgr3 pic[2] = {{100, 50, 200}, {0, 255, 30}};
    const Bgr3 res[2] = {{200, 10, 250}, {60, 70, 80}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            rig.SetDisplay(row, col, pic[col]);
            // The result buffer has the same layout as the display, so its rows must be stepped by
            // the display's stride, padding included.
            uint8_t* r = result.data() + row * rig.display.Stride() + col * 3;
            r[0] = res[col][0], r[1] = res[col][1], r[2] = res[col][2];
        }
    std::vector<std::pair<int, int>> calls;
    rig.state.Progress = [&](int a, int b) {
        calls.emplace_back(a, b);
        return false;
    };
    rig.state.Restrict.RestrictIndex = 1; // max > 220: the second column only
    rig.state.Restrict.RestrictEpsilon = 220;
    // Here false means that the pass ran to its end, and true that it was stopped. DrawModePass
    // returns the opposite.
    EXPECT_FALSE(rig.state.ApplyWithCapacity(rig.display.Bits8(), result.data(), 0x100000));
    EXPECT_EQ(rig.Display(0, 0), pic[0]);
    EXPECT_EQ(rig.Display(1, 0), pic[0]);
    // Green is (255 + 70 * 3) / 4 = 116 with one shift for the sum; cutting 63.75 and 52.5
    // separately would give 115.
    EXPECT_EQ(rig.Display(0, 1), (Bgr3{45, 116, 67}));
    EXPECT_EQ(rig.Display(1, 1), (Bgr3{45, 116, 67}));
    // Progress is asked before each row, then once more with 100 of 100 when the pass is complete.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {100, 100}}));

    // Unrestricted, one shift for the sum (175, 20, 237 where two shifts give
    // 19 in green); Escape before row 1 leaves that row.
    PaintRig esc(2, 2);
    for (int col = 0; col < 2; ++col) {
        esc.SetDisplay(0, col, pic[col]);
        esc.SetDisplay(1, col, pic[col]);
    }
    esc.state.Progress = [](int row, int) { return row == 1; };
    EXPECT_TRUE(esc.state.ApplyWithCapacity(esc.display.Bits8(), result.data(), 0x100000));
    EXPECT_EQ(esc.Display(0, 0), (Bgr3{175, 20, 237}));
    EXPECT_EQ(esc.Display(0, 1), (Bgr3{45, 116, 67}));
    EXPECT_EQ(esc.Display(1, 1), pic[1]);
}

TEST(PainterBlend, BlendSampledNearestAndBilinear)
{
    PaintRig rig(3, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const uint8_t b = uint8_t(10 + 90 * r + 30 * c);
            rig.SetWork(r, c, {b, uint8_t(b + 10), uint8_t(b + 20)});
        }
    rig.state.Channels.Transparency = 0x100000;
    auto sample = [&](double x, double y, bool interpolate) {
        uint8_t dst[3] = {200, 100, 0};
        rig.state.BlendSampled(rig.work.Bits8(), dst, x, y, interpolate);
        return Bgr3{dst[0], dst[1], dst[2]};
    };
    // The position rounds to column 1, row 1, whose blue is 10 + 90 + 30 = 130. A quarter of the
    // old 200 and three quarters of 130 make 147.
    EXPECT_EQ(sample(1.4, 0.6, false), (Bgr3{147, 130, 112}));
    EXPECT_EQ(sample(0.3, -2.0, false), (Bgr3{200, 100, 0})); // rounds to (0, 0): untouched
    // Rows 0 and 1 are still mixed in the last column: (70 + 160) / 2 = 115, and 50 + 115 * 0.75 =
    // 136.
    EXPECT_EQ(sample(2.0, 0.5, true), (Bgr3{136, 118, 101})); // last column: no right neighbour
    EXPECT_EQ(sample(0.25, 0.75, true), sample(0.25, 0.75, true));
    // (0.25, 0.75) mixes to exactly (85, 95, 105).
    uint8_t dst[3] = {0, 0, 0};
    rig.state.Channels.Transparency = 0;
    rig.state.BlendSampled(rig.work.Bits8(), dst, 0.25, 0.75, true);
    EXPECT_EQ((Bgr3{dst[0], dst[1], dst[2]}), (Bgr3{85, 95, 105}));
}

TEST(PainterBlend, WholePictureAndStrokeWalkCallTheSamePainter)
{
    PaintRig rig(5, 3);
    rig.state.PaintColor = BgrColour(kPaint);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) {
            rig.SetWork(r, c, {uint8_t(40 * c), uint8_t(50 * r), 9});
            rig.Mask(r, c) = uint8_t(50 * c + r);
        }
    PaintRig single(5, 3);
    single.state.PaintColor = rig.state.PaintColor;
    std::copy(rig.work.Bits8(), rig.work.Bits8() + rig.work.ByteSize(), single.work.Bits8());
    std::copy(rig.mask.Bits8(), rig.mask.Bits8() + rig.mask.ByteSize(), single.mask.Bits8());

    rig.state.Painter = PixelPainter::Of<&PainterState::BlendBrushPixel>(&rig.state);
    // The bounds reach past the 5 x 3 picture on every side. PaintArea has to clip them, or the
    // painter would run outside the planes.
    rig.state.PaintArea(-4, 99, -1, 99);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) {
            single.state.SetCursor(r, c);
            single.state.BlendBrushPixel();
        }
    EXPECT_TRUE(std::equal(rig.display.Bits8(), rig.display.Bits8() + rig.display.ByteSize(), single.display.Bits8()));
    // Starting from an empty level plane, a full pass leaves a copy of the mask in it.
    EXPECT_TRUE(std::equal(rig.level.Bits8(), rig.level.Bits8() + rig.level.ByteSize(), rig.mask.Bits8()));
}

TEST(PainterBlend, StampMaskComplementsAndDrops)
{
    PaintRig rig(3, 1);
    rig.state.ChangedRowFrom = 0;
    rig.state.ChangedRowTo = 1;
    rig.state.ChangedColFrom = 0;
    rig.state.ChangedColTo = 2; // the third column is outside the changed area
    rig.state.Brush.InvertIntensity = true;
    rig.Mask(0, 0) = 10;
    rig.Mask(0, 1) = 0;
    rig.Mask(0, 2) = 10;
    rig.state.StampMask(rig.mask.Bits8());
    // 255 - 10. A zero in the mask must stay zero, since complementing it would turn the area
    // outside the dab into full strength.
    EXPECT_EQ(rig.Mask(0, 0), 245);
    EXPECT_EQ(rig.Mask(0, 1), 0);
    EXPECT_EQ(rig.Mask(0, 2), 10);

    ScriptedRandom r({2, 1});
    rig.state.Random = r.Ref();
    rig.state.Brush.InvertIntensity = false;
    rig.state.Brush.Chalk = 2;
    // The mask is reused from the first half, so the first pixel enters as 245 and the chalk draw
    // alone brings it to 0.
    rig.state.StampMask(rig.mask.Bits8());
    EXPECT_EQ(rig.Mask(0, 0), 0); // even draw: dropped
    EXPECT_EQ(rig.Mask(0, 1), 0);
}

} // namespace
