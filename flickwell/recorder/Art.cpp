/*
 * Draws the recorder's icons and logo with QPainter instead of loading image files. Each picture
 * is a function that paints on a 16-unit square; MakeIcon runs it once per icon size, and
 * RecorderLogo scales the camera by itself and adds a caption. CommandIcon looks the function up
 * by command id in the table that Glyphs builds. The small helpers leave their pen and brush set
 * on the painter, so the order of calls within a glyph matters.
 */
#include "Art.h"

#include "CommandIds.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <map>

namespace flickwell {

namespace {

const QColor kInk(40, 40, 48);
const QColor kRed(210, 30, 30);
const QColor kYellow(250, 210, 20);
const QColor kBlue(30, 90, 200);
const QColor kGreen(30, 150, 60);

using Draw = std::function<void(QPainter&)>;

// Every glyph is drawn on a 16 × 16 grid and scaled.
QIcon MakeIcon(const Draw& draw)
{
    QIcon icon;
    // The glyph is drawn anew for each size, not resized from one bitmap, so edges stay sharp.
    // Each size also has its own painter, so no pen or brush carries over from the one before.
    for (int size : {16, 24, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // At size 24 the factor is 1.5, so a circle of radius 5.5 units becomes 8.25 pixels; pen
        // widths and font sizes grow with it.
        p.scale(size / 16.0, size / 16.0);
        draw(p);
        // The painter has to be finished with the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// Draws a mouse pointer with its tip at (x, y), 7.4 units wide and 11.4 high at s = 1. The outline
// stays 0.8 wide whatever s is. Pen and brush are left black and white, so a caller that draws on
// top must set its own.
void Arrow(QPainter& p, double x, double y, double s = 1.0)
{
    QPainterPath a;
    a.moveTo(x, y);
    a.lineTo(x, y + 10 * s);
    a.lineTo(x + 2.6 * s, y + 7.6 * s);
    a.lineTo(x + 4.4 * s, y + 11.4 * s);
    a.lineTo(x + 6 * s, y + 10.6 * s);
    a.lineTo(x + 4.2 * s, y + 7 * s);
    a.lineTo(x + 7.4 * s, y + 7 * s);
    a.closeSubpath();
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(Qt::white);
    p.drawPath(a);
}

void Rings(QPainter& p, double cx, double cy, const QColor& c)
{
    // Without this the outer circle, drawn second, would be filled with the caller's last brush
    // and cover the inner one; the combined highlight glyph arrives here with a yellow brush.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, 1.1));
    p.drawEllipse(QPointF(cx, cy), 2.2, 2.2);
    p.drawEllipse(QPointF(cx, cy), 4.4, 4.4);
}

// Draws a lens with a sign in it: "-", "+", "=" or "A". Any other text leaves the lens empty.
void Magnifier(QPainter& p, const QString& sign)
{
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QPointF(6.5, 6.5), 4.8, 4.8);
    p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
    // The handle starts at the rim: along the diagonal the lens ends at 6.5 + 4.8 × 0.707, about
    // 9.9.
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    p.setPen(QPen(kInk, 1.4));
    // This bar is shared: it is the whole minus, the horizontal half of the plus at 6.5, and the
    // upper bar of the equals sign at 5.6, whose lower bar follows at 7.6.
    if (sign == "-" || sign == "+" || sign == "=")
        p.drawLine(QPointF(4.3, sign == "=" ? 5.6 : 6.5), QPointF(8.7, sign == "=" ? 5.6 : 6.5));
    if (sign == "+")
        p.drawLine(QPointF(6.5, 4.3), QPointF(6.5, 8.7));
    if (sign == "=")
        p.drawLine(QPointF(4.3, 7.6), QPointF(8.7, 7.6));
    if (sign == "A") {
        QFont f("DejaVu Sans");
        f.setPixelSize(7);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(2, 2, 9, 9), Qt::AlignCenter, "A");
    }
}

// Draws centred text on a rounded tile. The font size is in grid units, so 11 becomes 22 pixels in
// the 32-pixel icon.
void Letter(QPainter& p, const QString& text, const QColor& fg, const QColor& bg)
{
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    QFont f("DejaVu Sans");
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(fg);
    p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, text);
}

// Draws a musical note; (x, y) is not its stem but a point 2.4 units left of the stem's top. The
// head reaches from x - 0.3 to x + 2.7 and so meets the stem.
void Note(QPainter& p, double x, double y)
{
    p.setPen(QPen(kBlue, 1.2));
    p.drawLine(QPointF(x + 2.4, y), QPointF(x + 2.4, y + 6));
    p.drawLine(QPointF(x + 2.4, y), QPointF(x + 5, y + 1.5));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(x + 1.2, y + 6), 1.5, 1.2);
}

// The table is built on the first call and kept while the process lives, so the reference stays
// valid. A new painter has a black pen and no brush, so each entry sets what it needs before
// drawing. An id added here gets its picture through CommandIcon with no other change.
const std::map<int, Draw>& Glyphs()
{
    static const std::map<int, Draw> glyphs = {
        {ID_RECORD, [](QPainter& p) { p.setPen(QPen(QColor(120, 0, 0), 0.8)); p.setBrush(kRed); p.drawEllipse(QPointF(8, 8), 5.5, 5.5); }},
        {ID_PAUSE, [](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(kInk); p.drawRect(QRectF(3.5, 3, 3, 10)); p.drawRect(QRectF(9.5, 3, 3, 10)); }},
        {ID_STOP, [](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(kInk); p.drawRect(QRectF(3, 3, 10, 10)); }},
        {ID_DELETE, [](QPainter& p) { p.setPen(QPen(kRed, 2.4, Qt::SolidLine, Qt::RoundCap)); p.drawLine(QPointF(4, 4), QPointF(12, 12)); p.drawLine(QPointF(12, 4), QPointF(4, 12)); }},
        {ID_VIEW_TOGGLE, [](QPainter& p) {
             p.setPen(QPen(kInk, 0.8));
             p.setBrush(QColor(200, 215, 240));
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             p.setBrush(kBlue);
             p.drawRect(QRectF(1.5, 1.5, 13, 3));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(3.5, 6.5, 9, 6));
         }},
        {ID_PREFERENCES, [](QPainter& p) {
             p.setPen(QPen(kInk, 1.2));
             for (double y : {4.0, 8.0, 12.0})
                 p.drawLine(QPointF(2, y), QPointF(14, y));
             // Each 3-unit square is centred on its line; for the first, 2.5 + 1.5 = 4.
             p.setBrush(kYellow);
             p.drawRect(QRectF(9, 2.5, 3, 3));
             p.drawRect(QRectF(4, 6.5, 3, 3));
             p.drawRect(QRectF(7, 10.5, 3, 3));
         }},
        {ID_EDITOR, [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             p.drawRect(QRectF(2, 2, 12, 12));
             p.setBrush(Qt::white);
             // The white squares leave the columns from 4.5 to 11.5 free, where the blue panel
             // then fits with a unit to spare on either side.
             for (double y : {3.0, 6.0, 9.0, 12.0}) {
                 p.drawRect(QRectF(3, y, 1.5, 1.5));
                 p.drawRect(QRectF(11.5, y, 1.5, 1.5));
             }
             p.setBrush(QColor(120, 180, 240));
             p.drawRect(QRectF(5.5, 3, 5, 10));
         }},
        {ID_INKPANE, [](QPainter& p) {
             p.setPen(QPen(kInk, 0.8));
             p.setBrush(kYellow);
             QPolygonF pen{{3, 13}, {4, 10}, {11.5, 2.5}, {13.5, 4.5}, {6, 12}};
             p.drawPolygon(pen);
             p.setPen(QPen(kRed, 1.4));
             p.drawLine(QPointF(8, 14), QPointF(14, 14));
         }},
        {ID_HELP_CONTENTS, [](QPainter& p) { Letter(p, "?", Qt::white, kBlue); }},
        {ID_HIDE_CURSOR, [](QPainter& p) { Arrow(p, 4, 2); p.setPen(QPen(kRed, 1.8)); p.drawLine(QPointF(2, 14), QPointF(14, 2)); }},
        {ID_SHOW_CURSOR, [](QPainter& p) { Arrow(p, 5, 2); }},
        {ID_HIGHLIGHT_CLICKS, [](QPainter& p) { Rings(p, 6, 6, kRed); Arrow(p, 6, 5, 0.9); }},
        {ID_HIGHLIGHT_CURSOR, [](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(kYellow); p.drawEllipse(QPointF(7, 7), 6, 6); Arrow(p, 6, 4, 0.9); }},
        {ID_HIGHLIGHT_BOTH, [](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(kYellow); p.drawEllipse(QPointF(7, 7), 6.5, 6.5); Rings(p, 6, 6, kRed); Arrow(p, 6, 5, 0.9); }},
        {ID_RECORD_AUDIO, [](QPainter& p) {
             p.setPen(QPen(kInk, 0.8));
             p.setBrush(QColor(150, 150, 160));
             // The corner radius of 2.5 is half the width of 5, which makes both ends fully round.
             p.drawRoundedRect(QRectF(5.5, 1.5, 5, 8), 2.5, 2.5);
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(kInk, 1.2));
             // Angles are in sixteenths of a degree, counter-clockwise from three o'clock.
             // Starting at 180 and turning 180 more gives the lower half, whose lowest point (8,
             // 12) is where the stem begins.
             p.drawArc(QRectF(3.5, 4, 9, 8), 180 * 16, 180 * 16);
             p.drawLine(QPointF(8, 12), QPointF(8, 14.5));
             p.drawLine(QPointF(5, 14.5), QPointF(11, 14.5));
         }},
        {ID_CURSOR_SOUNDS, [](QPainter& p) { Arrow(p, 1.5, 2, 0.9); Note(p, 9, 5); }},
        {ID_KEY_SOUNDS, [](QPainter& p) {
             p.setPen(QPen(kInk, 0.8));
             p.setBrush(QColor(235, 235, 235));
             p.drawRoundedRect(QRectF(1.5, 7.5, 8, 7), 1.5, 1.5);
             Note(p, 10, 3);
         }},
        {ID_AUTOPAN, [](QPainter& p) {
             p.setPen(QPen(kGreen, 1.4));
             p.drawLine(QPointF(8, 2), QPointF(8, 14));
             p.drawLine(QPointF(2, 8), QPointF(14, 8));
             p.setBrush(kGreen);
             // The four triangles point outwards and cover the ends of the cross, which therefore
             // has to be drawn first.
             p.drawPolygon(QPolygonF{{8, 1}, {6, 4}, {10, 4}});
             p.drawPolygon(QPolygonF{{8, 15}, {6, 12}, {10, 12}});
             p.drawPolygon(QPolygonF{{1, 8}, {4, 6}, {4, 10}});
             p.drawPolygon(QPolygonF{{15, 8}, {12, 6}, {12, 10}});
         }},
        {ID_AUTOZOOM, [](QPainter& p) { Magnifier(p, "A"); }},
        {ID_ZOOM_OUT, [](QPainter& p) { Magnifier(p, "-"); }},
        {ID_ZOOM_IN, [](QPainter& p) { Magnifier(p, "+"); }},
        {ID_ZOOM_TO, [](QPainter& p) { Magnifier(p, "="); }},
        {ID_ZOOM_UNDO, [](QPainter& p) {
             p.setPen(QPen(kInk, 1.6));
             p.setBrush(Qt::NoBrush);
             // The arc runs from 30 degrees over the top and down the left side to 270, the
             // bottom; the arrowhead is then laid over its left side.
             p.drawArc(QRectF(3, 4, 10, 9), 30 * 16, 240 * 16);
             p.setBrush(kInk);
             p.drawPolygon(QPolygonF{{1.5, 6}, {6, 5}, {3, 10}});
         }},
        {ID_ADD_TIMEDATE, [](QPainter& p) {
             p.setPen(QPen(kInk, 1));
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(8, 8), 6, 6);
             p.setPen(QPen(kInk, 1.4));
             p.drawLine(QPointF(8, 8), QPointF(8, 4));
             p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
         }},
        {ID_ADD_CAPTION, [](QPainter& p) { Letter(p, "T", kInk, QColor(170, 240, 170)); }},
        {ID_ADD_WATERMARK, [](QPainter& p) { Letter(p, "W", QColor(120, 120, 150), QColor(225, 225, 240)); }},
        {ID_AUTOHIGHLIGHT, [](QPainter& p) {
             p.setPen(QPen(kRed, 1.4, Qt::DashLine));
             p.drawRect(QRectF(2, 2, 12, 12));
             QFont f("DejaVu Sans");
             f.setPixelSize(9);
             f.setBold(true);
             p.setFont(f);
             p.setPen(kInk);
             p.drawText(QRectF(2, 2, 12, 12), Qt::AlignCenter, "A");
         }},
        {ID_HIGHLIGHT, [](QPainter& p) { p.setPen(QPen(kRed, 2)); p.setBrush(Qt::NoBrush); p.drawRect(QRectF(2.5, 3.5, 11, 9)); }},
    };
    return glyphs;
}

