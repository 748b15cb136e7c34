#include "StatusArea.h"

#include "Art.h"

#include <QPainter>

namespace flickwell {

CStatusArea::CStatusArea(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setFocusPolicy(Qt::StrongFocus);
}

void CStatusArea::SetStateText(const QString& text)
{
    state_ = text;
    update();
}

void CStatusArea::SetLevel(int value, int range)
{
    level_ = value;
    range_ = range;
    update();
}

void CStatusArea::paintEvent(QPaintEvent*)
{
    if (height() < 24)
        return;
    QPainter p(this);
    if (state_.isEmpty()) {
        p.drawPixmap(0, 0, RecorderLogo(width(), height()));
    } else {
        QFont f("Liberation Sans");
        f.setPixelSize(16);
        f.setBold(true);
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, state_);
    }
    if (range_ > 0) {
        const QRect bar(8, height() - 14, width() - 16, 8);
        p.setPen(Qt::gray);
        p.drawRect(bar);
        const int w = int(int64_t(bar.width() - 1) * std::clamp(level_, 0, range_) / range_);
        p.fillRect(bar.adjusted(1, 1, 0, 0).intersected(QRect(bar.x() + 1, bar.y() + 1, w, bar.height() - 1)),
                   QColor(40, 180, 60));
    }
}

} // namespace flickwell
