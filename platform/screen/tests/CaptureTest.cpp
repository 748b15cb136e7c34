#include "XTestSupport.h"
#include "ScreenFrame.h"
#include "ScreenGrabber.h"
#include "VirtualScreen.h"

#include <cstring>
#include <vector>

using screen::Rect;
using screentest::ColourWindow;

namespace {

// Counts the pixels of a 24/32-bit picture inside the view rectangle that
// differ from (b, g, r).
int Mismatches(const dib::Dib& p, const Rect& view, uint8_t b, uint8_t g, uint8_t r)
{
    const int bpp = p.Bits() / 8;
    int bad = 0;
    for (int y = view.top; y < view.bottom; ++y)
        for (int x = view.left; x < view.right; ++x) {
            const uint8_t* px = p.ViewRow(y) + size_t(x) * bpp;
            bad += px[0] != b || px[1] != g || px[2] != r;
        }
    return bad;
}

} // namespace

TEST(VirtualScreenTest, CoversTheWholeDisplay)
{
    REQUIRE_DISPLAY(conn);
    const screen::VirtualScreen vs = screen::GetVirtualScreen(*conn);
    ::Display* d = conn->Display();
    EXPECT_EQ(vs.x, 0);
    EXPECT_EQ(vs.y, 0);
    EXPECT_EQ(vs.cx, DisplayWidth(d, conn->ScreenNumber()));
    EXPECT_EQ(vs.cy, DisplayHeight(d, conn->ScreenNumber()));
    const screen::MonitorList monitors = screen::Monitors(*conn);
    for (const Rect& m : monitors.monitors)
        EXPECT_EQ(m.Intersect(vs.Bounds()), m) << "a monitor lies outside the union";
}

TEST(GrabberTest, WindowOfKnownColourAtBothDepths)
{
    REQUIRE_DISPLAY(conn);
    ColourWindow win(*conn, 101, 77, 62, 41, 0x3366CC);
    win.Show();
    screen::Grabber grabber(*conn);
    for (int bits : {24, 32}) {
        dib::Dib shot;
        ASSERT_TRUE(grabber.Grab({101, 77, 163, 118}, shot, bits)) << bits;
        EXPECT_EQ(shot.Width(), 62);
        EXPECT_EQ(shot.Height(), 41);
        EXPECT_EQ(shot.Bits(), bits);
        EXPECT_EQ(Mismatches(shot, {0, 0, 62, 41}, 0xCC, 0x66, 0x33), 0) << bits;
    }
    // A larger area: the window sits at its place, bottom-up rows or not.
    dib::Dib around;
    ASSERT_TRUE(grabber.Grab({91, 67, 183, 128}, around, 24));
    EXPECT_EQ(Mismatches(around, {10, 10, 72, 51}, 0xCC, 0x66, 0x33), 0);
    const uint8_t* corner = around.ViewRow(9) + 9 * 3;
    EXPECT_FALSE(corner[0] == 0xCC && corner[1] == 0x66 && corner[2] == 0x33);

    dib::Dib byWindow;
    ASSERT_TRUE(grabber.GrabWindow(win.Id(), byWindow, 32));
    EXPECT_EQ(byWindow.Width(), 62);
    EXPECT_EQ(Mismatches(byWindow, {0, 0, 62, 41}, 0xCC, 0x66, 0x33), 0);
}

TEST(GrabberTest, AreaOffTheScreenComesOutBlackAndTargetsClip)
{
    REQUIRE_DISPLAY(conn);
    ColourWindow win(*conn, 0, 0, 30, 20, 0x10E020);
    win.Show();
    screen::Grabber grabber(*conn);
    dib::Dib shot;
    ASSERT_TRUE(shot.Create(40, 30, 24));
    shot.Fill(1, 2, 3); // must be overwritten with black where off the screen
    ASSERT_TRUE(grabber.Grab({-10, -10, 30, 20}, shot, 24));
    EXPECT_EQ(Mismatches(shot, {0, 0, 40, 10}, 0, 0, 0), 0);
    EXPECT_EQ(Mismatches(shot, {0, 0, 10, 30}, 0, 0, 0), 0);
    EXPECT_EQ(Mismatches(shot, {10, 10, 40, 30}, 0x20, 0xE0, 0x10), 0);

    // GrabInto places the area and leaves the rest of the target alone.
    dib::Dib canvas;
    ASSERT_TRUE(canvas.Create(16, 16, 32));
    canvas.Fill(9, 9, 9);
    ASSERT_TRUE(grabber.GrabInto({0, 0, 30, 20}, canvas, 8, 4));
    EXPECT_EQ(Mismatches(canvas, {8, 4, 16, 16}, 0x20, 0xE0, 0x10), 0);
    EXPECT_EQ(Mismatches(canvas, {0, 0, 8, 16}, 9, 9, 9), 0);
    EXPECT_EQ(Mismatches(canvas, {0, 0, 16, 4}, 9, 9, 9), 0);

    EXPECT_FALSE(grabber.Grab({5, 5, 5, 9}, shot, 24));   // empty area
    EXPECT_FALSE(grabber.Grab({0, 0, 4, 4}, shot, 16));   // depth we do not make
}

