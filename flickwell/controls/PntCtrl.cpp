/*
 * Paints a picture in a scrollable view and edits it with mouse, keys, clipboard and dialogs.
 * Window points are turned into picture points by ClientToImage, then the current mode decides
 * what a press, move and release do to picture_. Changes that can be undone push a snapshot first,
 * alter the picture next and call SetModified last. Shape previews and dragged pieces are instead
 * redrawn from a separate pre-stroke copy until the button is released. A moved, pasted or typed
 * piece stays floating: changing it again first undoes its last placement, so it remains one undo
 * step.
 */
#include "PntCtrl.h"

#include "PntNewImageDlg.h"
#include "PntTextFmtBar.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QTimerEvent>

#include <cmath>

namespace controls {

// The values hold red in the lowest byte and blue in the highest, which is why 0xFF0000 is blue
// here and 0x0000FF red. SetMaskDib also depends on the order: it searches from the last entry
// back to the first and prefers later entries when the counts are equal.
const StandardColour kStandardColours[16] = {
    {0x000000, "Black"},        {0xFFFFFF, "White"},     {0xFF0000, "Blue"},         {0x00FF00, "Bright green"},
    {0xFFFF00, "Cyan"},         {0x0000FF, "Red"},       {0xFF00FF, "Magenta"},      {0x00FFFF, "Yellow"},
    {0x800000, "Dark Blue"},    {0x008000, "Dark Green"}, {0x808000, "Dark Cyan"},   {0x000080, "Dark red"},
    {0x800080, "Dark Magenta"}, {0x008080, "Dark yellow"}, {0x808080, "Grey - 50%"}, {0xC0C0C0, "Light grey"},
};

namespace {

constexpr int kZoomSteps[] = {10, 50, 100, 200, 300, 400, 500, 600};

int Trunc(double v)
{
    return gdi::TruncToInt(v);
}

// The range test relies on the mode numbers from the rectangle to the filled ellipse being
// contiguous, with nothing in between that is not a shape. The modes accepted here are previewed
// from the pre-stroke copy and enter the undo list on release, not on press.
bool IsShape(int mode)
{
    return mode == kModeLine || (mode >= kModeRectangle && mode <= kModeFilledEllipse);
}

} // namespace

// undoPos_ is initialised from undo_, so undo_ has to be declared before it in the class.
CPntCtrl::CPntCtrl(QWidget* parent) : QAbstractScrollArea(parent), undoPos_(undo_.end())
{
    // Without tracking, move events would arrive only while a button is held, and the cursor shape
    // and keyboard focus could not follow the bare pointer.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    random_.seed(std::random_device{}());
}

CPntCtrl::~CPntCtrl()
{
    // TextBar() creates the bar on demand, so there may be none; deleting a null pointer does
    // nothing.
    delete textBar_.data();
}

QString CPntCtrl::GetModeHelpText(int mode)
{
    // Indexed directly by the mode number, so the order of the texts has to match the mode
    // constants. A new mode needs an entry here and a wider range check below; numbers outside 0
    // to 16 give a null string.
    static const char* const kHelp[17] = {
        "",
        "Adjusts the selection rectangle for the image.",
        "Drag and drop the selected area within the image.",
        "Increases or decreases the magnification of the image.",
        "Fills an area.",
        "Draws using a pen with the current width.",
        "Erases using an eraser with the current width.",
        "Select a colour from the image",
        "Draws a line using the current pen width and colour.",
        "Draws text using the current pen colour.",
        "Paints with the airbrush in the current colour.",
        "Draws a rectangle using the current pen width and colour.",
        "Draws a rounded rectangle using the current pen width and colour.",
        "Draws an ellipse using the current pen width and colour.",
        "Draws a filled rectangle using the current pen width and colour.",
        "Draws a filled rounded rectangle using the current pen width and colour.",
        "Draws a filled ellipse using the current pen width and colour.",
    };
    return mode >= 0 && mode <= 16 ? QString(kHelp[mode]) : QString();
}

// ---- View.

int CPntCtrl::GetZoomPercent() const
{
    // Rounded: a zoom of 0.29 is 29 %, not the 28 % truncation would give.
    return int(std::lround(zoom_ * 100.0));
}

void CPntCtrl::SetZoom(double zoom)
{
    // Zero, negative, infinite and NaN factors become 1.0, because ClientToImage divides by the
    // zoom. NaN is caught by the first comparison, which is false for it.
    zoom_ = zoom > 0 && std::isfinite(zoom) ? zoom : 1.0;
    SetCentred(centred_);
    RecalcLayout();
    emit MagChanged();
    viewport()->update();
}

void CPntCtrl::SetZoomPercent(int percent)
{
    SetZoom(percent * 0.01);
}

// Going up finds the smallest step above the percentage, going down the largest one below it: 150
// gives 200 or 100. A negative percentage stands for the current zoom, and -1 comes back when
// there is no further step, as when going up from 600.
int CPntCtrl::NextZoomStep(int percent, bool up) const
{
    if (percent < 0)
        percent = GetZoomPercent();
    int found = -1;
    for (int step : kZoomSteps) {
        if (up && step > percent && (found < 0 || step < found))
            found = step;
        if (!up && step < percent && step > found)
            found = step;
    }
    return found;
}

// The size in window pixels that the scroll ranges have to cover: the picture shifted by its
// origin and scaled, plus the margin on both sides. The margin itself is not scaled.
QSize CPntCtrl::GetViewExtent() const
{
    return QSize(Trunc((picture_.GetWidth() + origin_.x()) * zoom_) + 2 * margin_.width(),
                 Trunc((picture_.GetHeight() + origin_.y()) * zoom_) + 2 * margin_.height());
}

// Half of the unused space goes before the picture. With a viewport 400 wide, an extent of 300 and
// a margin of 10, the offset is 50 + 10 = 60. When the extent exceeds the viewport the spare space
// counts as 0, so the picture starts at the margin and scrolling does the rest.
void CPntCtrl::SetCentred(bool centred)
{
    centred_ = centred;
    const QSize extent = GetViewExtent();
    const QSize client = viewport()->size();
    if (centred)
        offset_ = QPoint(std::max((client.width() - extent.width()) / 2, 0) + margin_.width(),
                         std::max((client.height() - extent.height()) / 2, 0) + margin_.height());
    else
        offset_ = QPoint(margin_.width(), margin_.height());
    viewport()->update();
}

void CPntCtrl::SetOrigin(int x, int y)
{
    origin_ = QPoint(x, y);
    // The origin is part of the extent, so the scroll ranges change with it.
    RecalcLayout();
}

void CPntCtrl::SetGridParams(bool grid, int minimumPercent)
{
    grid_ = grid;
    gridMinimum_ = minimumPercent;
    viewport()->update();
}

// Below 200 % the grid stays hidden however low the minimum is set. With gridWholeSteps_ on, the
// zoom must also be a multiple of 100: 300 % shows the grid and 250 % does not, since picture
// pixels would then differ in width on screen.
bool CPntCtrl::GridShown() const
{
    const int percent = GetZoomPercent();
    return grid_ && percent >= gridMinimum_ && percent >= 200 && (!gridWholeSteps_ || percent % 100 == 0);
}

// Scales first, then adds the offset and takes off the scroll position. At zoom 2 with origin 0,
// offset 5 and scroll 10, picture column 7 lands on 14 + 5 - 10 = 9. A scroll bar without a range
// counts as 0.
QPoint CPntCtrl::ImageToClient(const QPoint& p) const
{
    const int h = horizontalScrollBar()->maximum() > 0 ? horizontalScrollBar()->value() : 0;
    const int v = verticalScrollBar()->maximum() > 0 ? verticalScrollBar()->value() : 0;
    return QPoint(Trunc((p.x() + origin_.x()) * zoom_) + offset_.x() - h,
                  Trunc((p.y() + origin_.y()) * zoom_) + offset_.y() - v);
}

QRect CPntCtrl::ImageToClient(const QRect& r) const
{
    // Both corners map; the far one is the first window pixel past the
    // rectangle, so a picture pixel covers zoom × zoom window pixels.
    const QPoint tl = ImageToClient(r.topLeft());
    // QRect::bottomRight() is the last pixel inside, one short of the edge, so the far corner is
    // worked out from the size instead.
    const QPoint br = ImageToClient(r.topLeft() + QPoint(r.width(), r.height()));
    return QRect(tl, QSize(br.x() - tl.x(), br.y() - tl.y()));
}

// The inverse of ImageToClient, with the steps in the opposite order: at zoom 2, offset 5 and
// scroll 10, window column 9 gives (9 + 10 - 5) / 2 = 7. Unscrolled, column 4 gives -0.5 and so
// picture column -1. The result is not limited to the picture; callers have to expect points
// outside it.
QPoint CPntCtrl::ClientToImage(const QPoint& p) const
{
    if (zoom_ <= 0)
        return {};
    const int h = horizontalScrollBar()->maximum() > 0 ? horizontalScrollBar()->value() : 0;
    const int v = verticalScrollBar()->maximum() > 0 ? verticalScrollBar()->value() : 0;
    // Floor, so that the pixels left of and above the picture map to
    // negative coordinates rather than onto its first row and column.
    return QPoint(int(std::floor((p.x() + h - offset_.x()) / zoom_)) - origin_.x(),
                  int(std::floor((p.y() + v - offset_.y()) / zoom_)) - origin_.y());
}

void CPntCtrl::RecalcLayout()
{
    // Setting a range can show or hide a bar, which resizes the viewport and leads back here
    // through resizeEvent. The flag stops that inner call from recalculating halfway through.
    if (inLayout_)
        return;
    inLayout_ = true;
    if (picture_.Empty()) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
    } else {
        const QSize extent = GetViewExtent();
        // Decided on the area without bars, so that bars shown for an
        // earlier size do not keep themselves.
        QSize client = maximumViewportSize();
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        bool vertical = false;
        // A bar shown in one direction takes room from the other. With an area of 200 by 100, an
        // extent of 250 by 95 and bars of 15, the height fits at first; the horizontal bar then
        // leaves 85, so a vertical one is needed as well and the width drops to 185. The ranges
        // become 65 and 10.
        if (client.height() < extent.height()) {
            vertical = true;
            client.rwidth() -= bar;
        }
        if (client.width() < extent.width() && !vertical) {
            client.rheight() -= bar;
            if (client.height() < extent.height()) {
                vertical = true;
                client.rwidth() -= bar;
            }
        }
        horizontalScrollBar()->setPageStep(client.width());
        verticalScrollBar()->setPageStep(client.height());
        // A tenth of the visible size for each arrow click, but at least 1, so that a tiny
        // viewport can still be scrolled.
        horizontalScrollBar()->setSingleStep(std::max(1, client.width() / 10));
        verticalScrollBar()->setSingleStep(std::max(1, client.height() / 10));
        horizontalScrollBar()->setRange(0, std::max(0, extent.width() - client.width()));
        verticalScrollBar()->setRange(0, std::max(0, extent.height() - client.height()));
    }
    inLayout_ = false;
    viewport()->update();
}

