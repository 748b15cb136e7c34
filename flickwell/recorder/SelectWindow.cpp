/*
 * Lets the user point at what to record on a still picture that covers the virtual screen. The
 * base window grabs mouse and keyboard when shown, paints picture, hint and frame, and turns
 * Escape or the right button into Cancelled; the picker moves the frame with the pointer and emits
 * Picked on the left button's release. Frames and hints are kept in window coordinates, while the
 * window list and the emitted rectangle are in screen coordinates, so the virtual screen's origin
 * is added or subtracted where the two meet.
 */
#include "SelectWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#ifdef FLICKWELL_HAVE_SCREEN
#include "VirtualScreen.h"
#include "WindowList.h"
#endif

namespace flickwell {

namespace {

// Exclusive-or with this colour shows on light and dark screens alike.
const QColor kFrameColour(0xFF, 0xFF, 0x00);

QRect ToQRect(const PickRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

const char* const kCancelHint = "Esc or right click cancels.";

} // namespace

QString RegionHint()
{
    return QString("Drag a rectangle around the area to record.  ") + kCancelHint;
}

QString WindowHint()
{
    return QString("Click the window to record.  ") + kCancelHint;
}

QString FixedHint(const QSize& size)
{
    return QString("Click to place the %1 x %2 area to record.  ").arg(size.width()).arg(size.height()) + kCancelHint;
}

CSelectionWnd::CSelectionWnd(const QRect& virtualScreen, QImage frozen, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                          Qt::X11BypassWindowManagerHint),
      vs_(virtualScreen), frozen_(std::move(frozen))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Moves must arrive with no button held, since the window picker's frame follows the pointer
    // before any click.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setGeometry(vs_);
}

CSelectionWnd::~CSelectionWnd()
{
    // Another widget may have taken the grab since showEvent, so it is released only if this
    // window still holds it.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    if (QWidget::keyboardGrabber() == this)
        releaseKeyboard();
}

void CSelectionWnd::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    raise();
    grabMouse();
    // The window bypasses the window manager and is never activated: Escape
    // reaches it only through a grab.
    grabKeyboard();
}

void CSelectionWnd::SetHint(const QString& hint)
{
    // Taken before the text changes, because HintRect measures hint_; a shorter new hint would
    // otherwise leave the ends of the old one on screen.
    const QRect old = HintRect();
    hint_ = hint;
    update(old);
    update(HintRect());
}

QRect CSelectionWnd::HintRect() const
{
    if (hint_.isEmpty())
        return QRect();
    const QFontMetrics fm(font());
    const int w = fm.horizontalAdvance(hint_) + 24, h = fm.height() + 12;
    // At the top of the primary screen, where the user looks first.
    const QScreen* primary = QGuiApplication::primaryScreen();
    // Screen to window coordinates: with the virtual screen starting at x = -1920, a primary
    // screen at 0 lies at 1920 in this window.
    const QRect screen = primary ? primary->geometry().translated(-vs_.topLeft()) : rect();
    return QRect(screen.left() + (screen.width() - w) / 2, screen.top() + 16, w, h);
}

void CSelectionWnd::SetFrame(const QRect& r, int thickness)
{
    if (r == frame_ && thickness == thickness_)
        return;
    const QRect old = frame_;
    frame_ = r;
    thickness_ = thickness;
    // Only the strips under the old and the new frame need painting again.
    update(old.adjusted(-1, -1, 1, 1));
    update(frame_.adjusted(-1, -1, 1, 1));
}

void CSelectionWnd::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    if (frozen_.isNull())
        p.fillRect(e->rect(), Qt::black);
    else
        p.drawImage(e->rect(), frozen_, e->rect());
    const QRect hint = HintRect();
    if (hint.intersects(e->rect())) {
        p.fillRect(hint, QColor(0, 0, 0, 200));
        p.setPen(Qt::white);
        p.drawText(hint, Qt::AlignCenter, hint_);
    }
    if (frame_.width() <= 1 || frame_.height() <= 1)
        return;
    // White under the frame turns blue and black turns yellow. The picture was painted again
    // above, so the exclusive-or starts from fresh pixels each time instead of undoing the last
    // frame.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(kFrameColour, 1));
    // Each pass draws an outline one pixel further in: thickness 4 on a frame 100 wide gives
    // outlines 100, 98, 96 and 94 wide. A small frame runs out of room and stops early.
    for (int i = 0; i < thickness_; ++i) {
        const QRect r = frame_.adjusted(i, i, -i, -i);
        if (r.width() <= 1 || r.height() <= 1)
            break;
        // Exclusive right and bottom: the outline's last pixels are right-1, bottom-1.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void CSelectionWnd::Cancel()
{
    SetFrame(QRect(), thickness_);
    emit Cancelled();
}

void CSelectionWnd::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton)
        Cancel();
}

