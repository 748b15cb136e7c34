#include "ImageView.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

TImageView::TImageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName("Paint1");
    setFrameShape(QFrame::NoFrame);
    background_ = palette().color(QPalette::Window);
    viewport()->setCursor(Qt::CrossCursor);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TImageView::Blank()
{
    bitmap_.Clear();
    rubber_ = RubberBand{};
    UpdateScrollBars();
    viewport()->update();
}

void TImageView::Assign(dib::Dib&& picture)
{
    bitmap_ = std::move(picture);
    ClampOrigin();
    UpdateScrollBars();
    viewport()->update();
}

void TImageView::PictureChanged()
{
    ClampOrigin();
    UpdateScrollBars();
    viewport()->update();
}

void TImageView::SetZoom(double percent)
{
    if (!(percent > 0))
        return;
    zoom_ = percent;
    ClampOrigin();
    UpdateScrollBars();
    viewport()->update();
}

void TImageView::SetViewXY(int x, int y)
{
    viewX_ = x;
    viewY_ = y;
    ClampOrigin();
    UpdateScrollBars();
    viewport()->update();
}

void TImageView::SetCentered(bool on)
{
    centered_ = on;
    viewport()->update();
}

void TImageView::SetScrollBarsShown(bool on)
{
    const auto policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

void TImageView::SetBackground(const QColor& colour)
{
    background_ = colour;
    viewport()->update();
}

int TImageView::ExtentW() const
{
    return int(std::ceil(bitmap_.Width() * Scale()));
}

int TImageView::ExtentH() const
{
    return int(std::ceil(bitmap_.Height() * Scale()));
}

int TImageView::OffsetX() const
{
    const int free = viewport()->width() - ExtentW();
    return centered_ && free > 0 ? free / 2 : 0;
}

int TImageView::OffsetY() const
{
    const int free = viewport()->height() - ExtentH();
    return centered_ && free > 0 ? free / 2 : 0;
}

int TImageView::XScr2Bmp(int X) const
{
    return int(std::floor((X - OffsetX() + viewX_) / Scale()));
}

int TImageView::YScr2Bmp(int Y) const
{
    return int(std::floor((Y - OffsetY() + viewY_) / Scale()));
}

int TImageView::XBmp2Scr(int x) const
{
    return int(std::floor(x * Scale())) - viewX_ + OffsetX();
}

int TImageView::YBmp2Scr(int y) const
{
    return int(std::floor(y * Scale())) - viewY_ + OffsetY();
}

void TImageView::ClampOrigin()
{
    viewX_ = std::clamp(viewX_, 0, std::max(0, ExtentW() - viewport()->width()));
    viewY_ = std::clamp(viewY_, 0, std::max(0, ExtentH() - viewport()->height()));
}

void TImageView::UpdateScrollBars()
{
    syncing_ = true;
    horizontalScrollBar()->setRange(0, std::max(0, ExtentW() - viewport()->width()));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    horizontalScrollBar()->setSingleStep(std::max(1, int(Scale() * 8)));
    horizontalScrollBar()->setValue(viewX_);
    verticalScrollBar()->setRange(0, std::max(0, ExtentH() - viewport()->height()));
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
    verticalScrollBar()->setSingleStep(std::max(1, int(Scale() * 8)));
    verticalScrollBar()->setValue(viewY_);
    syncing_ = false;
}

void TImageView::scrollContentsBy(int, int)
{
    if (syncing_)
        return;
    viewX_ = horizontalScrollBar()->value();
    viewY_ = verticalScrollBar()->value();
    viewport()->update();
}

void TImageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    ClampOrigin();
    UpdateScrollBars();
}

void TImageView::Update()
{
    viewport()->repaint();
}

void TImageView::SetRubberBand(const RubberBand& band)
{
    rubber_ = band;
    viewport()->update();
}

void TImageView::ClearRubberBand()
{
    rubber_ = RubberBand{};
    viewport()->update();
}

namespace {

void BgrToXrgbPlain(const uint8_t* src, uint32_t* dst, int n)
{
    for (int x = 0; x < n; ++x, src += 3)
        dst[x] = 0xFF000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels a step: twelve bytes spread into four words by one shuffle.
__attribute__((target("ssse3"))) void BgrToXrgbShuffled(const uint8_t* src, uint32_t* dst, int n)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    int x = 0;
    // Each load reads 16 bytes: it stays within the row while 6 pixels are left.
    for (; x + 6 <= n; x += 4, src += 12) {
        const __m128i bgr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(_mm_shuffle_epi8(bgr, spread), opaque));
    }
    BgrToXrgbPlain(src, dst + x, n - x);
}
#endif

