// Ornaments: the mirrored and rotated copies of each segment, the recorded
// path redrawn as a tree, bush, rosette or fan, and stopping a deep tree.
#include "Imageorna.h"
#include "StrokeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct OrnaRig : StrokeRig {
    TOrnamentEngine orna{engine};
    OrnaRig(int w, int h) : StrokeRig(w, h, {200, 200, 200})
    {
        engine.LowColor = MakeColourRecord(0);
        engine.HighColor = MakeColourRecord(0xFFFFFF);
        engine.ForeColor = MakeColourRecord(0x0000FF);
        engine.Brush.PenSize = 3;
        engine.Brush.PlainBrush = true;
        engine.Brush.FalloffPercent = 0;
    }
    // Press, the moves, release.
    bool Stroke(const OrnamentSettings& s, std::initializer_list<std::pair<int, int>> points)
    {
        orna.ReadOrnamentSettings(s);
        auto p = points.begin();
        orna.OrnamentBegin(p->first, p->second);
        for (++p; p != points.end(); ++p)
            orna.OrnamentMove(p->first, p->second);
        const auto last = *(points.end() - 1);
        return orna.OrnamentEnd(last.first, last.second);
    }
    bool Painted(int x, int y) const { return display.ViewRow(y)[x * 3 + 2] != 200; }
};

OrnamentSettings Mode(int mode)
{
    OrnamentSettings s;
    s.Mode = mode;
    return s;
}

TEST(Ornaments, MirrorsAndPolarCopiesTurnAboutTheImageCentre)
{
    {
        // 101 wide: the centre is x = 50, so x goes to 100 - x.
        OrnaRig rig(101, 41);
        rig.Stroke(Mode(OrnaMirrorX), {{10, 8}, {20, 8}});
        EXPECT_TRUE(rig.Painted(15, 8));
        EXPECT_TRUE(rig.Painted(85, 8));
        EXPECT_FALSE(rig.Painted(50, 8));
        EXPECT_FALSE(rig.Painted(15, 32)); // no y mirror
    }
    {
        OrnaRig rig(101, 101);
        rig.Stroke(Mode(OrnaMirrorXY), {{10, 8}, {20, 8}});
        for (auto [x, y] : {std::pair{15, 8}, {85, 8}, {85, 92}, {15, 92}})
            EXPECT_TRUE(rig.Painted(x, y)) << x << "," << y;
    }
    {
        // Polar 90: the stroke and three copies at 90, 180 and 270 degrees.
        OrnaRig rig(101, 101);
        rig.Stroke(Mode(OrnaPolar90), {{65, 50}, {75, 50}});
        for (auto [x, y] : {std::pair{70, 50}, {30, 50}, {50, 70}, {50, 30}})
            EXPECT_TRUE(rig.Painted(x, y)) << x << "," << y;
        EXPECT_FALSE(rig.Painted(64, 64));
    }
    {
        // "starting point": the press is the centre.
        OrnaRig rig(101, 41);
        OrnamentSettings s = Mode(OrnaMirrorX);
        s.ImageCentre = false;
        rig.Stroke(s, {{30, 8}, {40, 8}});
        EXPECT_EQ(rig.orna.OrnaCentreX, 30);
        EXPECT_TRUE(rig.Painted(22, 8));
        EXPECT_FALSE(rig.Painted(85, 8));
    }
}

