// Automatic brushing: the grid, strokes laid at every grid point in the
// colour picked there, contour tracking on a flat picture, the jitter
// amount's limit, and Escape in the middle of a run.
#include "Abrushdraw.h"
#include "StrokeTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

struct AutoRig : StrokeRig {
    TRetouchEngine retouch{engine};
    TAutoBrushEngine autob{engine, retouch};

    AutoRig(int w, int h) : StrokeRig(w, h, {50, 50, 50})
    {
        engine.LowColor = MakeColourRecord(0);
        engine.HighColor = MakeColourRecord(0xFFFFFF);
        BrushSpec& b = engine.Brush;
        b.PenSize = 3;
        b.PlainBrush = true;
        b.FalloffPercent = 0;
        retouch.Prepare(RetouchSettings{});
    }
    // Each column its own blue.
    void Stripes()
    {
        for (int r = 0; r < work.Height(); ++r)
            for (int x = 0; x < work.Width(); ++x)
                work.Pixel24(x, r)[0] = uint8_t(x * 2);
        engine.RestoreImage();
    }
    bool Run(int dx, int dy, AutoBrushSettings s = Direct())
    {
        engine.StrokeX = 0, engine.StrokeY = 0;
        engine.StrokeLastX = dx, engine.StrokeLastY = dy;
        engine.ShapeSize = TAutoBrushEngine::DragShapeSize(s.StrokeStyle, dx, dy);
        return autob.RunAutoBrush(s, true);
    }
    static AutoBrushSettings Direct()
    {
        AutoBrushSettings s;
        s.DrawOverPrevious = true;
        return s;
    }
    const uint8_t* Shown(int x, int y) const { return display.ViewRow(y) + x * 3; }
    const uint8_t* Kept(int x, int y) const { return work.ViewRow(y) + x * 3; }
    bool Same() const { return std::memcmp(display.Bits8(), work.Bits8(), display.ByteSize()) == 0; }
};

TEST(AutoBrushing, StrokesLieAtEveryGridPointInThePickedColour)
{
    AutoRig rig(100, 50);
    rig.Stripes();
    rig.autob.GridCell = 10;
    const BrushSpec brush = rig.engine.Brush;
    ASSERT_TRUE(rig.Run(30, 0));
    EXPECT_TRUE(rig.autob.DirectDraw);
    // Columns 0, 11, ..., 99 and rows 0, 11, ..., 44.
    EXPECT_EQ(rig.autob.DabsLaid, 10 * 5);
    // The stroke from (11, 11) in the colour of its left end.
    EXPECT_EQ(rig.Shown(16, 11)[0], 22);
    EXPECT_EQ(rig.Shown(16, 11)[1], 50);
    // Between grid rows nothing changed; the run is committed.
    EXPECT_EQ(rig.Shown(16, 6)[0], 32);
    EXPECT_TRUE(rig.Same());
    EXPECT_EQ(rig.engine.Brush, brush);
    EXPECT_FALSE(rig.autob.GridShown);
}

TEST(AutoBrushing, ShapesAndDragsTakeTheirSizes)
{
    struct Case {
        int style, dx, dy, size;
    };
    for (const Case& c : {Case{1, 3, 8, 8}, Case{1, -9, 2, 9}, Case{2, 10, 6, 3}, Case{2, 1, 0, 1}, Case{0, 0, 0, 1}})
        EXPECT_EQ(TAutoBrushEngine::DragShapeSize(c.style, c.dx, c.dy), c.size) << c.style << " " << c.dx;

    // Circles of radius 8 at every grid point, in the grid point's colour.
    AutoRig rig(60, 30);
    rig.Stripes();
    rig.autob.GridCell = 20;
    AutoBrushSettings s = AutoRig::Direct();
    s.StrokeStyle = 1;
    ASSERT_TRUE(rig.Run(3, 8, s));
    EXPECT_EQ(rig.Shown(21 + 5, 21)[0], 42);
    EXPECT_EQ(rig.Shown(21, 21 + 5)[0], 42);
    EXPECT_EQ(rig.engine.ShapeSize, 8);

    // A release without movement draws nothing and still removes the grid.
    AutoRig still(30, 30);
    still.autob.ShowGrid(5);
    EXPECT_TRUE(still.autob.GridShown);
    EXPECT_FALSE(still.Run(0, 0));
    EXPECT_FALSE(still.autob.GridShown);
    EXPECT_TRUE(still.Same());
}

