/*
 * Turns a left-button drag over the frozen screen into a rectangle. A press sets the anchor, moves
 * during the drag redraw the band from the anchor and put its size on the cursor, and the release
 * converts the band to screen coordinates and passes it to the virtual Finish. The dialog variant
 * overrides only Finish, so both share the same drag handling, tied together by dragging_.
 */
#include "SelectRegion.h"

#include "FixedRegionDlg.h"

#include <QBitmap>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

namespace flickwell {

namespace {

QCursor SizeCursor(int width, int height)
{
    const SizeCursorBits bits = MakeSizeCursor(width, height);
    // XBM order: least significant bit is the leftmost pixel.
    uchar data[32 * 4];
    for (int y = 0; y < 32; ++y)
        for (int b = 0; b < 4; ++b) {
            uchar byte = 0;
            // Pixel 10 of a row, counted from 0 at the left, is b = 1, i = 2: bit 21 of the row's
            // word is tested and bit 2 of the second byte is set.
            for (int i = 0; i < 8; ++i)
                if (bits[size_t(y)] & (1u << (31 - (b * 8 + i))))
                    byte |= uchar(1u << i);
            data[y * 4 + b] = byte;
        }
    const QBitmap shape = QBitmap::fromData(QSize(32, 32), data);
    return QCursor(shape, shape, 7, 7);
}

} // namespace

CSelectRegion::CSelectRegion(const QRect& virtualScreen, QImage frozen, QWidget* parent)
    : CSelectionWnd(virtualScreen, std::move(frozen), parent)
{
    SetHint(RegionHint());
}

void CSelectRegion::ShowSize(int width, int height)
{
    if (shownSize_ == QSize(width, height))
        return;
    shownSize_ = QSize(width, height);
    setCursor(SizeCursor(width, height));
}

void CSelectRegion::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        dragging_ = true;
        anchor_ = e->position().toPoint();
        SetFrame(QRect(anchor_, QSize(0, 0)), 1);
        ShowSize(0, 0);
        return;
    }
    if (e->button() == Qt::RightButton) {
        dragging_ = false;
        CSelectionWnd::mousePressEvent(e);
    }
}

void CSelectRegion::keyPressEvent(QKeyEvent* e)
{
    // Ends the drag before the base class cancels; the button may still be down, and its release
    // would otherwise emit Picked after Cancelled.
    if (e->key() == Qt::Key_Escape)
        dragging_ = false;
    CSelectionWnd::keyPressEvent(e);
}

void CSelectRegion::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging_)
        return;
    const QPoint p = e->position().toPoint();
    const PickRect r = SpanRect(anchor_.x(), anchor_.y(), p.x(), p.y());
    SetFrame(QRect(r.left, r.top, r.Width(), r.Height()), 1);
    ShowSize(r.Width(), r.Height());
}

void CSelectRegion::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    const QPoint p = e->position().toPoint();
    const PickRect r = SpanRect(anchor_.x(), anchor_.y(), p.x(), p.y());
    SetFrame(QRect(), 1);
    Finish(QRect(r.left, r.top, r.Width(), r.Height()).translated(VirtualScreen().topLeft()));
}

void CSelectRegion::Finish(const QRect& r)
{
    emit Picked(r, 0);
}

CSelectCoordinates::CSelectCoordinates(const QRect& virtualScreen, QImage frozen, CFixedRegionDlg* dialog,
                                       QWidget* parent)
    : CSelectRegion(virtualScreen, std::move(frozen), parent ? parent : dialog), dialog_(dialog)
{
}

void CSelectCoordinates::Finish(const QRect& r)
{
    // QPointer turns null if the dialog is deleted first; Picked goes out either way, after the
    // dialog has the region.
    if (dialog_)
        dialog_->SetSelectedRegion(r);
    emit Picked(r, 0);
}

} // namespace flickwell
