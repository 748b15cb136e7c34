// Stroke rules: size and capacity fading along free-hand strokes and along
// straight lines dragged either way, and the fade past the largest pen size.
#include "StrokeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Pen sizes after each of `moves` free-hand moves.
std::vector<int> FreeHandSizes(StrokeRig& rig, int moves)
{
    TStrokeEngine& e = rig.engine;
    e.ShapeMenuItem = ShapeFreeHand;
    e.Painter = PixelPainter::Of<&PainterState::BlendBrushPixel>(&e);
    e.StrokeBegin(5, 20, false);
    std::vector<int> sizes;
    for (int i = 1; i <= moves; ++i) {
        e.StrokeMove(5 + i, 20);
        sizes.push_back(e.Brush.PenSize);
    }
    return sizes;
}

TEST(StrokeRules, FadeOutFallsByOnePerMoveThenStays)
{
    StrokeRig rig(60, 40);
    rig.engine.Brush.PenSize = 20;
    rig.engine.Brush.SizeFade = 5;
    rig.engine.Brush.SizeFadeMode = 1;
    const auto sizes = FreeHandSizes(rig, 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(sizes[size_t(i)], std::max(19 - i, 5)) << "move " << i + 1;
    rig.engine.StrokeEnd(26, 20);
    EXPECT_EQ(rig.engine.Brush.PenSize, 20);
}

TEST(StrokeRules, FadeInStartsSmallAndTheSizeComesBackAtTheEnd)
{
    StrokeRig rig(60, 40);
    rig.engine.Brush.PenSize = 12;
    rig.engine.Brush.SizeFade = 4;
    rig.engine.Brush.SizeFadeMode = 2;
    rig.engine.ShapeMenuItem = ShapeFreeHand;
    rig.engine.Painter = PixelPainter::Of<&PainterState::BlendBrushPixel>(&rig.engine);
    rig.engine.StrokeBegin(5, 20, false);
    EXPECT_EQ(rig.engine.Brush.PenSize, 4);
    for (int i = 1; i <= 10; ++i)
        rig.engine.StrokeMove(5 + i, 20);
    EXPECT_EQ(rig.engine.Brush.PenSize, 12);
    rig.engine.StrokeEnd(15, 20);
    EXPECT_EQ(rig.engine.Brush.PenSize, 12);
}

TEST(StrokeRules, FadeOutAndBackRunsBetweenTheSizesForTheWholeStroke)
{
    StrokeRig rig(80, 40);
    rig.engine.Brush.PenSize = 8;
    rig.engine.Brush.SizeFade = 5;
    rig.engine.Brush.SizeFadeMode = 3;
    const auto sizes = FreeHandSizes(rig, 16);
    // Down three, a turn, up three, a turn, ...
    const std::vector<int> expected{7, 6, 5, 5, 6, 7, 8, 8, 7, 6, 5, 5, 6, 7, 8, 8};
    EXPECT_EQ(sizes, expected);
}

TEST(StrokeRules, FadePastTheLargestPenSizeStillEnds)
{
    struct Case {
        int pen, fade, last;
    };
    // The fade slider reaches one past the pen size; the fade then still
    // ends, within the pen sizes a brush may have.
    for (const Case& c : {Case{10, 11, 11}, Case{100, 101, 100}, Case{5, 30, 30}}) {
        StrokeRig rig(60, 40);
        rig.engine.Brush.PenSize = c.pen;
        rig.engine.Brush.SizeFade = c.fade;
        rig.engine.Brush.SizeFadeMode = 1;
        const auto sizes = FreeHandSizes(rig, 40);
        EXPECT_EQ(sizes.back(), c.last) << c.pen << " -> " << c.fade;
        EXPECT_EQ(sizes[sizes.size() - 2], c.last);
        for (int s : sizes) {
            EXPECT_GE(s, 1);
            EXPECT_LE(s, TStrokeEngine::kMaxPenSize);
        }
    }
}

TEST(StrokeRules, CapacityFadeTakesOneStepPerPercent)
{
    StrokeRig rig(90, 40);
    TStrokeEngine& e = rig.engine;
    e.Brush.CapacityFade = int32_t(0.4 * PainterState::Capacity);
    e.Brush.CapacityFadeMode = 1;
    e.ShapeMenuItem = ShapeFreeHand;
    e.Painter = PixelPainter::Of<&PainterState::BlendBrushPixel>(&e);
    e.StrokeBegin(5, 20, false);
    EXPECT_EQ(e.CapSteps, 60);
    for (int i = 1; i <= 70; ++i)
        e.StrokeMove(5 + i, 20);
    EXPECT_EQ(e.Brush.BrushCapacity, PainterState::Capacity - 60 * 41943);
}

// Dab sizes along a straight line by distance from the drag's start point.
std::map<int, int> LineDabs(int fromX, int toX, int mode)
{
    StrokeRig rig(100, 40);
    TStrokeEngine& e = rig.engine;
    DabLog log;
    log.engine = &e;
    e.Brush.PenSize = 20;
    e.Brush.SizeFade = 4;
    e.Brush.SizeFadeMode = mode;
    e.Brush.Step = 5;
    e.Plot.SpacingCounter = e.Brush.Step + 1;
    e.DabPainter = log.Painter();
    e.StrokeX = fromX, e.StrokeY = 20, e.StrokeLastX = toX, e.StrokeLastY = 20;
    EXPECT_TRUE(e.LineWithRules(false));
    std::map<int, int> bySize;
    for (const auto& d : log.dabs)
        bySize[std::abs(d.centreX - fromX)] = d.shapeSize;
    return bySize;
}

TEST(StrokeRules, StraightLineFadesFromItsStartWhicheverWayItIsDragged)
{
    for (int mode : {1, 2}) {
        const auto right = LineDabs(10, 90, mode);
        const auto left = LineDabs(90, 10, mode);
        ASSERT_GE(right.size(), 10u);
        EXPECT_EQ(right.size(), left.size());
        const int first = right.begin()->second, last = right.rbegin()->second;
        if (mode == 1)
            EXPECT_GT(first, last);
        else
            EXPECT_LT(first, last);
        // The same fade by distance from the start, whichever way it ran.
        int mismatches = 0;
        for (const auto& [distance, size] : right) {
            auto it = left.lower_bound(distance - 1);
            if (it == left.end() || std::abs(it->first - distance) > 1 || std::abs(it->second - size) > 1)
                ++mismatches;
        }
        EXPECT_EQ(mismatches, 0) << "mode " << mode;
    }
}

TEST(StrokeRules, ZeroLengthLineFallsBackToOneShape)
{
    StrokeRig rig(40, 40);
    TStrokeEngine& e = rig.engine;
    e.Brush.SizeFadeMode = 1;
    e.StrokeX = e.StrokeLastX = 10;
    e.StrokeY = e.StrokeLastY = 10;
    EXPECT_FALSE(e.LineWithRules(false));
    EXPECT_FALSE(e.RulesActive);
}

TEST(StrokeRules, JitterRepeatsDabsThatWalkAway)
{
    StrokeRig rig(100, 100);
    TStrokeEngine& e = rig.engine;
    DabLog log;
    log.engine = &e;
    e.Brush.Jitter = 5;
    e.Brush.Repeat = 2;
    e.DabPainter = log.Painter();
    e.StrokeX = 50, e.StrokeY = 50;
    e.StampDab(true);
    ASSERT_EQ(log.dabs.size(), 3u);
    int px = 50, py = 50;
    for (const auto& d : log.dabs) {
        EXPECT_GT(d.centreX - px, -5);
        EXPECT_LE(d.centreX - px, 5);
        EXPECT_GT(d.centreY - py, -5);
        EXPECT_LE(d.centreY - py, 5);
        px = d.centreX, py = d.centreY;
    }
    // Everything the stamp changed is back.
    EXPECT_EQ(e.StrokeX, 50);
    EXPECT_EQ(e.Brush.PenSize, 10);
}

} // namespace
