// The Shift page's combination with a displaced copy, the neighbour picks
// it can use instead, and the Retouch page's own kernels and strokes.
#include "Gradientmask.h"
#include "PainterTestSupport.h"
#include "Retouchpainter.h"
#include "Shiftcombine.h"
#include "StrokeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {



struct ShiftRig : StrokeRig {
    TShiftCombiner shift{engine};
    ShiftRig() : StrokeRig(5, 4)
    {
        for (int r = 0; r < 4; ++r)
            for (int x = 0; x < 5; ++x) {
                uint8_t* p = work.Pixel24(x, r);
                p[0] = uint8_t(10 + x), p[1] = uint8_t(100 + r), p[2] = uint8_t(50 * x);
            }
        std::memcpy(display.Bits8(), work.Bits8(), work.ByteSize());
        engine.LowColor = MakeColourRecord(0);
        engine.HighColor = MakeColourRecord(0xFFFFFF);
    }
    Bgr3 At(const dib::Dib& d, int x, int row) const
    {
        const uint8_t* p = d.Row(row) + size_t(x) * 3;
        return {p[0], p[1], p[2]};
    }
};

TEST(ShiftPage, OneToTheRightMovesThePictureAndWrapsTheLastColumn)
{
    ShiftRig rig;
    rig.engine.DrawMode = 0; // "Normal": the displaced pixel itself
    rig.shift.Install(1, 0, true);
    ASSERT_TRUE(rig.shift.ShiftCombineImage());
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(rig.At(rig.display, 0, r), rig.At(rig.work, 4, r)) << r;
        for (int x = 1; x < 5; ++x)
            EXPECT_EQ(rig.At(rig.display, x, r), rig.At(rig.work, x - 1, r)) << x << "," << r;
    }
    // Up by one: the bottom memory row takes the top one.
    std::memcpy(rig.display.Bits8(), rig.work.Bits8(), rig.work.ByteSize());
    rig.shift.Install(0, 1, true);
    rig.shift.ShiftCombineImage();
    EXPECT_EQ(rig.At(rig.display, 2, 0), rig.At(rig.work, 2, 3));
    EXPECT_EQ(rig.At(rig.display, 2, 1), rig.At(rig.work, 2, 0));
}

TEST(ShiftPage, WithoutAnOffsetTheNeighbourModeChooses)
{
    ShiftRig rig;
    rig.shift.Install(0, 0, true);
    EXPECT_EQ(rig.shift.NeighbourMode, 2);
    rig.shift.Install(0, 0, false);
    EXPECT_EQ(rig.shift.NeighbourMode, 1);
    rig.shift.Install(0, -1, false);
    EXPECT_EQ(rig.shift.NeighbourMode, 0);
    // On a uniform area the most different neighbour is the centre, the
    // least different the first.
    StrokeRig flat(4, 4);
    EXPECT_EQ(PickNeighbour(flat.engine, 1, 1, true, 2, false), 4);
    EXPECT_EQ(PickNeighbour(flat.engine, 1, 1, true, 1, false), 0);
    // One bright pixel above-right of (1, 1) is the most different.
    uint8_t* p = flat.work.Pixel24(2, 2);
    p[0] = p[1] = p[2] = 255;
    EXPECT_EQ(PickNeighbour(flat.engine, 1, 1, true, 2, false), 2);
    double dc = 1, dr = 1;
    WeightedCentroid(flat.engine, 1, 1, 1, dc, dr);
    EXPECT_DOUBLE_EQ(dc, 1.0);
    EXPECT_DOUBLE_EQ(dr, 1.0);
    WeightedCentroid(flat.engine, 0, 3, 2, dc, dr); // a corner window, cut to the picture
    EXPECT_GT(dc, 0.0);
    EXPECT_LT(dr, 0.0);
}

struct RetouchRig : StrokeRig {
    TRetouchEngine retouch{engine};
    RetouchRig() : StrokeRig(6, 6, {0, 0, 255})
    {
        engine.LowColor = MakeColourRecord(0);
        engine.HighColor = MakeColourRecord(0xFFFFFF);
        engine.Brush.BrushCapacity = PainterState::Capacity;
        engine.Brush.BumpOn = false;
        engine.Brush.InvertIntensity = false;
        engine.Brush.Chalk = 0;
    }
    Bgr3 Kernel(bool grey, Bgr3 pixel, uint8_t mask = 255)
    {
        uint8_t* w = work.Pixel24(2, 2);
        w[0] = pixel[0], w[1] = pixel[1], w[2] = pixel[2];
        engine.SetCursor(2, 2);
        *engine.CurMask = mask;
        *engine.CurLevel = 0;
        grey ? retouch.RetouchGrayPixel() : retouch.RetouchNegativePixel();
        return {engine.CurDisplay[0], engine.CurDisplay[1], engine.CurDisplay[2]};
    }
};

