// The contour: its seven detectors against an independent reference, the
// clipping test of brush lines, the mask it becomes, and the pass through it.
#include "ContourReference.h"
#include "Contourimage.h"
#include "StrokeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct ContourRig : StrokeRig {
    TContourImage contour{engine};
    ContourRig(int w, int h) : StrokeRig(w, h)
    {
        engine.LowColor = MakeColourRecord(0);
        engine.HighColor = MakeColourRecord(0xFFFFFF);
    }
    void LoadFixture()
    {
        // Rows are copied one by one because the rows of a bitmap may be padded, while the fixture
        // holds plain 3-byte pixels. The rig must have the fixture's size.
        for (int r = 0; r < kContourFixtureHeight; ++r)
            std::memcpy(work.Row(r), kContourFixture[r], size_t(kContourFixtureWidth) * 3);
        engine.RestoreImage();
    }
    int ContourAt(int x, int row) const
    {
        // widthStep, not the width, leads from row to row, since image rows may be padded.
        // ContourImage must have been made before this is called.
        const IplImage& c = *engine.ContourImage;
        return c.imageData[size_t(row) * size_t(c.widthStep) + size_t(x)];
    }
};

TEST(ContourImage, EachDetectorMatchesTheReferenceScript)
{
    for (int style = 1; style <= 7; ++style) {
        SCOPED_TRACE(kContourStyleNames[style - 1]);
        ContourRig rig(kContourFixtureWidth, kContourFixtureHeight);
        rig.LoadFixture();
        const std::vector<uint8_t> workBefore(rig.work.Bits8(), rig.work.Bits8() + rig.work.ByteSize());
        ASSERT_TRUE(rig.contour.DetectContour(style, kContourFixtureWeight));
        ASSERT_TRUE(rig.engine.ContourReady);
        int most = 0, mismatches = 0;
        for (int r = 0; r < kContourFixtureHeight; ++r)
            for (int x = 0; x < kContourFixtureWidth; ++x) {
                const int expected = kContourExpected[style - 1][r][x];
                // The count goes up before the report, so the first three mismatches are described
                // one by one; the total is checked after the loops.
                mismatches += rig.ContourAt(x, r) != expected;
                if (rig.ContourAt(x, r) != expected && mismatches < 4)
                    ADD_FAILURE() << "at " << x << "," << r << ": " << rig.ContourAt(x, r) << " != " << expected;
                most = std::max(most, expected);
                // The display shows the grey edge image.
                EXPECT_EQ(rig.display.Row(r)[3 * x], rig.ContourAt(x, r));
            }
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(rig.engine.ContourMax, most);
        // Guards against a reference that is zero everywhere, which an empty contour would match.
        EXPECT_GT(most, 0);
        // The work picture comes back as it was, even after the blur of style 6.
        EXPECT_EQ(std::memcmp(workBefore.data(), rig.work.Bits8(), workBefore.size()), 0);
    }
}

TEST(ContourImage, WeightZeroGivesAnEmptyContourAndBadStylesNothing)
{
    for (int style = 1; style <= 7; ++style) {
        ContourRig rig(kContourFixtureWidth, kContourFixtureHeight);
        rig.LoadFixture();
        // Weight 0 is a valid request: the call succeeds and leaves a contour of zeros. Styles 0
        // and 8, on either side of the valid 1 to 7, fail instead and leave ContourReady unset.
        ASSERT_TRUE(rig.contour.DetectContour(style, 0.0));
        EXPECT_EQ(rig.engine.ContourMax, 0) << style;
        for (int r = 0; r < kContourFixtureHeight; ++r)
            for (int x = 0; x < kContourFixtureWidth; ++x)
                ASSERT_EQ(rig.ContourAt(x, r), 0) << style;
    }
    ContourRig rig(4, 4);
    EXPECT_FALSE(rig.contour.DetectContour(0, 0.33));
    EXPECT_FALSE(rig.contour.DetectContour(8, 0.33));
    EXPECT_FALSE(rig.engine.ContourReady);
}