TEST(GrabberTest, SizesChangeBetweenGrabs)
{
    REQUIRE_DISPLAY(conn);
    ColourWindow win(*conn, 200, 200, 50, 50, 0x808000);
    win.Show();
    screen::Grabber grabber(*conn);
    for (int side : {7, 50, 13, 1, 49}) {
        dib::Dib shot;
        ASSERT_TRUE(grabber.Grab({200, 200, 200 + side, 200 + side}, shot, 24)) << side;
        EXPECT_EQ(Mismatches(shot, {0, 0, side, side}, 0x00, 0x80, 0x80), 0) << side;
    }
}

TEST(XorFrameTest, SecondDrawingRestoresTheScreen)
{
    REQUIRE_DISPLAY(conn);
    ColourWindow win(*conn, 300, 300, 40, 40, 0x000000);
    win.Show();
    screen::Grabber grabber(*conn);
    const Rect frame{305, 305, 335, 335};
    screen::DrawXorFrame(*conn, frame, 2, 0x00FFFF);
    conn->Sync();
    dib::Dib shot;
    ASSERT_TRUE(grabber.Grab({300, 300, 340, 340}, shot, 24));
    EXPECT_EQ(Mismatches(shot, {5, 5, 35, 7}, 0xFF, 0xFF, 0x00), 0);   // two top lines
    EXPECT_EQ(Mismatches(shot, {5, 33, 35, 35}, 0xFF, 0xFF, 0x00), 0); // two bottom lines
    EXPECT_EQ(Mismatches(shot, {7, 7, 33, 33}, 0, 0, 0), 0);           // inside untouched
    screen::DrawXorFrame(*conn, frame, 2, 0x00FFFF);
    conn->Sync();
    ASSERT_TRUE(grabber.Grab({300, 300, 340, 340}, shot, 24));
    EXPECT_EQ(Mismatches(shot, {0, 0, 40, 40}, 0, 0, 0), 0);
}

// A grab left where the server wrote it shows the same pixels as a copied
// one, and stays as it was while it is held and the next grabs go elsewhere;
// what cannot be grabbed that way is refused, for the copying grab to do.
TEST(GrabberTest, SharedGrabsAreLentUntilLetGo)
{
    REQUIRE_DISPLAY(conn);
    ColourWindow first(*conn, 40, 30, 50, 20, 0x3366CC);
    first.Show();
    screen::Grabber grabber(*conn);
    if (!grabber.UsesShm())
        GTEST_SKIP() << "the server offers no shared memory";
    const Rect area{40, 30, 90, 50};
    screen::SharedFrame held;
    ASSERT_TRUE(grabber.GrabShared(area, held));
    ASSERT_EQ(held.view.width, 50);
    ASSERT_EQ(held.view.height, 20);
    ASSERT_EQ(held.view.bits, 32);
    dib::Dib copied;
    ASSERT_TRUE(grabber.Grab(area, copied, 32));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(std::memcmp(held.view.Row(y) + x * 4, copied.ViewRow(y) + x * 4, 3), 0) << x << "," << y;

    // The screen changes; the held grab does not.
    ColourWindow second(*conn, 40, 30, 50, 20, 0x10E020);
    second.Show();
    std::vector<screen::SharedFrame> more(3);
    for (auto& f : more) {
        ASSERT_TRUE(grabber.GrabShared(area, f));
        EXPECT_EQ(f.view.Row(5)[1], 0xE0);
    }
    EXPECT_EQ(held.view.Row(5)[0], 0xCC);
    EXPECT_EQ(held.view.Row(5)[1], 0x66);
    screen::SharedFrame fifth;
    EXPECT_FALSE(grabber.GrabShared(area, fifth)) << "every image is lent out";
    more.pop_back(); // let one go: it is grabbed into again
    EXPECT_TRUE(grabber.GrabShared(area, fifth));

    const screen::VirtualScreen vs = screen::GetVirtualScreen(*conn);
    screen::SharedFrame edge;
    EXPECT_FALSE(grabber.GrabShared({vs.cx - 10, 0, vs.cx + 10, 10}, edge)) << "partly off the screen";
    EXPECT_FALSE(grabber.GrabShared({0, 0, 0, 10}, edge));
}

// Images made ready before a take are the ones its grabs go through: the
// count asked for (no more than the limit), those already there counted.
TEST(GrabberTest, PreparedSharedImagesAreReusedUpToTheLimit)
{
    REQUIRE_DISPLAY(conn);
    screen::Grabber grabber(*conn);
    if (!grabber.UsesShm())
        GTEST_SKIP() << "the server offers no shared memory";
    grabber.SetSharedLimit(3);
    const Rect area{0, 0, 40, 20};
    EXPECT_TRUE(grabber.PrepareShared(area, 2));
    EXPECT_EQ(grabber.SharedImages(40, 20), 2u);
    EXPECT_TRUE(grabber.PrepareShared(area, 8)); // up to the limit
    EXPECT_EQ(grabber.SharedImages(40, 20), 3u);

    // Grabs of that size take those images; another size makes them over.
    std::vector<screen::SharedFrame> held(3);
    for (auto& f : held)
        ASSERT_TRUE(grabber.GrabShared(area, f));
    EXPECT_EQ(grabber.SharedImages(40, 20), 3u);
    screen::SharedFrame fourth;
    EXPECT_FALSE(grabber.GrabShared(area, fourth));
    EXPECT_FALSE(grabber.PrepareShared({0, 0, 30, 10}, 1)) << "every image is lent out";
    held.clear();
    EXPECT_TRUE(grabber.PrepareShared({0, 0, 30, 10}, 2));
    EXPECT_EQ(grabber.SharedImages(30, 10), 2u);
    EXPECT_EQ(grabber.SharedImages(40, 20), 1u);
}
