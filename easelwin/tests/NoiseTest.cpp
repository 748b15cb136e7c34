// Noise textures: the tileable kernel and its sampling, the patterns and
// colour schemes, the walks' shapes, and stopping a walk that would run
// for ever.
#include "Imagenoise.h"
#include "StrokeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct NoiseRig : StrokeRig {
    TNoiseEngine noise{engine};
    NoiseRig(int w = 60, int h = 50, std::array<uint8_t, 3> ground = {200, 200, 200}) : StrokeRig(w, h, ground)
    {
        engine.LowColor = MakeColourRecord(0);
        engine.HighColor = MakeColourRecord(0xFFFFFF);
        noise.BuildNoiseKernel(); // from the seeded source
    }
};

TEST(NoiseTextures, RoundToIntTakesHalvesToEven)
{
    const std::pair<double, int> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {3.6, 4}};
    for (const auto& [v, want] : cases)
        EXPECT_EQ(RoundToInt(v), want) << v;
    EXPECT_EQ(RoundToInt(std::nan("")), 0);
}

TEST(NoiseTextures, TheKernelTilesAndItsValueNoiseRepeats)
{
    NoiseRig rig;
    TNoiseEngine& n = rig.noise;
    const int w = n.NoiseKernelWidth, h = n.NoiseKernelHeight;
    ASSERT_EQ(w, 40);
    for (int r = 1; r <= h - 2; ++r)
        EXPECT_EQ(n.Kernel(w - 1, r), n.Kernel(0, r));
    for (int c = 1; c <= w - 2; ++c)
        EXPECT_EQ(n.Kernel(c, h - 1), n.Kernel(c, 0));
    EXPECT_EQ(n.Kernel(w - 1, h - 1), n.Kernel(0, 0));
    EXPECT_EQ(n.Kernel(w - 1, 0), 0.0f);
    for (int c = 0; c < w - 1; ++c) {
        EXPECT_GE(n.Kernel(c, 3), 0.0f);
        EXPECT_LT(n.Kernel(c, 3), 1.0f);
    }
    // Scale 1: the picture's noise repeats every 39 pixels both ways.
    for (double x : {0.0, 3.25, 17.5})
        for (double y : {0.0, 8.75})
            EXPECT_FLOAT_EQ(n.SampleNoiseKernel(x, y), n.SampleNoiseKernel(x + 39, y + 78)) << x << "," << y;
    // A 100 x 10 kernel wraps columns at 99 and rows at 9.
    n.NoiseKernelWidth = 100;
    n.NoiseKernelHeight = 10;
    n.BuildNoiseKernel();
    EXPECT_FLOAT_EQ(n.SampleNoiseKernel(5.5, 2.5), n.SampleNoiseKernel(104.5, 11.5));
    EXPECT_NE(n.SampleNoiseKernel(5.5, 2.5), n.SampleNoiseKernel(105.5, 2.5));
    // Sizes outside 3..200 come back into range.
    n.NoiseKernelWidth = 1;
    n.NoiseKernelHeight = 900;
    n.BuildNoiseKernel();
    EXPECT_EQ(n.NoiseKernelWidth, 3);
    EXPECT_EQ(n.NoiseKernelHeight, 200);
}

TEST(NoiseTextures, TurbulenceWithoutNormaliseWrapsAndEveryPatternStaysInRange)
{
    NoiseRig rig;
    NoiseSettings s;
    s.Type = NoiseTurbulence;
    s.Octaves = 3;
    s.Normalise = false;
    rig.noise.Install(s);
    float most = 0;
    for (int i = 0; i < 200; ++i)
        most = std::max(most, rig.noise.PatternValue(i * 0.37, i * 0.61));
    EXPECT_GT(most, 1.0f);
    EXPECT_LT(most, 7.0f);
    // The channel wraps between the limits instead of saturating.
    uint8_t pixel[3] = {200, 200, 200};
    rig.noise.NoisePixel(pixel, 3, 0.37 * 20, 0.61 * 20);
    const float v = rig.noise.NoiseValue;
    EXPECT_EQ(pixel[0], PainterState::WrapChannel(RoundToInt(double(v) * 200), 0, 255));
    for (int type = NoiseLinear2D; type <= NoiseWoodrings; ++type) {
        s.Type = type;
        s.Normalise = true;
        rig.noise.Install(s);
        // Normalised turbulence divides by the octaves times their weights,
        // so with 3 octaves it reaches 7 / 5.25; the shapes stay within 1.
        const float most = type == NoiseTurbulence ? 7.0f / 5.25f : 1.0f;
        for (int i = 0; i < 50; ++i) {
            const float p = rig.noise.PatternValue(i * 1.3, i * 0.7);
            EXPECT_GE(p, 0.0f) << type;
            EXPECT_LE(p, most) << type;
        }
    }
}

