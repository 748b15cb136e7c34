// The drawing habits the flat tool bar and the drop-down controls share:
// the desktop's button colours, thin and full 3-D edges, and the embossed
// look of a disabled image (highlight one pixel right and down, shadow in
// place, both through the image's own shape).
#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>

class QPainter;

namespace controls {

struct ButtonColours {
    QColor face;      // button face
    QColor highlight; // lit edge
    QColor shadow;    // shaded edge
    QColor light;     // 3-D light; the highlight where it equals the face
    QColor selection; // highlight of a selection (the tear-off bar)
    static ButtonColours FromPalette();
};

enum class Edge {
    RaisedThin, // one pixel: highlight top-left, shadow bottom-right
    SunkenThin, // one pixel: shadow top-left, highlight bottom-right
    Raised,     // two pixels
    Sunken,
    Etched,
};

void DrawEdge(QPainter& p, const QRect& r, Edge edge, const ButtonColours& c);
// A one-pixel outline inside the rectangle.
void FrameRect(QPainter& p, const QRect& r, const QColor& colour);
// The disabled image rule: every pixel the image covers (alpha at least
// half) drawn in the highlight at pos + (1, 1), then in the shadow at pos.
void DrawEmbossed(QPainter& p, const QPoint& pos, const QPixmap& image, const ButtonColours& c);
QPixmap EmbossedPixmap(const QPixmap& image, const ButtonColours& c);
// Pixels with x + y odd set to the colour: the indeterminate look.
void Dither(QPainter& p, const QRect& r, const QColor& colour);

} // namespace controls
