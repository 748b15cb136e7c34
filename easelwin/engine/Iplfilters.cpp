/*
 * Holds the filter presets and runs the library's convolutions and ready-made filters. A preset is
 * chosen by its table index and copied into a FilterBlock, a flat block of integers with the
 * kernel elements first and divisor, bias and similar settings at named positions. Convolve7 then
 * builds a library kernel from such a block, so a 7x7 preset has to be loaded, or the block
 * otherwise filled, before it runs. RunIplFilter needs no block: it picks an operation from its
 * own table and takes sizes or iterations from the parameters.
 */
#include "Iplfilters.h"

#include <algorithm>

namespace {

using R = Filter3Rule;
using Kernel7 = std::array<int32_t, 49>;

constexpr Kernel7 Filled(int32_t v)
{
    Kernel7 k{};
    k.fill(v);
    return k;
}

// Index 24 is row 3, column 3, the middle of the 49 elements. WithCentre(-1, 49) sums to -48 + 49
// = 1, which equals its divisor of 1, so even areas keep their brightness.
constexpr Kernel7 WithCentre(int32_t all, int32_t centre)
{
    Kernel7 k = Filled(all);
    k[24] = centre;
    return k;
}

// The outer ring one value, the inner 5x5 another.
constexpr Kernel7 Ring(int32_t outer, int32_t inner)
{
    // The border has 24 elements and the inside 25, so Ring(1, -1) sums to -1.
    Kernel7 k{};
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            k[std::size_t(r * 7 + c)] = (r == 0 || r == 6 || c == 0 || c == 6) ? outer : inner;
    return k;
}

} // namespace

