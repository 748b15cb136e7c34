/*
 * Forwards a take's border calls to a border window on the window thread. The calls carry plain
 * values or a finished region, and the posted work holds a QPointer, so it does nothing once the
 * window is deleted.
 */
#include "RegionBorderWnd.h"

#include "WindowThreadQueue.h"


#include <vector>

namespace flickwell {

namespace {
constexpr int kBorderColour = 0x00FF00;
}

CRegionBorderWnd::CRegionBorderWnd(CVideoFocusWnd::DragSink drag)
    : wnd_(new CVideoFocusWnd(kBorderColour, std::move(drag)))
{
    wnd_->setObjectName("RegionBorder");
}

CRegionBorderWnd::~CRegionBorderWnd()
{
    // The QPointer reads null if the window was already destroyed elsewhere, and deleting null
    // does nothing.
    delete wnd_.data();
}

QRegion CRegionBorderWnd::ShapeOf(const BorderPiece* pieces, int count)
{
    QRegion shape;
    for (int i = 0; i < count; ++i) {
        const BorderPiece& p = pieces[i];
        // Overlaps cancel out: a piece from 0 to 100 and one from 3 to 97 on both axes leave a
        // frame 3 pixels thick. Right and bottom are exclusive.
        shape = shape.xored(QRegion(p.left, p.top, p.right - p.left, p.bottom - p.top));
    }
    return shape;
}

void CRegionBorderWnd::Place(int left, int top, int width, int height, const BorderPiece* pieces, int count)
{
    if (!wnd_)
        return;
    // Built before posting, because `pieces` is the caller's array and may be gone when the queued
    // call runs.
    const QRegion shape = ShapeOf(pieces, count);
    QPointer<CVideoFocusWnd> w = wnd_;
    PostToWindowThread([w, left, top, width, height, shape] {
        if (!w)
            return;
        w->setGeometry(left, top, width, height);
        w->setMask(shape);
        w->update();
    });
}

void CRegionBorderWnd::Show(bool show)
{
    if (!wnd_)
        return;
    wnd_->PostShow(show);
}

void CRegionBorderWnd::Signal(bool borderOn)
{
    if (wnd_)
        wnd_->PostBlink(borderOn);
}

void CRegionBorderWnd::MoveBy(int dx, int dy, bool show)
{
    if (!wnd_)
        return;
    QPointer<CVideoFocusWnd> w = wnd_;
    PostToWindowThread([w, dx, dy, show] {
        if (w)
            w->MoveBy(dx, dy, show);
    });
}

} // namespace flickwell
