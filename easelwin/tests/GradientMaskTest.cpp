// The Linear Gradient shape's mask: one level per pixel step from the start
// of the drag, nothing behind it, full from the end on, at every angle.
#include "StrokeTestSupport.h"

#include "Gradientmask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(GradientMask, VerticalDragRisesRowByRow)
{
    StrokeRig rig(30, 120);
    // Up by 51 pixels from view row 100: level 5 a row.
    ASSERT_TRUE(DrawLinearGradient(PainterState::LineGeometry(7, 100, 7, 49), 30, 120));
    for (int y = 0; y < 120; ++y) {
        const int want = y > 100 ? 0 : std::min(255, (100 - y) * 5);
        for (int x : {0, 7, 29})
            ASSERT_EQ(rig.MaskAt(x, y), want) << x << "," << y;
    }
}

TEST(GradientMask, EveryAngleFollowsTheProjectionOntoTheDrag)
{
    const int w = 70, h = 50;
    // Anchor and end in view coordinates; the axis directions and angles on
    // both sides of each branch, with ends inside and outside the picture.
    const int drags[][4] = {{10, 25, 50, 25}, {60, 25, 20, 25}, {35, 45, 35, 5}, {35, 5, 35, 45},
                            {10, 40, 50, 20}, {10, 10, 50, 30}, {10, 45, 40, 15}, {20, 45, 40, 5},
                            {50, 45, 30, 5},  {60, 40, 20, 20}, {60, 10, 10, 30}, {40, 10, 10, 40},
                            {5, 5, 65, 45},   {-20, 60, 90, -10}, {35, 25, 36, 24}};
    for (const auto& d : drags) {
        SCOPED_TRACE(testing::Message() << d[0] << "," << d[1] << " -> " << d[2] << "," << d[3]);
        StrokeRig rig(w, h);
        const LineRecord rec = PainterState::LineGeometry(d[0], d[1], d[2], d[3]);
        ASSERT_TRUE(DrawLinearGradient(rec, w, h));
        const double ux = (d[2] - d[0]) / rec.Length, uy = (d[3] - d[1]) / rec.Length;
        // Lines one pixel apart along an axis are up to 1.42 pixels apart
        // along the drag, and each line is a rasterised slant.
        const double slack = 255.0 / rec.Length * 2.5 + 1.0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double t = (x - d[0]) * ux + (y - d[1]) * uy; // along the drag, in pixels
                const double want = std::clamp(t / rec.Length * 255.0, 0.0, 255.0);
                ASSERT_NEAR(rig.MaskAt(x, y), want, slack) << x << "," << y;
            }
    }
}

TEST(GradientMask, ADragOfNothingDrawsNothing)
{
    StrokeRig rig(10, 10);
    EXPECT_FALSE(DrawLinearGradient(PainterState::LineGeometry(4, 4, 4, 4), 10, 10));
    EXPECT_EQ(rig.CountMask(), 0);
}

} // namespace