// Each entry gives nine elements, divisor, bias and rule. In a linear filter, elements that sum to
// the divisor keep even areas unchanged, as in the first entry with 8 + 9 = 17. The emboss entries
// sum to 0, so their bias of 128 turns even areas mid-grey. Callers select by position, so
// reordering the table changes what an index means.
const std::array<Filter3Preset, 25> kFilter3Presets = {{
    {"Soften", {1, 1, 1, 1, 9, 1, 1, 1, 1}, 17, 0, R::Linear},
    {"Blur", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0, R::Linear},
    {"Sharpen", {-1, -1, -1, -1, 12, -1, -1, -1, -1}, 4, 0, R::Linear},
    {"Sharpen +", {-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1, 0, R::Linear},
    {"Emboss horizontal", {-1, -1, -1, 0, 0, 0, 1, 1, 1}, 1, 128, R::Linear},
    {"Emboss vertical", {-1, 0, 1, -1, 0, 1, -1, 0, 1}, 1, 128, R::Linear},
    {"Sobel edges horizontal", {-1, -2, -1, 0, 0, 0, 1, 2, 1}, 1, 0, R::Linear},
    {"Sobel edges vertical", {-1, 0, 1, -2, 0, 2, -1, 0, 1}, 1, 0, R::Linear},
    {"Top hat", {-1, -2, -1, -2, 12, -2, -1, -2, -1}, 1, 0, R::Linear},
    {"Grease", {1, 1, 1, 1, -7, 1, 1, 1, 1}, 1, 0, R::Linear},
    {"Closest color", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0, R::ClosestColor},
    {"Focus", {-1, 1, -1, 1, 1, 1, -1, 1, -1}, 1, 0, R::ClosestColor},
    {"Unfocus", {1, -1, 1, -1, 1, -1, 1, -1, 1}, 1, 0, R::ClosestColor},
    {"Graver up", {2, 2, 2, 2, 2, 2, 2, 2, 2}, 1, 128, R::Difference},
    {"Graver down", {-2, -2, -2, -2, -2, -2, -2, -2, -2}, 1, 128, R::Difference},
    {"Durer horizontal", {2, 2, 2, -2, 1, -2, 2, 2, 2}, 1, 128, R::Difference},
    {"Durer vertical", {2, -2, 2, 2, 1, 2, 2, -2, 2}, 1, 128, R::Difference},
    {"MinMax", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, 0, R::MinMax},
    {"Contour difference", {-1, -1, -1, -1, -1, -1, -1, -1, -1}, 1, 0, R::Difference},
    {"Bevel horizontal", {1, 1, 1, 0, 0, 0, -1, -1, -1}, 1, 0, R::ClosestColor},
    {"Bevel vertical", {1, 0, -1, 1, 0, -1, 1, 0, -1}, 1, 0, R::ClosestColor},
    {"Nylon raster", {3, -3, 3, -3, 4, -3, 3, -3, 3}, 1, 0, R::MinMax},
    {"Pencil scratch", {5, 5, 5, 5, 2, 5, 5, 5, 5}, 1, 0, R::ArithBool},
    {"Full multiply", {10, 10, 10, 10, 10, 10, 10, 10, 10}, 1, 0, R::ArithBool},
    {"Metal plate", {7, 7, 7, 7, 7, 7, 7, 7, 7}, 1, 0, R::ArithBool},
}};

// The 49 elements run row by row; the 5x5 entries are padded with a border of zeros to fit. The
// divisor is not applied exactly, because Convolve7 passes it on as a power of two: 147 and 140
// both act as 128, and 36 acts as 32.
const std::array<ConvolvePreset, 11> kConvolvePresets = {{
    {"Blur 7x7", Filled(3), 147},
    {"Sharpen+ 7x7", WithCentre(-1, 49), 1},
    {"Grease 7x7", WithCentre(1, -46), 2},
    {"Litograph 5x5",
     {0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, 0, 0, -1, -10, -10, -10, -1, 0, 0, -1, -10, 98,
      -10, -1, 0, 0, -1, -10, -10, -10, -1, 0, 0, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0},
     1},
    {"Structure horizontal 7x7",
     {1,  1,  2,  3,  2,  1,  1,  1,  2,  3,  4,  3,  2,  1,  1,  2,  4,  5,  4,  2,  1,  0,  0,  0,  0,
      0,  0,  0,  -1, -2, -4, -5, -4, -2, -1, -1, -2, -3, -4, -3, -2, -1, -1, -1, -2, -3, -2, -1, -1},
     1},
    {"Structure vertical 7x7",
     {1, 1, 1, 0, -1, -1, -1, 1, 2, 2, 0, -2, -2, -1, 2, 3, 4, 0, -4, -3, -2, 3, 4, 5, 0,
      -5, -4, -3, 2, 3, 4, 0, -4, -3, -2, 1, 2, 2, 0, -2, -2, -1, 1, 1, 1, 0, -1, -1, -1},
     1},
    {"Gaussian 7x7",
     {1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 4, 2, 2, 1, 2, 2, 4, 8, 4, 2, 2, 2, 4, 8, 16,
      8, 4, 2, 2, 2, 4, 8, 4, 2, 2, 1, 2, 2, 4, 2, 2, 1, 1, 1, 2, 2, 2, 1, 1},
     140},
    {"Top hat 7x7",
     {0,  -2, -3, -4, -3, -2, 0,  -2, -4, -3, -1, -3, -4, -2, -3, -3, 6,  13, 6,  -3, -3, -4, -1, 13, 24,
      13, -1, -4, -3, -3, 6,  13, 6,  -3, -3, -2, -4, -3, -1, -3, -4, -2, 0,  -2, -3, -4, -3, -2, 0},
     1},
    {"Variance 7x7",
     {0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0,
      1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0},
     36},
    {"Psychidelic distilation 5x5",
     {0, 0, 0,  0, 0,  0,  0, 0, 0, -1, -2, -3, -4, 0, 0, 0, -1, 3,  2, 1, 0, 0, 0, -1, 10,
      2, 1, 0,  0, 0, -1, 3, 2, 1, 0,  0,  0,  -1, -2, -3, -4, 0, 0, 0, 0, 0, 0, 0, 0},
     1},
    {"Contour 7x7", Ring(1, -1), 1},
}};

namespace {

// Gives a pointer into the static table, which the caller must not free, or null for an index
// outside it. The sign is tested before the cast, which would turn a negative index into a huge
// one.
template <class Table>
const typename Table::value_type* PresetAt(const Table& table, int index)
{
    return index >= 0 && index < int(table.size()) ? &table[std::size_t(index)] : nullptr;
}

} // namespace

// Overwrites only the nine elements, divisor, bias and rule; other words of the block keep their
// values. A bad index returns false with the block unchanged.
bool LoadFilter3Preset(FilterBlock& block, int index)
{
    const Filter3Preset* p = PresetAt(kFilter3Presets, index);
    if (!p)
        return false;
    std::copy(p->elements.begin(), p->elements.end(), block.begin());
    block[filterword::Divisor] = p->divisor;
    block[filterword::Bias] = p->bias;
    block[filterword::Rule] = int32_t(p->rule);
    return true;
}

bool LoadConvolvePreset(FilterBlock& block, int index)
{
    const ConvolvePreset* p = PresetAt(kConvolvePresets, index);
    if (!p)
        return false;
    std::copy(p->elements.begin(), p->elements.end(), block.begin());
    block[filterword::Divisor] = p->divisor;
    // These presets carry no bias, so one left from earlier use has to be cleared or Convolve7
    // would add it to the result.
    block[filterword::Bias] = 0;
    // Counting from 0, 3 is the middle of a 7-wide kernel, so the result stays in place instead of
    // shifting.
    block[filterword::CentreX] = 3;
    block[filterword::CentreY] = 3;
    return true;
}

// Finds the largest shift whose power of two does not exceed the divisor: 36 gives 5, since 32
// fits and 64 does not. Divisors of 1 or less give 0. The comparison is made in 64 bits so that
// the shifted value cannot overflow.
int ConvolveShift(int32_t divisor)
{
    int shift = 0;
    while (shift < 30 && (int64_t(1) << (shift + 1)) <= divisor)
        ++shift;
    return shift;
}

// Convolves src into dst with the block's kernel, centre, divisor and bias. If the kernel cannot
// be created, dst is left untouched and nothing is reported.
void Convolve7(FilterBlock& block, const IplImage* src, IplImage* dst)
{
    // The raised divisor is stored in the caller's block, so it stays 1 after the call.
    if (block[filterword::Divisor] < 1)
        block[filterword::Divisor] = 1;
    IplConvKernelPtr kernel = iplCreateConvKernel(7, 7, block[filterword::CentreX], block[filterword::CentreY],
                                                  block.data(), ConvolveShift(block[filterword::Divisor]));
    if (!kernel)
        return;
    const IplConvKernel* kernels[] = {kernel.get()};
    iplConvolve2D(src, dst, kernels, 1, IPL_SUM);
    iplDeleteConvKernel(kernel);
    // The bias is added in place after the convolution has been scaled down, so it counts in final
    // pixel values; 0 saves the extra pass.
    if (const int32_t bias = block[filterword::Bias])
        iplAddS(dst, dst, bias);
}

// The position in this table is the kind that RunIplFilter expects. The last column is read only
// for FixedOp::Fixed and is a filler 0 elsewhere.
const std::array<FixedFilterItem, 19> kFixedFilterItems = {{
    {"Prewitt 3x3V", FixedOp::Fixed, IPL_PREWITT_3x3_V},
    {"Prewitt 3x3H", FixedOp::Fixed, IPL_PREWITT_3x3_H},
    {"Sobel 3x3V", FixedOp::Fixed, IPL_SOBEL_3x3_V},
    {"Sobel 3x3H", FixedOp::Fixed, IPL_SOBEL_3x3_H},
    {"Laplace 3x3", FixedOp::Fixed, IPL_LAPLACIAN_3x3},
    {"Laplace 5x5", FixedOp::Fixed, IPL_LAPLACIAN_5x5},
    {"Gauss 3x3", FixedOp::Fixed, IPL_GAUSSIAN_3x3},
    {"Gauss 5x5", FixedOp::Fixed, IPL_GAUSSIAN_5x5},
    {"Highpass 3x3", FixedOp::Fixed, IPL_HIPASS_3x3},
    {"Highpass 5x5", FixedOp::Fixed, IPL_HIPASS_5x5},
    {"Sharpen 3x3", FixedOp::Fixed, IPL_SHARPEN_3x3},
    {"Blur", FixedOp::Blur, 0},
    {"Median", FixedOp::Median, 0},
    {"Maximum", FixedOp::Maximum, 0},
    {"Minimum", FixedOp::Minimum, 0},
    {"Erode", FixedOp::Erode, 0},
    {"Dilate", FixedOp::Dilate, 0},
    {"Open", FixedOp::Open, 0},
    {"Close", FixedOp::Close, 0},
}};

// Kinds outside the table do nothing. The switch has no default, so a new operation without its
// own case would also leave the target unchanged.
void RunIplFilter(int kind, const FixedFilterParams& p, const IplImage* s, IplImage* d)
{
    if (kind < 0 || kind >= int(kFixedFilterItems.size()))
        return;
    const FixedFilterItem& item = kFixedFilterItems[std::size_t(kind)];
    switch (item.op) {
    case FixedOp::Fixed: iplFixedFilter(s, d, item.fixedFilter); break;
    // The window filters use a size X by Y with its anchor at Xc, Yc; Iterations has no effect on
    // them.
    case FixedOp::Blur: iplBlur(s, d, p.X, p.Y, p.Xc, p.Yc); break;
    case FixedOp::Median: iplMedianFilter(s, d, p.X, p.Y, p.Xc, p.Yc); break;
    case FixedOp::Maximum: iplMaxFilter(s, d, p.X, p.Y, p.Xc, p.Yc); break;
    case FixedOp::Minimum: iplMinFilter(s, d, p.X, p.Y, p.Xc, p.Yc); break;
    // The morphological filters use only the iteration count. Open erodes before it dilates and so
    // removes small bright specks; Close works the other way round and fills small dark gaps.
    case FixedOp::Erode: iplErode(s, d, p.Iterations); break;
    case FixedOp::Dilate: iplDilate(s, d, p.Iterations); break;
    case FixedOp::Open: iplOpen(s, d, p.Iterations); break;
    case FixedOp::Close: iplClose(s, d, p.Iterations); break;
    }
}

// Gives the last valid anchor index and the middle one for a window of this size: 5 gives 4 and 2,
// while an even 4 gives 3 and the lower middle 1. The size should be at least 1, since 0 would
// make the last index -1.
AnchorRange AnchorFor(int size) { return AnchorRange{size - 1, (size - 1) / 2}; }
