/*
 * Checks the window list and the single-window queries against real windows on the X display. Each
 * test creates its windows, changes them through Xlib, and only then asks the screen library,
 * taking a new list after every change. Other clients may have windows there too, so the tests
 * look up their own by id with IndexOf and compare positions instead of expecting an exact list.
 */
#include "XTestSupport.h"
#include "WindowList.h"

#include <X11/Xatom.h>
#include <algorithm>

using screen::WindowInfo;
using screentest::ColourWindow;

namespace {

// Gives the position of `w`, or -1 when it is not listed. Among top-level windows a smaller
// position means nearer the top.
int IndexOf(const std::vector<WindowInfo>& list, Window w)
{
    const auto it = std::find_if(list.begin(), list.end(), [w](const WindowInfo& i) { return i.id == w; });
    return it == list.end() ? -1 : int(it - list.begin());
}

} // namespace

TEST(WindowListTest, StackingOrderVisibilityAndRoot)
{
    REQUIRE_DISPLAY(conn);
    ColourWindow lower(*conn, 400, 100, 80, 60, 0x112233);
    // Overlaps `lower` and is shown after it, so it starts above it.
    ColourWindow upper(*conn, 420, 110, 80, 60, 0x445566);
    lower.Show();
    upper.Show();

    auto list = screen::ListWindows(*conn);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().id, conn->Root());
    const int iLower = IndexOf(list, lower.Id()), iUpper = IndexOf(list, upper.Id());
    ASSERT_GE(iLower, 0);
    ASSERT_GE(iUpper, 0);
    EXPECT_LT(iUpper, iLower) << "the topmost window comes first";
    const WindowInfo& info = list[size_t(iLower)];
    EXPECT_TRUE(info.topLevel);
    EXPECT_TRUE(info.viewable);
    EXPECT_TRUE(info.overrideRedirect);
    EXPECT_EQ(info.className, "ScreenTest");
    // A rectangle holds left, top, right and bottom: 400 + 80 = 480 and 100 + 60 = 160.
    EXPECT_EQ(info.rect, (screen::Rect{400, 100, 480, 160}));

    // Raising `lower` must swap the two positions, which shows that the order follows the stacking
    // and not the creation.
    XRaiseWindow(conn->Display(), lower.Id());
    conn->Sync();
    list = screen::ListWindows(*conn);
    EXPECT_LT(IndexOf(list, lower.Id()), IndexOf(list, upper.Id()));

    // An unmapped window stays in the list and only loses `viewable`.
    upper.Hide();
    list = screen::ListWindows(*conn);
    const int hidden = IndexOf(list, upper.Id());
    ASSERT_GE(hidden, 0);
    EXPECT_FALSE(list[size_t(hidden)].viewable);
}

TEST(WindowListTest, ChildrenFollowTheirParentWithRootCoordinates)
{
    REQUIRE_DISPLAY(conn);
    ColourWindow parent(*conn, 50, 400, 100, 100, 0x222222);
    ::Display* d = conn->Display();
    const Window child = XCreateSimpleWindow(d, parent.Id(), 10, 20, 30, 30, 2, 0, 0xFFFFFF);
    const Window hiddenChild = XCreateSimpleWindow(d, parent.Id(), 60, 60, 10, 10, 0, 0, 0);
    // A mapped child becomes viewable only once its parent is mapped too. Mapping it first means
    // that it is ready when Show() returns. hiddenChild is never mapped.
    XMapWindow(d, child);
    parent.Show();

    const auto list = screen::ListWindows(*conn, {.titles = false, .maxDepth = 32});
    const int ip = IndexOf(list, parent.Id()), ic = IndexOf(list, child), ih = IndexOf(list, hiddenChild);
    ASSERT_GE(ip, 0);
    ASSERT_GT(ic, ip);
    ASSERT_GT(ih, ip);
    EXPECT_EQ(list[size_t(ic)].depth, 1);
    EXPECT_EQ(list[size_t(ic)].parent, parent.Id());
    // Left is 50 + 10 = 60 and top 400 + 20 = 420. The border counts on both sides, so the width
    // is 30 + 2 * 2 = 34, giving 94 and 454.
    EXPECT_EQ(list[size_t(ic)].rect, (screen::Rect{60, 420, 94, 454})); // border of 2 included
    EXPECT_TRUE(list[size_t(ic)].viewable);
    EXPECT_FALSE(list[size_t(ih)].viewable);

    // The point (75, 435) lies inside the child: false stops at the top-level window, true goes
    // down to the child. (52, 402) misses the child, so even true gives the parent.
    EXPECT_EQ(screen::WindowAt(*conn, 75, 435, false), parent.Id());
    EXPECT_EQ(screen::WindowAt(*conn, 75, 435, true), child);
    EXPECT_EQ(screen::WindowAt(*conn, 52, 402, true), parent.Id());
    EXPECT_EQ(screen::TopLevelOf(*conn, child), parent.Id());
    EXPECT_EQ(screen::WindowRect(*conn, child), (screen::Rect{60, 420, 94, 454}));
    XDestroyWindow(d, child);
    XDestroyWindow(d, hiddenChild);
    conn->Sync();
    EXPECT_FALSE(screen::WindowRect(*conn, child).has_value());
}

TEST(WindowListTest, MinimisedByWmStateOrNetWmStateAndTitles)
{
    REQUIRE_DISPLAY(conn);
    ::Display* d = conn->Display();
    ColourWindow iconic(*conn, 600, 600, 20, 20, 0);
    ColourWindow hidden(*conn, 630, 600, 20, 20, 0);
    ColourWindow normal(*conn, 660, 600, 20, 20, 0);
    const Atom wmState = XInternAtom(d, "WM_STATE", False);
    // Xlib takes 32-bit property data as an array of long, even where long has 64 bits. The 3 is
    // the ICCCM's iconic state, the 0 means no icon window.
    const long iconicState[2] = {3, 0};
    XChangeProperty(d, iconic.Id(), wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(iconicState), 2);
    const Atom netState = XInternAtom(d, "_NET_WM_STATE", False);
    const long hiddenAtom = long(XInternAtom(d, "_NET_WM_STATE_HIDDEN", False));
    XChangeProperty(d, hidden.Id(), netState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&hiddenAtom), 1);
    XStoreName(d, normal.Id(), "Plain title");
    conn->Sync();

    const auto list = screen::ListWindows(*conn, {.titles = true});
    EXPECT_TRUE(list[size_t(IndexOf(list, iconic.Id()))].minimised);
    EXPECT_TRUE(list[size_t(IndexOf(list, hidden.Id()))].minimised);
    // None of the three windows is mapped, so this one shows that being unmapped alone does not
    // count as minimised.
    const WindowInfo& n = list[size_t(IndexOf(list, normal.Id()))];
    EXPECT_FALSE(n.minimised);
    EXPECT_EQ(n.title, "Plain title");
}

TEST(WindowListTest, ActiveWindowFollowsTheFocus)
{
    REQUIRE_DISPLAY(conn);
    screentest::InputLock inputLock; // the focus decides where keys go
    ColourWindow win(*conn, 700, 50, 20, 20, 0);
    win.Show();
    // X refuses the focus to a window that is not viewable, hence Show() first.
    XSetInputFocus(conn->Display(), win.Id(), RevertToParent, CurrentTime);
    conn->Sync();
    EXPECT_EQ(screen::ActiveWindow(*conn), win.Id());
}
