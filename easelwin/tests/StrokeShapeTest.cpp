// Strokes and shapes through the engine: the level rule across overlapping
// dabs, masks kept for a Shift stroke, two-colour shapes, shape sizes, the
// wrap, the undo count, tiles, and the Draw page over the whole picture.
#include "StrokeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr std::array<uint8_t, 3> kGround{40, 80, 120};

// One blend of `paint` over the ground at mask level 255 and the capacity.
uint8_t OneBlend(uint8_t paint, uint8_t ground, int32_t capacity)
{
    const int64_t w = (int64_t(256) * capacity) >> 8;
    return uint8_t(((w * paint) >> 22) + (((PainterState::Capacity - w) * ground) >> 22));
}

void HardBrush(TStrokeEngine& e, int pen = 6)
{
    e.Brush.BrushType = 2;
    e.Brush.PenSize = pen;
    e.Brush.Step = 1;
    e.Brush.BrushCapacity = PainterState::Capacity / 2;
    e.ForeColor = MakeColourRecord(0x0000FF); // red
    e.BackColor = MakeColourRecord(0xFF0000); // blue
    e.DrawPage = DrawPageSettings{};
    e.ClearMasks = true;
}

TEST(StrokeShape, OverlappingDabsOfOneStrokeBlendEachPixelOnce)
{
    StrokeRig rig(60, 30, kGround);
    TStrokeEngine& e = rig.engine;
    HardBrush(e);
    e.PrepareDraw();
    e.ShapeMenuItem = ShapeFreeHand;
    e.StrokeBegin(10, 15, false);
    for (int x : {20, 30, 40, 30, 20, 30, 40})
        e.StrokeMove(x, 15);
    e.StrokeEnd(40, 15);
    const uint8_t* p = rig.display.ViewRow(15) + 30 * 3;
    EXPECT_EQ(p[2], OneBlend(255, kGround[2], PainterState::Capacity / 2));
    EXPECT_EQ(p[0], OneBlend(0, kGround[0], PainterState::Capacity / 2));
    // Committed to the work copy; untouched pixels stay the ground.
    EXPECT_EQ(0, std::memcmp(rig.display.Bits8(), rig.work.Bits8(), rig.display.ByteSize()));
    EXPECT_EQ(rig.display.ViewRow(2)[30 * 3], kGround[0]);
}

TEST(StrokeShape, ShiftStrokeKeepsTheMasksOfThePreviousStroke)
{
    for (bool clear : {true, false}) {
        StrokeRig rig(60, 30, kGround);
        TStrokeEngine& e = rig.engine;
        HardBrush(e);
        e.PrepareDraw();
        e.ShapeMenuItem = ShapeFreeHand;
        e.StrokeBegin(10, 8, false);
        e.StrokeMove(50, 8);
        e.StrokeEnd(50, 8);
        const int firstLevel = rig.level.ViewRow(8)[30];
        ASSERT_EQ(firstLevel, 255);
        e.ClearMasks = clear;
        e.StrokeBegin(10, 22, false);
        EXPECT_EQ(rig.MaskAt(30, 8), clear ? 0 : 255);
        EXPECT_EQ(rig.level.ViewRow(8)[30], clear ? 0 : 255);
        e.StrokeMove(50, 22);
        e.StrokeEnd(50, 22);
    }
}

TEST(StrokeShape, TwoColourRectangleFillsThenOutlinesBeyondTheFill)
{
    StrokeRig rig(60, 60, kGround);
    TStrokeEngine& e = rig.engine;
    HardBrush(e, 8);
    e.Brush.BrushType = 1; // soft: the fill's rim stays below the outline's ridge
    e.Brush.FalloffStep = PainterState::FallOff(4, 100);
    e.Brush.BrushCapacity = PainterState::Capacity;
    e.Brush.PlainBrush = true;
    e.DrawPage.ColorSource = 2; // "Mixed"
    ASSERT_TRUE(e.PrepareDraw());
    e.ShapeMenuItem = ShapeRectFilled;
    e.StrokeBegin(10, 10, true);
    EXPECT_EQ(e.DragMode, 12);
    e.StrokeEnd(40, 40);
    auto px = [&](int x, int y) { return rig.display.ViewRow(y) + x * 3; };
    EXPECT_EQ(px(25, 25)[2], 255); // inside: the foreground red
    EXPECT_EQ(px(25, 25)[0], 0);
    // Across the top edge: the outline's ridge at 255 shows in blue where the
    // fill's rim was lower; nothing outside the shape.
    bool ridge = false;
    for (int y = 0; y < 20; ++y)
        ridge = ridge || (px(25, y)[0] == 255 && px(25, y)[2] == 0);
    EXPECT_TRUE(ridge);
    EXPECT_EQ(px(25, 0)[0], kGround[0]);
}