// Takes the smaller of the two ratios so that both sides fit. With 400 by 300 usable pixels and a
// picture of 800 by 300 the ratios are 0.5 and 1, and the zoom becomes 0.5. The result is not tied
// to the zoom steps and may enlarge a small picture.
bool CPntCtrl::SizeToFit()
{
    if (picture_.Empty())
        return false;
    const QSize client = maximumViewportSize();
    const double w = client.width() - 2 * margin_.width() - 1, h = client.height() - 2 * margin_.height() - 1;
    const double zoom = std::min(w / (picture_.GetWidth() + origin_.x()), h / (picture_.GetHeight() + origin_.y()));
    // Happens when the margins use up the area in one direction; the old zoom is then kept.
    if (zoom <= 0)
        return false;
    zoom_ = zoom;
    RecalcLayout();
    // Centring reads the viewport size, which the layout may just have changed by hiding or
    // showing bars, so it comes second.
    SetCentred(centred_);
    emit MagChanged();
    return true;
}

void CPntCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    RecalcLayout();
}

// No pixels are shifted. ImageToClient reads the scroll bars at every paint, so a full repaint
// puts the picture in its new place.
void CPntCtrl::scrollContentsBy(int, int)
{
    viewport()->update();
}

// Both corners go through ImageToClient, so the picture covers exactly the area that the frame,
// the selection and the mouse positions are computed for. PrintTo uses this method too, with a
// painter on the page instead of the viewport.
void CPntCtrl::DrawImage(QPainter& p)
{
    const QPoint topLeft = ImageToClient(QPoint(0, 0));
    const QPoint bottomRight = ImageToClient(QPoint(picture_.GetWidth(), picture_.GetHeight()));
    const QSize size(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y());
    const bool keyed = transparentOn_ && transparent_ != kNoColour;
    // The percentage is rounded, so a zoom of 1.003 also reads as 100. The exact comparison sends
    // such a picture to the stretching branches, which keep it in line with the mapped corners.
    if (GetZoomPercent() == 100 && zoom_ == 1.0) {
        if (keyed)
            picture_.DrawTransparent(p, topLeft.x(), topLeft.y(), transparent_);
        else
            picture_.Draw(p, topLeft);
    } else if (keyed) {
        picture_.StretchDrawTransparent(p, topLeft.x(), topLeft.y(), size.width(), size.height(), transparent_);
    } else {
        picture_.StretchDraw(p, topLeft.x(), topLeft.y(), size.width(), size.height());
    }
    DrawGrid(p);
}

void CPntCtrl::DrawGrid(QPainter& p)
{
    if (!GridShown())
        return;
    const QPoint topLeft = ImageToClient(QPoint(0, 0));
    const double step = GetZoomPercent() * 0.01;
    const int w = picture_.GetWidth(), h = picture_.GetHeight();
    const int height = Trunc(h * step), width = Trunc(w * step);
    p.save();
    // Combining with the pixels underneath keeps the lines visible on dark and light areas alike:
    // black becomes 0x60 and white 0x9F in each channel. The painter state is saved and restored
    // around this, or the frame and the selection would be drawn the same way.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(QColor(0x60, 0x60, 0x60));
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    // One line more than there are pixels, since the far edge of the last column needs a line too;
    // the loop over the rows does the same.
    for (int i = 0; i <= w; ++i) {
        const int x = topLeft.x() + Trunc(i * step);
        p.drawLine(x, topLeft.y(), x, topLeft.y() + height);
    }
    for (int j = 0; j <= h; ++j) {
        const int y = topLeft.y() + Trunc(j * step);
        p.drawLine(topLeft.x(), y, topLeft.x() + width, y);
    }
    p.restore();
}

