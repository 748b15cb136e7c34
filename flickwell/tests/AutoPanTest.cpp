// Auto-pan, one monitor pass at a time: the region follows the cursor by at
// most its speed, stays on the desktop, and the middle half is a dead zone;
// the monitor's passes driven with a fake pointer and keyboard.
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

namespace {

// A recorder whose region is prepared (no threads): the monitor's passes are
// driven by hand.
struct MonitorRig {
    std::unique_ptr<CRecorder> rec;
    explicit MonitorRig(bool autoPan, bool keyAudio = false, int speed = 12)
    {
        RecorderSetup setup;
        setup.autoPan = autoPan;
        setup.autoPanSpeed = speed;
        setup.keyAudio = keyAudio;
        rec = std::make_unique<CRecorder>(setup, [](int, const std::string&) {});
        EXPECT_TRUE(rec->PrepareArea(400, 300, 600, 400, kDesk));
    }
};

} // namespace

TEST(AutoPan, TheMonitorsPassesPanTheRegionAfterAFakePointer)
{
    MonitorRig rig(true);
    CRecorder& rec = *rig.rec;
    ASSERT_EQ(rec.Region(), (RegionRect{400, 300, 200, 100}));
    // The first pass only takes the pointer as the reference point.
    rec.MonitorPan(900, 350);
    EXPECT_EQ(rec.Region().left, 400);
    EXPECT_EQ(rec.CursorPosition(), std::make_pair(900, 350));

    // A pointer that keeps 100 pixels right of the region's centre pulls it
    // 12 pixels a pass, then comes to rest in the middle half.
    struct Pass {
        int x, y, left, top;
    } passes[] = {
        {600, 350, 412, 300}, {612, 350, 424, 300}, {624, 350, 436, 300}, // right by the speed
        {560, 350, 436, 300}, {500, 330, 436, 300}, {586, 375, 436, 300}, // the dead zone holds
        {590, 350, 448, 300}, {543, 350, 448, 300},                       // 4 outside, then inside
        {548, 426, 448, 312}, {548, 395, 448, 324},                       // down, x on the centre line
        {440, 370, 436, 320}, // outside to the left: left by the speed, up by the distance (4)
    };
    for (const Pass& p : passes) {
        rec.MonitorPan(p.x, p.y);
        const RegionRect r = rec.Region();
        EXPECT_EQ(r.left, p.left) << p.x << "," << p.y;
        EXPECT_EQ(r.top, p.top) << p.x << "," << p.y;
        EXPECT_EQ(r.width, 200);
        EXPECT_EQ(r.height, 100);
    }
    // Far to the bottom right the desktop's edge stops it.
    for (int pass = 0; pass < 200; ++pass)
        rec.MonitorPan(999, 799);
    EXPECT_EQ(rec.Region(), (RegionRect{800, 700, 200, 100}));

    // With auto-pan off the pointer is still shared, the region stays.
    MonitorRig still(false);
    for (int pass = 0; pass < 5; ++pass)
        still.rec->MonitorPan(990, 790);
    EXPECT_EQ(still.rec->Region(), (RegionRect{400, 300, 200, 100}));
    EXPECT_EQ(still.rec->CursorPosition(), std::make_pair(990, 790));
}

TEST(AutoPan, EveryKeyPressSoundsOnceAndASecondPressOfTheSameKeySoundsAgain)
{
    using screen::InputEdge;
    MonitorRig rig(false, true);
    CRecorder& rec = *rig.rec;
    // Raw presses: a quick press, release and press of one key in one pass.
    rec.MonitorEdges({{InputEdge::KeyDown, 38}, {InputEdge::KeyUp, 38}, {InputEdge::KeyDown, 38}});
    EXPECT_EQ(rec.KeysSounded(), 2);
    rec.MonitorEdges({{InputEdge::KeyUp, 38}, {InputEdge::ButtonDown, 1}, {InputEdge::ButtonUp, 1}});
    EXPECT_EQ(rec.KeysSounded(), 2) << "releases and clicks sound no key";

    // Compared between passes: a key held down sounds once, pressed again
    // after a release it sounds again.
    screen::KeyboardState snapshot{}, now{};
    now[65] = 1;
    rec.MonitorKeyboard(now, snapshot);
    EXPECT_EQ(rec.KeysSounded(), 3);
    rec.MonitorKeyboard(now, snapshot); // still held
    rec.MonitorKeyboard(now, snapshot);
    EXPECT_EQ(rec.KeysSounded(), 3);
    now[65] = 0;
    rec.MonitorKeyboard(now, snapshot);
    now[65] = 1;
    rec.MonitorKeyboard(now, snapshot);
    EXPECT_EQ(rec.KeysSounded(), 4);
    // The mouse buttons (codes 1 to 6) are no keys.
    now[1] = 1;
    rec.MonitorKeyboard(now, snapshot);
    EXPECT_EQ(rec.KeysSounded(), 4);

    // Without key sounds nothing is counted.
    MonitorRig silent(false, false);
    silent.rec->MonitorEdges({{InputEdge::KeyDown, 38}});
    EXPECT_EQ(silent.rec->KeysSounded(), 0);
}
