#include "ImageView.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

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

void TImageView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), background_);
    if (bitmap_.Empty() || bitmap_.Bits() != 24)
        return;

    // Only the visible part of the picture is converted: its rows are turned
    // top-down here, where the memory meets the screen.
    const int x0 = std::max(0, XScr2Bmp(0));
    const int y0 = std::max(0, YScr2Bmp(0));
    const int x1 = std::min(bitmap_.Width() - 1, XScr2Bmp(viewport()->width() - 1));
    const int y1 = std::min(bitmap_.Height() - 1, YScr2Bmp(viewport()->height() - 1));
    if (x1 < x0 || y1 < y0)
        return;
    // One pass turns the band upright and into the screen's 32-bit pixels,
    // so drawing it at 100 % is a plain copy.
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    QImage upright(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = bitmap_.Row(bitmap_.MaxY() - (y0 + y)) + size_t(x0) * 3;
        auto* dst = reinterpret_cast<uint32_t*>(upright.scanLine(y));
        for (int x = 0; x < w; ++x, src += 3)
            dst[x] = 0xFF000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
    }
    const QRect target(QPoint(XBmp2Scr(x0), YBmp2Scr(y0)), QPoint(XBmp2Scr(x1 + 1) - 1, YBmp2Scr(y1 + 1) - 1));
    p.drawImage(target, upright);
    DrawQuadrangle(p);
    DrawRubberBand(p);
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