TEST(NoiseTextures, InvertChangesIntensityAndMaskOnly)
{
    NoiseRig rig;
    NoiseSettings s;
    s.Type = NoiseLinear2D;
    rig.engine.ForeColor = MakeColourRecord(0xFFFFFF);
    rig.engine.BackColor = MakeColourRecord(0);
    for (int i = 0; i < 256; ++i)
        rig.engine.GradientPalette[size_t(i)] = MakeColourRecord(uint32_t(i) * 0x010101u);
    for (int scheme = 0; scheme < 4; ++scheme) {
        uint8_t plain[3] = {180, 90, 30}, inverted[3] = {180, 90, 30};
        s.Scheme = scheme;
        s.Invert = false;
        rig.noise.Install(s);
        rig.noise.NoisePixel(plain, 3, 4.3, 7.9);
        const float v = rig.noise.NoiseValue;
        s.Invert = true;
        rig.noise.Install(s);
        rig.noise.NoisePixel(inverted, 3, 4.3, 7.9);
        const bool changes = scheme == SchemeIntensity || scheme == SchemeMask;
        EXPECT_EQ(std::memcmp(plain, inverted, 3) != 0, changes) << scheme;
        if (scheme == SchemeIntensity) {
            EXPECT_EQ(plain[0], RoundToInt(double(v) * 180));
            EXPECT_EQ(inverted[0], RoundToInt((1.0 - double(v)) * 180));
        }
        if (scheme == SchemeMixedBF) { // white and black: the value itself
            EXPECT_EQ(plain[1], RoundToInt(double(v) * 255.0 / 255.0 * 90));
        }
    }
}

TEST(NoiseTextures, SaveAsMaskLeavesTheNoiseInTheUsersMask)
{
    NoiseRig rig(20, 10);
    NoiseSettings s;
    s.Type = NoiseMarble;
    s.Scheme = SchemeMask;
    rig.noise.Install(s);
    ASSERT_TRUE(rig.noise.NoiseAppClick());
    // The picture blended with itself stays as it was, but for the blend's
    // rounding down.
    for (int r = 0; r < 10; ++r)
        for (int x = 0; x < 20; ++x)
            ASSERT_NEAR(rig.display.Row(r)[3 * x], 200, 1);
    int levels = 0;
    for (int r = 0; r < 10; ++r)
        for (int x = 0; x < 20; ++x)
            levels += rig.level.Row(r)[x] != rig.level.Row(0)[0];
    EXPECT_GT(levels, 0);
}

TEST(NoiseTextures, WalksTakeTheirShapeAndATreeBranchesInOrder)
{
    NoiseRig rig(40, 40);
    NoiseSettings s;
    s.Type = NoisePixels;
    s.Step = 99999; // one seed
    s.Range = 3;
    struct Case {
        int mode, iterations;
        int64_t steps;
    };
    for (const Case c : {Case{1, 7, 7}, Case{2, 7, 7}, Case{3, 10, 1023}, Case{0, 7, 1}}) {
        s.WalkMode = c.mode;
        s.Iterations = c.iterations;
        rig.noise.Install(s);
        ASSERT_TRUE(rig.noise.NoiseWalkPass(0, 40, false, 40, 0));
        EXPECT_EQ(rig.noise.WalkSteps, c.steps) << c.mode;
    }
    // Every walk type draws something into the work copy.
    for (int type = NoisePixels; type <= NoiseCrossing; ++type) {
        NoiseRig fresh(40, 40, {10, 10, 10});
        std::memset(fresh.display.Bits8(), 250, fresh.display.ByteSize());
        s.Type = type;
        s.WalkMode = 2;
        s.Iterations = 30;
        s.Step = 10;
        fresh.noise.Install(s);
        ASSERT_TRUE(fresh.noise.NoiseWalkPass(0, 40, false, 40, 0));
        int changed = 0;
        for (int r = 0; r < 40; ++r)
            for (int x = 0; x < 40; ++x)
                changed += fresh.work.Row(r)[3 * x] != 10;
        EXPECT_GT(changed, 0) << type;
    }
}

TEST(NoiseTextures, EscapeStopsATreeWalkThatWouldNeverEnd)
{
    NoiseRig rig(30, 30);
    NoiseSettings s;
    s.Type = NoiseLines;
    s.WalkMode = 3;
    s.Iterations = 9999; // 2^9998 steps
    s.Step = 99999;
    rig.noise.Install(s);
    int asked = 0;
    rig.engine.Progress = [&](int, int) { return ++asked > 2; };
    EXPECT_FALSE(rig.noise.NoiseWalkPass(0, 30, true, 30, 0));
    EXPECT_LE(rig.noise.WalkSteps, int64_t(1) << 18);
    // The whole-picture application keeps what was drawn.
    asked = 0;
    EXPECT_FALSE(rig.noise.NoiseAppClick());
}

TEST(NoiseTextures, AStrokesLongWalkShowsProgressAndEscapeEndsItForTheStroke)
{
    NoiseRig rig(30, 30);
    NoiseSettings s;
    s.Type = NoisePixels;
    s.WalkMode = 3;
    s.Iterations = 9999;
    s.Step = 99999;
    rig.noise.Install(s);
    std::vector<int> seen;
    rig.engine.Progress = [&](int done, int) {
        seen.push_back(done);
        return seen.size() > 2;
    };
    // Under one dab: no progress while the walk is short, then the first
    // call opens it and Escape stops it.
    EXPECT_FALSE(rig.noise.NoiseWalkPass(10, 20, false, 20, 10));
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], 0);
    EXPECT_LE(rig.noise.WalkSteps, int64_t(1) << 18);
    // The stroke's next dabs draw no walks; the next stroke does again.
    seen.clear();
    EXPECT_FALSE(rig.noise.NoiseWalkPass(12, 22, false, 22, 12));
    EXPECT_EQ(rig.noise.WalkSteps, 0);
    EXPECT_TRUE(seen.empty());
    s.Iterations = 5;
    rig.noise.Install(s);
    EXPECT_TRUE(rig.noise.NoiseWalkPass(12, 22, false, 22, 12));
    EXPECT_EQ(rig.noise.WalkSteps, 31);
    EXPECT_TRUE(seen.empty()) << "a short walk shows no progress";
}

} // namespace