TEST(ContourImage, TheDifferenceDetectorPutsBackEveryPainterSetting)
{
    ContourRig rig(kContourFixtureWidth, kContourFixtureHeight);
    rig.LoadFixture();
    TStrokeEngine& e = rig.engine;
    // Variation and mutation are left to the painter; the rest is set aside.
    e.Channels = ChannelSpec{false, true, false, 40, 0, 0};
    e.Restrict.RestrictIndex = 4;
    e.Restrict.RestrictEpsilon = 9;
    e.Restrict.Adjust = {1, 2, 3, 4, 5};
    // Neighbouring fields get different numbers so that values put back in the wrong place show up
    // in the comparison below.
    e.StrokeX = 7, e.StrokeY = 8, e.StrokeLastX = 9, e.StrokeLastY = 10;
    e.DabRowFrom = 1, e.DabRowTo = 2, e.DabColFrom = 3, e.DabColTo = 4;
    e.ChangedRowFrom = 5, e.ChangedRowTo = 6, e.ChangedColFrom = 7, e.ChangedColTo = 8;
    e.SetCursor(2, 3);
    e.PaintColor = MakeColourRecord(0x123456);
    DabLog log;
    log.engine = &e;
    e.Painter = log.Painter();
    const ContourDiffSaved before = ContourDiffSaved::Take(e);
    ASSERT_TRUE(rig.contour.DetectContour(6, kContourFixtureWeight));
    const ContourDiffSaved after = ContourDiffSaved::Take(e);
    EXPECT_EQ(after.Channels.ChannelB, false);
    EXPECT_EQ(after.Channels.Transparency, 40);
    EXPECT_EQ(after.Restrict.RestrictIndex, 4);
    EXPECT_EQ(after.Restrict.RestrictEpsilon, 9);
    EXPECT_EQ(after.Restrict.Adjust, before.Restrict.Adjust);
    EXPECT_EQ(after.PaintColor, before.PaintColor);
    EXPECT_EQ(after.Painter.call, before.Painter.call);
    EXPECT_EQ(after.Cursor.CurDisplay, before.Cursor.CurDisplay);
    EXPECT_EQ(after.Cursor.CurRow, 2);
    EXPECT_EQ(std::vector<int>({e.StrokeX, e.StrokeY, e.StrokeLastX, e.StrokeLastY, e.DabRowFrom, e.DabRowTo,
                                e.DabColFrom, e.DabColTo, e.ChangedRowFrom, e.ChangedRowTo, e.ChangedColFrom,
                                e.ChangedColTo}),
              std::vector<int>({7, 8, 9, 10, 1, 2, 3, 4, 5, 6, 7, 8}));
    // The channels and restriction set above did not shape the contour.
    for (int r = 0; r < kContourFixtureHeight; ++r)
        for (int x = 0; x < kContourFixtureWidth; ++x)
            ASSERT_EQ(rig.ContourAt(x, r), kContourExpected[5][r][x]);
}

TEST(ContourImage, ClippingFollowsOkAndTheTolerance)
{
    ContourRig rig(10, 10);
    TStrokeEngine& e = rig.engine;
    // No contour yet: nothing blocks, the mask is left alone.
    rig.contour.SetClipping(true, 20);
    EXPECT_FALSE(e.ContourOn);
    EXPECT_FALSE(rig.contour.ContourBlocks(3, 3));
    rig.mask.FillIndex(7);
    rig.contour.ContourToMask();
    EXPECT_EQ(rig.MaskRow(3, 3), 7);

    // The flag and the maximum are set by hand; SetClipping needs no contour image to work out the
    // threshold 200 * 20 / 100 = 40.
    e.ContourReady = true;
    e.ContourMax = 200;
    rig.contour.SetClipping(true, 20);
    EXPECT_TRUE(e.ContourOn);
    EXPECT_EQ(e.ContourThreshold, 40);
    rig.contour.SetClipping(true, 0);
    EXPECT_EQ(e.ContourThreshold, 0);
    rig.contour.SetClipping(false, 20);
    EXPECT_FALSE(e.ContourOn);
}