TEST(AutoBrushing, TheGridIsRemovedByDrawingItAgain)
{
    AutoRig rig(40, 30);
    std::vector<uint8_t> before(rig.display.Bits8(), rig.display.Bits8() + rig.display.ByteSize());
    rig.autob.ShowGrid(4);
    // Lines at 0, 5, 10, ...; a crossing is flipped twice.
    EXPECT_EQ(rig.Shown(7, 5)[0], 255 - 50);
    EXPECT_EQ(rig.Shown(5, 7)[0], 255 - 50);
    EXPECT_EQ(rig.Shown(5, 5)[0], 50);
    EXPECT_EQ(rig.Shown(7, 7)[0], 50);
    rig.autob.ResizeGrid(9);
    EXPECT_EQ(rig.Shown(7, 10)[0], 255 - 50);
    EXPECT_EQ(rig.Shown(7, 5)[0], 50);
    rig.autob.HideGrid();
    EXPECT_EQ(std::memcmp(before.data(), rig.display.Bits8(), before.size()), 0);
    // Sizes outside the slider's range come back into it.
    rig.autob.ShowGrid(100000);
    EXPECT_EQ(rig.autob.GridCell, TAutoBrushEngine::kMaxGrid);
    rig.autob.HideGrid();
}

TEST(AutoBrushing, ContourTrackingOnAFlatPictureFollowsOnlyAForcedDirection)
{
    AutoBrushSettings s = AutoRig::Direct();
    s.JitterRule = 1; // free: no structure, no direction
    AutoRig free(40, 40);
    free.autob.GridCell = 9;
    ASSERT_TRUE(free.Run(12, 0, s));
    EXPECT_EQ(free.autob.DabsLaid, 0);

    s.JitterRule = 2; // forced: along the drag
    s.ClearImage = true;
    AutoRig forced(40, 40);
    forced.engine.BackColor = MakeColourRecord(0xFFFFFF);
    forced.autob.GridCell = 9;
    ASSERT_TRUE(forced.Run(12, 0, s));
    EXPECT_GT(forced.autob.DabsLaid, 0);
    EXPECT_EQ(forced.Shown(15, 10)[0], 50);  // the stroke from (10, 10) runs right
    EXPECT_EQ(forced.Shown(15, 15)[0], 255); // between the rows nothing
    EXPECT_EQ(forced.Shown(5, 13)[0], 255);
}

TEST(AutoBrushing, AHugeJitterAmountIsHeldWithinItsLimit)
{
    AutoRig rig(30, 30);
    rig.autob.GridCell = 14;
    AutoBrushSettings s = AutoRig::Direct();
    s.Jitter = INT_MAX;
    s.JitterRepeat = 3;
    ASSERT_TRUE(rig.Run(5, 5, s));
    EXPECT_EQ(rig.autob.AutoJitter, TAutoBrushEngine::kMaxJitter);
    EXPECT_EQ(rig.autob.DabsLaid, 2 * 2 * 4);
    s.Jitter = -7;
    s.JitterRepeat = 99;
    ASSERT_TRUE(rig.Run(5, 5, s));
    EXPECT_EQ(rig.autob.AutoJitter, 0);
    EXPECT_EQ(rig.autob.AutoJitterRepeat, 20);
}

TEST(AutoBrushing, EscapeLeavesTheUpperRowsDrawnAndNothingCommitted)
{
    AutoRig rig(60, 60);
    rig.Stripes();
    rig.autob.GridCell = 10;
    rig.engine.Progress = [](int row, int total) { return row < total && row >= 22; };
    EXPECT_FALSE(rig.Run(20, 0));
    EXPECT_EQ(rig.Shown(16, 11)[0], 22);  // row 11 drawn
    EXPECT_EQ(rig.Shown(16, 33)[0], 32);  // row 33 untouched
    EXPECT_EQ(rig.Kept(16, 11)[0], 32);   // not committed
}

} // namespace
