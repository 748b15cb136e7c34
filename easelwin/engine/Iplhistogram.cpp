/*
 * Counts a picture's pixel values, builds the tone tables of the predefined operations and applies
 * one of them to an image. PrepareHisto turns a mode into three channel records, taken from the
 * counts of ComputeHistograms for modes 0 to 2, from the user table for mode 999 and otherwise
 * from HistoCurve; EqualizeStretch then hands them to the library. The chart scale and DrawLutLine
 * convert screen pixels to table values for the curve editor.
 */
#include "Iplhistogram.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

// PrepareHisto and CurveAt switch on these positions, so moving a name changes which operation its
// item runs.
const std::array<std::string_view, 11> kHistoOperations = {
    "Eq. luminance", "Eq. channels", "Eq. average",    "Low +",          "High +",       "Logarithm",
    "Low+ High-",    "Low- High+",   "Stretch middle", "Stretch lo/hi", "Group colors",
};

LutTable IdentityLut()
{
    LutTable lut;
    std::iota(lut.begin(), lut.end(), 0);
    return lut;
}

// Dividing by width - 1 makes the last column exactly 255; in a plot 511 pixels wide the column at
// offset 3 gives 1.5. A plot one column wide gives 0 instead of dividing by zero.
double LutChartScale::XValue(int px) const
{
    return width > 1 ? double(px - left) * 255.0 / double(width - 1) : 0.0;
}

double LutChartScale::YValue(int py) const
{
    return height > 1 ? double(top + height - 1 - py) * 255.0 / double(height - 1) : 0.0;
}

int LutChartScale::XPixel(double x) const
{
    return left + int(std::lround(x * double(width - 1) / 255.0));
}

int LutChartScale::YPixel(double y) const
{
    return top + height - 1 - int(std::lround(y * double(height - 1) / 255.0));
}

void DrawLutLine(LutSeries& series, const LutChartScale& scale, int x0, int y0, int x1, int y1)
{
    if (x0 == x1)
        return;
    const double slope = double(y1 - y0) / double(x1 - x0);
    const int left = std::min(x0, x1);
    // The loop runs left to right whichever way the line was drawn, so it starts from the y of the
    // left end; the slope is the same both ways.
    const int baseY = x0 < x1 ? y0 : y1;
    for (int i = 0; i <= std::abs(x1 - x0); ++i) {
        const double c = std::trunc(scale.XValue(left + i));
        const double v = std::clamp(scale.YValue(int(std::floor(i * slope) + baseY)), 0.0, 255.0);
        if (c > 0 && c < 256)
            series[std::size_t(c)] = v;
    }
}

namespace {

using Table = std::array<int32_t, 256>;

// A record of the editor's layout: keys 0..256, one bin per value.
IplLUT Record(const Table& values)
{
    IplLUT lut;
    lut.key.resize(257);
    std::iota(lut.key.begin(), lut.key.end(), 0);
    lut.value.assign(values.begin(), values.end());
    return lut;
}

// The curves as whole-number arithmetic. The entries named in the table of
// operations as one below the exact value are where the original formulas,
// evaluated in floating point, fell just short of a whole number.
int32_t CurveAt(int mode, int k, int interval)
{
    const int64_t K = k;
    switch (mode) {
    case 3: return int32_t(K * K / 255);
    case 4: return k == 255 ? 254 : int32_t((510 * K - K * K) / 255);
    case 5: return k == 0 ? 0 : int32_t(std::ceil(32.0 * std::log2(double(k + 1)))) - 1; // 256 ln(k+1) / ln 256
    case 6:
        // The two halves meet at 128: k = 127 gives 16129 * 128 / 16129 and k = 128 gives 16256 /
        // 127. The upper half ends at 32385 / 127 = 255.
        if (k < 128)
            return int32_t((254 * K - K * K) * 128 / 16129);
        return int32_t(((K - 1) * (K - 1) - 254 * K + 254 + 255 * 127) / 127);
    case 7:
        if (k == 127 || k == 255)
            return k - 1;
        if (k < 128)
            return int32_t(K * K / 127);
        return int32_t((128 * 127 - ((K - 128) * (K - 128) - 254 * K + 32512)) / 127);
    case 8:
    case 9: {
        if (mode == 8 && (k == 127 || k == 128))
            return 254;
        // A parabola on each half, 0 at both ends and 16129 at 127 and 128. For k = 64 it is
        // 12160, so mode 8 gives 192 and mode 9, its inverse, 62.
        const int64_t x = k < 128 ? 254 * K - K * K : 254 * K - 254 - (K - 1) * (K - 1);
        return int32_t(mode == 8 ? x * 255 / 16129 : (255 * 16129 - x * 255) / 16129);
    }
    case 10: {
        const int n = std::max(interval, 1);
        // Values fall to the lower edge of their group: with interval 64, 200 becomes 192.
        return k - k % n;
    }
    default: return k;
    }
}

} // namespace

Table HistoCurve(int mode, int interval)
{
    Table curve;
    for (int k = 0; k < 256; ++k)
        curve[std::size_t(k)] = CurveAt(mode, k, interval);
    return curve;
}

Histograms ComputeHistograms(const IplImage* image)
{
    IplLUT b = Record({}), g = Record({}), r = Record({});
    IplLUT* luts[] = {&b, &g, &r};
    iplComputeHisto(image, luts);
    Histograms h;
    for (std::size_t i = 0; i < 256; ++i) {
        h.blue[i] = b.value[i];
        h.green[i] = g.value[i];
        h.red[i] = r.value[i];
        const auto [lo, hi] = std::minmax({h.blue[i], h.green[i], h.red[i]});
        h.luminance[i] = int32_t((int64_t(lo) + hi) / 2);
    }
    return h;
}

HistoPlan PrepareHisto(int mode, int interval, const Histograms& h, const LutTable& user)
{
    HistoPlan plan;
    auto all = [&](const Table& t) { plan.luts.fill(Record(t)); };
    switch (mode) {
    case 0: all(h.luminance); break;
    case 1: plan.luts = {Record(h.blue), Record(h.green), Record(h.red)}; break;
    case 2: {
        Table mean;
        for (std::size_t i = 0; i < 256; ++i)
            mean[i] = int32_t((int64_t(h.red[i]) + h.green[i] + h.blue[i]) / 3);
        all(mean);
        break;
    }
    case kHistoUserMode: all(user); break;
    default: all(HistoCurve(mode, interval)); break;
    }
    // Only modes 0 to 2 put pixel counts in the records; the other modes hold output values, which
    // have to go through the stretch.
    plan.equalize = mode >= 0 && mode <= 2;
    return plan;
}

void EqualizeStretch(const HistoPlan& plan, const IplImage* src, IplImage* dst)
{
    const IplLUT* luts[] = {&plan.luts[0], &plan.luts[1], &plan.luts[2]};
    if (plan.equalize)
        iplHistoEqualize(src, dst, luts);
    else
        iplContrastStretch(src, dst, luts);
}
