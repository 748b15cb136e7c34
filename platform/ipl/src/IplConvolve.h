// Convolution of 8u images (1 or 3 channels, each channel on its own) with
// integer kernels: the library's kernels with a right shift, the fixed
// filters, and the 3x3 rule with a divisor and a bias.
//
// A kernel of nCols x nRows values, row by row from the top-left as the
// picture is seen, weights the pixels under it when cell (anchorX, anchorY)
// lies over the output pixel: value (r, c) weights the pixel c - anchorX
// columns to the right and r - anchorY rows further down the picture (for
// the document's bottom-left images: image row y + anchorY - r). Borders as
// for the neighbourhood filters (IplFilter.h): real pixels inside the image,
// the source's border modes beyond it. Sums are formed in 64 bits wherever
// 32 could overflow, and every result saturates to 0..255. Source and
// destination may be the same image.
#pragma once

#include "IplCore.h"

#include <memory>
#include <vector>

struct IplConvKernel {
    int nCols = 0, nRows = 0;
    int anchorX = 0, anchorY = 0;
    std::vector<int> values; // nCols * nRows, row by row from the top-left
    int nShiftR = 0;         // the sum is shifted right by this many bits
};
using IplConvKernelPtr = std::unique_ptr<IplConvKernel>;

// How the results of several kernels combine; only one kernel with IPL_SUM
// is supported.
inline constexpr int IPL_SUM = 0;
inline constexpr int IPL_SUMSQ = 1;
inline constexpr int IPL_SUMSQROOT = 2;
inline constexpr int IPL_MAX = 3;
inline constexpr int IPL_MIN = 4;

// Null (IPL_StsBadArg) for sizes outside 1..255, an anchor outside the
// kernel, no values, or a shift outside 0..62.
IplConvKernelPtr iplCreateConvKernel(int nCols, int nRows, int anchorX, int anchorY, const int* values,
                                     int nShiftR);
void iplDeleteConvKernel(IplConvKernelPtr& kernel);

// dst := saturate(floor(sum of value * pixel / 2^nShiftR)), the shift
// rounding toward minus infinity as an arithmetic shift does.
void iplConvolve2D(const IplImage* src, IplImage* dst, const IplConvKernel* const* kernels, int nKernels,
                   int combineMethod);

// The fixed filters, by number. Kernels, rows from the top:
//   Prewitt V   -1 0 1 / -1 0 1 / -1 0 1          Prewitt H   1 1 1 / 0 0 0 / -1 -1 -1
//   Sobel V     -1 0 1 / -2 0 2 / -1 0 1          Sobel H     1 2 1 / 0 0 0 / -1 -2 -1
//   Laplace 3x3  0 -1 0 / -1 4 -1 / 0 -1 0
//   Laplace 5x5 -1 -3 -4 -3 -1 / -3 0 6 0 -3 / -4 6 20 6 -4 / -3 0 6 0 -3 / -1 -3 -4 -3 -1
//   Gauss 3x3   (1 2 1 / 2 4 2 / 1 2 1) / 16      Gauss 5x5   (1 4 6 4 1) x (1 4 6 4 1) / 256
//   Highpass 3x3 -1 everywhere, 8 in the centre   Highpass 5x5 -1 everywhere, 24 in the centre
//   Sharpen 3x3 (-1 everywhere, 16 in the centre) / 8
// centred, with the division rounded to nearest.
inline constexpr int IPL_PREWITT_3x3_V = 0;
inline constexpr int IPL_PREWITT_3x3_H = 1;
inline constexpr int IPL_SOBEL_3x3_V = 2;
inline constexpr int IPL_SOBEL_3x3_H = 3;
inline constexpr int IPL_LAPLACIAN_3x3 = 4;
inline constexpr int IPL_LAPLACIAN_5x5 = 5;
inline constexpr int IPL_GAUSSIAN_3x3 = 6;
inline constexpr int IPL_GAUSSIAN_5x5 = 7;
inline constexpr int IPL_HIPASS_3x3 = 8;
inline constexpr int IPL_HIPASS_5x5 = 9;
inline constexpr int IPL_SHARPEN_3x3 = 10;
// Any other number does nothing (IPL_StsBadArg).
void iplFixedFilter(const IplImage* src, IplImage* dst, int filter);

// The simple 3x3 filter's linear rule: the nine elements (row by row from
// the top-left, centre element 4) weight the 3x3 neighbourhood,
// dst := saturate(sum / divisor + bias), the division truncating toward
// zero. A divisor of 0 counts as 1. The border modes of the source decide
// the neighbours beyond the image (replicate: the nearest edge pixel; wrap:
// the opposite edge).
void iplFilter3x3(const IplImage* src, IplImage* dst, const int elements[9], int divisor, int bias);