TEST(ContourImage, ALineIsCutFromThePointWhereItMeetsTheContour)
{
    ContourRig rig(20, 9);
    TStrokeEngine& e = rig.engine;
    // One bright column at x = 10 makes the only edge.
    for (int r = 0; r < 9; ++r) {
        uint8_t* p = rig.work.Pixel24(10, r);
        p[0] = p[1] = p[2] = 255;
    }
    e.RestoreImage();
    ASSERT_TRUE(rig.contour.DetectContour(2, 0.33));
    // Detection leaves the edge image on the display, so the picture is brought back before the
    // line is drawn.
    e.RestoreImage();
    rig.contour.SetClipping(true, 20);
    ASSERT_TRUE(e.ContourOn);
    e.Brush.PenSize = 1;
    e.Brush.Step = 1;
    e.Plot.SpacingCounter = 2;
    // The line is drawn into the mask with index 255, so a mask value of 0 marks a point where
    // nothing was drawn.
    MGL_makeCurrentDC(e.MaskDC.get());
    MGL_setColorCI(255);
    // The line runs along row 4 from x = 1 to 18. It is drawn at x = 3, is stopped by x = 9, and
    // is not taken up again at 16, although the contour then lies behind it.
    e.DrawLineShape(2, 1, 4, 18, 4, 1, 0);
    EXPECT_TRUE(e.ContourHit);
    EXPECT_TRUE(e.Plot.ContourStopped);
    EXPECT_GT(rig.MaskAt(3, 4), 0);
    EXPECT_EQ(rig.MaskAt(9, 4), 0);  // the edge starts one column early
    EXPECT_EQ(rig.MaskAt(16, 4), 0); // past the edge the line stays cut
    // The next line meets the contour afresh.
    rig.ClearMask();
    // This line ends at x = 5, well before the edge. Paint at x = 4 shows that the stop from the
    // previous line is not carried over.
    e.DrawLineShape(2, 1, 2, 5, 2, 1, 0);
    EXPECT_GT(rig.MaskAt(4, 2), 0);
}

TEST(ContourImage, ApplyingThroughTheContourFollowsItsLevelsAndKeepsTheLevelMap)
{
    ContourRig rig(12, 6);
    TStrokeEngine& e = rig.engine;
    EXPECT_FALSE(rig.contour.ApplyThroughContour(true)); // no contour: nothing
    e.ContourImage = TPictureDocument::CreateGrayHeader(12, 6);
    // The allocation fills the image with 0, so column 5 with its 200 is the only contour.
    iplAllocateImage(e.ContourImage.get(), 1, 0);
    for (int r = 0; r < 6; ++r)
        e.ContourImage->imageData[size_t(r) * size_t(e.ContourImage->widthStep) + 5] = 200;
    e.ContourReady = true;
    rig.level.FillIndex(9);
    std::vector<std::pair<int, int>> visited;
    struct Seen {
        TStrokeEngine* e;
        std::vector<std::pair<int, int>>* v;
    } seen{&e, &visited};
    e.Painter = PixelPainter{[](void* p) {
                                 auto* s = static_cast<Seen*>(p);
                                 // Where the contour is 0 the mask can't be above the level, so
                                 // only pixels of column 5 are recorded.
                                 if (*s->e->CurMask > *s->e->CurLevel)
                                     s->v->push_back({s->e->CurCol, s->e->CurRow});
                             },
                             &seen};
    int rowsAsked = 0;
    // Returning true cancels. The counter passes 3 on the fourth call, so rows 0, 1 and 2 are
    // painted and row 3 is not. The done < total test leaves a final call out of the count.
    e.Progress = [&](int done, int total) { return done < total && ++rowsAsked > 3; };
    EXPECT_FALSE(rig.contour.ApplyThroughContour(true));
    // Escape before the fourth row: three rows were walked, only the contour column asked for more.
    ASSERT_EQ(visited.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(visited[size_t(i)], std::make_pair(5, i));
    EXPECT_EQ(rig.MaskRow(0, 5), 200);
    // The level map held 9 before the run and must hold it again even though the run was broken
    // off.
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(rig.level.Row(r)[5], 9);
}

} // namespace