TEST(StrokeShape, ShapeSizesFromTheDrag)
{
    struct Case {
        int32_t item;
        int dx, dy;
        int shapeSize;
        bool drawn;
    };
    // A thin drag gives a rectangle of size 0, which draws nothing; a circle
    // takes the larger of the two distances.
    for (const Case& c : {Case{ShapeRectFilled, 10, 3, 1, true}, Case{ShapeRectFilled, 20, 1, 0, false},
                          Case{ShapeEllipseOutlined, 0, 0, 0, false}, Case{ShapeCircleFilled, 10, 3, 10, true},
                          Case{ShapeCircleOutlined, 0, 0, 0, false}}) {
        StrokeRig rig(60, 60, kGround);
        TStrokeEngine& e = rig.engine;
        HardBrush(e, 2);
        e.PrepareDraw();
        e.ShapeMenuItem = c.item;
        e.StrokeBegin(20, 20, false);
        e.StrokeEnd(20 + c.dx, 20 + c.dy);
        if (c.drawn) {
            EXPECT_EQ(e.ShapeSize, c.shapeSize) << c.item;
        }
        EXPECT_EQ(rig.CountMask() > 0, c.drawn) << c.item << " " << c.dx << "x" << c.dy;
        EXPECT_EQ(e.DragMode, 0);
    }
}

TEST(StrokeShape, CircleHasTheDraggedRadius)
{
    StrokeRig rig(60, 60, kGround);
    TStrokeEngine& e = rig.engine;
    HardBrush(e, 1);
    e.PrepareDraw();
    e.ShapeMenuItem = ShapeCircleFilled;
    e.StrokeBegin(30, 30, false);
    e.StrokeEnd(40, 33);
    // Radius 10 about the press point, plus the pen's rim of one pixel.
    EXPECT_EQ(rig.MaskAt(30, 30), 255);
    EXPECT_EQ(rig.MaskAt(41, 30), 255);
    EXPECT_EQ(rig.MaskAt(43, 30), 0);
    EXPECT_EQ(rig.MaskAt(19, 30), 255);
}

TEST(StrokeShape, WrappedStrokeRepeatsAtTheOppositeEdge)
{
    StrokeRig rig(50, 20, kGround);
    TStrokeEngine& e = rig.engine;
    HardBrush(e, 2);
    e.DrawPage.WrapStroke = true;
    e.PrepareDraw();
    e.ShapeMenuItem = ShapeFreeHand;
    e.StrokeBegin(5, 10, false);
    e.StrokeMove(-5, 10);
    e.StrokeEnd(-5, 10);
    EXPECT_EQ(rig.MaskAt(2, 10), 255);
    EXPECT_EQ(rig.MaskAt(47, 10), 255); // -3 + 50
    EXPECT_EQ(rig.MaskAt(25, 10), 0);
}

TEST(StrokeShape, SnapshotEveryUndoStrokesStrokes)
{
    StrokeRig rig(20, 20, kGround);
    TStrokeEngine& e = rig.engine;
    HardBrush(e);
    e.PrepareDraw();
    e.UndoStrokes = 3;
    std::vector<int> snapshots;
    int stroke = 0;
    e.OnPushUndo = [&] { snapshots.push_back(stroke); };
    for (stroke = 1; stroke <= 7; ++stroke) {
        e.StrokeBegin(5, 5, false);
        e.StrokeEnd(5, 5);
    }
    EXPECT_EQ(snapshots, (std::vector<int>{1, 4, 7}));
}

TEST(StrokeShape, TileByteCapsTheMask)
{
    StrokeRig rig(20, 20, kGround);
    TStrokeEngine& e = rig.engine;
    HardBrush(e);
    const uint8_t tile[4] = {0, 255, 255, 0}; // 2 x 2: zero on the diagonal
    e.TileBits = tile;
    e.TileWidth = e.TileHeight = 2;
    e.PrepareDraw();
    rig.mask.FillIndex(200);
    e.ApplyMaskRegion(0, 20, 0, 20);
    EXPECT_EQ(rig.mask.Row(0)[0], 0);
    EXPECT_EQ(rig.mask.Row(0)[1], 200);
    EXPECT_EQ(rig.display.Row(0)[0], kGround[0]);
    EXPECT_NE(rig.display.Row(0)[3 + 2], kGround[2]);
}

