// The histogram chart the histogram page shows in its upper panel: the
// pixel counts per value of the red, green and blue channels and the
// luminance, as four lines (red, green, blue, black), each of which can be
// hidden.
#pragma once

#include "Iplhistogram.h"

#include <QWidget>
#include <array>

class THistoForm : public QWidget {
    Q_OBJECT
public:
    explicit THistoForm(QWidget* parent = nullptr);

    // Series 0 red, 1 green, 2 blue, 3 luminance.
    void SetHistograms(const Histograms& h);
    void Clear();
    void SetSeriesVisible(int series, bool visible);
    bool SeriesVisible(int series) const { return visible_[size_t(series)]; }
    const std::array<int32_t, 256>& Series(int series) const { return series_[size_t(series)]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<std::array<int32_t, 256>, 4> series_{};
    std::array<bool, 4> visible_{true, true, true, true};
};
