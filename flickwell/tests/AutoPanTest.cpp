// Auto-pan, one monitor pass at a time: the region follows the cursor by at
// most its speed, stays on the desktop, and the middle half is a dead zone.
#include "Recorder.h"

#include <gtest/gtest.h>

using namespace flickwell;

namespace {

const RegionRect kDesk{0, 0, 1000, 800};

} // namespace

TEST(AutoPan, TheRegionFollowsByItsSpeedUntilTheDesktopsEdge)
{
    RegionRect r{400, 300, 200, 100}; // centre (500, 350)
    int refX = 1, refY = 1;
    // 100 pixels right of the centre, outside the middle half.
    std::vector<int> lefts;
    for (int pass = 0; pass < 40; ++pass) {
        const int cursorX = r.left + r.width / 2 + 100;
        r = AutoPanStep(r, kDesk, cursorX, 350, 12, true, refX, refY);
        lefts.push_back(r.left);
    }
    EXPECT_EQ(lefts[0], 412);
    EXPECT_EQ(lefts[1], 424);
    EXPECT_EQ(lefts[32], 796);
    EXPECT_EQ(lefts[33], 800); // 808 would pass the desktop's right edge
    EXPECT_EQ(lefts.back(), 800);
    EXPECT_EQ(r.top, 300) << "on the centre line the other side stays";
    EXPECT_EQ(r.width, 200);

    // Up and left: the smaller of the distance and the speed.
    r = RegionRect{400, 300, 200, 100};
    r = AutoPanStep(r, kDesk, 495, 296, 12, true, refX, refY);
    EXPECT_EQ(r, (RegionRect{395, 288, 200, 100}));
    // And never past the desktop's top-left.
    r = RegionRect{5, 3, 200, 100};
    r = AutoPanStep(r, kDesk, 0, 0, 12, true, refX, refY);
    EXPECT_EQ(r, (RegionRect{0, 0, 200, 100}));
}

TEST(AutoPan, TheMiddleHalfAndAnUnsetReferenceHoldTheRegion)
{
    const RegionRect r{400, 300, 200, 100};
    struct Case {
        int x, y;
        bool moves;
    } cases[] = {
        {450, 325, false}, {550, 375, false}, // the middle half's corners, bounds included
        {500, 350, false}, {449, 350, true},  {551, 350, true}, {500, 324, true}, {500, 376, true},
    };
    for (const Case& c : cases) {
        int refX = 7, refY = 7;
        const RegionRect after = AutoPanStep(r, kDesk, c.x, c.y, 12, true, refX, refY);
        EXPECT_EQ(after != r, c.moves) << c.x << "," << c.y;
        // Held, the cursor becomes the reference point.
        EXPECT_EQ(refX == c.x && refY == c.y, !c.moves) << c.x << "," << c.y;
    }
    // A reference point still at (0, 0), or auto-pan off, never moves it.
    int refX = 0, refY = 0;
    EXPECT_EQ(AutoPanStep(r, kDesk, 900, 700, 12, true, refX, refY), r);
    EXPECT_EQ(refX, 900);
    EXPECT_EQ(AutoPanStep(r, kDesk, 900, 700, 12, false, refX, refY), r);
    EXPECT_NE(AutoPanStep(r, kDesk, 900, 700, 12, true, refX, refY), r);
}
