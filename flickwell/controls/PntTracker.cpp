/*
 * Turns mouse positions in the window into a selection rectangle in picture pixels, and paints
 * that selection's frame. The constructor fixes what is pulled and where the pull began; TrackTo
 * then works out the window rectangle afresh from that start, so no error builds up between mouse
 * moves. GetImageRect converts the result to picture pixels, and Finish comes last, replacing an
 * empty or abandoned result. The control is held by reference and must outlive the tracker.
 */
#include "PntTracker.h"

#include "PntCtrl.h"

#include <QPainter>

namespace controls {

namespace {

// A rectangle from two corners that may be in any order, right and bottom
// exclusive.
QRect FromCorners(int left, int top, int right, int bottom)
{
    return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                 QSize(std::abs(right - left), std::abs(bottom - top)));
}

} // namespace

CPntTracker::CPntTracker(const CPntCtrl& ctrl, const QPoint& windowPoint) : ctrl_(ctrl)
{
    const CDIBSection& picture = ctrl.Picture();
    bounds_ = QRect(0, 0, picture.GetWidth(), picture.GetHeight());
    startSelection_ = ctrl.GetSelectionRect();
    startWindow_ = ctrl.ImageToClient(startSelection_);
    window_ = startWindow_;
    lastReported_ = startSelection_;
    startPoint_ = ctrl.ImageToClient(ctrl.ClientToImage(windowPoint));
    // The hit test takes the raw point, since the snapped one could lie off a five-pixel handle at
    // a large zoom.
    hit_ = HitTest(startWindow_, windowPoint);
    // The inside of a selection that is the whole picture starts a new one.
    if (hit_ == kInside && startSelection_ == bounds_)
        hit_ = kOutside;
    if (hit_ == kOutside)
        window_ = QRect(startPoint_, QSize(0, 0));
}

QRect CPntTracker::HandleRect(const QRect& w, int handle)
{
    const int s = kHandleSize;
    const int right = w.left() + w.width(), bottom = w.top() + w.height();
    // With a window left of 10 and a width of 20, the middle handle starts at 10 + 10 - 2 = 18 and
    // covers 18 to 22.
    const int cx = w.left() + w.width() / 2 - s / 2, cy = w.top() + w.height() / 2 - s / 2;
    switch (handle) {
    case kTopLeft:
        return QRect(w.left() - s, w.top() - s, s, s);
    case kTopRight:
        return QRect(right, w.top() - s, s, s);
    case kBottomRight:
        return QRect(right, bottom, s, s);
    case kBottomLeft:
        return QRect(w.left() - s, bottom, s, s);
    case kTop:
        return QRect(cx, w.top() - s, s, s);
    case kRight:
        return QRect(right, cy, s, s);
    case kBottom:
        return QRect(cx, bottom, s, s);
    case kLeft:
        return QRect(w.left() - s, cy, s, s);
    default:
        return {};
    }
}

int CPntTracker::HitTest(const QRect& window, const QPoint& point)
{
    // Corners come first in the enum, so they win where a window smaller than five pixels makes
    // them overlap the middle handles. The loop needs the eight codes to stay contiguous.
    for (int handle = kTopLeft; handle <= kLeft; ++handle)
        if (HandleRect(window, handle).contains(point))
            return handle;
    return window.contains(point) ? kInside : kOutside;
}

bool CPntTracker::TrackTo(const QPoint& windowPoint)
{
    if (bounds_.isEmpty())
        return false;
    // The pointer counts only as far as the picture widened by the handles.
    const QRect reach = ctrl_.ImageToClient(bounds_).adjusted(-kHandleSize, -kHandleSize, kHandleSize, kHandleSize);
    const QPoint p(std::clamp(windowPoint.x(), reach.left(), reach.left() + reach.width()),
                   std::clamp(windowPoint.y(), reach.top(), reach.top() + reach.height()));
    const QPoint d = p - startPoint_;
    int left = startWindow_.left(), top = startWindow_.top();
    int right = left + startWindow_.width(), bottom = top + startWindow_.height();
    switch (hit_) {
    case kOutside:
        left = startPoint_.x(), top = startPoint_.y(), right = p.x(), bottom = p.y();
        break;
    case kInside:
        left += d.x(), right += d.x(), top += d.y(), bottom += d.y();
        break;
    default:
        // A corner passes two of these four tests and moves two edges, a side handle one. The
        // opposite edges stay where they began.
        if (hit_ == kTopLeft || hit_ == kBottomLeft || hit_ == kLeft)
            left += d.x();
        if (hit_ == kTopRight || hit_ == kBottomRight || hit_ == kRight)
            right += d.x();
        if (hit_ == kTopLeft || hit_ == kTopRight || hit_ == kTop)
            top += d.y();
        if (hit_ == kBottomLeft || hit_ == kBottomRight || hit_ == kBottom)
            bottom += d.y();
        break;
    }
    // Kept with its corners in order of the pull, so that a handle pulled
    // across the opposite edge turns the rectangle over.
    window_ = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    const QRect now = GetImageRect();
    if (now == lastReported_)
        return false;
    lastReported_ = now;
    return true;
}