#if defined(__x86_64__) || defined(__i386__)
// Sixteen pixels a step: 48 bytes spread into sixteen words by one byte
// permutation across the whole register.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void BgrToXrgbPermuted(const uint8_t* src, uint32_t* dst,
                                                                               int n)
{
    alignas(64) uint8_t spread[64];
    for (int i = 0; i < 16; ++i) {
        spread[4 * i] = uint8_t(3 * i);
        spread[4 * i + 1] = uint8_t(3 * i + 1);
        spread[4 * i + 2] = uint8_t(3 * i + 2);
        spread[4 * i + 3] = 0; // not used
    }
    const __m512i order = _mm512_load_si512(spread);
    const __m512i opaque = _mm512_set1_epi32(int(0xFF000000u));
    int x = 0;
    // Each load reads 64 bytes: it stays within the row while 22 pixels are left.
    // The fourth byte of each word is not taken from the picture but left opaque.
    constexpr __mmask64 kColour = 0x7777777777777777ull;
    for (; x + 22 <= n; x += 16, src += 48)
        _mm512_storeu_si512(dst + x, _mm512_mask_permutexvar_epi8(opaque, kColour, order, _mm512_loadu_si512(src)));
    BgrToXrgbShuffled(src, dst + x, n - x);
}
#endif

// A run of picture pixels into the screen's 32-bit pixels.
void BgrToXrgb(const uint8_t* src, uint32_t* dst, int n)
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool vbmi = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    if (vbmi) {
        BgrToXrgbPermuted(src, dst, n);
        return;
    }
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        BgrToXrgbShuffled(src, dst, n);
        return;
    }
#endif
    BgrToXrgbPlain(src, dst, n);
}

} // namespace

void TImageView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const QRect area = event->rect();
    if (bitmap_.Empty() || bitmap_.Bits() != 24) {
        p.fillRect(area, background_);
        return;
    }
    // The screen rectangle the picture covers, cut to what is to be painted.
    const QRect covered(OffsetX() - viewX_, OffsetY() - viewY_, ExtentW(), ExtentH());
    const QRect shown = covered & area;
    for (const QRect& r : QRegion(area).subtracted(QRegion(shown)))
        p.fillRect(r, background_);
    if (!shown.isEmpty()) {
        DrawPicture(p, shown);
        DrawQuadrangle(p);
        DrawRubberBand(p);
    }
}

namespace {

// The image a painter fills when the picture can be written into it
// directly: the raster engine over 32-bit pixels, one device pixel per
// screen pixel, moved by whole pixels. The window's backing store is such an
// image; anything else gets the picture drawn the usual way.
QImage* DirectTarget(QPainter& p)
{
    QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || p.hasClipping())
        return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QTransform t = p.deviceTransform();
    if ((image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) ||
        image->devicePixelRatio() != 1.0 || t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
        t.dy() != std::floor(t.dy()))
        return nullptr;
    return image;
}

} // namespace

void TImageView::DrawPicture(QPainter& p, const QRect& shown)
{
    // Straight into the backing store where it can be: no picture of our own
    // to fill and copy over. Only what the painter may touch is written.
    if (QImage* target = DirectTarget(p)) {
        const QPoint offset(int(p.deviceTransform().dx()), int(p.deviceTransform().dy()));
        QRegion area = QRegion(shown.translated(offset)) & QRegion(target->rect());
        const QRegion clip = p.paintEngine()->systemClip();
        if (!clip.isEmpty())
            area &= clip;
        for (const QRect& r : area)
            ConvertArea(r.translated(-offset), target->scanLine(r.top()) + size_t(r.left()) * 4,
                        size_t(target->bytesPerLine()));
        return;
    }
    const int w = shown.width(), h = shown.height();
    if (screen_.width() < w || screen_.height() < h)
        screen_ = QImage(std::max(w, screen_.width()), std::max(h, screen_.height()), QImage::Format_RGB32);
    ConvertArea(shown, screen_.bits(), size_t(screen_.bytesPerLine()));
    p.drawImage(shown.topLeft(), screen_, QRect(0, 0, w, h));
}