// Draws the camera shared by the icons and the logo. Only the lamp at the top left depends on
// `active`: bright red with a pale rim, or dark red without one. It spans 0.7 to 4.3 in height,
// just above the body's edge at 4.5.
void DrawCamera(QPainter& p, bool active)
{
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(QColor(60, 64, 78));
    p.drawRoundedRect(QRectF(1.5, 4.5, 10, 8), 1.5, 1.5);
    p.drawPolygon(QPolygonF{{11.5, 7.5}, {15, 5}, {15, 12}, {11.5, 9.5}});
    p.setBrush(QColor(150, 190, 240));
    p.drawEllipse(QPointF(6.5, 8.5), 2.5, 2.5);
    p.setBrush(active ? QColor(255, 40, 40) : QColor(90, 30, 30));
    p.setPen(active ? QPen(QColor(255, 200, 200), 0.6) : Qt::NoPen);
    p.drawEllipse(QPointF(3.5, 2.5), 1.8, 1.8);
}

} // namespace

QIcon RecorderIcon(bool active)
{
    return MakeIcon([active](QPainter& p) { DrawCamera(p, active); });
}

QPixmap RecorderLogo(int width, int height)
{
    QPixmap pm(width, height);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The camera takes half the height but at most 64 pixels: a height of 100 gives 50, a height
    // of 240 gives 64.
    const int side = std::min(height / 2, 64);
    p.save();
    p.translate((width - side) / 2.0, height * 0.12);
    p.scale(side / 16.0, side / 16.0);
    DrawCamera(p, false);
    // Back to plain pixels, or the caption's font and position would be scaled like the camera.
    p.restore();
    QFont f("Liberation Sans");
    // A ninth of the height, but at least 12 pixels: 240 gives 26, while 90 would give 10 and is
    // raised to 12.
    f.setPixelSize(std::max(12, height / 9));
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(210, 214, 224));
    // The rectangle may reach below the pixmap; only its top counts, 6 pixels under the camera,
    // because the text is aligned there.
    p.drawText(QRectF(0, height * 0.12 + side + 6, width, height), Qt::AlignHCenter | Qt::AlignTop, "Vidlore Recorder");
    return pm;
}

QIcon CommandIcon(int id)
{
    const auto& g = Glyphs();
    const auto it = g.find(id);
    // The icon is painted again on each call, as only the drawing functions are kept, not the
    // finished icons.
    return it == g.end() ? QIcon() : MakeIcon(it->second);
}

} // namespace flickwell
