// The highlight shapes drawn around the cursor, by their shape codes, as
// outlines the page's preview and the take's frames both fill.
#pragma once

#include <QPainterPath>
#include <QRectF>

#include <cstdint>

namespace flickwell {

// The outline of highlight shape `code` filling `box`; an unknown code is
// the circle.
QPainterPath HighlightShapePath(int32_t code, const QRectF& box);

// Rectangle, rounded rectangle and ellipse are drawn at half the height of
// the highlight's box.
inline bool HighlightShapeIsFlat(int32_t code)
{
    return code == 2000 || code == 2001 || code == 8000;
}

} // namespace flickwell