// The layers go from back to front: background, picture with grid, dotted frame, then the
// selection. While a tracker exists its moving frame replaces the resting one with handles.
void CPntCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (picture_.Empty())
        return;
    DrawImage(p);
    // The frame around the picture outside the selecting modes.
    if (mode_ != kModeSelect && mode_ != kModeText) {
        const QRect r = ImageToClient(QRect(0, 0, picture_.GetWidth(), picture_.GetHeight()));
        QPen pen(Qt::black);
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        // An outline one pixel thick is drawn at the far edges one pixel beyond the rectangle's
        // last one. Moving only the near corner out by one therefore puts the line just outside
        // the picture on all four sides.
        p.drawRect(r.adjusted(-1, -1, 0, 0));
    }
    if (tracker_) {
        // The frame that follows the mouse; none while the pixels move.
        if (mode_ != kModeDrag)
            CPntTracker::DrawTrackerRect(p, ImageToClient(selection_), tracker_->FrameThickness());
    } else if (selectionShown_ && !selection_.isEmpty()) {
        CPntTracker::Draw(p, ImageToClient(selection_), true);
    }
}

void CPntCtrl::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

// Outside a drag there is no tracker, so a temporary one is built at the pointer just to get the
// hit code. It shares its hit test with BeginTracking, so the cursor announces what a press there
// would do.
void CPntCtrl::UpdateCursor(const QPoint& windowPoint)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    if ((mode_ == kModeSelect || mode_ == kModeDrag || mode_ == kModeText) && selectionShown_ && !picture_.Empty()) {
        const QRect picture = ImageToClient(QRect(0, 0, picture_.GetWidth(), picture_.GetHeight()));
        const int s = CPntTracker::kHandleSize;
        // Widened by the size of a handle, so that the pointer still gets a handle's cursor
        // slightly outside the picture's border.
        if (picture.adjusted(-s, -s, s, s).contains(windowPoint)) {
            const CPntTracker tracker(*this, windowPoint);
            // Indexed by the hit code, so the order has to follow the tracker's numbering of
            // handles and the inside. Negative codes never reach the table; they get the cross
            // that announces a new selection.
            static const Qt::CursorShape kHit[9] = {Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor,
                                                     Qt::SizeBDiagCursor, Qt::SizeVerCursor,   Qt::SizeHorCursor,
                                                     Qt::SizeVerCursor,   Qt::SizeHorCursor,   Qt::SizeAllCursor};
            const int hit = tracker.GetHit();
            shape = hit >= 0 ? kHit[hit] : Qt::CrossCursor;
        }
    } else if (mode_ == kModeMagnify || mode_ == kModeFill || mode_ == kModePen || mode_ == kModeEraser ||
               mode_ == kModeSampler || mode_ == kModeAirBrush) {
        shape = mode_ == kModeSampler || mode_ == kModeMagnify ? Qt::PointingHandCursor : Qt::CrossCursor;
    } else if (IsShape(mode_)) {
        shape = Qt::CrossCursor;
    }
    viewport()->setCursor(shape);
}

// ---- Tools.

void CPntCtrl::SetStatusText(const QString& text)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<QMainWindow*>(w); frame && frame->isVisible()) {
            frame->statusBar()->showMessage(text);
            return;
        }
}

// Leaves the old mode completely before entering the new one. A placed piece or typed text stays
// in the picture but stops floating, so it can no longer be moved or edited as part of its earlier
// undo step.
void CPntCtrl::SetMode(int mode)
{
    // Has to come before mode_ is set: ending a move puts back the mode in which the move began
    // and would overwrite the new one.
    if (tracker_)
        FinishTracking(false);
    floatingActive_ = false;
    text_.clear();
    if (textBar_)
        textBar_->ClearText();
    ResetSelection();
    // The visibility from before a selecting mode is restored here and saved again below. Going
    // from select to text thus keeps the user's own setting, rather than saving the forced true.
    if (mode_ == kModeSelect || mode_ == kModeText)
        selectionShown_ = savedSelectionShown_;
    // Kept for the sampler, which returns to this mode once a colour has been picked.
    prevMode_ = mode_;
    mode_ = mode;
    SetStatusText(GetModeHelpText(mode));
    if (mode == kModeSelect || mode == kModeText) {
        savedSelectionShown_ = selectionShown_;
        selectionShown_ = true;
    }
    viewport()->update();
    emit ModeChanged(mode);
    if (mode == kModeText) {
        TextBar().Show(this);
        // Lets RenderText accept typed text straight away, before the text rectangle has been
        // dragged.
        floatingActive_ = true;
    } else if (textBar_) {
        textBar_->Hide();
    }
}

// Draws the current tool between two picture points, without touching the undo list or the
// modified flag; the mouse handlers do that. The fill uses only the first point. Modes that draw
// by other means, such as the airbrush and the selecting modes, give false.
bool CPntCtrl::ApplyTool(int x1, int y1, int x2, int y2)
{
    if (picture_.Empty())
        return false;
    switch (mode_) {
    case kModeFill:
        return picture_.FloodFill(x1, y1, fill_);
    case kModePen:
    case kModeLine:
        return picture_.DrawLine(x1, y1, x2, y2, lineWidth_, fore_);
    // Erasing is a pen stroke in the transparent colour, or in white when no such colour is set.
    case kModeEraser:
        return picture_.DrawLine(x1, y1, x2, y2, eraserWidth_,
                                 transparent_ != kNoColour ? transparent_ : COLORREF(0xFFFFFF));
    case kModeRectangle:
    case kModeRoundRect:
        return picture_.DrawRectangle(x1, y1, x2, y2, lineWidth_, fore_, false, mode_ == kModeRoundRect);
    case kModeEllipse:
        return picture_.DrawEllipse(x1, y1, x2, y2, lineWidth_, fore_, false);
    case kModeFilledRectangle:
    case kModeFilledRoundRect:
        return picture_.DrawRectangle(x1, y1, x2, y2, lineWidth_, fore_, true, mode_ == kModeFilledRoundRect);
    case kModeFilledEllipse:
        return picture_.DrawEllipse(x1, y1, x2, y2, lineWidth_, fore_, true);
    default:
        return false;
    }
}

// Picks a whole degree and a distance from 0 to radius - 1 for each dot and turns them into a
// position. At 90 degrees and distance 10 the dot lands 10 rows below the centre. Since distances
// rather than areas are drawn evenly, the dots gather towards the middle. The early return also
// keeps the remainder from dividing by zero.
void CPntCtrl::Spray(const QPoint& at, int radius)
{
    if (picture_.Empty() || radius <= 0)
        return;
    for (int i = 0; i < airDots_; ++i) {
        const double angle = double(random_() % 360) * 0.017453292519494328;
        const int distance = int(random_() % unsigned(radius));
        picture_.DrawPoint(at.x() + Trunc(std::cos(angle) * distance), at.y() + Trunc(std::sin(angle) * distance), 1,
                           fore_);
    }
}

QPoint CPntCtrl::EventPoint(const QPoint& viewportPos) const
{
    return ClientToImage(viewportPos);
}

