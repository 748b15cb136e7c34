// The pickers' tables (which window is under the pointer, where the fixed
// rectangle lands, the dragged band) and the selection windows driven by
// synthetic mouse input.
#include "SelectRegion.h"
#include "SelectWindow.h"
#include "SelectionPick.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {
// A key press straight to a widget; here, before Xlib's headers make
// KeyPress a number.
void Key(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
}
} // namespace

#ifdef FLICKWELL_HAVE_SCREEN
#include "XConnection.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

using namespace flickwell;

namespace {

// Synthetic mouse input straight to a widget.
void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::NoButton,
           Qt::MouseButtons held = Qt::NoButton)
{
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void Press(QWidget* w, Qt::MouseButton b, QPoint p) { Mouse(w, QEvent::MouseButtonPress, p, b, b); }
void Release(QWidget* w, Qt::MouseButton b, QPoint p) { Mouse(w, QEvent::MouseButtonRelease, p, b); }
void Move(QWidget* w, QPoint p, Qt::MouseButtons held = Qt::NoButton) { Mouse(w, QEvent::MouseMove, p, Qt::NoButton, held); }
void Click(QWidget* w, Qt::MouseButton b, QPoint p) { Press(w, b, p); Release(w, b, p); }

// What a selection window reported.
struct Spy {
    std::vector<std::pair<QRect, quint64>> picked;
    int cancelled = 0;
    explicit Spy(CSelectionWnd* w)
    {
        QObject::connect(w, &CSelectionWnd::Picked, [this](QRect r, quint64 id) { picked.emplace_back(r, id); });
        QObject::connect(w, &CSelectionWnd::Cancelled, [this] { ++cancelled; });
    }
};

PickRecord Win(unsigned long id, unsigned long parent, PickRect r, bool visible = true, bool minimised = false,
               unsigned flags = 0)
{
    PickRecord p;
    p.window = id;
    p.parentWindow = parent;
    p.rect = r;
    p.visible = visible;
    p.minimised = minimised;
    p.flags = flags;
    return p;
}

// Top of the stack first, each followed by its descendants; the desktop last.
std::vector<PickRecord> Desktop()
{
    std::vector<PickRecord> l = {
        Win(10, 0, {100, 100, 300, 300}),               // top window
        Win(11, 10, {110, 110, 200, 200}),              //   child
        Win(12, 11, {120, 120, 150, 150}),              //     grandchild
        Win(13, 10, {250, 250, 400, 400}),              //   child sticking out of its parent
        Win(20, 0, {0, 0, 500, 500}),                   // window below
        Win(21, 20, {400, 400, 450, 450}, false),       //   hidden child
        Win(22, 21, {410, 410, 440, 440}),              //     its child
        Win(30, 0, {600, 0, 700, 100}, true, true),     // minimised window
        Win(31, 30, {600, 0, 650, 50}),                 //   its child
        Win(1, 0, {0, 0, 800, 600}),                    // desktop
    };
    PrepareForSelection(l);
    return l;
}

unsigned long PickedAt(const std::vector<PickRecord>& l, int x, int y)
{
    const int i = PickWindowAt(l, x, y);
    return i < 0 ? 0 : l[size_t(i)].window;
}

} // namespace

