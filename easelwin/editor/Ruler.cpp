/*
 * Draws tick marks and figures for the picture pixels the view shows. Each painting asks the view
 * for its zoom and origin, so the owner must update the ruler when these change.
 */
#include "Ruler.h"

#include "ImageView.h"

#include <QPainter>

TRuler::TRuler(Qt::Orientation orientation, TImageView* view, QWidget* parent)
    : QWidget(parent), orientation_(orientation), view_(view)
{
    if (orientation_ == Qt::Horizontal)
        setFixedHeight(18);
    else
        setFixedWidth(18);
}

void TRuler::SetRange(int minimum, int maximum, int position)
{
    Min = minimum;
    Max = maximum;
    Position = position;
    update();
}

void TRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::ButtonText));
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    const bool horizontal = orientation_ == Qt::Horizontal;
    const double scale = view_->Zoom() / 100.0;
    // Marks every 10 picture pixels, widened until they are 5 screen pixels apart.
    int step = 10;
    // At 12 percent, 10 pixels take 1.2 on screen, so the step doubles through 20 and 40 to 80,
    // which takes 9.6.
    while (step * scale < 5)
        step *= 2;
    const int length = horizontal ? width() : height();
    const int thick = horizontal ? height() : width();
    // The view's screen coordinates start where the ruler's do.
    const int offset = horizontal ? view_->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x()
                                  : view_->viewport()->mapTo(parentWidget(), QPoint(0, 0)).y() - y();
    const int first = horizontal ? view_->XScr2Bmp(-offset) : view_->YScr2Bmp(-offset);
    // Starting on a multiple of the step keeps the marks on round values while scrolling: 137 with
    // step 10 starts at 130.
    for (int v = std::max(Min, first - first % step); v <= Max; v += step) {
        const int s = (horizontal ? view_->XBmp2Scr(v) : view_->YBmp2Scr(v)) + offset;
        if (s > length)
            break;
        // Every tenth step gets a full-length tick and its figure.
        const bool major = v % (step * 10) == 0;
        const int tick = major ? thick : thick / 3;
        if (horizontal) {
            p.drawLine(s, thick - tick, s, thick);
            if (major)
                p.drawText(s + 2, 9, QString::number(v));
        } else {
            p.drawLine(thick - tick, s, thick, s);
            if (major) {
                // The figure is turned to read downwards, and the painter is restored for the next
                // tick.
                p.save();
                p.translate(9, s + 2);
                p.rotate(90);
                p.drawText(0, 0, QString::number(v));
                p.restore();
            }
        }
    }
}
