// Histograms and look-up tables of 8u images (1 or 3 channels).
//
// A look-up record holds n keys in rising order and n - 1 values: bin i
// covers the pixel values key[i] <= v < key[i + 1]. The editor's records have
// the keys 0, 1, ..., 256, so bin i is the value i. Only plain look-up
// (IPL_LUT_LOOKUP) is supported; the factors are carried for the callers.
//
// Every operation takes one record per channel of the image, in memory
// order (blue, green, red for "BGR"); with a channel of interest only that
// channel's record is used. Records with fewer than two keys, keys that do
// not rise, a value count other than keys - 1, or another interpolation
// type are refused (IPL_StsBadArg) and nothing is changed.
#pragma once

#include "IplCore.h"

#include <vector>

inline constexpr int IPL_LUT_LOOKUP = 0;
inline constexpr int IPL_LUT_INTER = 1;

struct IplLUT {
    std::vector<int> key;
    std::vector<int> value;
    std::vector<int> factor;
    int interpolateType = IPL_LUT_LOOKUP;
};

// Counts the pixels of the region per bin into each record's values.
void iplComputeHisto(const IplImage* src, IplLUT* const* luts);
// Maps each channel so that the histogram in its record (the values, read
// as pixel counts; negative counts as 0) spreads evenly over 0..255:
//   v in bin i  ->  round(255 * (cdf(i) - cdf(first used bin)) / (total - cdf(first used bin)))
// where cdf(i) counts bins 0..i. A histogram with one used bin or none
// leaves its channel as it is. The records are not changed.
void iplHistoEqualize(const IplImage* src, IplImage* dst, const IplLUT* const* luts);
// Maps each channel through its record: v in bin i becomes value i,
// saturated to 0..255; values outside every bin stay.
void iplContrastStretch(const IplImage* src, IplImage* dst, const IplLUT* const* luts);