TEST(StrokeShape, WholePictureDrawPassPaintsEveryPixel)
{
    struct Case {
        int mode;
        uint32_t colour;
    };
    for (const Case& c : {Case{0, 0x336699}, Case{1, 0x0F0F0F}}) {
        StrokeRig rig(7, 5, kGround);
        TStrokeEngine& e = rig.engine;
        e.ForeColor = MakeColourRecord(c.colour);
        e.DrawPage.DrawMode = c.mode;
        std::vector<int> undo;
        e.OnPushUndo = [&] { undo.push_back(1); };
        ASSERT_TRUE(e.ImgDrawClick());
        const uint8_t b = uint8_t(c.colour >> 16), g = uint8_t(c.colour >> 8), r = uint8_t(c.colour);
        const std::array<uint8_t, 3> want = c.mode == 0 ? std::array<uint8_t, 3>{b, g, r}
                                                        : std::array<uint8_t, 3>{uint8_t(kGround[0] ^ b),
                                                                                 uint8_t(kGround[1] ^ g),
                                                                                 uint8_t(kGround[2] ^ r)};
        for (int row = 0; row < 5; ++row)
            for (int x = 0; x < 7; ++x)
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(rig.work.Row(row)[x * 3 + i], want[size_t(i)]) << "mode " << c.mode;
        EXPECT_EQ(undo.size(), 1u);
    }
}

TEST(StrokeShape, WholePictureDrawPassStopsOnEscapeKeepingTheRowsDone)
{
    StrokeRig rig(7, 5, kGround);
    TStrokeEngine& e = rig.engine;
    e.ForeColor = MakeColourRecord(0xFFFFFF);
    int undo = 0;
    e.OnPushUndo = [&] { ++undo; };
    e.Progress = [](int row, int) { return row == 2; };
    EXPECT_FALSE(e.ImgDrawClick());
    EXPECT_EQ(rig.display.Row(0)[0], 255); // rows done stay
    EXPECT_EQ(rig.display.Row(3)[0], kGround[0]);
    // ... in the picture itself, as one step that one undo takes back.
    EXPECT_EQ(0, std::memcmp(rig.display.Bits8(), rig.work.Bits8(), rig.display.ByteSize()));
    EXPECT_EQ(undo, 1);
}

TEST(StrokeShape, TextIsOredIntoTheMaskAtItsBox)
{
    StrokeRig rig(40, 30, kGround);
    TStrokeEngine& e = rig.engine;
    HardBrush(e);
    e.PrepareDraw();
    e.CreateTextBitmap(6, 4);
    ASSERT_TRUE(e.TextBitmap);
    e.TextBitmap->FillIndex(0);
    e.TextBitmap->ViewRow(1)[2] = 255; // one text pixel at (2, 1) of the box
    e.TextHalfWidth = 3, e.TextHalfHeight = 2;
    e.TextPending = true; // placed by the text tool: the press does not open it again
    e.ShapeMenuItem = ShapeText;
    e.StrokeBegin(20, 15, false);
    EXPECT_FALSE(e.TextPending);
    e.DragMode = 6; // the text tool's drag
    e.StrokeEnd(20, 15);
    EXPECT_EQ(rig.CountMask(), 1);
    EXPECT_EQ(rig.MaskAt(20 - 3 + 2, 15 - 2 + 1), 255);
    EXPECT_EQ(rig.display.ViewRow(14)[19 * 3 + 2], OneBlend(255, kGround[2], PainterState::Capacity / 2));
}

TEST(StrokeShape, AutomaticBrushPrimitivesDrawTheirColourDirectly)
{
    StrokeRig rig(40, 30, kGround);
    TStrokeEngine& e = rig.engine;
    MGL_makeCurrentDC(e.DisplayDC.get());
    e.AutoFilledRect(10, 10, 20, 12, MakeColourRecord(0x102030), 4);
    const uint8_t* p = rig.display.ViewRow(11) + 15 * 3;
    EXPECT_EQ(p[0], 0x10);
    EXPECT_EQ(p[1], 0x20);
    EXPECT_EQ(p[2], 0x30);
    EXPECT_EQ(rig.display.ViewRow(11)[7 * 3], kGround[0]); // outside the grown box
    EXPECT_EQ(rig.display.ViewRow(11)[8 * 3], 0x10);       // grown by size / 2
}

} // namespace
