// The selection and the floating piece (lift, drag, drop, pastes) and the
// Ctrl page's operations on the selection and the whole picture, on small
// pictures whose every pixel says where it came from.
#include "Imagemover.h"
#include "StrokeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct MoverRig : StrokeRig {
    TImageMover mover{engine};
    int undoSteps = 0;

    MoverRig(int w = 12, int h = 10) : StrokeRig(w, h)
    {
        // Blue = column, green = view row (top 0), red = 200: every pixel unique.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = display.ViewRow(y) + size_t(x) * 3;
                p[0] = uint8_t(10 * x), p[1] = uint8_t(10 * y), p[2] = 200;
            }
        engine.CommitImage();
        engine.OnPushUndo = [this] { ++undoSteps; };
        mover.OnResizeDocument = [this](int nw, int nh) { return engine.ResizeBuffers(display, nw, nh); };
        mover.SetSelectionEmpty();
        MGL_makeCurrentDC(nullptr);
    }
    // A view point's pixel in the display and in the work copy.
    const uint8_t* Shown(int x, int y) const { return display.ViewRow(y) + size_t(x) * 3; }
    const uint8_t* Kept(int x, int y) const { return work.ViewRow(y) + size_t(x) * 3; }
    // The marquee from (x0, y0) to (x1, y1), view points.
    void Marquee(int x0, int y0, int x1, int y1)
    {
        level.FillIndex(0);
        mover.MarqueeFlag = true;
        mover.SelectionFromMarquee(x0, y0, x1, y1);
    }
    bool Was(const uint8_t* p, int x, int y) const { return p[0] == 10 * x && p[1] == 10 * y && p[2] == 200; }
};

TEST(Mover, CloneDragCopiesTheMarqueeAndSelectsItsNewPlace)
{
    MoverRig rig;
    rig.Marquee(2, 2, 4, 5); // columns 2..3, view rows 2..4
    rig.mover.MoverTool = TImageMover::Clone;
    ASSERT_TRUE(rig.mover.Lift(3, 3));
    EXPECT_EQ(rig.undoSteps, 1);
    rig.mover.Drag(6, 4);
    rig.mover.Drag(8, 5); // three right, two down
    rig.mover.Drop(8, 5);
    for (int y = 2; y < 5; ++y)
        for (int x = 2; x < 4; ++x) {
            EXPECT_TRUE(rig.Was(rig.Kept(x + 5, y + 2), x, y)) << x << "," << y; // moved copy
            EXPECT_TRUE(rig.Was(rig.Kept(x, y), x, y));                          // original kept
        }
    EXPECT_TRUE(rig.Was(rig.Kept(7, 6), 7, 6) == false); // inside the copy
    EXPECT_TRUE(rig.Was(rig.Kept(9, 3), 9, 3));          // beside it: untouched
    EXPECT_EQ(rig.engine.ChangedColFrom, 7);
    EXPECT_EQ(rig.engine.ChangedColTo, 9);
    EXPECT_EQ(rig.engine.ChangedRowTo - rig.engine.ChangedRowFrom, 3);
    EXPECT_EQ(rig.level.ViewRow(5)[7], 255);
    EXPECT_EQ(rig.level.ViewRow(3)[2], 0);
    EXPECT_FALSE(rig.mover.Lifted());
    EXPECT_EQ(rig.undoSteps, 1);
}

TEST(Mover, PieceOverTheLeftAndBottomEdgesShowsOnlyItsInsidePart)
{
    MoverRig rig;
    rig.Marquee(4, 4, 7, 7); // columns 4..6, view rows 4..6
    rig.mover.MoverTool = TImageMover::Clone;
    ASSERT_TRUE(rig.mover.Lift(5, 5));
    rig.mover.Drag(0, 9); // five left, four down: column 4 lands at -1, row 6 at view row 10
    rig.mover.Drop(0, 9);
    // Column 5 of the source lands at column 0; view row 4 at view row 8, row 5 at 9.
    EXPECT_TRUE(rig.Was(rig.Kept(0, 8), 5, 4));
    EXPECT_TRUE(rig.Was(rig.Kept(1, 9), 6, 5));
    EXPECT_TRUE(rig.Was(rig.Kept(2, 9), 2, 9)); // past the piece's right edge
}

TEST(Mover, ResizeDragShrinksToTwoPixelsNotToNothing)
{
    MoverRig rig;
    rig.Marquee(2, 2, 8, 8);
    rig.mover.MoverTool = TImageMover::Resize;
    ASSERT_TRUE(rig.mover.Lift(5, 5));
    rig.mover.Drag(0, 0); // five left and up: 2 * -5 + 6 < 0
    EXPECT_EQ(rig.mover.MoverCurWidth, 2);
    EXPECT_EQ(rig.mover.MoverCurHeight, 2);
    rig.mover.Drop(0, 0);
    EXPECT_EQ(rig.engine.ChangedColTo - rig.engine.ChangedColFrom, 2);
    EXPECT_EQ(rig.undoSteps, 1);
}