void CSelectionWnd::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        Cancel();
        return;
    }
    QWidget::keyPressEvent(e);
}

QRect ScreenVirtualRect()
{
#ifdef FLICKWELL_HAVE_SCREEN
    if (auto c = screen::Connection::Open()) {
        const screen::VirtualScreen vs = screen::GetVirtualScreen(*c);
        if (vs.cx > 0 && vs.cy > 0)
            return QRect(vs.x, vs.y, vs.cx, vs.cy);
    }
#endif
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect(0, 0, 640, 480);
}

// The windows that can be picked, top of the stacking order first.
std::vector<PickRecord> ListPickableWindows(const QRect& vs)
{
    std::vector<PickRecord> list;
#ifdef FLICKWELL_HAVE_SCREEN
    if (auto c = screen::Connection::Open()) {
        for (const screen::WindowInfo& w : screen::ListWindows(*c)) {
            PickRecord r;
            r.window = w.id;
            r.parentWindow = w.parent;
            r.rect = {w.rect.left, w.rect.top, w.rect.right, w.rect.bottom};
            r.visible = w.viewable && !w.inputOnly;
            r.minimised = w.minimised;
            r.className = w.className;
            // Menus and drop-downs bypass the window manager; they are what the
            // user points at when one is open.
            if (w.overrideRedirect && w.topLevel && w.viewable)
                r.flags |= kPickMenu;
            list.push_back(std::move(r));
        }
        return list;
    }
#endif
    // Without a window list the desktop is the one window there is.
    PickRecord desktop;
    // QRect's right() is left + width - 1, while PickRect excludes its right edge: a screen 1920
    // wide at 0 has right() 1919 and gets 1920 here.
    desktop.rect = {vs.left(), vs.top(), vs.right() + 1, vs.bottom() + 1};
    list.push_back(desktop);
    return list;
}

// ---- window picker ----

CSelectWindow::CSelectWindow(const QRect& virtualScreen, QImage frozen, std::vector<PickRecord> windows, QWidget* parent)
    : CSelectionWnd(virtualScreen, std::move(frozen), parent), windows_(std::move(windows))
{
    PrepareForSelection(windows_);
    SetHint(WindowHint());
}

void CSelectWindow::SetFixed(const QSize& size)
{
    fixed_ = true;
    fixedSize_ = size;
    SetHint(FixedHint(size));
}

// `window` is written only when a window is hit. In fixed mode, or with no window under the
// pointer, the caller's value stays; in the second case the frame shown now is returned, so it
// does not vanish between windows.
QRect CSelectWindow::FrameAt(int x, int y, unsigned long* window) const
{
    const QRect& vs = VirtualScreen();
    if (fixed_)
        return ToQRect(PlaceFixed(x, y, fixedSize_.width(), fixedSize_.height(), vs.width(), vs.height()));
    const int i = PickWindowAt(windows_, x + vs.x(), y + vs.y());
    if (i < 0)
        return Frame();
    if (window)
        *window = windows_[size_t(i)].window;
    const PickRect screen{vs.x(), vs.y(), vs.x() + vs.width(), vs.y() + vs.height()};
    return ToQRect(windows_[size_t(i)].rect.Intersect(screen).Offset(-vs.x(), -vs.y()));
}

void CSelectWindow::mouseMoveEvent(QMouseEvent* e)
{
    // The pointer's position at creation is not a move of the user's.
    if (skipFirstMove_) {
        skipFirstMove_ = false;
        // Fixed mode uses even the first move, so its rectangle shows up at once at the pointer.
        if (!fixed_)
            return;
    }
    const QPoint p = e->position().toPoint();
    SetFrame(FrameAt(p.x(), p.y()), fixed_ ? 2 : 4);
}

void CSelectWindow::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint p = e->position().toPoint();
    unsigned long window = 0;
    // Worked out anew from the release point, so a click with no counted move before it still
    // picks the window under the pointer; `window` stays 0 in fixed mode.
    const QRect r = FrameAt(p.x(), p.y(), &window);
    SetFrame(QRect(), 1);
    emit Picked(r.translated(VirtualScreen().topLeft()), window);
}

} // namespace flickwell
