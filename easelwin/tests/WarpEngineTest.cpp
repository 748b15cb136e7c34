// The Warp page's warps on small pictures: where a pixel's colour comes
// from, what each warp leaves alone, and the divisors that must not divide
// by zero (a zero-length drag, strength 0, a drag to the farthest corner).
#include "Imagewarp.h"
#include "StrokeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct WarpRig : StrokeRig {
    TWarpEngine warp{engine};
    WarpRig(int w = 20, int h = 16) : StrokeRig(w, h)
    {
        // Every pixel its own colour: blue the column, green the memory row.
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = work.Pixel24(x, r);
                p[0] = uint8_t(x * 10), p[1] = uint8_t(r * 10), p[2] = 7;
            }
        std::memcpy(display.Bits8(), work.Bits8(), work.ByteSize());
        engine.LowColor = MakeColourRecord(0);
        engine.HighColor = MakeColourRecord(0xFFFFFF);
        warp.Antialias = false;
    }
    Bytes Shown() const { return {display.Bits8(), display.Bits8() + display.ByteSize()}; }
    Bytes Picture() const { return {work.Bits8(), work.Bits8() + work.ByteSize()}; }
    std::array<uint8_t, 3> At(int x, int row) const
    {
        const uint8_t* p = display.Row(row) + size_t(x) * 3;
        return {p[0], p[1], p[2]};
    }
    std::array<uint8_t, 3> WorkAt(int x, int row) const
    {
        const uint8_t* p = work.Row(row) + size_t(x) * 3;
        return {p[0], p[1], p[2]};
    }
};

TEST(WarpEngine, MoveCarriesTheAnchorPixelToTheEnd)
{
    WarpRig rig;
    // Picture points (y from the top): anchor (5, 5) is memory row 10, end (9, 8) row 7.
    rig.warp.WarpMoveSmear(0, {5, 5, 9, 8}, rig.engine.WorkBits, rig.engine.DisplayBits, 1.0);
    EXPECT_EQ(rig.At(9, 7), rig.WorkAt(5, 10));
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(rig.At(0, r), rig.WorkAt(0, r)) << "first column, row " << r;
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(rig.At(x, 0), rig.WorkAt(x, 0)) << "first memory row, column " << x;
}

TEST(WarpEngine, NothingMovesWithoutADragOrAStrength)
{
    WarpRig rig;
    const Bytes before = rig.Shown();
    const WarpDrag still{6, 6, 6, 6};
    for (int mode = 0; mode < 3; ++mode)
        rig.warp.WarpMoveSmear(mode, still, rig.engine.WorkBits, rig.engine.DisplayBits, 1.0);
    for (int type = 0; type < 4; ++type)
        rig.warp.WarpRipples(type, still, 1.0);
    for (int type = 0; type < 3; ++type) {
        rig.warp.WarpSplash(type, still, 1.0);
        rig.warp.WarpTwirl(type, still);
    }
    for (int type = 0; type < 4; ++type)
        rig.warp.RemapWarp(type, still, 1.0, rig.engine.WorkImage.get(), rig.engine.DisplayImage.get());
    EXPECT_EQ(rig.Shown(), before);
    // "Smear" with strength 0 has radius 0; the map warps divide by the strength.
    rig.warp.WarpMoveSmear(1, {5, 5, 9, 9}, rig.engine.WorkBits, rig.engine.DisplayBits, 0.0);
    for (int type = 0; type < 4; ++type)
        rig.warp.RemapWarp(type, {5, 5, 9, 9}, 0.0, rig.engine.WorkImage.get(), rig.engine.DisplayImage.get());
    EXPECT_EQ(rig.Shown(), before);
}

TEST(WarpEngine, BlobAndBlubChangeOnlyWithinTheDragLength)
{
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        WarpRig rig(30, 30);
        rig.warp.WarpSplash(type, {15, 15, 19, 15}, 1.0); // length 4 about (15, row 14)
        int changedInside = 0;
        for (int r = 0; r < 30; ++r)
            for (int x = 0; x < 30; ++x) {
                const double d = std::hypot(x - 15.0, r - 14.0);
                if (d > 4.0)
                    EXPECT_EQ(rig.At(x, r), rig.WorkAt(x, r)) << x << "," << r;
                else
                    changedInside += rig.At(x, r) != rig.WorkAt(x, r);
            }
        EXPECT_GT(changedInside, 0);
    }
    // Inside, Blob samples nearer the anchor and Blub farther: at two
    // pixels right of the anchor Blob shows a column left of 17, Blub right.
    WarpRig blob(30, 30), blub(30, 30);
    blob.warp.WarpSplash(1, {15, 15, 19, 15}, 1.0);
    blub.warp.WarpSplash(2, {15, 15, 19, 15}, 1.0);
    EXPECT_LT(blob.At(17, 14)[0], 170);
    EXPECT_GT(blub.At(17, 14)[0], 170);
}

TEST(WarpEngine, InsideTwirlKeepsEverythingBeyondItsCircle)
{
    WarpRig rig(30, 30);
    rig.warp.WarpTwirl(0, {15, 15, 15, 9}); // length 6, a quarter turn
    int changed = 0;
    for (int r = 0; r < 30; ++r)
        for (int x = 0; x < 30; ++x) {
            const double d = std::hypot(x - 15.0, (29 - r) - 15.0);
            if (d >= 6.0)
                EXPECT_EQ(rig.At(x, r), rig.WorkAt(x, r)) << x << "," << r;
            else
                changed += rig.At(x, r) != rig.WorkAt(x, r);
        }
    EXPECT_GT(changed, 0);
}

