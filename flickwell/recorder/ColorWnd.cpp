/*
 * Fills a widget with one stored colour and turns left-button presses and double clicks into
 * signals that carry the widget itself.
 */
#include "ColorWnd.h"

#include <QMouseEvent>
#include <QPainter>

namespace flickwell {

CColorWnd::CColorWnd(QWidget* parent) : QWidget(parent) {}

void CColorWnd::SetColor(uint32_t colorRef)
{
    color_ = colorRef & 0xFFFFFF;
    update();
}

void CColorWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(Qt::black);
    // Red sits in the low byte: 0x0000FF paints pure red, 0xFF0000 pure blue.
    p.setBrush(QColor(int(color_ & 0xFF), int((color_ >> 8) & 0xFF), int((color_ >> 16) & 0xFF)));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CColorWnd::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit Clicked(this);
}

void CColorWnd::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit DoubleClicked(this);
}

} // namespace flickwell
