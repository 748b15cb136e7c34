// Brush shape rendering: ring levels of soft dabs, the ridge of a soft band,
// the levels each brush type leaves in the mask, the mask blur, scratches,
// and shapes of size 0.
#include "StrokeTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::set<int> Levels(const StrokeRig& rig)
{
    std::set<int> s;
    for (int r = 0; r < rig.mask.Height(); ++r)
        for (int x = 0; x < rig.mask.Width(); ++x)
            s.insert(rig.MaskRow(r, x));
    return s;
}

TEST(ShapeRender, SoftDabOfWidthOneRisesInEqualStepsToTheCentre)
{
    for (int32_t step : {PainterState::FallOff(10, 100), PainterState::FallOff(10, 30)}) {
        StrokeRig rig(31, 31);
        rig.engine.FalloffCircle(15, 15, step, 1, 10);
        // Along a radius: distance d lies in ring k = 10 - d + 1 (k * 25.5 levels).
        for (int d = 1; d <= 10; ++d)
            EXPECT_EQ(rig.MaskAt(15 + d, 15), (10 - d + 1) * 255 / 10) << "distance " << d;
        EXPECT_EQ(rig.MaskAt(15, 15), 255);
        EXPECT_EQ(rig.MaskAt(26, 15), 0);
    }
}

TEST(ShapeRender, SoftCircleWiderThanOneIsFlatInside)
{
    StrokeRig rig(61, 61);
    const int32_t step = PainterState::FallOff(4, 100); // 63.75 levels a ring
    rig.engine.FalloffCircle(30, 30, step, 4, 20);
    // Rings radius 2 + 20 .. 2 + 17 at levels 63, 127, 191, 255; the inside keeps 255.
    EXPECT_EQ(rig.MaskAt(30 + 22, 30), 63);
    EXPECT_EQ(rig.MaskAt(30 + 21, 30), 127);
    EXPECT_EQ(rig.MaskAt(30 + 20, 30), 191);
    EXPECT_EQ(rig.MaskAt(30 + 19, 30), 255);
    EXPECT_EQ(rig.MaskAt(30, 30), 255);
}

TEST(ShapeRender, OutlinedSoftCircleIsARidgeWithAnEmptyInside)
{
    StrokeRig rig(61, 61);
    rig.engine.FalloffRingCircle(30, 30, PainterState::FallOff(3, 100), 6, 20);
    std::vector<int> section;
    for (int x = 30 + 17; x <= 30 + 24; ++x)
        section.push_back(rig.MaskAt(x, 30));
    // Radius 17 is the empty inside, 18..23 the band, 24 outside.
    EXPECT_EQ(section.front(), 0);
    EXPECT_EQ(section.back(), 0);
    const auto top = std::max_element(section.begin(), section.end());
    EXPECT_EQ(*top, 255);
    EXPECT_TRUE(std::is_sorted(section.begin() + 1, top + 1));                  // rises from the inner edge
    EXPECT_TRUE(std::is_sorted(top, section.end() - 1, std::greater<int>()));  // falls to the outer edge
    EXPECT_EQ(rig.MaskAt(30, 30), 0);
    EXPECT_EQ(rig.MaskAt(30 + 10, 30), 0);
}

TEST(ShapeRender, EachBrushTypeLeavesItsOwnLevels)
{
    struct Case {
        int type;
        bool graded;   // levels between 0 and 255
        bool full;     // reaches 255
        int minPixels; // painted pixels at least
        int maxPixels; // and at most
    };
    // A 40-pixel horizontal line of pen size 10: a hard line covers about
    // 40 x 11 pixels; sprays and hairs cover part of it.
    for (const Case& c : {Case{1, true, true, 300, 560}, Case{2, false, true, 400, 560}, Case{3, false, true, 20, 440},
                          Case{4, false, true, 20, 480}, Case{5, false, true, 20, 440},
                          Case{6, false, true, 20, 560}}) {
        StrokeRig rig(60, 30);
        BrushSpec& b = rig.engine.Brush;
        b.BrushType = c.type;
        b.Step = 1;
        b.PointCount = 6;
        b.LineThickness = 1;
        b.FalloffPercent = c.type == 1 ? 100 : 0;
        rig.engine.Plot.SpacingCounter = 2;
        rig.engine.Plot.RoundDabs = true;
        rig.engine.DrawLineShape(c.type, 10, 15, 50, 15, 10, PainterState::FallOff(10, 100));
        const auto levels = Levels(rig);
        const bool graded = std::any_of(levels.begin(), levels.end(), [](int v) { return v > 0 && v < 255; });
        EXPECT_EQ(graded, c.graded) << "type " << c.type;
        EXPECT_EQ(levels.count(255) == 1, c.full) << "type " << c.type;
        const int n = rig.CountMask();
        EXPECT_GE(n, c.minPixels) << "type " << c.type;
        EXPECT_LE(n, c.maxPixels) << "type " << c.type;
        // Nothing outside the pen's reach.
        for (int r = 0; r < 30; ++r) {
            EXPECT_EQ(rig.MaskRow(r, 0), 0);
            EXPECT_EQ(rig.MaskRow(r, 59), 0);
        }
    }
}