TEST(RetouchPage, GreyAndNegativeKernels)
{
    RetouchRig rig;
    // Pure red at full capacity turns grey at its brightest: white.
    EXPECT_EQ(rig.Kernel(true, {0, 0, 255}), (Bgr3{255, 255, 255}));
    // Negative at half capacity: 55 * 0.5 + 200 * 0.5 = 27 + 100.
    rig.engine.Brush.BrushCapacity = PainterState::Capacity / 2;
    EXPECT_EQ(rig.Kernel(false, {200, 200, 200})[0], 127);
    // A variation that pushes past 255 gives 255, not a wrapped value.
    rig.engine.Brush.BrushCapacity = PainterState::Capacity;
    rig.engine.Channels.PixelVary = 200;
    ScriptedRandom highest({0}); // Mod(400) of 0: the variation is +200
    rig.engine.Random = highest.Ref();
    EXPECT_EQ(rig.Kernel(true, {250, 10, 10}), (Bgr3{255, 255, 255}));
    // A pixel whose level is reached is left alone.
    rig.engine.Channels.PixelVary = 0;
    const Bgr3 before = {rig.display.Pixel24(2, 2)[0], rig.display.Pixel24(2, 2)[1], rig.display.Pixel24(2, 2)[2]};
    EXPECT_EQ(rig.Kernel(false, {1, 2, 3}, 0), before);
}

TEST(RetouchPage, AStrokeCommitsAndIgnoresTheRestriction)
{
    RetouchRig rig;
    int snapshots = 0;
    rig.engine.OnPushUndo = [&snapshots] { ++snapshots; };
    rig.engine.Restrict.RestrictIndex = 2; // would refuse every pixel of this red picture
    rig.engine.Restrict.RestrictEpsilon = 0;
    rig.engine.Brush.PenSize = 3;
    RetouchSettings s;
    s.Kind = RetouchNegative;
    rig.retouch.Prepare(s);
    rig.retouch.MouseDown(1, 3);
    rig.retouch.MouseMove(4, 3);
    rig.retouch.MouseUp(4, 3);
    EXPECT_EQ(snapshots, 1);
    // Under the stroke red turned toward its negative, cyan.
    EXPECT_LT(rig.work.ViewRow(3)[3 * 3 + 2], 255);
    EXPECT_GT(rig.work.ViewRow(3)[3 * 3 + 0], 0);
    EXPECT_EQ(rig.work.ViewRow(0)[2], 255) << "far from the stroke nothing changed";
}

TEST(RetouchPage, PushCarriesThePatchAlongTheStroke)
{
    StrokeRig rig(24, 9, {255, 255, 255});
    TRetouchEngine retouch(rig.engine);
    rig.engine.LowColor = MakeColourRecord(0);
    rig.engine.HighColor = MakeColourRecord(0xFFFFFF);
    rig.engine.Brush.PenSize = 5;
    rig.engine.Brush.Step = 1;
    rig.engine.Brush.BrushType = 0;
    // A black dot at (3, 4) is pushed to the right.
    for (int x = 2; x <= 4; ++x)
        for (int y = 3; y <= 5; ++y) {
            uint8_t* p = rig.work.ViewRow(y) + size_t(x) * 3;
            p[0] = p[1] = p[2] = 0;
        }
    std::memcpy(rig.display.Bits8(), rig.work.Bits8(), rig.work.ByteSize());
    RetouchSettings s;
    s.Kind = RetouchPush;
    retouch.Prepare(s);
    retouch.MouseDown(3, 4);
    retouch.MouseMove(18, 4);
    retouch.MouseUp(18, 4);
    EXPECT_LT(rig.work.ViewRow(4)[16 * 3], 128) << "the dark patch arrived";
    EXPECT_EQ(rig.work.ViewRow(0)[18 * 3], 255);
}

TEST(RetouchPage, SmudgeTakesItsSnapshotBeforeItSmearsTheWorkCopy)
{
    RetouchRig rig;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 6; ++y) {
            uint8_t* p = rig.work.ViewRow(y) + size_t(x) * 3;
            p[0] = p[1] = p[2] = 0;
        }
    std::memcpy(rig.display.Bits8(), rig.work.Bits8(), rig.work.ByteSize());
    const std::vector<uint8_t> original(rig.work.Bits8(), rig.work.Bits8() + rig.work.ByteSize());
    std::vector<uint8_t> snapshot;
    rig.engine.OnPushUndo = [&] { snapshot.assign(rig.work.Bits8(), rig.work.Bits8() + rig.work.ByteSize()); };
    rig.engine.Brush.PenSize = 3;
    RetouchSettings s;
    s.Kind = RetouchSmudge;
    rig.retouch.Prepare(s);
    rig.retouch.MouseDown(1, 3);
    rig.retouch.MouseMove(4, 3);
    rig.retouch.MouseUp(4, 3);
    EXPECT_EQ(snapshot, original);
    EXPECT_NE(std::vector<uint8_t>(rig.work.Bits8(), rig.work.Bits8() + rig.work.ByteSize()), original);
    EXPECT_TRUE(rig.engine.Modified);
}

} // namespace
