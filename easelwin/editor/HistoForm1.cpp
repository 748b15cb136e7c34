/*
 * Draws up to four 256-value count series as lines in one frame with a common vertical scale. The
 * setters only store data or visibility and request a repaint; paintEvent derives the scale,
 * margins and lines afresh each time. Hiding a series can therefore change the scale of those that
 * remain.
 */
#include "HistoForm1.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// Indexed by series number, so the order must match the one SetHistograms fills in.
const QColor kSeriesColours[4] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::black};

} // namespace

THistoForm::THistoForm(QWidget* parent) : QWidget(parent)
{
    setObjectName("HistoForm");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setMinimumHeight(120);
}

void THistoForm::SetHistograms(const Histograms& h)
{
    series_ = {h.red, h.green, h.blue, h.luminance};
    update();
}

void THistoForm::Clear()
{
    series_ = {};
    update();
}

void THistoForm::SetSeriesVisible(int series, bool visible)
{
    // Series numbers outside 0 to 3 are ignored.
    if (series < 0 || series > 3)
        return;
    visible_[size_t(series)] = visible;
    update();
}

void THistoForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics fm = p.fontMetrics();
    const int titleHeight = fm.height() + 2;
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, width(), titleHeight), Qt::AlignCenter, "Histogram");

    // Starting at 1 keeps the division by top valid when the counts are all zero or the series are
    // all hidden. Only visible series raise it.
    int32_t top = 1;
    for (size_t s = 0; s < 4; ++s)
        if (visible_[s])
            top = std::max(top, *std::max_element(series_[s].begin(), series_[s].end()));
    const QString topText = QString::number(top);
    // The left margin follows the width of the largest count, so a long number still fits beside
    // the frame.
    const int left = fm.horizontalAdvance(topText) + 6;
    // The minimum of 10 pixels each way keeps both scales positive in a tiny widget.
    const QRect plot(left, titleHeight + 2, std::max(width() - left - 5, 10),
                     std::max(height() - titleHeight - fm.height() - 6, 10));
    p.setPen(Qt::gray);
    p.drawRect(plot.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.drawText(QRect(0, plot.top() - fm.height() / 2, left - 3, fm.height()), Qt::AlignRight, topText);
    p.drawText(QRect(0, plot.bottom() - fm.height() / 2, left - 3, fm.height()), Qt::AlignRight, "0");
    const int below = plot.bottom() + 2;
    p.drawText(QRect(plot.left() - 20, below, 40, fm.height()), Qt::AlignHCenter, "0");
    p.drawText(QRect(plot.right() - 40, below, 45, fm.height()), Qt::AlignRight, "255");

    p.setRenderHint(QPainter::Antialiasing, true);
    p.setClipRect(plot);
    // The 256 values span the frame from edge to edge: a plot 256 pixels wide gives dx = 1. A
    // count equal to top lands on the first row of the plot, and zero on the last.
    const double dx = double(plot.width() - 1) / 255.0, dy = double(plot.height() - 1) / double(top);
    // Later series are painted over earlier ones, so luminance lies on top where lines meet.
    for (size_t s = 0; s < 4; ++s) {
        if (!visible_[s])
            continue;
        QPainterPath path;
        for (int i = 0; i < 256; ++i) {
            const QPointF at(plot.left() + i * dx, plot.bottom() - series_[s][size_t(i)] * dy);
            if (i == 0)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
        p.setPen(QPen(kSeriesColours[s], 1));
        p.drawPath(path);
    }
}
