/*
 * Shows placed shapes as small top-level windows and keeps the list that owns them. PlaceShape has
 * MakePicture render the shape, asks ShowPosition for a rectangle, then moves the shape, its
 * picture and the mask into a new window. From there mouse and menu events move the window or
 * update its changed flag and go out as Request signals; the windows here do not close or reorder
 * themselves. The shape's stored centre follows the window's geometry through UpdateCentre, so
 * geometry has to be set first. The cascade offsets carry over from one placement to the next
 * until CloseAll.
 */
#include "FloatWnd.h"

#include "LayoutObject.h"
#include "ResizeAnnotationDlg.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>

#include <algorithm>

namespace flickwell {

namespace {

// Largest side of a placed picture after scaling.
constexpr int kMaxSide = 16384;

QRect VirtualScreen()
{
    // Without a primary screen a 1024 by 768 area at the origin stands in, so that placement still
    // has bounds to work with.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

// ---- The window.

CFloatWnd::CFloatWnd(std::unique_ptr<CShapeObject> shape, QImage picture, const QImage& mask, uint32_t repaintTimer)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      shape_(std::move(shape)), picture_(std::move(picture)), repaintTimer_(repaintTimer)
{
    // Showing the window must not take the keyboard focus from the program being recorded.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt no longer erases the background before a paint, so paintEvent has to cover the whole
    // exposed rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    // Pixels with index 1 in the mask become the window's region and those with index 0 are cut
    // away, for painting and for the mouse alike. A null mask leaves the full rectangle.
    if (!mask.isNull())
        setMask(QRegion(QBitmap::fromImage(mask)));
}

CFloatWnd::~CFloatWnd() = default;

// Halves are rounded down as in ShowPosition, so placing and reading back agree: centre 100 with
// width 121 gives left 40, and 60 + 40 is 100 again. A shape that was pulled inside the screen
// gets a new centre here and so counts as changed.
void CFloatWnd::UpdateCentre()
{
    const QRect r = geometry();
    const int x = r.width() / 2 + r.left();
    const int y = r.height() / 2 + r.top();
    if (x != shape_->centreX || y != shape_->centreY)
        changed_ = true;
    shape_->centreX = x;
    shape_->centreY = y;
}

void CFloatWnd::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect r = event->rect();
    // The same rectangle serves as source and target, so just the exposed part is copied,
    // unscaled. A shape without a picture shows as plain white.
    if (picture_.isNull())
        p.fillRect(r, Qt::white);
    else
        p.drawImage(r, picture_, r);
    // A window shown on a busy screen may have been painted over while it
    // came up; one repaint a moment later puts it right.
    if (repaintTimer_ == 0) {
        // Any non-zero value keeps later paints from starting the timer again. The id to compare
        // in timerEvent is the one startTimer returns, not this constant.
        repaintTimer_ = kRepaintTimerId;
        timer_ = startTimer(200);
    }
}

void CFloatWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_)
        return;
    // Qt timers repeat until killed, so this is what limits the extra repaint to one.
    killTimer(timer_);
    timer_ = 0;
    repaint();
}

void CFloatWnd::mousePressEvent(QMouseEvent* event)
{
    // While the resize dialog runs, clicks on the shape are ignored, so it cannot be dragged or
    // open a second menu underneath.
    if (dialogOpen_)
        return;
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        // The pointer's offset inside the window keeps the same spot under the cursor during the
        // drag. With the window at (100, 50) and a press at (130, 70) the offset is (30, 20); a
        // move to (200, 90) then puts the window at (170, 70).
        grab_ = event->globalPosition().toPoint() - geometry().topLeft();
        // Moves keep arriving even when the pointer outruns the window. The release handler must
        // undo this grab.
        grabMouse();
        emit Request(kButtonDown, this, changed_);
        update();
        return;
    }
    if (event->button() != Qt::RightButton)
        return;
    QMenu menu;
    struct Item {
        int id;
        const char* text;
    };
    // An entry with null text becomes a separator; the others carry their command id in the
    // action's data.
    static constexpr Item kItems[] = {
        {ID_FLOAT_SAVE_LAYOUT, "&Save Layout"},
        {ID_FLOAT_RESIZE, "&Resize..."},
        {0, nullptr},
        {ID_FLOAT_CLOSE, "&Close"},
        {ID_FLOAT_CLOSE_ALL, "Close &All Objects"},
        {0, nullptr},
        {ID_FLOAT_REFRESH, "Re&fresh Objects"},
    };
    for (const Item& item : kItems) {
        if (!item.text) {
            menu.addSeparator();
            continue;
        }
        menu.addAction(item.text)->setData(item.id);
    }
    // The menu blocks until it closes and gives null when dismissed. The action belongs to the
    // local menu, so its id is read before the menu goes out of scope.
    if (QAction* chosen = menu.exec(event->globalPosition().toPoint()))
        OnCommand(chosen->data().toInt());
}

void CFloatWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (dialogOpen_ || !dragging_)
        return;
    move(event->globalPosition().toPoint() - grab_);
    raise();
    UpdateCentre();
    // Set in any case, since UpdateCentre sees no difference when the centre stays put.
    changed_ = true;
}

void CFloatWnd::mouseReleaseEvent(QMouseEvent* event)
{
    // Another button released in mid-drag does not end the drag.
    if (dialogOpen_ || event->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    releaseMouse();
    update();
}

bool CFloatWnd::RunResize()
{
    if (runResize)
        return runResize(*this);
    CResizeAnnotationDlg dlg(*shape_, geometry(), VirtualScreen());
    // Pressing OK without altering anything counts as no resize, so no kRescaled request follows.
    return dlg.exec() == QDialog::Accepted && dlg.Changed();
}

void CFloatWnd::OnCommand(int id)
{
    switch (id) {
    case ID_FLOAT_CLOSE:
        // The centre is brought up to date first so that the request carries the final changed
        // flag.
        UpdateCentre();
        emit Request(kClose, this, changed_);
        break;
    case ID_FLOAT_RESIZE:
        // Held across the dialog's own event loop, where mouse events for this window could still
        // arrive.
        dialogOpen_ = true;
        if (RunResize()) {
            // Set directly because a new scale may leave the centre where it was.
            changed_ = true;
            UpdateCentre();
            emit Request(kRescaled, this, changed_);
        }
        dialogOpen_ = false;
        break;
    case ID_FLOAT_CLOSE_ALL: emit Request(kCloseAll, this, changed_); break;
    case ID_FLOAT_SAVE_LAYOUT: emit Request(kSaveLayout, this, changed_); break;
    case ID_FLOAT_REFRESH: emit Request(kRefresh, this, changed_); break;
    default: break;
    }
}

// ---- The list and placement.

std::vector<CFloatWnd*> FloatWindows::List() const
{
    std::vector<CFloatWnd*> out;
    for (const auto& w : list_)
        out.push_back(w.get());
    return out;
}

bool FloatWindows::MakePicture(const CShapeObject& shape, QImage& picture, QImage& mask, std::string& error)
{
    // An empty picture is a success, not an error: PlaceShape gives such a shape a default size.
    picture = shape.picture.CreateBitmap();
    mask = QImage();
    if (picture.isNull())
        return true; // no readable size: a plain window of the default size
    if (shape.scaleX != 100 || shape.scaleY != 100) {
        // Percent scaling rounded to the nearest pixel, in 64 bits so that the product cannot
        // overflow: 33 pixels at 150% give (4950 + 50) / 100 = 50. The limit is checked before
        // scaling, so an oversized image is never allocated.
        const int64_t w = (int64_t(picture.width()) * shape.scaleX + 50) / 100;
        const int64_t h = (int64_t(picture.height()) * shape.scaleY + 50) / 100;
        if (w > kMaxSide || h > kMaxSide) {
            error = "The shape is too large to be placed at this scale.";
            return false;
        }
        // At least one pixel remains per side: 10 pixels at 4% would round to 0. The fast
        // transformation copies pixels without blending; smoothing would mix the see-through
        // colour into its neighbours, and those pixels would no longer match the key below.
        picture = picture.scaled(int(std::max<int64_t>(w, 1)), int(std::max<int64_t>(h, 1)), Qt::IgnoreAspectRatio,
                                 Qt::FastTransformation);
    } else if (picture.width() > kMaxSide || picture.height() > kMaxSide) {
        error = "The shape is too large to be placed.";
        return false;
    }
    // The key search reads 32-bit pixels, hence the fixed format. A failed allocation while
    // scaling or converting also ends up as a null image here.
    picture = picture.convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        error = "There is not enough memory to place the shape.";
        return false;
    }
    // Without a see-through colour the mask stays null and the window stays rectangular.
    if (shape.transparent == CShapeObject::kNoColour)
        return true;
    // 0x00BBGGRR against the image's 0xRRGGBB.
    const QRgb key = qRgb(int(shape.transparent & 0xFF), int(shape.transparent >> 8 & 0xFF),
                          int(shape.transparent >> 16 & 0xFF)) & 0xFFFFFF;
    mask = QImage(picture.size(), QImage::Format_Mono);
    // Index 0 must be white and index 1 black, the order QBitmap uses; with the colours swapped it
    // would invert the bits and show the wrong part.
    mask.setColor(0, qRgb(255, 255, 255));
    mask.setColor(1, qRgb(0, 0, 0));
    // In a mono image setPixel takes a colour index, here 0 for the key colour and 1 for the rest.
    // The top byte is masked off on both sides, since it holds no colour.
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            mask.setPixel(x, y, (row[x] & 0xFFFFFF) == key ? 0 : 1);
    }
    return true;
}

