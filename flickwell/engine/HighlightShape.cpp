/*
 * Builds a closed outline for a shape code by fitting a template to the given box. Straight-sided
 * templates are unit-square points stretched by Polygon or corners set on an ellipse by Regular.
 * The square and the circle first shrink the box through Squared, while the other shapes stretch
 * with a box that is not square. Nothing is kept between calls, and y grows downward.
 */
#include "HighlightShape.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace flickwell {

namespace {

QPolygonF Polygon(const QRectF& b, std::initializer_list<QPointF> unit)
{
    QPolygonF poly;
    for (const QPointF& u : unit)
        poly << QPointF(b.left() + u.x() * b.width(), b.top() + u.y() * b.height());
    return poly;
}

// Corners lie on the ellipse inscribed in the box. With y downward, a growing angle runs clockwise
// on screen: -90 starts at the top centre, 0 at the middle of the right edge.
QPolygonF Regular(const QRectF& b, int corners, double startDegrees)
{
    QPolygonF poly;
    for (int i = 0; i < corners; ++i) {
        const double a = (startDegrees + 360.0 * i / corners) * M_PI / 180.0;
        poly << QPointF(b.center().x() + b.width() / 2 * std::cos(a), b.center().y() + b.height() / 2 * std::sin(a));
    }
    return poly;
}

QRectF Squared(const QRectF& b)
{
    const double side = std::min(b.width(), b.height());
    return QRectF(b.center().x() - side / 2, b.center().y() - side / 2, side, side);
}

} // namespace

QPainterPath HighlightShapePath(int32_t code, const QRectF& b)
{
    QPainterPath path;
    switch (code) {
    case 1000: path.addRect(Squared(b)); break;
    case 2000: path.addRect(b); break;
    case 2001: path.addRoundedRect(b, b.width() / 5, b.height() / 5); break;
    case 5000: path.addPolygon(Polygon(b, {{0, 0.5}, {1, 0}, {1, 1}})); break;
    case 5001: path.addPolygon(Polygon(b, {{1, 0.5}, {0, 0}, {0, 1}})); break;
    case 5002: path.addPolygon(Polygon(b, {{0.5, 0}, {1, 1}, {0, 1}})); break;
    case 5003: path.addPolygon(Polygon(b, {{0.5, 1}, {0, 0}, {1, 0}})); break;
    // Starting at 22.5 degrees gives flat sides at top, bottom, left and right; the octagon spans
    // about 92% of the box (cos 22.5° = 0.924).
    case 6000: path.addPolygon(Regular(b, 8, 22.5)); break;
    case 6001: path.addPolygon(Polygon(b, {{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}})); break;
    case 6002: path.addPolygon(Regular(b, 5, -90)); break;
    case 6003: path.addPolygon(Regular(b, 6, 0)); break;
    case 8000: path.addEllipse(b); break;
    case 9002: {
        QPolygonF star;
        const QPolygonF outer = Regular(b, 5, -90);
        // The inner corners sit on a centred box of 0.4 times the size, hence the offset of a
        // fifth, and start at -90 + 36 = -54, midway between two outer corners.
        const QPolygonF inner = Regular(QRectF(b.center() - QPointF(b.width() / 5, b.height() / 5),
                                               QSizeF(b.width() * 0.4, b.height() * 0.4)),
                                        5, -54);
        for (int i = 0; i < 5; ++i)
            star << outer[i] << inner[i];
        path.addPolygon(star);
        break;
    }
    case 10001:
        path.addPolygon(Polygon(b, {{0.35, 0}, {0.65, 0}, {0.65, 0.35}, {1, 0.35}, {1, 0.65}, {0.65, 0.65}, {0.65, 1},
                                    {0.35, 1}, {0.35, 0.65}, {0, 0.65}, {0, 0.35}, {0.35, 0.35}}));
        break;
    case 11000: path.addPolygon(Polygon(b, {{0, 0.5}, {0.5, 0}, {0.5, 0.3}, {1, 0.3}, {1, 0.7}, {0.5, 0.7}, {0.5, 1}})); break;
    case 11001: path.addPolygon(Polygon(b, {{1, 0.5}, {0.5, 0}, {0.5, 0.3}, {0, 0.3}, {0, 0.7}, {0.5, 0.7}, {0.5, 1}})); break;
    case 11002: path.addPolygon(Polygon(b, {{0.5, 0}, {1, 0.5}, {0.7, 0.5}, {0.7, 1}, {0.3, 1}, {0.3, 0.5}, {0, 0.5}})); break;
    case 11003: path.addPolygon(Polygon(b, {{0.5, 1}, {1, 0.5}, {0.7, 0.5}, {0.7, 0}, {0.3, 0}, {0.3, 0.5}, {0, 0.5}})); break;
    default: path.addEllipse(Squared(b)); break; // 7000, the circle
    }
    // addPolygon leaves its subpath open; without this a stroked outline would lack the edge back
    // to the first point.
    path.closeSubpath();
    return path;
}

} // namespace flickwell