QRect CPntTracker::GetImageRect() const
{
    if (bounds_.isEmpty())
        return startSelection_;
    const int wl = window_.left(), wt = window_.top();
    // The width may be negative, and left plus width still gives the pulled edge: left 40 and
    // right 10 are stored with width -30, and 40 - 30 is 10 again.
    const int wr = window_.left() + window_.width(), wb = window_.top() + window_.height();
    const QPoint tl = ctrl_.ClientToImage(QPoint(wl, wt)), br = ctrl_.ClientToImage(QPoint(wr, wb));
    // Edges the handle doesn't pull are taken from the starting selection, not converted back from
    // the window, so rounding can't shift them.
    int left = startSelection_.left(), top = startSelection_.top();
    int right = left + startSelection_.width(), bottom = top + startSelection_.height();
    switch (hit_) {
    case kTopLeft:
        left = tl.x(), top = tl.y();
        break;
    case kTopRight:
        top = tl.y(), right = br.x();
        break;
    case kBottomRight:
        right = br.x(), bottom = br.y();
        break;
    case kBottomLeft:
        left = tl.x(), bottom = br.y();
        break;
    case kTop:
        top = tl.y();
        break;
    case kRight:
        right = br.x();
        break;
    case kBottom:
        bottom = br.y();
        break;
    case kLeft:
        left = tl.x();
        break;
    case kInside:
        return QRect(tl, startSelection_.size());
    default:
        left = tl.x(), top = tl.y(), right = br.x(), bottom = br.y();
        break;
    }
    // The limits include the full width and height because right and bottom are exclusive: in a
    // picture 100 pixels wide an edge may be 100, and pixel 99 is then the last one selected.
    const auto clampX = [this](int v) { return std::clamp(v, 0, bounds_.width()); };
    const auto clampY = [this](int v) { return std::clamp(v, 0, bounds_.height()); };
    return FromCorners(clampX(left), clampY(top), clampX(right), clampY(bottom));
}

QRect CPntTracker::Finish(bool completed) const
{
    if (!completed)
        return bounds_;
    const QRect r = GetImageRect().normalized();
    return r.isEmpty() ? bounds_ : r;
}

int CPntTracker::FrameThickness() const
{
    // The cast drops the fraction: zoom 3.7 gives 3, while 0.5 gives 0 and is raised to 2.
    return std::max(2, int(ctrl_.Zoom()));
}

void CPntTracker::Draw(QPainter& p, const QRect& window, bool handles)
{
    p.save();
    QPen pen(QColor(0, 0, 255));
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // One pixel outside the rectangle on every side.
    p.drawRect(window.adjusted(-1, -1, 0, 0));
    if (handles) {
        p.setPen(Qt::white);
        p.setBrush(Qt::black);
        // A one-pixel outline covers one pixel more than the rectangle's size, so each handle is
        // shrunk by one to fill exactly 5 by 5.
        for (int handle = kTopLeft; handle <= kLeft; ++handle)
            p.drawRect(HandleRect(window, handle).adjusted(0, 0, -1, -1));
    }
    p.restore();
}

void CPntTracker::DrawTrackerRect(QPainter& p, const QRect& window, int thickness)
{
    p.save();
    // XOR with white inverts the colours beneath, so drawing the same frame a second time removes
    // it.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QRect r = window.normalized();
    const QColor c(0xFF, 0xFF, 0xFF);
    // The top and bottom strips take the corners, the side strips only the height between them. An
    // overlap would be inverted twice and vanish.
    p.fillRect(QRect(r.left() - thickness, r.top() - thickness, r.width() + 2 * thickness, thickness), c);
    p.fillRect(QRect(r.left() - thickness, r.top() + r.height(), r.width() + 2 * thickness, thickness), c);
    p.fillRect(QRect(r.left() - thickness, r.top(), thickness, r.height()), c);
    p.fillRect(QRect(r.left() + r.width(), r.top(), thickness, r.height()), c);
    p.restore();
}

} // namespace controls