TEST(WarpEngine, OutsideTwirlToTheFarthestCornerChangesNothing)
{
    WarpRig rig(10, 10);
    const Bytes before = rig.Shown();
    // From (0, 0) to (9, 9) the drag is as long as the farthest corner is far.
    rig.warp.WarpTwirl(1, {0, 0, 9, 9});
    EXPECT_EQ(rig.Shown(), before);
    rig.warp.WarpTwirl(1, {0, 0, 3, 4});
    EXPECT_NE(rig.Shown(), before);
}

TEST(WarpEngine, MapWarpsStayFiniteForFlatDrags)
{
    // "Motion" along a row has no height to divide by; "Waves" along a
    // column takes its period from the strength alone.
    WarpRig motion;
    motion.warp.BackFill = false;
    motion.warp.RemapWarp(1, {2, 8, 12, 8}, 1.0, motion.engine.WorkImage.get(), motion.engine.DisplayImage.get());
    EXPECT_NE(motion.Shown(), motion.Picture());
    for (int r = 0; r < 16; ++r)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(motion.At(x, r)[1], motion.WorkAt(x, r)[1]) << "rows stay: " << x << "," << r;

    WarpRig waves;
    waves.warp.BackFill = false;
    waves.warp.RemapWarp(2, {5, 2, 5, 12}, 1.0, waves.engine.WorkImage.get(), waves.engine.DisplayImage.get());
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(waves.At(0, r), waves.WorkAt(0, r)) << "sin(0) moves nothing, row " << r;
    EXPECT_NE(waves.Shown(), waves.Picture());
}

TEST(WarpEngine, QuadrangleOntoItselfChangesNothing)
{
    for (bool antialias : {false, true})
        for (int method : {0, 1}) {
            SCOPED_TRACE(std::to_string(method) + (antialias ? " antialias" : ""));
            WarpRig rig;
            rig.warp.Antialias = antialias;
            rig.engine.BackColor = MakeColourRecord(0x00FF00);
            const Bytes before = rig.Picture();
            // The picture's own corners, bitmap coordinates, no source rectangle.
            const std::array<WarpPointXY, 4> whole{WarpPointXY{0, 15}, {19, 15}, {19, 0}, {0, 0}};
            EXPECT_TRUE(rig.warp.WarpQuadrangle(rig.engine.WorkImage.get(), rig.engine.DisplayImage.get(), whole,
                                                {}, method, false));
            EXPECT_EQ(rig.Shown(), before);
            // A drawn rectangle warped onto itself.
            const std::array<WarpPointXY, 4> box{WarpPointXY{3, 12}, {14, 12}, {14, 4}, {3, 4}};
            EXPECT_TRUE(rig.warp.WarpQuadrangle(rig.engine.WorkImage.get(), rig.engine.DisplayImage.get(), box,
                                                {3, 12, 11, 8, true}, method, false));
            EXPECT_EQ(rig.At(3, 15 - 12), rig.WorkAt(3, 15 - 12));
            EXPECT_EQ(rig.At(14, 15 - 4), rig.WorkAt(14, 15 - 4));
            EXPECT_EQ(rig.At(8, 8), rig.WorkAt(8, 8));
            // Outside the quadrangle the background shows.
            EXPECT_EQ(rig.At(0, 0), (std::array<uint8_t, 3>{0, 255, 0}));
        }
}

TEST(WarpEngine, AConcaveQuadrangleIsRefused)
{
    WarpRig rig;
    const std::array<WarpPointXY, 4> dart{WarpPointXY{0, 15}, {19, 15}, {5, 10}, {0, 0}};
    EXPECT_FALSE(rig.warp.WarpQuadrangle(rig.engine.WorkImage.get(), rig.engine.DisplayImage.get(), dart, {}, 0,
                                         false));
    const std::array<WarpPointXY, 4> line{WarpPointXY{0, 0}, {5, 5}, {10, 10}, {15, 15}};
    EXPECT_FALSE(rig.warp.WarpQuadrangle(rig.engine.WorkImage.get(), rig.engine.DisplayImage.get(), line, {}, 1,
                                         false));
    EXPECT_EQ(iplGetErrStatus(), IPL_StsOk);
}

TEST(WarpEngine, CornerConstraints)
{
    using Q = std::array<WarpPointXY, 4>;
    const Q start{WarpPointXY{0, 10}, {10, 10}, {10, 0}, {0, 0}};
    const struct {
        int constraint;
        Q expected;
    } cases[] = {
        {1, {WarpPointXY{2, 13}, {10, 10}, {10, 0}, {0, 0}}},
        {2, {WarpPointXY{2, 13}, {12, 13}, {10, 0}, {0, 0}}},
        {3, {WarpPointXY{2, 13}, {10, 10}, {10, 0}, {2, 3}}},
        {4, {WarpPointXY{2, 13}, {8, 13}, {10, 0}, {0, 0}}},
        {5, {WarpPointXY{2, 13}, {10, 10}, {10, 0}, {2, -3}}},
        {6, {WarpPointXY{2, 13}, {10, 10}, {8, -3}, {0, 0}}},
        {7, {WarpPointXY{2, 13}, {12, 13}, {12, 3}, {2, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.constraint);
        Q q = start;
        MoveQuadCorner(q, 0, 2, 13, c.constraint);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(q[k].x, c.expected[k].x) << k;
            EXPECT_EQ(q[k].y, c.expected[k].y) << k;
        }
    }
}

} // namespace