TEST(SelectPick, PicksTheDeepestVisibleWindowUnderThePoint)
{
    const auto l = Desktop();
    struct Case {
        int x, y;
        unsigned long expected;
    } cases[] = {
        {130, 130, 12},  // grandchild of the top window
        {180, 180, 11},  // child only
        {290, 105, 10},  // top window itself
        {350, 350, 20},  // the child outside its parent is not picked there
        {260, 260, 13},  // ... but inside its parent it is
        {420, 420, 20},  // hidden child and its child never picked
        {620, 20, 30},   // minimised window yes, its child no
        {750, 550, 1},   // desktop
    };
    for (const Case& c : cases)
        EXPECT_EQ(PickedAt(l, c.x, c.y), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(PickWindowAt(l, 900, 900), -1);
}

TEST(SelectPick, AnOpenMenuWinsOverTheWindowBelow)
{
    auto l = Desktop();
    l.insert(l.begin() + 4, Win(40, 0, {120, 120, 220, 260}, true, false, kPickMenu));
    PrepareForSelection(l);
    EXPECT_EQ(PickedAt(l, 130, 130), 40u);
    EXPECT_EQ(PickedAt(l, 290, 105), 10u);
}

TEST(SelectPick, FixedRectangleStaysOnTheScreen)
{
    const int cx = 800, cy = 600;
    struct Case {
        int x, y;
        PickRect expected;
    } cases[] = {
        {400, 300, {350, 250, 450, 350}},
        {0, 0, {0, 0, 100, 100}},
        {799, 0, {700, 0, 800, 100}},
        {0, 599, {0, 500, 100, 600}},
        {799, 599, {700, 500, 800, 600}},
        {-50, 700, {0, 500, 100, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceFixed(c.x, c.y, 100, 100, cx, cy), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(PlaceFixed(5, 6, 1, 1, cx, cy), (PickRect{5, 6, 6, 7}));
    EXPECT_EQ(PlaceFixed(10, 10, 7, 7, cx, cy), (PickRect{7, 7, 14, 14}));
}

TEST(SelectPick, BandIsTheSameWhicheverWayItIsDragged)
{
    EXPECT_EQ(SpanRect(10, 20, 110, 70), (PickRect{10, 20, 110, 70}));
    EXPECT_EQ(SpanRect(110, 70, 10, 20), (PickRect{10, 20, 110, 70}));
    EXPECT_EQ(SpanRect(110, 20, 10, 70), (PickRect{10, 20, 110, 70}));
}

TEST(SelectPick, SizeCursorShowsTheNumbers)
{
    EXPECT_NE(MakeSizeCursor(120, 80), MakeSizeCursor(121, 80));
    EXPECT_NE(MakeSizeCursor(120, 80), MakeSizeCursor(120, 81));
    EXPECT_EQ(MakeSizeCursor(100000, 5), MakeSizeCursor(99999, 5));
    EXPECT_EQ(MakeSizeCursor(-1, 5), MakeSizeCursor(99999, 5));
    // A "1" (centre column of the glyph) at the right of the width band.
    const SizeCursorBits one = MakeSizeCursor(1, 0);
    EXPECT_TRUE(one[19] & (1u << (31 - 30)));
}

TEST(SelectRegionWnd, DragGivesTheRectangleAndItsSize)
{
    CSelectRegion band(QRect(-100, 0, 800, 600), QImage());
    Spy spy(&band);
    Press(&band, Qt::LeftButton, QPoint(300, 200));
    Move(&band, QPoint(150, 120), Qt::LeftButton);
    EXPECT_EQ(band.Frame(), QRect(150, 120, 150, 80));
    EXPECT_EQ(band.ShownSize(), QSize(150, 80));
    Release(&band, Qt::LeftButton, QPoint(150, 120));
    ASSERT_EQ(spy.picked.size(), 1u);
    // Handed over in screen coordinates: the virtual screen starts left of 0.
    EXPECT_EQ(spy.picked[0].first, QRect(50, 120, 150, 80));
    EXPECT_TRUE(band.Frame().isEmpty());
}

TEST(SelectRegionWnd, RightButtonCancels)
{
    CSelectRegion band(QRect(0, 0, 800, 600), QImage());
    Spy spy(&band);
    Press(&band, Qt::LeftButton, QPoint(10, 10));
    Press(&band, Qt::RightButton, QPoint(50, 50));
    EXPECT_EQ(spy.cancelled, 1);
    EXPECT_TRUE(spy.picked.empty());
}

// Escape cancels every way of pointing, mid-band too, and each shows a short
// hint of how to place or cancel.
TEST(SelectRegionWnd, EscapeCancelsAndAHintSaysHow)
{
    CSelectRegion band(QRect(0, 0, 800, 600), QImage());
    CSelectWindow picker(QRect(0, 0, 800, 600), QImage(), {Win(1, 0, {0, 0, 800, 600})});
    CSelectWindow fixed(QRect(0, 0, 800, 600), QImage(), {Win(1, 0, {0, 0, 800, 600})});
    fixed.SetFixed(QSize(320, 240));
    EXPECT_EQ(band.Hint(), RegionHint());
    EXPECT_EQ(picker.Hint(), WindowHint());
    EXPECT_EQ(fixed.Hint(), FixedHint(QSize(320, 240)));
    EXPECT_TRUE(fixed.Hint().contains("320 x 240")) << fixed.Hint().toStdString();
    for (CSelectionWnd* w : {static_cast<CSelectionWnd*>(&band), static_cast<CSelectionWnd*>(&picker),
                             static_cast<CSelectionWnd*>(&fixed)}) {
        EXPECT_TRUE(w->Hint().contains("Esc")) << w->Hint().toStdString();
        EXPECT_TRUE(w->rect().contains(w->HintRect())) << "the hint shows on the screen";
        Spy spy(w);
        Press(w, Qt::LeftButton, QPoint(10, 10));
        Key(w, Qt::Key_A, "a");
        EXPECT_EQ(spy.cancelled, 0) << "only Escape cancels";
        Key(w, Qt::Key_Escape);
        EXPECT_EQ(spy.cancelled, 1);
        EXPECT_TRUE(spy.picked.empty());
        EXPECT_TRUE(w->Frame().isEmpty());
    }
    EXPECT_FALSE(band.Dragging());
}

TEST(SelectWindowWnd, ClickPicksTheWindowUnderThePointer)
{
    std::vector<PickRecord> l = {Win(10, 0, {100, 100, 300, 300}), Win(1, 0, {0, 0, 800, 600})};
    CSelectWindow picker(QRect(0, 0, 800, 600), QImage(), l);
    Spy spy(&picker);
    Move(&picker, QPoint(5, 5)); // the move at creation is skipped
    Move(&picker, QPoint(150, 150));
    EXPECT_EQ(picker.Frame(), QRect(100, 100, 200, 200));
    EXPECT_EQ(picker.FrameThickness(), 4);
    Click(&picker, Qt::LeftButton, QPoint(150, 150));
    ASSERT_EQ(spy.picked.size(), 1u);
    EXPECT_EQ(spy.picked[0].first, QRect(100, 100, 200, 200));
    EXPECT_EQ(spy.picked[0].second, 10u);
}

TEST(SelectWindowWnd, FixedModeKeepsTheRectangleOnTheScreen)
{
    CSelectWindow picker(QRect(0, 0, 800, 600), QImage(), {Win(1, 0, {0, 0, 800, 600})});
    picker.SetFixed(QSize(320, 240));
    Spy spy(&picker);
    Click(&picker, Qt::LeftButton, QPoint(790, 590));
    ASSERT_EQ(spy.picked.size(), 1u);
    EXPECT_EQ(spy.picked[0].first, QRect(480, 360, 320, 240));
}

#ifdef FLICKWELL_HAVE_SCREEN
// The real window list of the X server: a window we map is what a click on it picks.
TEST(SelectWindowWnd, PicksAnXWindowFromTheServersList)
{
    auto conn = screen::Connection::Open();
    if (!conn)
        GTEST_SKIP() << "no X display (DISPLAY unset or unreachable)";
    ::Display* d = conn->Display();
    XSetWindowAttributes a{};
    a.override_redirect = False;
    a.background_pixel = 0x336699;
    const Window w = XCreateWindow(d, conn->Root(), 210, 170, 120, 90, 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWBackPixel, &a);
    XMapRaised(d, w);
    XSync(d, False);
    const QRect vs = ScreenVirtualRect();
    std::vector<PickRecord> windows = ListPickableWindows(vs);
    CSelectWindow picker(vs, QImage(), windows);
    Spy spy(&picker);
    Click(&picker, Qt::LeftButton, QPoint(250, 200) - vs.topLeft());
    XDestroyWindow(d, w);
    XSync(d, False);
    ASSERT_EQ(spy.picked.size(), 1u);
    EXPECT_EQ(spy.picked[0].second, uint64_t(w));
    EXPECT_EQ(spy.picked[0].first, QRect(210, 170, 120, 90));
}
#endif