void TImageView::ConvertArea(const QRect& shown, uint8_t* to, size_t stride)
{
    // Each screen pixel takes the picture pixel that XScr2Bmp/YScr2Bmp name
    // for it, so what is shown is what a click picks, at every zoom. Only the
    // shown screen pixels are converted, never the picture beyond them; rows
    // are turned upright here, where the memory meets the screen.
    const int w = shown.width(), h = shown.height();
    columns_.resize(size_t(w));
    for (int i = 0; i < w; ++i)
        columns_[size_t(i)] = std::clamp(XScr2Bmp(shown.left() + i), 0, bitmap_.Width() - 1);
    // At 100 % a screen row is one run of picture pixels.
    const bool run = Scale() == 1.0;
    int lastRow = -1;
    for (int i = 0; i < h; ++i) {
        auto* dst = reinterpret_cast<uint32_t*>(to + size_t(i) * stride);
        const int y = std::clamp(YScr2Bmp(shown.top() + i), 0, bitmap_.MaxY());
        if (y == lastRow) { // zoomed in: the row above shows the same picture row
            std::memcpy(dst, to + size_t(i - 1) * stride, size_t(w) * 4);
            continue;
        }
        lastRow = y;
        const uint8_t* src = bitmap_.ViewRow(y);
        if (run) {
            BgrToXrgb(src + size_t(columns_.front()) * 3, dst, w);
        } else {
            for (int x = 0; x < w; ++x) {
                const uint8_t* px = src + size_t(columns_[size_t(x)]) * 3;
                dst[x] = 0xFF000000u | uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
            }
        }
    }
}

void TImageView::SetQuadrangle(const std::vector<QPoint>& corners)
{
    quad_ = corners.size() == 4 ? corners : std::vector<QPoint>{};
    viewport()->update();
}

void TImageView::ClearQuadrangle()
{
    if (quad_.empty())
        return;
    quad_.clear();
    viewport()->update();
}

void TImageView::DrawQuadrangle(QPainter& p) const
{
    if (quad_.size() != 4)
        return;
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    const double half = Scale() / 2;
    auto at = [&](double x, double y) { return QPointF(XBmp2Scr(0) + x * Scale() + half, YBmp2Scr(0) + y * Scale() + half); };
    // Where the corners' bilinear blend puts (u, v) of the source rectangle.
    auto blend = [&](double u, double v) {
        const double x = (1 - u) * (1 - v) * quad_[0].x() + u * (1 - v) * quad_[1].x() + u * v * quad_[2].x() +
                         (1 - u) * v * quad_[3].x();
        const double y = (1 - u) * (1 - v) * quad_[0].y() + u * (1 - v) * quad_[1].y() + u * v * quad_[2].y() +
                         (1 - u) * v * quad_[3].y();
        return at(x, y);
    };
    QPolygonF outline;
    for (const QPoint& q : quad_)
        outline << at(q.x(), q.y());
    outline << outline.front();
    p.drawPolyline(outline);
    // The grid: three lines each way, dotted, so the warp's shape shows.
    p.setPen(QPen(Qt::white, 1, Qt::DotLine));
    for (int i = 1; i < 4; ++i) {
        const double t = i / 4.0;
        p.drawLine(blend(t, 0), blend(t, 1));
        p.drawLine(blend(0, t), blend(1, t));
    }
    // The handles, 21 x 21 picture pixels about each corner (at least 7 on screen).
    p.setPen(QPen(Qt::white, 1));
    const double side = std::max(7.0, 21 * Scale());
    for (const QPoint& q : quad_) {
        const QPointF c = at(q.x(), q.y());
        p.drawRect(QRectF(c.x() - side / 2, c.y() - side / 2, side, side));
    }
    p.restore();
}

void TImageView::DrawRubberBand(QPainter& p) const
{
    if (rubber_.kind == RubberKind::None || rubber_.points.empty())
        return;
    // Inverting keeps the figure visible over any picture, as an XOR pen did.
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    QPen pen(Qt::white);
    pen.setWidthF(std::max(1.0, rubber_.width * Scale()));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double half = Scale() / 2;
    auto at = [&](const QPoint& q) { return QPointF(XBmp2Scr(q.x()) + half, YBmp2Scr(q.y()) + half); };
    const QPointF a = at(rubber_.points.front());
    const QPointF b = rubber_.points.size() > 1 ? at(rubber_.points[1]) : a;
    switch (rubber_.kind) {
    case RubberKind::Line:
        p.drawLine(a, b);
        break;
    case RubberKind::Rectangle:
        p.drawRect(QRectF(a, b).normalized());
        break;
    case RubberKind::Ellipse:
        p.drawEllipse(QRectF(a, b).normalized());
        break;
    case RubberKind::Circle: {
        const double r = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
        p.drawEllipse(a, r, r);
        break;
    }
    case RubberKind::Polygon: {
        QPolygonF poly;
        for (const QPoint& q : rubber_.points)
            poly << at(q);
        p.drawPolyline(poly);
        break;
    }
    case RubberKind::None:
        break;
    }
}

void TImageView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), pos.x(), pos.y());
}

void TImageView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    emit MouseMove(event->modifiers(), pos.x(), pos.y());
}

void TImageView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    emit MouseUp(event->button(), event->modifiers(), pos.x(), pos.y());
}
