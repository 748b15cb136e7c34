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
void ApplyLutButton(LutTable& lut, int tag);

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
