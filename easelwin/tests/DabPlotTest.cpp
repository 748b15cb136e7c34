// Dab plotting: spacing along lines and across segments, dab coverage, random
// points in the square or the disc, and the mirrored pairs of the line pattern.
#include "StrokeTestSupport.h"

#include <gtest/gtest.h>

namespace {

std::vector<int> PlottedColumns(const StrokeRig& rig, int row)
{
    std::vector<int> cols;
    for (int x = 0; x < rig.mask.Width(); ++x)
        if (rig.MaskRow(row, x))
            cols.push_back(x);
    return cols;
}

TEST(DabPlot, SpacingPlotsEveryStepthPointAcrossSegments)
{
    struct Case {
        int step;
        std::vector<int> expected;
    };
    for (const Case& c : {Case{1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, Case{3, {0, 3, 6, 9}}, Case{4, {0, 4, 8}}}) {
        StrokeRig rig(12, 3);
        TDabPlotter& p = rig.engine.Plot;
        rig.engine.Brush.Step = c.step;
        p.SpacingCounter = c.step + 1; // as a stroke starts
        p.DabRadius = 0;
        // Two mouse moves: points 0..4, then 5..9; the counter carries over.
        p.Walk(0, 1, 4, 1, &TDabPlotter::PlotRoundDabSpaced);
        p.Walk(5, 1, 9, 1, &TDabPlotter::PlotRoundDabSpaced);
        EXPECT_EQ(PlottedColumns(rig, 1), c.expected) << "step " << c.step;
    }
}

TEST(DabPlot, RoundAndSquareDabCoverage)
{
    struct Case {
        TDabPlotter::Plot plot;
        int radius;
        int pixels;
    };
    // Radius 0 is one pixel; a square of radius 2 is 5 x 5; the disc of
    // radius 2 misses the four corners.
    for (const Case& c : {Case{&TDabPlotter::PlotRoundDab, 0, 1}, Case{&TDabPlotter::PlotSquareDab, 0, 1},
                          Case{&TDabPlotter::PlotSquareDab, 2, 25}, Case{&TDabPlotter::PlotRoundDab, 2, 21}}) {
        StrokeRig rig(9, 9);
        rig.engine.Plot.DabRadius = c.radius;
        (rig.engine.Plot.*c.plot)(4, 4);
        EXPECT_EQ(rig.CountMask(), c.pixels) << "radius " << c.radius;
        EXPECT_EQ(rig.MaskRow(4, 4), 255);
    }
}

TEST(DabPlot, RandomPointsFillTheSquareOrOnlyTheDisc)
{
    for (bool round : {false, true}) {
        StrokeRig rig(3, 3);
        TDabPlotter& p = rig.engine.Plot;
        p.DabDiameter = 11;
        p.RoundDabs = round;
        bool corner = false;
        int maxAbs = 0;
        for (int i = 0; i < 4000; ++i) {
            const auto o = p.RandomOffset();
            maxAbs = std::max({maxAbs, std::abs(o[0]), std::abs(o[1])});
            if (round) {
                EXPECT_LE(o[0] * o[0] + o[1] * o[1], 25);
            }
            corner = corner || (std::abs(o[0]) == 5 && std::abs(o[1]) == 5);
        }
        EXPECT_EQ(maxAbs, 5);
        EXPECT_EQ(corner, !round) << "round " << round;
    }
}

TEST(DabPlot, SprayStopsAtTheContourForTheRestOfTheLine)
{
    StrokeRig rig(40, 5);
    TDabPlotter& p = rig.engine.Plot;
    rig.engine.Brush.Step = 1;
    p.SpacingCounter = 2;
    p.DabDiameter = 3;
    p.DabCount = 4;
    p.DabRadius = 0;
    p.ContourBlocks = [](int x, int) { return x >= 10; };
    p.Walk(0, 2, 39, 2, &TDabPlotter::PlotSpray);
    EXPECT_TRUE(p.ContourStopped);
    for (int r = 0; r < 5; ++r)
        for (int x = 12; x < 40; ++x)
            EXPECT_EQ(rig.MaskRow(r, x), 0);
}

TEST(DabPlot, LinePatternRecordsMirroredPairsAlongTheHalfLine)
{
    StrokeRig rig(40, 40);
    TDabPlotter& p = rig.engine.Plot;
    rig.engine.Brush.FalloffPercent = 0;
    p.DabDiameter = 12;
    // A horizontal segment: the pattern runs across it, vertically.
    p.PrepareLinePattern(5, 20, 30, 20, /*between*/ 0);
    ASSERT_EQ(p.PatternCount, 12); // D / 2 points, a pair each
    for (int i = 0; i < p.PatternCount; i += 2) {
        EXPECT_EQ(p.PatternOffsets[size_t(i)][0], -p.PatternOffsets[size_t(i) + 1][0]);
        EXPECT_EQ(p.PatternOffsets[size_t(i)][1], -p.PatternOffsets[size_t(i) + 1][1]);
        EXPECT_EQ(p.PatternOffsets[size_t(i)][0], 0);
        EXPECT_EQ(std::abs(p.PatternOffsets[size_t(i)][1]), i / 2);
    }
    // The first segment's pattern stays.
    p.PrepareLinePattern(5, 5, 5, 30, 0);
    EXPECT_EQ(p.PatternOffsets[2][0], 0);
}

TEST(DabPlot, SegmentBoundsInMemoryRows)
{
    const SegmentRect b = SegmentBounds(10, 2, 4, 7, 99, 3);
    EXPECT_EQ(b.left, 1);
    EXPECT_EQ(b.right, 13);
    EXPECT_EQ(b.top, 99 - 7 - 3);
    EXPECT_EQ(b.bottom, 99 - 2 + 3);
}

} // namespace