TEST(Ornaments, PathModesRedrawTheRecordedPathTheirNumberOfTimes)
{
    struct Case {
        int mode, depth, copyAngle, paths;
    };
    const Case cases[] = {
        {OrnaTree, 1, 45, 2},    // depth 1: the path turned by + and - the angle
        {OrnaTree, 3, 45, 14},   // 2 + 4 + 8
        {OrnaBush, 2, 45, 12},   // a second tree from the stroke's first point
        {OrnaCloser, 2, 45, 7},  // 360 / 45 - 1
        {OrnaCloser, 2, 90, 3},
        {OrnaRepeater, 2, 60, 5},
    };
    for (const Case& c : cases) {
        OrnaRig rig(120, 120);
        OrnamentSettings s = Mode(c.mode);
        s.Depth = c.depth;
        s.CopyAngle = c.copyAngle;
        EXPECT_TRUE(rig.Stroke(s, {{60, 60}, {64, 60}, {68, 60}, {72, 60}}));
        EXPECT_EQ(rig.orna.PathsDrawn, c.paths) << c.mode << "/" << c.depth;
        EXPECT_EQ(rig.orna.PathCount, 3);
        // The brush comes back as it was.
        EXPECT_EQ(rig.engine.Brush.PenSize, 3);
        EXPECT_EQ(rig.engine.Brush.SizeVary, 0.0f);
    }
    {
        // "Closer" at 90 closes a square: the copies run down, left and up.
        OrnaRig rig(120, 120);
        OrnamentSettings s = Mode(OrnaCloser);
        s.CopyAngle = 90;
        rig.Stroke(s, {{40, 40}, {60, 40}});
        EXPECT_TRUE(rig.Painted(50, 40));
        int sides = 0;
        for (auto [x, y] : {std::pair{60, 50}, {50, 60}, {40, 50}, {60, 30}, {50, 20}, {40, 30}})
            sides += rig.Painted(x, y);
        EXPECT_EQ(sides, 3);
    }
    {
        // A press without a move redraws nothing.
        OrnaRig rig(50, 50);
        std::vector<uint8_t> before(rig.display.Bits8(), rig.display.Bits8() + rig.display.ByteSize());
        rig.Stroke(Mode(OrnaTree), {{20, 20}});
        EXPECT_EQ(rig.orna.PathCount, 0);
        EXPECT_EQ(std::memcmp(before.data(), rig.display.Bits8(), before.size()), 0);
    }
}

TEST(Ornaments, EscapeStopsADepthTenTree)
{
    OrnaRig rig(200, 200);
    OrnamentSettings s = Mode(OrnaTree);
    s.Depth = 10;
    s.DecrPercent = 10;
    int asked = 0, total = 0;
    rig.orna.Stop = [&](int done, int all) {
        total = all;
        return done > 0 && ++asked >= 5;
    };
    EXPECT_FALSE(rig.Stroke(s, {{100, 150}, {100, 140}, {100, 130}}));
    EXPECT_EQ(total, 2046);
    EXPECT_EQ(rig.orna.PathsDrawn, 5);
    EXPECT_EQ(rig.engine.Brush.PenSize, 3);
    EXPECT_EQ(rig.engine.DragMode, 0);
    // Without a stop the whole tree is drawn.
    OrnaRig full(200, 200);
    s.Depth = 6;
    EXPECT_TRUE(full.Stroke(s, {{100, 150}, {100, 140}}));
    EXPECT_EQ(full.orna.PathsDrawn, 126);
}

TEST(Ornaments, ThePathStopsGrowingAtItsLimit)
{
    OrnaRig rig(60, 60);
    rig.engine.Brush.Step = 1;
    rig.orna.ReadOrnamentSettings(Mode(OrnaTree));
    rig.orna.OrnamentBegin(5, 5);
    rig.orna.PathMax = 20;
    for (int i = 1; i <= 40; ++i)
        rig.orna.OrnamentMove(5 + i, 5);
    // Later moves are painted but no longer recorded.
    EXPECT_TRUE(rig.orna.PathFull);
    EXPECT_GE(rig.orna.PathCount, 5);
    EXPECT_LE(rig.orna.PathCount, 20);
    EXPECT_EQ(rig.orna.PathPointsCounted, 20);
    EXPECT_EQ(rig.orna.PathX[size_t(rig.orna.PathCount)], 5 + rig.orna.PathCount);
    EXPECT_TRUE(rig.Painted(44, 5));
}

} // namespace