// Moves to the neighbouring fixed step, also from a zoom that is not one itself: 29 % goes up to
// 50 % or down to 10 %. At either end of the steps nothing happens.
void CPntCtrl::ZoomStep(bool up)
{
    const int step = NextZoomStep(-1, up);
    if (step < 0)
        return;
    zoom_ = step * 0.01;
    RecalcLayout();
    emit MagChanged();
    viewport()->update();
}

// Starts whatever the mode does with the left button. Magnifier and sampler return early because
// they act on release. Selecting modes hand the drag over to a tracker, which works with window
// points, while the drawing tools use picture points.
void CPntCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    cancelled_ = false;
    if (GetZoomPercent() == 0 || mode_ == kModeNone || mode_ == kModeMagnify || mode_ == kModeSampler)
        return;
    const QPoint pt = EventPoint(event->position().toPoint());
    strokeStart_ = lastPoint_ = pt;
    if (mode_ == kModeSelect || mode_ == kModeText) {
        if (tracker_ || !selectionShown_ ||
            !QRect(-5, -5, picture_.GetWidth() + 10, picture_.GetHeight() + 10).contains(pt))
            return;
        BeginTracking(event->position().toPoint(), event->modifiers() & Qt::ControlModifier);
        viewport()->repaint();
        return;
    }
    if (mode_ == kModeDrag)
        return;
    buttonDown_ = true;
    if (mode_ == kModeFill || mode_ == kModePen || mode_ == kModeEraser) {
        // One snapshot is taken here for the whole stroke. The following moves draw without
        // pushing, so a single undo removes everything up to the release.
        PushUndo();
        ApplyTool(pt.x(), pt.y(), pt.x(), pt.y());
        SetModified(true);
    } else if (mode_ == kModeAirBrush) {
        PushUndo();
        // No dot is sprayed by the press itself; they come from the timer and from mouse moves.
        // The timer keeps the spray going while the pointer rests.
        airTimer_.start(1, this);
    } else if (IsShape(mode_)) {
        // Only the temporary copy is made here. The undo snapshot waits for the release, so a
        // cancelled shape leaves no trace in the history.
        if (SaveBeforeStroke())
            ApplyTool(pt.x(), pt.y(), pt.x(), pt.y());
    }
    viewport()->repaint();
}

void CPntCtrl::mouseMoveEvent(QMouseEvent* event)
{
    // The pointer gives the keyboard focus to the control, or in the text
    // mode to the text bar's edit box.
    if (mode_ == kModeText && textBar_ && textBar_->IsShown())
        textBar_->FocusEdit();
    else if (!hasFocus() && isActiveWindow())
        setFocus(Qt::MouseFocusReason);
    // While a tracker exists it gets the moves exclusively. The new rectangle goes through
    // SetSelectionRect with rerendering on, which redraws a dragged piece or text at that place.
    if (tracker_) {
        if ((event->buttons() & Qt::LeftButton) && tracker_->TrackTo(event->position().toPoint())) {
            SetSelectionRect(tracker_->GetImageRect(), true);
            viewport()->repaint();
        }
        return;
    }
    if (!(event->buttons() & Qt::LeftButton))
        UpdateCursor(event->position().toPoint());
    if (!(event->buttons() & Qt::LeftButton) || !buttonDown_ || cancelled_ || GetZoomPercent() == 0)
        return;
    const QPoint pt = EventPoint(event->position().toPoint());
    if (IsShape(mode_)) {
        // The clean picture is put back before each preview, or every position of the pointer
        // would leave its own shape behind. The copy is kept for the next move.
        if (!RestoreBeforeStroke(false))
            return;
        ApplyTool(strokeStart_.x(), strokeStart_.y(), pt.x(), pt.y());
    } else if (mode_ == kModePen || mode_ == kModeEraser) {
        // Joins the last point to the new one, because a fast pointer skips pixels between two
        // events and single dots would leave gaps.
        ApplyTool(lastPoint_.x(), lastPoint_.y(), pt.x(), pt.y());
        SetModified(true);
    } else if (mode_ == kModeAirBrush) {
        Spray(pt, airRadiusFactor_ * lineWidth_);
        SetModified(true);
    } else {
        return;
    }
    lastPoint_ = pt;
    viewport()->repaint();
}

// Completes the stroke begun by the press. In the magnifier mode the left button zooms in, while
// the right button or Alt with the left one zooms out.
void CPntCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        if (mode_ == kModeMagnify)
            ZoomStep(false);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (tracker_) {
        FinishTracking(true);
        return;
    }
    const bool wasDown = buttonDown_;
    buttonDown_ = false;
    const QPoint pt = EventPoint(event->position().toPoint());
    if (mode_ == kModeMagnify)
        ZoomStep(!(event->modifiers() & Qt::AltModifier));
    if (mode_ == kModeAirBrush)
        airTimer_.stop();
    if (GetZoomPercent() > 0 && !cancelled_) {
        if (mode_ == kModeSampler) {
            const COLORREF colour = picture_.GetPixel(pt.x(), pt.y());
            // A click that yields no colour changes nothing and leaves the sampler active for
            // another try.
            if (colour != gdi::CLR_INVALID) {
                SetForeColour(colour);
                SetFillColour(colour);
                emit ColourSampled(colour);
                SetMode(prevMode_);
            }
        } else if (IsShape(mode_) && wasDown) {
            // The last preview has to be removed before the snapshot is taken; otherwise undo
            // would bring back the preview instead of the picture without the shape.
            if (RestoreBeforeStroke(true)) {
                PushUndo();
                ApplyTool(strokeStart_.x(), strokeStart_.y(), pt.x(), pt.y());
                SetModified(true);
                viewport()->repaint();
            }
        }
    }
    cancelled_ = false;
}

void CPntCtrl::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != airTimer_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    // Reads the pointer's current position from the system, since no mouse event arrives while it
    // rests.
    Spray(EventPoint(viewport()->mapFromGlobal(QCursor::pos())), airRadiusFactor_ * lineWidth_);
    viewport()->update();
    SetModified(true);
}

// Takes back what the current mode has done so far. A shape is not in the history yet and is
// restored from the temporary copy; the other drawing tools pushed a snapshot on the press, so
// Undo removes them.
void CPntCtrl::CancelStroke()
{
    if (tracker_) {
        FinishTracking(false);
        return;
    }
    if (cancelled_)
        return;
    const bool wasDown = buttonDown_;
    // Makes the remaining moves of this press draw nothing, and a second Escape do nothing, until
    // the button is released.
    if (buttonDown_)
        cancelled_ = true;
    buttonDown_ = false;
    if (mode_ == kModeSampler || IsShape(mode_)) {
        RestoreBeforeStroke(true);
        viewport()->update();
    } else if (mode_ == kModeAirBrush) {
        airTimer_.stop();
        if (wasDown)
            Undo();
    } else {
        Undo();
    }
}

