// The histogram page's data and steps without a window: the histograms
// the chart shows, the eleven predefined operations with their tone curves,
// what one application equalises or stretches, and the LUT editor's table
// with its five curve buttons.
#pragma once

#include "Ipl.h"

#include <array>
#include <cstdint>
#include <string_view>

// The user tone curve: entry i is the output for input i; the data block of
// ".LUT" files.
using LutTable = std::array<int32_t, 256>;
LutTable IdentityLut();
// The LUT editor's buttons by their Tag: 0 "Default", 1 "Clear all",
// 2 "Clear left", 3 "Clear right", 4 "Invert"; any other Tag does nothing.
// Serves the table and the curve being drawn alike.
template <class T>
void ApplyLutButton(std::array<T, 256>& lut, int tag)
{
    for (std::size_t i = 0; i < lut.size(); ++i) {
        switch (tag) {
        case 0: lut[i] = T(i); break;
        case 1: lut[i] = 0; break;
        case 2: lut[i] = i < 128 ? T(0) : lut[i]; break;
        case 3: lut[i] = i >= 128 ? T(0) : lut[i]; break;
        case 4: lut[i] = 255 - lut[i]; break;
        default: break;
        }
    }
}

// The LUT editor's chart: the plot area in screen pixels, inputs 0..255
// from its left to its right edge, outputs 0..255 from its bottom to its top.
struct LutChartScale {
    int left = 0, top = 0, width = 256, height = 256;
    double XValue(int px) const;
    double YValue(int py) const;
    int XPixel(double x) const;
    int YPixel(double y) const;
};
// The curve as the editor holds it while it is drawn: one output per input.
using LutSeries = std::array<double, 256>;
// A line drawn from screen point (x0, y0) to (x1, y1): the inputs under its
// columns take the outputs under it, limited to 0..255. A vertical line
// draws nothing; input 0 never changes.
void DrawLutLine(LutSeries& series, const LutChartScale& scale, int x0, int y0, int x1, int y1);

// The page's "Predefined" list; mode k is item k. The user curve is mode 999.
extern const std::array<std::string_view, 11> kHistoOperations;
inline constexpr int kHistoUserMode = 999;

// Pixel counts per value of each channel of a picture, and the luminance
// count: (largest + smallest of the three counts at a value) / 2.
struct Histograms {
    std::array<int32_t, 256> blue{}, green{}, red{}, luminance{};
};
Histograms ComputeHistograms(const IplImage* image);

// The tone curve of modes 3 ("Low +") to 10 ("Group colors", with the
// grouping interval; 0 counts as 1); the identity for any other mode.
std::array<int32_t, 256> HistoCurve(int mode, int interval);

// One application: equalise with the histograms (modes 0 to 2) or stretch
// through the curves (every other mode); one record per channel, blue first.
struct HistoPlan {
    bool equalize = false;
    std::array<IplLUT, 3> luts;
};
// "Eq. luminance" equalises every channel by the luminance counts, "Eq.
// channels" each by its own, "Eq. average" all by the channels' mean count;
// modes 3 to 10 and the user mode stretch through one curve.
HistoPlan PrepareHisto(int mode, int interval, const Histograms& histograms, const LutTable& user);
void EqualizeStretch(const HistoPlan& plan, const IplImage* src, IplImage* dst);