// A centre of exactly (0, 0) means "no place yet". On a 1024 by 768 screen at the origin, with
// zero offsets, the first 120 by 160 picture lands at (0, 0), which leaves offsets 160 and 180;
// the next lands at (100, 100) and a third at (200, 200).
QRect FloatWindows::ShowPosition(QPoint centre, QSize size, const QRect& screen)
{
    const bool cascade = centre.isNull();
    int64_t cx = centre.x(), cy = centre.y();
    if (cascade) {
        cx = int64_t(screen.left()) + cascadeX;
        cy = int64_t(screen.top()) + cascadeY;
    }
    const int hw = size.width() / 2, hh = size.height() / 2;
    // One axis at a time: pulled back from the far edge, then from the near
    // one; a cascade restarts from the near edge when it ran off the far one.
    const auto keepInside = [cascade](int64_t& c, int half, int64_t start, int64_t extent, int& offset) {
        if (c + half > start + extent) {
            c = cascade ? start : start + extent - half;
            if (cascade)
                offset = 0;
        }
        // Tested last so that the near edge wins: a picture larger than the screen keeps its left
        // and top visible and hangs over the far side. In a cascade the offset grows by half the
        // picture, so the next centre steps on from this one.
        if (c - half < start) {
            c += start - (c - half);
            if (cascade) {
                c += offset;
                offset += half;
            }
        }
    };
    keepInside(cx, hw, screen.left(), screen.width(), cascadeX);
    keepInside(cy, hh, screen.top(), screen.height(), cascadeY);
    if (cascade) {
        cascadeX += 100;
        cascadeY += 100;
    }
    return QRect(int(cx - hw), int(cy - hh), size.width(), size.height());
}

// Takes the shape over even on failure: when no picture can be made, the shape is destroyed on
// return.
CFloatWnd* FloatWindows::PlaceShape(std::unique_ptr<CShapeObject> shape, bool fromLayout, std::optional<QPoint> drop,
                                    bool changed, std::string& error)
{
    QImage picture, mask;
    if (!MakePicture(*shape, picture, mask, error))
        return nullptr;
    const QSize size = picture.isNull() ? QSize(120, 160) : picture.size();
    // Read before the shape is moved into the window, after which this pointer is null.
    const QPoint centre = drop ? *drop : QPoint(shape->centreX, shape->centreY);
    const QRect place = ShowPosition(centre, size, VirtualScreen());
    auto window = std::make_unique<CFloatWnd>(std::move(shape), std::move(picture), mask, fromLayout ? 1u : 0u);
    CFloatWnd* w = window.get();
    w->setGeometry(place);
    w->UpdateCentre();
    if (changed)
        w->SetChanged();
    // Signals are connected before the window is shown or listed, so the callback will not find it
    // in List yet.
    if (onCreated)
        onCreated(w);
    list_.push_back(std::move(window));
    w->show();
    w->raise();
    return w;
}

int FloatWindows::PlaceLayout(CLayoutObject& layout, std::string& error)
{
    int placed = 0;
    // A shape that fails is skipped and the rest are still placed; error then holds the latest
    // failure and the return value counts the successes.
    for (auto& shape : layout.TakeShapes())
        if (PlaceShape(std::move(shape), true, std::nullopt, false, error))
            ++placed;
    // Windows from a layout start no repaint timer of their own, so they get their second paint
    // here.
    RefreshAll();
    return placed;
}

void FloatWindows::Close(CFloatWnd* window)
{
    // The pointer is compared, not dereferenced, and one that is not in the list is ignored.
    // Erasing destroys the window at once, so this must not run inside one of its own event
    // handlers.
    const auto it = std::find_if(list_.begin(), list_.end(), [window](const auto& w) { return w.get() == window; });
    if (it != list_.end())
        list_.erase(it);
}

void FloatWindows::CloseAll()
{
    // Destroyed in list order, oldest first.
    for (auto& w : list_)
        w.reset();
    // The entries are null by now and must go before anything walks the list again.
    list_.clear();
    cascadeX = cascadeY = 0;
}

void FloatWindows::RefreshAll()
{
    for (const auto& w : list_)
        w->repaint();
}

void FloatWindows::MoveToEnd(CFloatWnd* window)
{
    const auto it = std::find_if(list_.begin(), list_.end(), [window](const auto& w) { return w.get() == window; });
    if (it == list_.end())
        return;
    // Ownership is taken out first; erasing the entry while it still held the window would destroy
    // it.
    std::unique_ptr<CFloatWnd> w = std::move(*it);
    list_.erase(it);
    list_.push_back(std::move(w));
}

// The pointers are borrowed and stay valid only while their windows are open.
std::vector<CShapeObject*> FloatWindows::Shapes() const
{
    std::vector<CShapeObject*> out;
    for (const auto& w : list_)
        out.push_back(&w->Shape());
    return out;
}

} // namespace flickwell