TEST(ShapeRender, OutlinedSprayCircleKeepsItsInsideEmpty)
{
    StrokeRig rig(60, 60);
    BrushSpec& b = rig.engine.Brush;
    b.PointCount = 30;
    b.LineThickness = 1;
    b.Step = 1;
    rig.engine.Plot.SpacingCounter = 2;
    rig.engine.DrawEllipseShape(3, 30, 30, true, b.FalloffStep, 6, 20);
    EXPECT_GT(rig.CountMask(), 0);
    for (int d = -16; d <= 16; ++d)
        EXPECT_EQ(rig.MaskAt(30 + d, 30), 0);
}

TEST(ShapeRender, InvertedSprayFirstLaysLevelOneOverItsPath)
{
    StrokeRig rig(60, 20);
    BrushSpec& b = rig.engine.Brush;
    b.InvertIntensity = true;
    b.PointCount = 2;
    b.LineThickness = 1;
    b.Step = 1;
    rig.engine.Plot.SpacingCounter = 2;
    rig.engine.DrawLineShape(3, 10, 10, 50, 10, 6, b.FalloffStep);
    for (int x = 10; x <= 50; ++x)
        EXPECT_GE(rig.MaskAt(x, 10), 1) << x;
    const auto levels = Levels(rig);
    EXPECT_TRUE(levels.count(1));
}

TEST(ShapeRender, MaskBlurSpreadsOnePixelOverTheKernel)
{
    StrokeRig rig(9, 9);
    rig.mask.Row(4)[4] = 255;
    TStrokeEngine& e = rig.engine;
    e.Brush.BlurMask = true;
    e.Brush.BlurKernel = 3;
    e.DabRowFrom = 0, e.DabRowTo = 9, e.DabColFrom = 0, e.DabColTo = 9;
    e.BlurStrokeMask();
    for (int r = 0; r < 9; ++r)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(rig.MaskRow(r, x), (std::abs(r - 4) <= 1 && std::abs(x - 4) <= 1) ? 255 / 9 : 0)
                << r << "," << x;
}

TEST(ShapeRender, ScratchesCutGapsAndAnEmptyGridFailsNothing)
{
    StrokeRig rig(60, 60);
    TStrokeEngine& e = rig.engine;
    e.Brush.PenSize = 1;
    e.DabRowFrom = 0, e.DabRowTo = 60, e.DabColFrom = 0, e.DabColTo = 60;
    e.HardRect(5, 5, false, 1, 55, 55);
    const int full = rig.CountMask();
    e.Brush.ScratchCount = 0;
    e.StampBrushShape(4, 5, 5, 55, 55);
    EXPECT_EQ(rig.CountMask(), full);
    e.Brush.ScratchCount = 20; // a line every 10 pixels
    e.StampBrushShape(4, 5, 5, 55, 55);
    EXPECT_LT(rig.CountMask(), full);
    EXPECT_EQ(rig.MaskAt(5, 30), 0); // the first vertical line at the box's left edge
}

TEST(ShapeRender, RadiusZeroShapesDrawOnePixelWithoutDividing)
{
    StrokeRig rig(9, 9);
    rig.engine.FalloffCircle(4, 4, rig.engine.Brush.FalloffStep, 1, 0);
    EXPECT_EQ(rig.CountMask(), 1);
    EXPECT_EQ(rig.MaskAt(4, 4), 255);
    rig.ClearMask();
    rig.engine.FalloffRect(4, 4, rig.engine.Brush.FalloffStep, 1, 0, 4, 4);
    rig.engine.FalloffEllipse(4, 4, rig.engine.Brush.FalloffStep, 1, 0, 4, 4);
    EXPECT_EQ(rig.MaskAt(4, 4), 255);
}

TEST(ShapeRender, FillDabBoxClearsBothMasks)
{
    StrokeRig rig(20, 20);
    rig.mask.FillIndex(200);
    rig.level.FillIndex(100);
    rig.engine.FillDabBox(5, 5, 0, 2, 8, 9);
    EXPECT_EQ(rig.MaskAt(5, 5), 0);
    EXPECT_EQ(rig.level.ViewRow(8)[9], 0);
    EXPECT_EQ(rig.MaskAt(4, 4), 0); // grown by w / 2
    EXPECT_EQ(rig.MaskAt(3, 3), 200);
    EXPECT_EQ(MGL_getCurrentDC(), rig.engine.MaskDC.get());
}

} // namespace