TEST(Mover, RotationFrameGrowsOnceAndAMarqueeIsOpaqueOnlyInItsOwnRectangle)
{
    MoverRig rig(40, 40);
    rig.Marquee(10, 10, 20, 20);
    rig.mover.MoverTool = TImageMover::Rotate;
    ASSERT_TRUE(rig.mover.Lift(15, 15));
    const int frame = rig.mover.MoverWidth;
    // 1.1 times the half diagonal of 10 x 10 on each side of the centre.
    EXPECT_NEAR(frame, 2 * 1.1 * 0.5 * std::sqrt(200.0), 1.0);
    const int inset = (frame - 10) / 2;
    EXPECT_EQ(rig.mover.FloatMaskImage->imageData[size_t(inset + 1) * size_t(rig.mover.FloatMaskImage->widthStep) + size_t(inset + 1)], 255);
    EXPECT_EQ(rig.mover.FloatMaskImage->imageData[0], 0);
    rig.mover.Drop(15, 15);
    const int afterFirst = rig.engine.ChangedColTo - rig.engine.ChangedColFrom;
    EXPECT_EQ(afterFirst, frame);
    ASSERT_TRUE(rig.mover.Lift(15, 15));
    EXPECT_EQ(rig.mover.MoverWidth, frame); // not another 10 %
    rig.mover.Drop(15, 15);
}

TEST(Mover, TransparencyScalesTheLiftedMask)
{
    MoverRig rig;
    rig.engine.Channels.Transparency = 50;
    rig.Marquee(1, 1, 4, 4);
    rig.mover.MoverTool = TImageMover::Clone;
    ASSERT_TRUE(rig.mover.Lift(2, 2));
    EXPECT_EQ(rig.mover.FloatMaskImage->imageData[0], 127);
    rig.mover.Drop(2, 2);
}

TEST(Mover, EmptySelectionLiftsNothingAndTakesNoUndoStep)
{
    MoverRig rig;
    rig.mover.SetSelectionEmpty();
    rig.mover.MoverTool = TImageMover::Clone;
    EXPECT_FALSE(rig.mover.Lift(3, 3));
    EXPECT_EQ(rig.undoSteps, 0);
    rig.mover.UseClipboard = false;
    EXPECT_FALSE(rig.mover.PasteStart(3, 3, false, nullptr)); // the buffer was never filled
    EXPECT_EQ(rig.undoSteps, 0);
}

TEST(Mover, PasteBctWithToleranceZeroMakesOnlyTheBackgroundColourTransparent)
{
    MoverRig rig;
    dib::Dib clip;
    clip.Create(3, 1, 24);
    clip.Fill(0, 0, 0);
    uint8_t* row = clip.Row(0);
    row[3] = 1;               // one level off the background
    row[6] = row[7] = row[8] = 90;
    rig.engine.BackColor.Bgr = {0, 0, 0, 0};
    rig.mover.UseClipboard = true;
    rig.mover.BcTolerance = 0;
    rig.mover.MoverTool = TImageMover::PasteBctTool;
    ASSERT_TRUE(rig.mover.PasteStart(5, 5, true, &clip));
    const uint8_t* m = rig.mover.FloatMaskImage->imageData;
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[1], 255); // d = t: the full alpha
    EXPECT_EQ(m[2], 255);
    rig.mover.Drag(5, 5);
    rig.mover.Drop(5, 5);
    // Centred on the click: columns 3..5; the one row trunc(4 - 0.5) = 3 up, view row 6.
    EXPECT_TRUE(rig.Was(rig.Kept(3, 6), 3, 6)); // the transparent pixel shows the picture
    EXPECT_EQ(rig.Kept(4, 6)[0], 1);
    EXPECT_EQ(rig.Kept(5, 6)[0], 90);
    EXPECT_EQ(rig.undoSteps, 1);
}

TEST(Mover, CopyBufferCutAndPasteNew)
{
    MoverRig rig;
    rig.engine.BackColor.Bgr = {1, 2, 3, 0};
    rig.mover.UseClipboard = false;
    rig.Marquee(3, 2, 6, 4); // 3 x 2
    rig.mover.Clear(true);
    EXPECT_EQ(rig.undoSteps, 1);
    ASSERT_TRUE(rig.mover.ClipImage);
    EXPECT_EQ(rig.mover.ClipImage->width, 3);
    EXPECT_EQ(rig.Kept(4, 3)[0], 1);             // cut to the background colour
    EXPECT_TRUE(rig.Was(rig.Kept(6, 3), 6, 3));  // beside the rectangle: kept
    ASSERT_TRUE(rig.mover.PasteNewFromBuffer());
    EXPECT_EQ(rig.undoSteps, 2); // the replaced picture can be taken back
    EXPECT_EQ(rig.engine.ImageWidth, 3);
    EXPECT_EQ(rig.engine.ImageHeight, 2);
    EXPECT_TRUE(rig.Was(rig.Kept(0, 0), 3, 2));
    EXPECT_TRUE(rig.Was(rig.Kept(2, 1), 5, 3));
}

