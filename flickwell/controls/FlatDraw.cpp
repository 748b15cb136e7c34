/*
 * Paints button edges, disabled images and dither patterns from a small set of colours read from
 * the application's palette. Edges are built from one-pixel bevels, two nested ones for the full
 * 3-D look. The embossed image is computed pixel by pixel into a new pixmap and then drawn. No
 * state is kept between calls.
 */
#include "FlatDraw.h"

#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPalette>

namespace controls {

ButtonColours ButtonColours::FromPalette()
{
    const QPalette pal = QApplication::palette();
    ButtonColours c;
    c.face = pal.color(QPalette::Button);
    c.highlight = pal.color(QPalette::Light);
    c.shadow = pal.color(QPalette::Dark);
    c.light = pal.color(QPalette::Midlight);
    // With equal colours the outer lit line of Edge::Raised would vanish into the button face.
    if (c.light == c.face)
        c.light = c.highlight;
    c.selection = pal.color(QPalette::Highlight);
    return c;
}

namespace {

// The bottom and right lines are painted last and so own the shared corners: in a 10 by 10
// rectangle at (0, 0), pixels (9, 0) and (0, 9) get `bottomRight`.
void Bevel(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

} // namespace

void DrawEdge(QPainter& p, const QRect& r, Edge edge, const ButtonColours& c)
{
    if (r.isEmpty())
        return;
    const QColor dark = c.shadow.darker(150);
    switch (edge) {
    case Edge::RaisedThin:
        Bevel(p, r, c.highlight, c.shadow);
        break;
    case Edge::SunkenThin:
        Bevel(p, r, c.shadow, c.highlight);
        break;
    case Edge::Raised:
        Bevel(p, r, c.light, dark);
        Bevel(p, r.adjusted(1, 1, -1, -1), c.highlight, c.shadow);
        break;
    case Edge::Sunken:
        Bevel(p, r, c.shadow, c.highlight);
        Bevel(p, r.adjusted(1, 1, -1, -1), dark, c.light);
        break;
    case Edge::Etched:
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c.shadow);
        p.fillRect(QRect(r.left(), r.top() + 1, r.width(), 1), c.highlight);
        break;
    }
}

void FrameRect(QPainter& p, const QRect& r, const QColor& colour)
{
    Bevel(p, r, colour, colour);
}

QPixmap EmbossedPixmap(const QPixmap& image, const ButtonColours& c)
{
    if (image.isNull())
        return {};
    const QImage src = image.toImage().convertToFormat(QImage::Format_ARGB32);
    // One pixel larger each way, to make room for the shifted highlight.
    QImage out(src.width() + 1, src.height() + 1, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    // The highlight goes first so that the shadow covers it where they overlap. A lone pixel at
    // (3, 4) leaves highlight at (4, 5) and shadow at (3, 4).
    for (int pass = 0; pass < 2; ++pass) {
        const QRgb colour = (pass == 0 ? c.highlight : c.shadow).rgba();
        const int off = pass == 0 ? 1 : 0;
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                if (qAlpha(src.pixel(x, y)) >= 128)
                    out.setPixel(x + off, y + off, colour);
    }
    return QPixmap::fromImage(out);
}

void DrawEmbossed(QPainter& p, const QPoint& pos, const QPixmap& image, const ButtonColours& c)
{
    p.drawPixmap(pos, EmbossedPixmap(image, c));
}

void Dither(QPainter& p, const QRect& r, const QColor& colour)
{
    p.save();
    p.setPen(colour);
    // The start is moved to the first x that makes x + y odd: left 2 on row 3 starts at 2, on row
    // 4 at 3. The pattern hangs on the painter's coordinates, so neighbouring rectangles join
    // without a seam.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left() + ((r.left() + y + 1) & 1); x <= r.right(); x += 2)
            p.drawPoint(x, y);
    p.restore();
}

} // namespace controls
