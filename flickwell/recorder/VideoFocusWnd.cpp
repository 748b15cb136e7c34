/*
 * Draws a coloured frame as a topmost window that takes no focus and whose mask cuts out the
 * middle. HighlightRect() places the frame and remembers rectangle and width, so Redraw() can
 * change the width alone. Given a recorder, the window passes left-button drags to its callbacks
 * as screen points and does not move itself. The Post* calls queue the same operations for the
 * window thread.
 */
#include "VideoFocusWnd.h"

#include "WindowThreadQueue.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace flickwell {

namespace {

constexpr Qt::WindowFlags kFlags = Qt::Window | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                   Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus;

QColor FromColorref(int c)
{
    // Red sits in the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

CVideoFocusWnd::CVideoFocusWnd(int colorref, QWidget* parent) : QWidget(parent, kFlags), colour_(FromColorref(colorref))
{
    setObjectName("CVideoFocusWnd");
    setAttribute(Qt::WA_ShowWithoutActivating);
    // paintEvent() fills the whole exposed area, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(1, 1);
}

CVideoFocusWnd::CVideoFocusWnd(int colorref, DragSink recorder, QWidget* parent) : CVideoFocusWnd(colorref, parent)
{
    hasRecorder_ = true;
    recorder_ = std::move(recorder);
}

QRegion CVideoFocusWnd::HollowRegion(const QRect& outer, int width)
{
    // A 100 x 80 outer rectangle with width 3 loses a 94 x 74 middle.
    return QRegion(outer).subtracted(QRegion(outer.adjusted(width, width, -width, -width)));
}

bool CVideoFocusWnd::HighlightRect(const QRect& rect, int width)
{
    // A hidden frame has to be shown again even if its rectangle and width are unchanged.
    if (isVisible() && rect == highlighted_ && width == width_)
        return false;
    highlighted_ = rect;
    width_ = width;
    hide();
    // The border lies outside the rectangle: 100 x 50 at (10, 10) with width 3 gives a 106 x 56
    // window at (7, 7).
    const QRect outer = rect.adjusted(-width, -width, width, width);
    setGeometry(outer);
    // A mask uses window coordinates, so the rectangle is moved to the origin.
    setMask(HollowRegion(QRect(QPoint(0, 0), outer.size()), width));
    show();
    raise();
    return true;
}

void CVideoFocusWnd::Redraw(int width)
{
    if (isVisible())
        HighlightRect(highlighted_, width);
}

void CVideoFocusWnd::SetColour(int colorref)
{
    colour_ = FromColorref(colorref);
    update();
}

void CVideoFocusWnd::OnBlink(bool borderOn)
{
    borderOn_ = borderOn;
    // The phase starts true, so the first call with borderOn false paints black, the second the
    // colour.
    blinkPhase_ = !blinkPhase_;
    update();
}

void CVideoFocusWnd::MoveBy(int dx, int dy, bool show)
{
    move(pos() + QPoint(dx, dy));
    setVisible(show);
}

// The capture thread's calls go through the window-thread queue, whose lock
// hands their values over where the thread checker sees it; a window gone
// by then is left alone.
void CVideoFocusWnd::PostHighlight(const QRect& rect, int width)
{
    PostToWindowThread([w = QPointer<CVideoFocusWnd>(this), rect, width] {
        if (w)
            w->HighlightRect(rect, width);
    });
}

void CVideoFocusWnd::PostShow(bool show)
{
    PostToWindowThread([w = QPointer<CVideoFocusWnd>(this), show] {
        if (w)
            w->setVisible(show);
    });
}

void CVideoFocusWnd::PostBlink(bool borderOn)
{
    PostToWindowThread([w = QPointer<CVideoFocusWnd>(this), borderOn] {
        if (w)
            w->OnBlink(borderOn);
    });
}

void CVideoFocusWnd::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.fillRect(e->rect(), hasRecorder_ && PaintsBlack() ? QColor(Qt::black) : colour_);
}

void CVideoFocusWnd::mousePressEvent(QMouseEvent* e)
{
    if (!hasRecorder_ || e->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    // The frame is thin; the grab keeps moves and the release coming once the pointer has left it.
    grabMouse();
    if (recorder_.begin)
        recorder_.begin(e->globalPosition().toPoint());
}

void CVideoFocusWnd::mouseMoveEvent(QMouseEvent* e)
{
    if (dragging_ && recorder_.move)
        recorder_.move(e->globalPosition().toPoint());
}

void CVideoFocusWnd::mouseReleaseEvent(QMouseEvent* e)
{
    if (!dragging_ || e->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    releaseMouse();
    if (recorder_.end)
        recorder_.end(e->globalPosition().toPoint());
    raise();
}

} // namespace flickwell