TEST(Mover, ClearOutKeepsTheSelectionAndCropCutsItOut)
{
    MoverRig rig;
    rig.engine.BackColor.Bgr = {7, 7, 7, 0};
    rig.Marquee(2, 2, 5, 6);
    rig.mover.ClearOut();
    EXPECT_TRUE(rig.Was(rig.Kept(3, 3), 3, 3));
    EXPECT_EQ(rig.Kept(8, 8)[0], 7);
    rig.Marquee(2, 2, 5, 6);
    ASSERT_TRUE(rig.mover.Crop());
    EXPECT_EQ(rig.engine.ImageWidth, 3);
    EXPECT_EQ(rig.engine.ImageHeight, 4);
    EXPECT_TRUE(rig.Was(rig.Kept(0, 0), 2, 2));
    EXPECT_FALSE(rig.mover.MarqueeFlag);
    EXPECT_EQ(rig.undoSteps, 2);
}

TEST(Mover, WholePictureOperationsAreOneUndoStepEach)
{
    MoverRig rig;
    rig.mover.Mirror();
    EXPECT_TRUE(rig.Was(rig.Kept(0, 0), 11, 0));
    rig.mover.Flip();
    EXPECT_TRUE(rig.Was(rig.Kept(0, 0), 11, 9));
    rig.mover.Negative();
    EXPECT_EQ(rig.Kept(0, 0)[2], 255 - 200);
    rig.mover.Grayscale(33 * 0.99999999 * 0.01);
    const uint8_t* p = rig.Kept(0, 0);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
    EXPECT_NEAR(p[0], 0.33 * ((255 - 110) + (255 - 90) + 55), 1.0);
    EXPECT_EQ(rig.undoSteps, 4);
}

TEST(Mover, GeometryResultsAndTheirSizeCaps)
{
    MoverRig rig;
    std::string error;
    // Refused before anything happens: no undo step, the picture as it was.
    EXPECT_FALSE(rig.mover.ResizePicture(20000, 20000, IPL_INTER_CUBIC, error));
    EXPECT_NE(error.find("at most 64 million pixels"), std::string::npos);
    EXPECT_FALSE(rig.mover.EnlargeCanvas(20000, 20000, 0, 0, error));
    EXPECT_FALSE(rig.mover.CutMargins(6, 6, 0, 0, error));
    EXPECT_NE(error.find("leave no picture"), std::string::npos);
    EXPECT_EQ(rig.undoSteps, 0);
    EXPECT_EQ(rig.engine.ImageWidth, 12);

    ASSERT_TRUE(rig.mover.ResizePicture(24, 20, IPL_INTER_NN, error));
    EXPECT_TRUE(rig.Was(rig.Kept(2, 2), 1, 1));
    ASSERT_TRUE(rig.mover.ResizePicture(12, 10, IPL_INTER_SUPER, error));
    EXPECT_TRUE(rig.Was(rig.Kept(5, 5), 5, 5));
    ASSERT_TRUE(rig.mover.Tile(2, 3, error));
    EXPECT_EQ(rig.engine.ImageWidth, 24);
    EXPECT_EQ(rig.engine.ImageHeight, 30);
    EXPECT_TRUE(rig.Was(rig.Kept(13, 21), 1, 1));
    ASSERT_TRUE(rig.mover.CutMargins(12, 0, 20, 0, error));
    EXPECT_TRUE(rig.Was(rig.Kept(0, 0), 0, 0));
    rig.engine.BackColor.Bgr = {9, 9, 9, 0};
    ASSERT_TRUE(rig.mover.EnlargeCanvas(15, 10, 3, 0, error)); // the old picture at the right
    EXPECT_EQ(rig.Kept(0, 0)[0], 9);
    EXPECT_TRUE(rig.Was(rig.Kept(3, 0), 0, 0));
    EXPECT_EQ(rig.undoSteps, 5);
}

TEST(Mover, TileRefusesAResultPastTheCap)
{
    MoverRig rig(40, 30); // 500 x 500 tiles would make 20000 x 15000
    std::string error;
    EXPECT_FALSE(rig.mover.Tile(500, 500, error));
    EXPECT_NE(error.find("20000 x 15000"), std::string::npos) << error;
    EXPECT_EQ(rig.engine.ImageWidth, 40);
    EXPECT_EQ(rig.undoSteps, 0);
    EXPECT_EQ(TImageMover::SizeRefusal(8192, 8192), "");
    EXPECT_NE(TImageMover::SizeRefusal(8192, 8193), "");
    EXPECT_NE(TImageMover::SizeRefusal(0, 10), "");
}

TEST(Mover, QuarterTurnAboutTheCentreKeepsTheSize)
{
    MoverRig rig(9, 9);
    rig.mover.RotatePicture(90, 4, 4, 0);
    EXPECT_EQ(rig.engine.ImageWidth, 9);
    // A quarter turn maps the top row onto a side column.
    int matched = 0;
    for (int y = 0; y < 9; ++y)
        matched += rig.Was(rig.Kept(0, y), 8 - y, 0) || rig.Was(rig.Kept(8, y), y, 0);
    EXPECT_EQ(matched, 9);
    EXPECT_EQ(rig.undoSteps, 1);
}

} // namespace