void CPntCtrl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        CancelStroke();
        return;
    }
    const bool ctrlHeld = event->modifiers() & Qt::ControlModifier;
    // While a text is being typed, keys go to the text bar's edit box.
    if (mode_ == kModeText && floatingActive_ && textBar_ && textBar_->IsShown() && !ctrlHeld) {
        textBar_->FocusEdit();
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                       ushort(event->count()));
        QApplication::sendEvent(textBar_->VisibleEdit(), &copy);
        return;
    }
    if (event->key() == Qt::Key_Delete && mode_ != kModeText) {
        Clear(nullptr, true);
        ResetSelection();
        return;
    }
    // Ignored while a stroke is in progress, so that a paste or an undo cannot change the picture
    // underneath it.
    if ((event->modifiers() & Qt::ControlModifier) && !buttonDown_) {
        if (event->key() == Qt::Key_C) {
            OnEditCopy();
            return;
        }
        if (event->key() == Qt::Key_X) {
            OnEditCut();
            return;
        }
        if (event->key() == Qt::Key_V) {
            OnEditPaste();
            return;
        }
        if (event->key() == Qt::Key_Z) {
            OnEditUndo();
            return;
        }
        if (event->key() == Qt::Key_Y) {
            OnEditRedo();
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// ---- Undo.

bool CPntCtrl::PushUndo()
{
    if (undoPosSet_) {
        // Drops the redo entries along with the marked one, which equals the live picture and is
        // stored anew below. With A, B and C in the list and B shown, B and C go and a fresh copy
        // of B follows A.
        undo_.erase(undoPos_, undo_.end());
        undoPosSet_ = false;
    }
    auto snapshot = std::make_unique<CDIBSection>();
    if (!snapshot->Copy(picture_))
        return false;
    // Makes room by dropping the oldest snapshots, so the list holds at most undoDepth_ entries
    // after a push.
    while (int(undo_.size()) >= undoDepth_)
        undo_.pop_front();
    undo_.push_back(std::move(snapshot));
    return true;
}

bool CPntCtrl::CanUndo() const
{
    return !undo_.empty() && (!undoPosSet_ || undoPos_ != undo_.begin());
}

bool CPntCtrl::CanRedo() const
{
    // The marked entry is the one on show, so a redo needs another entry behind it.
    return undoPosSet_ && !undo_.empty() && std::next(undoPos_) != undo_.end();
}

// Steps back one snapshot. With A and B stored and C on show, C is appended first, the mark is set
// on it and then moved to B, which is copied into the picture. C remains in the list for Redo.
bool CPntCtrl::Undo()
{
    if (undo_.empty())
        return false;
    floatingActive_ = false;
    // Needed only for the first undo in a row: the live picture is in no snapshot yet and would be
    // lost. The list may grow one past undoDepth_ here, until the next push trims it.
    if (!undoPosSet_) {
        auto live = std::make_unique<CDIBSection>();
        if (!live->Copy(picture_))
            return false;
        undo_.push_back(std::move(live));
        undoPos_ = std::prev(undo_.end());
        undoPosSet_ = true;
    }
    if (undoPos_ == undo_.begin())
        return false;
    --undoPos_;
    if (!picture_.Copy(**undoPos_))
        return false;
    emit ImageChanged();
    // The selection becomes the whole picture. Methods that use Undo to take back a floating piece
    // therefore save the selection beforehand and put it back.
    ResetSelection();
    viewport()->update();
    return true;
}

// Undo has stored the latest picture as the last entry, so stepping forward reaches it too. The
// mark stays set there, and a following undo does not append that picture a second time.
bool CPntCtrl::Redo()
{
    if (!CanRedo())
        return false;
    ++undoPos_;
    if (!picture_.Copy(**undoPos_))
        return false;
    emit ImageChanged();
    viewport()->update();
    return true;
}

bool CPntCtrl::OnEditUndo()
{
    if (mode_ == kModeText && textBar_)
        textBar_->ClearText();
    const bool ok = Undo();
    if (mode_ == kModeText) {
        // The text that was taken back is no longer the one being typed.
        text_.clear();
        if (textBar_)
            textBar_->ClearText();
    }
    return ok;
}

bool CPntCtrl::OnEditRedo()
{
    const bool ok = Redo();
    if (mode_ == kModeText) {
        text_.clear();
        if (textBar_)
            textBar_->ClearText();
    }
    return ok;
}

void CPntCtrl::ClearUndo()
{
    undo_.clear();
    // Clearing the list invalidates an iterator to one of its entries, so the mark is reset as
    // well.
    undoPos_ = undo_.end();
    undoPosSet_ = false;
}

// Keeps a copy apart from the undo list, for previews that are redrawn many times. If copying
// fails no copy is left, RestoreBeforeStroke then reports false and the shape tools draw nothing.
bool CPntCtrl::SaveBeforeStroke()
{
    beforeStroke_ = std::make_unique<CDIBSection>();
    if (!beforeStroke_->Copy(picture_)) {
        beforeStroke_.reset();
        return false;
    }
    return true;
}

// Puts the saved picture back. Pass false while the preview goes on and true at the end of the
// stroke; without a saved copy the picture is left alone.
bool CPntCtrl::RestoreBeforeStroke(bool drop)
{
    if (!beforeStroke_)
        return false;
    const bool ok = picture_.Copy(*beforeStroke_);
    if (drop)
        beforeStroke_.reset();
    return ok;
}

// Marking the picture as unmodified also empties the undo list, so this is meant for a new picture
// rather than for the end of an edit. Setting true tells listeners that the picture changed.
void CPntCtrl::SetModified(bool modified)
{
    modified_ = modified;
    if (!modified)
        ClearUndo();
    else
        emit ImageChanged();
}

// ---- Transparency and masks.

void CPntCtrl::EnableTransparency(bool on)
{
    transparentOn_ = on;
    viewport()->update();
}

void CPntCtrl::SetTransparentColour(COLORREF colour)
{
    transparent_ = colour;
    if (transparentOn_)
        viewport()->update();
}

// Builds a one-bit picture in which set bits, shown white, mark transparent pixels. With
// transparency off or no colour chosen it stays all black.
bool CPntCtrl::GetMaskDib(CDib& mask) const
{
    if (picture_.Empty())
        return false;
    const int w = picture_.GetWidth(), h = picture_.GetHeight();
    const uint32_t stride = BytesPerLine(w, 1);
    std::vector<uint8_t> bits(size_t(stride) * size_t(h), 0);
    if (transparentOn_ && transparent_ != kNoColour) {
        CDIBSection& pic = const_cast<CDIBSection&>(picture_);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (pic.GetPixel(x, y) == transparent_)
                    bits[size_t(h - 1 - y) * stride + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
    BITMAPINFOHEADER header;
    header.biWidth = w;
    header.biHeight = h;
    header.biBitCount = 1;
    const RGBQUAD mono[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    return mask.Build(header, mono, 2, bits.data());
}

// Turns a mask into a transparent colour. It looks for the standard colour least used by the
// opaque pixels, paints the masked pixels with it and makes it the transparent one. The mask needs
// one bit per pixel and the picture's size, and the picture at most 8 bits. Whether transparency
// is on is left as it was.
bool CPntCtrl::SetMaskDib(const CDib& mask)
{
    if (picture_.Empty() || picture_.GetBitCount() > 8 || mask.GetBitCount() != 1)
        return false;
    const int w = picture_.GetWidth(), h = picture_.GetHeight();
    if (mask.GetWidth() != w || mask.GetHeight() != h)
        return false;
    const QImage bits = mask.CreateBitmap();
    // QImage::pixel() returns full alpha for an opaque pixel, so the alpha byte is masked off
    // before the test for black.
    const auto transparentAt = [&bits](int x, int y) { return (bits.pixel(x, y) & 0xFFFFFF) != 0; };
    int counts[16] = {};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (transparentAt(x, y))
                continue;
            const COLORREF c = picture_.GetPixel(x, y);
            for (int i = 0; i < 16; ++i)
                if (kStandardColours[i].colour == c)
                    ++counts[i];
        }
    // Starting from the total number of pixels, a colour wins only with a strictly smaller count.
    // If entry 15 occurs 3 times and entry 14 not at all, 14 is chosen and the search stops. An
    // unused colour is ideal, because opaque pixels of the chosen colour turn transparent too.
    int chosen = 15, least = w * h;
    for (int i = 15; i >= 0; --i)
        if (counts[i] < least) {
            least = counts[i];
            chosen = i;
            if (least == 0)
                break;
        }
    const COLORREF colour = kStandardColours[chosen].colour;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (transparentAt(x, y))
                picture_.SetPixel(x, y, colour);
    SetTransparentColour(colour);
    return true;
}

// ---- Picture in and out.

void CPntCtrl::ResetImageState()
{
    SetModified(false);
    ClearUndo();
    beforeStroke_.reset();
    ResetSelection();
    RecalcLayout();
    viewport()->update();
}

// A null pointer removes the picture and gives false, although the removal itself succeeds.
bool CPntCtrl::SetImageFromDib(const CDib* dib)
{
    bool ok = false;
    if (!dib) {
        picture_.DeleteObject();
    } else {
        const std::vector<RGBQUAD> table = dib->GetColourTable();
        ok = picture_.Create(dib->GetInfoHeader(), table.empty() ? nullptr : table.data(), dib->GetBits());
    }
    ResetImageState();
    return ok;
}

// The side limits are tested before any conversion. A null, oversized or unconvertible image
// leaves the control without a picture.
bool CPntCtrl::SetImageBitmap(const QImage& image)
{
    const bool ok = !image.isNull() && image.width() <= kMaxSide && image.height() <= kMaxSide &&
                    picture_.CreateFromBitmap(image);
    if (!ok)
        picture_.DeleteObject();
    ResetImageState();
    return ok;
}

bool CPntCtrl::GetImageDib(CDib& dib) const
{
    if (picture_.Empty())
        return false;
    BITMAPINFOHEADER header = picture_.GetHeader();
    header.biSize = kInfoHeaderSize;
    header.biPlanes = 1;
    return dib.Build(header, picture_.GetColorTable(), uint32_t(picture_.GetColourCount()), picture_.GetBits());
}

bool CPntCtrl::CreateImage(int width, int height, int planes, int bitsPerPixel)
{
    // A size out of range is refused before anything is touched, so the current picture and its
    // undo list survive.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return false;
    const bool ok = picture_.CreateEmpty(width, height, planes, bitsPerPixel);
    ResetImageState();
    return ok;
}

bool CPntCtrl::LoadFile(const QString& path, QString* error)
{
    std::string why;
    const bool ok = picture_.Load(path.toStdString(), &why);
    // The size is known only once the file has been loaded, so an oversized picture is dropped
    // again afterwards and the reason replaced.
    if (ok && (picture_.GetWidth() > kMaxSide || picture_.GetHeight() > kMaxSide)) {
        picture_.DeleteObject();
        why = "The picture is larger than " + std::to_string(kMaxSide) + " pixels a side.";
    }
    if (error)
        *error = QString::fromStdString(why);
    ResetImageState();
    return !picture_.Empty();
}

// Neither the modified flag nor the undo list is changed by saving.
bool CPntCtrl::SaveFile(const QString& path)
{
    const bool ok = picture_.Save(path.toStdString());
    viewport()->update();
    return ok;
}

int CPntCtrl::RunDialog(QDialog& dialog)
{
    return dialog.exec();
}

bool CPntCtrl::RunPrintDialog(QPrinter& printer)
{
    QPrintDialog dialog(&printer, this);
    // PrintTo draws a single page with the picture as shown, so a choice of selection or pages
    // would have no effect.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    return dialog.exec() == QDialog::Accepted;
}

bool CPntCtrl::Print()
{
    QPrinter printer;
    printer.setDocName(QApplication::applicationDisplayName());
    if (!RunPrintDialog(printer))
        return false;
    PrintTo(printer);
    return true;
}

bool CPntCtrl::PrintTo(QPrinter& printer)
{
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // The page shows the picture as the control does: zoom, offset and
    // scroll positions included.
    if (!picture_.Empty())
        DrawImage(p);
    return p.end();
}

bool CPntCtrl::NewImage(int width, int height, int bitsPerPixel)
{
    CPntNewImageDlg dialog(this);
    // Without a depth the 32 bits of Qt's RGB32 format are taken and offered as 24. Missing or
    // non-positive sides are offered as 100.
    const int depth = bitsPerPixel > 0 ? bitsPerPixel : std::max(1, QImage(1, 1, QImage::Format_RGB32).depth());
    dialog.SetValues(width > 0 ? width : 100, height > 0 ? height : 100, depth == 32 ? 24 : depth);
    if (RunDialog(dialog) != QDialog::Accepted)
        return false;
    return CreateImage(dialog.width, dialog.height, 1, dialog.GetBitCount());
}

bool CPntCtrl::Resize()
{
    if (picture_.Empty())
        return NewImage();
    CPntNewImageDlg dialog(this);
    dialog.SetValues(picture_.GetWidth(), picture_.GetHeight(), picture_.GetBitCount());
    const QRect whole(0, 0, picture_.GetWidth(), picture_.GetHeight());
    // Cropping is offered only for a visible selection that is a real part of the picture; for the
    // whole picture it would change nothing.
    dialog.cropAllowed = selectionShown_ && selection_ != whole && !selection_.isEmpty();
    if (RunDialog(dialog) != QDialog::Accepted)
        return false;
    if (dialog.crop)
        return ResizeImage(selection_.width(), selection_.height(), dialog.GetBitCount(), selection_.topLeft());
    return ResizeImage(dialog.width, dialog.height, dialog.GetBitCount());
}

bool CPntCtrl::ResizeImage(int width, int height, int bitsPerPixel, const QPoint& origin)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return false;
    if (picture_.Empty())
        return CreateImage(width, height, 1, bitsPerPixel);
    // The snapshot includes size and depth, so undo brings back the former format as well. The
    // empty case above goes through CreateImage and has nothing to undo.
    PushUndo();
    const gdi::POINT from{origin.x(), origin.y()};
    const bool ok = picture_.ChangeFormat(width, height, 1, bitsPerPixel, &from);
    SetModified(true);
    ResetSelection();
    RecalcLayout();
    return ok;
}

// ---- Selection and clipboard.

COLORREF CPntCtrl::BackgroundColour() const
{
    return transparent_ != kNoColour ? transparent_ : COLORREF(0xFFFFFF);
}

// With nothing selected by the user the selection is the whole picture, so copy, cut and delete
// then work on all of it.
void CPntCtrl::ResetSelection()
{
    selection_ = picture_.Empty() ? QRect() : QRect(0, 0, picture_.GetWidth(), picture_.GetHeight());
}

void CPntCtrl::SetSelectionRect(const QRect& rect, bool rerender)
{
    // Dragging from right to left or upwards can give negative sizes, which the later loops and
    // size checks could not use.
    selection_ = rect.normalized();
    if (selectionShown_)
        viewport()->update();
    if (rerender)
        OnSelectionMoved(selection_);
}

void CPntCtrl::ShowSelection(bool show)
{
    selectionShown_ = show;
    viewport()->update();
}

// Copies the selected pixels into floating_ in the picture's depth and colours, leaving the
// picture itself untouched. The hole at lifted_ is filled only when the piece is moved. On failure
// floating_ is empty and DrawFloating does nothing.
bool CPntCtrl::LiftSelection(const QRect& rect)
{
    floating_.DeleteObject();
    lifted_ = rect;
    if (rect.isEmpty() || picture_.Empty())
        return false;
    const std::vector<PALETTEENTRY> palette = picture_.GetLogPalette();
    if (!floating_.CreateEmpty(rect.width(), rect.height(), 1, picture_.GetBitCount(), nullptr,
                               palette.empty() ? nullptr : &palette))
        return false;
    floating_.SetColorTable(picture_.GetColourCount(), picture_.GetColorTable());
    floating_.CreatePaletteFromColorTable();
    gdi::DC* dc = floating_.GetMemoryDC();
    if (!dc) {
        floating_.DeleteObject();
        return false;
    }
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x) {
            const COLORREF c = picture_.GetPixel(rect.x() + x, rect.y() + y);
            // Parts of the rectangle outside the picture have no colour and keep what CreateEmpty
            // put there.
            if (c != gdi::CLR_INVALID)
                dc->SetPixelV(x, y, c);
        }
    floating_.ReleaseMemoryDC();
    return true;
}

bool CPntCtrl::DrawFloating(const QRect& rect)
{
    if (floating_.Empty() || picture_.Empty())
        return false;
    // Dragged past the left or top border, the right or bottom part shows.
    const int x = rect.left() <= 0 ? rect.left() + rect.width() - floating_.GetWidth() : rect.left();
    const int y = rect.top() <= 0 ? rect.top() + rect.height() - floating_.GetHeight() : rect.top();
    const bool keyed = transparentOn_ && transparent_ != kNoColour;
    gdi::DC* dc = picture_.GetMemoryDC();
    if (!dc)
        return false;
    for (int fy = 0; fy < floating_.GetHeight(); ++fy)
        for (int fx = 0; fx < floating_.GetWidth(); ++fx) {
            const COLORREF c = floating_.GetPixel(fx, fy);
            if (keyed && c == transparent_)
                continue;
            dc->SetPixelV(x + fx, y + fy, c);
        }
    picture_.ReleaseMemoryDC();
    viewport()->repaint();
    return true;
}

// Redraws the moving content for a new rectangle, starting each time from the pre-stroke picture
// so that earlier positions disappear. A plain selection drag moves no pixels and returns early.
void CPntCtrl::OnSelectionMoved(const QRect& rect)
{
    if (mode_ == kModeText && !text_.isEmpty()) {
        RestoreBeforeStroke(false);
        DrawTextAt(rect);
        viewport()->repaint();
        return;
    }
    if (mode_ != kModeDrag)
        return;
    RestoreBeforeStroke(false);
    if (cutSource_) {
        const gdi::RECT source{lifted_.left(), lifted_.top(), lifted_.left() + lifted_.width(),
                               lifted_.top() + lifted_.height()};
        picture_.FillRect(&source, BackgroundColour());
    }
    DrawFloating(rect);
}

// The hit decides what the drag does: in the text mode it moves or creates the text rectangle,
// inside the selection it moves the pixels, and elsewhere it makes or resizes a selection.
// trackKind_ remembers the choice for FinishTracking.
void CPntCtrl::BeginTracking(const QPoint& windowPoint, bool ctrlHeld)
{
    tracker_.emplace(*this, windowPoint);
    const int hit = tracker_->GetHit();
    if (mode_ == kModeText) {
        trackKind_ = TrackKind::Text;
        BeginTextTracking();
        return;
    }
    if (hit == CPntTracker::kInside) {
        trackKind_ = TrackKind::Move;
        BeginSelectionDrag(ctrlHeld);
        return;
    }
    // A new selection or a resized one leaves the last placed floating
    // picture where it is.
    trackKind_ = TrackKind::Select;
    floatingActive_ = false;
    selectionShown_ = false;
}

void CPntCtrl::FinishTracking(bool completed)
{
    if (!tracker_)
        return;
    // The tracker is copied and removed first, because the methods called below repaint at once
    // and paintEvent must no longer see a drag in progress.
    const CPntTracker tracker = *tracker_;
    tracker_.reset();
    const QRect start = tracker.StartSelection();
    QRect result = tracker.Finish(completed);
    selection_ = start;
    bool ok = completed;
    switch (trackKind_) {
    case TrackKind::Select:
        if (ok)
            LiftSelection(result);
        break;
    case TrackKind::Move:
        // An abandoned move puts the picture back where it was, and counts
        // as finished.
        if (!completed)
            result = start;
        EndSelectionDrag(result);
        ok = true;
        break;
    case TrackKind::Text:
        ok = FinishTextTracking(completed, result);
        break;
    }
    // A selection or text drag that did not succeed falls back to selecting the whole picture.
    selection_ = ok ? result : (picture_.Empty() ? QRect() : QRect(0, 0, picture_.GetWidth(), picture_.GetHeight()));
    selectionShown_ = true;
    if (trackKind_ == TrackKind::Text)
        floatingActive_ = true;
    viewport()->repaint();
}

void CPntCtrl::BeginSelectionDrag(bool copy)
{
    // A floating picture moved again first takes its last placement back,
    // so that any number of moves is one undo step.
    if (floatingActive_) {
        // Undo resets the selection and the floating flag. cutSource_ is deliberately left alone:
        // it still tells whether the first move cut the piece out, so the hole at its origin is
        // filled again on every later move.
        const QRect keep = selection_;
        Undo();
        selection_ = keep;
    } else {
        cutSource_ = !copy;
    }
    dragOldMode_ = mode_;
    // Set directly rather than through SetMode, which would end the tracking, reset the selection
    // and signal a mode change. EndSelectionDrag puts the old mode back.
    mode_ = kModeDrag;
    SaveBeforeStroke();
    OnSelectionMoved(selection_);
}

// Repeats the last preview as a real edit: the picture from before the drag is restored, stored as
// a snapshot, and only then cut and drawn on. The floating flag lets the next drag take this
// placement back.
void CPntCtrl::EndSelectionDrag(const QRect& target)
{
    const bool restored = RestoreBeforeStroke(true);
    if (restored && mode_ == kModeDrag) {
        PushUndo();
        if (cutSource_) {
            const gdi::RECT source{lifted_.left(), lifted_.top(), lifted_.left() + lifted_.width(),
                                   lifted_.top() + lifted_.height()};
            picture_.FillRect(&source, BackgroundColour());
        }
        DrawFloating(target);
        SetModified(true);
    }
    mode_ = dragOldMode_;
    floatingActive_ = true;
}

// ---- Text tool.

bool CPntCtrl::DrawTextAt(const QRect& rect)
{
    const QFont font = textFont_.ToQFont();
    const gdi::RECT r{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    return picture_.DrawText(text_, r, textFormat_, fore_, &font);
}

void CPntCtrl::BeginTextTracking()
{
    // A press outside the rectangle starts a new text; the old one stays in the picture as
    // finished.
    if (tracker_->GetHit() == CPntTracker::kOutside)
        floatingActive_ = false;
    if (floatingActive_ && !text_.isEmpty()) {
        const QRect keep = selection_;
        // Removes the placed text from the picture before the pre-stroke copy is made, or the old
        // text would stay visible while the new position is dragged.
        Undo();
        selection_ = keep;
        floatingActive_ = true;
    } else {
        text_.clear();
        TextBar().ClearText();
        TextBar().Show(this);
    }
    if (!text_.isEmpty()) {
        SaveBeforeStroke();
        DrawTextAt(selection_);
    }
    selectionShown_ = false;
}

bool CPntCtrl::FinishTextTracking(bool completed, const QRect& result)
{
    if (text_.isEmpty())
        return completed;
    // The restore comes first in the condition, so that the preview is removed even when the drag
    // was abandoned.
    const bool ok = RestoreBeforeStroke(true) && completed;
    if (ok) {
        PushUndo();
        DrawTextAt(result);
        SetModified(true);
        viewport()->repaint();
    }
    return ok;
}

// Called for new text as well as for a changed font, format or colour. Typing "a" and then "ab"
// undoes the first drawing, stores the clean picture again and draws "ab", so one undo removes the
// text. Empty text only takes the old one away.
void CPntCtrl::RenderText(const QString& text)
{
    if (mode_ != kModeText || !floatingActive_)
        return;
    // The previous rendering is taken back, so that the text is one step.
    if (!text_.isEmpty()) {
        const QRect keep = selection_;
        Undo();
        selection_ = keep;
        floatingActive_ = true;
    }
    text_ = text;
    if (!text_.isEmpty()) {
        PushUndo();
        DrawTextAt(selection_);
        SetModified(true);
        viewport()->repaint();
    }
}

void CPntCtrl::SetText(const QString& text)
{
    RenderText(text);
}

void CPntCtrl::SetTextFormat(unsigned format)
{
    textFormat_ = format;
    // Passes text_ itself, so the assignment in RenderText is a self-assignment and the same text
    // is drawn with the new setting. The font and colour setters do likewise.
    if (mode_ == kModeText)
        RenderText(text_);
}

void CPntCtrl::SetTextFont(const LogFont& font)
{
    textFont_ = font;
    if (mode_ == kModeText)
        RenderText(text_);
}

void CPntCtrl::SetForeColour(COLORREF colour)
{
    fore_ = colour;
    if (mode_ == kModeText)
        RenderText(text_);
}

// Creates the bar on first use. Code that should not bring it into being tests textBar_ directly
// instead.
CPntTextFmtBar& CPntCtrl::TextBar()
{
    if (!textBar_)
        textBar_ = new CPntTextFmtBar(this, window());
    return *textBar_;
}

bool CPntCtrl::OnEditCopy()
{
    if (mode_ == kModeText) {
        TextBar().Copy();
        return true;
    }
    if (picture_.Empty() || selection_.isEmpty())
        return false;
    // The right and bottom edges lie one past the last pixel, whereas QRect::right() is the last
    // pixel itself: left 10 and width 5 give 15 here, not 14.
    const gdi::RECT r{selection_.left(), selection_.top(), selection_.left() + selection_.width(),
                      selection_.top() + selection_.height()};
    return picture_.CopyToClipboard(&r);
}

bool CPntCtrl::OnEditCut()
{
    if (mode_ == kModeText) {
        TextBar().Cut();
        return true;
    }
    // Nothing is erased unless the copy reached the clipboard.
    if (!OnEditCopy())
        return false;
    return Clear(nullptr, true);
}

// A null rectangle means the current selection. If filling fails, the snapshot just pushed is used
// to go back.
bool CPntCtrl::Clear(const QRect* rect, bool undoable)
{
    const QRect area = rect ? *rect : selection_;
    if (undoable)
        PushUndo();
    const gdi::RECT r{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    if (!picture_.FillRect(&r, BackgroundColour())) {
        if (undoable)
            Undo();
        return false;
    }
    if (undoable)
        SetModified(true);
    viewport()->update();
    return true;
}

// Ignores the selection and fills the whole picture.
bool CPntCtrl::ClearAll()
{
    PushUndo();
    if (!picture_.Fill(BackgroundColour())) {
        Undo();
        return false;
    }
    SetModified(true);
    viewport()->update();
    return true;
}

bool CPntCtrl::CanPaste() const
{
    if (mode_ == kModeText && textBar_)
        return textBar_->CanPaste();
    return CDIBSection::IsClipboardBitmapAvailable();
}

QMessageBox::StandardButton CPntCtrl::AskCropPaste()
{
    return QMessageBox::question(this, windowTitle(),
                                 "Clipboard image is larger than the\nSelection area. Crop to selection area?",
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

// Places the clipboard picture at the selection's corner as a floating piece, which can be dragged
// on at once. In the text mode the text bar pastes text instead.
bool CPntCtrl::OnEditPaste()
{
    if (mode_ == kModeText) {
        TextBar().Paste();
        return true;
    }
    const QSize clip = CDIBSection::GetClipboardBitmapSize();
    if (selection_.width() < 1 || selection_.height() < 1 || clip.isEmpty() || picture_.Empty())
        return false;
    const QRect whole(0, 0, picture_.GetWidth(), picture_.GetHeight());
    const bool larger = clip.width() > selection_.width() || clip.height() > selection_.height();
    const bool wholePicture = !selectionShown_ || selection_ == whole;
    QRect paste(selection_.topLeft(), clip);
    // Asked only when a visible part is selected and the clip exceeds it. With a 40 by 30
    // selection at (10, 10), a 60 by 20 clip and a 100 by 100 picture, Yes gives 40 by 20 and No
    // 60 by 20. No cuts at the picture's border, and Cancel changes nothing.
    if (larger && !wholePicture) {
        switch (AskCropPaste()) {
        case QMessageBox::Yes:
            paste = QRect(selection_.topLeft(),
                          QSize(std::min(selection_.width(), clip.width()), std::min(selection_.height(), clip.height())));
            break;
        case QMessageBox::No:
            paste = QRect(selection_.topLeft(), clip).intersected(whole);
            break;
        default:
            return false;
        }
    }
    selection_ = paste;
    floating_.DeleteObject();
    const std::vector<PALETTEENTRY> palette = picture_.GetLogPalette();
    if (!floating_.CreateEmpty(paste.width(), paste.height(), 1, picture_.GetBitCount(), nullptr,
                               palette.empty() ? nullptr : &palette))
        return false;
    lifted_ = paste;
    floating_.SetColorTable(picture_.GetColourCount(), picture_.GetColorTable());
    floating_.CreatePaletteFromColorTable();
    const bool ok = transparentOn_ && transparent_ != kNoColour ? floating_.PasteTransparent(nullptr, transparent_, true)
                                                                : floating_.Paste(nullptr, true);
    PushUndo();
    DrawFloating(lifted_);
    SetModified(true);
    // The piece came from outside the picture, so moving it later must not fill a hole where it
    // was pasted. With the floating flag set, the first drag undoes this placement, and pasting
    // and moving remain one step.
    cutSource_ = false;
    floatingActive_ = true;
    return ok;
}

} // namespace controls
