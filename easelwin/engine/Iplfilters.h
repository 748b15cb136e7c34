// The filter pages' data and their image-processing steps without a window:
// the shared filter block of the 3x3 and 7x7 pages with their presets, the
// 7x7 page's convolution, and the fixed filters page's list of operations.
#pragma once

#include "Ipl.h"

#include <array>
#include <cstdint>
#include <string_view>

// The main form's 60 words that hold the 3x3 and 7x7 kernels with their
// divisor, bias, rule, centre and wrap flag; also the data block of ".F33"
// and ".F77" files.
using FilterBlock = std::array<int32_t, 60>;

namespace filterword {
inline constexpr int Scratch = 49;     // 49..51: per-channel scratch of three 3x3 rules
inline constexpr int Divisor = 52;
inline constexpr int Bias = 53;
inline constexpr int Rule = 54;        // 3x3 page: 1 Linear .. 5 ArithBool
inline constexpr int Count = 56;       // 3x3 page: element count, 9
inline constexpr int CentreX = 57;     // 7x7 page: the kernel's anchor, 0..6
inline constexpr int CentreY = 58;
inline constexpr int Wrap = 59;        // low byte: the wrap switch
} // namespace filterword

// The 3x3 page's rules, as numbered in the block.
enum class Filter3Rule : int32_t { Linear = 1, ClosestColor = 2, Difference = 3, MinMax = 4, ArithBool = 5 };
inline constexpr std::array<std::string_view, 5> kFilter3RuleNames = {"Linear", "Cl. color", "Difference", "MinMax",
                                                                      "ArithBool"};

struct Filter3Preset {
    std::string_view name;
    std::array<int32_t, 9> elements; // row by row from the top-left as seen
    int32_t divisor;
    int32_t bias;
    Filter3Rule rule;
};
extern const std::array<Filter3Preset, 25> kFilter3Presets;

struct ConvolvePreset {
    std::string_view name;
    std::array<int32_t, 49> elements; // row by row from the top-left as seen
    int32_t divisor;                  // every preset has bias 0 and centre (3, 3)
};
extern const std::array<ConvolvePreset, 11> kConvolvePresets;

// Writes preset `index` into the block (elements, divisor, bias, rule, or
// elements, divisor, bias 0 and centre (3, 3)); any other index leaves the
// block as it is. True when a preset was loaded.
bool LoadFilter3Preset(FilterBlock& block, int index);
bool LoadConvolvePreset(FilterBlock& block, int index);

// The 7x7 page's shift: the exponent of the largest power of two not above
// the divisor, which counts as 1 below 1 (1 gives 0, 3 gives 1, 147 gives 7).
int ConvolveShift(int32_t divisor);
// The 7x7 page's convolution from src into dst: a divisor below 1 is set to
// 1 in the block, the kernel convolves with the shift above and its centre
// as anchor, and a bias other than 0 is added with saturation. A centre
// outside 0..6 does nothing (the library refuses the kernel).
void Convolve7(FilterBlock& block, const IplImage* src, IplImage* dst);

// The fixed filters page: its list items in order, and the library
// operation each one runs.
enum class FixedOp { Fixed, Blur, Median, Maximum, Minimum, Erode, Dilate, Open, Close };
struct FixedFilterItem {
    std::string_view name;
    FixedOp op;
    int fixedFilter; // for FixedOp::Fixed: the library's filter number
};
extern const std::array<FixedFilterItem, 19> kFixedFilterItems;

// The page's spin values: window size and anchor, and iterations.
struct FixedFilterParams {
    int X = 3, Y = 3, Xc = 1, Yc = 1;
    int Iterations = 1;
};
// Runs item `kind` from src into dst; any other kind runs nothing.
void RunIplFilter(int kind, const FixedFilterParams& params, const IplImage* src, IplImage* dst);

// The anchor control that follows a size control: its maximum n - 1 and
// value (n - 1) / 2, truncated (size 3: 2 and 1; size 0: -1 and 0).
struct AnchorRange {
    int maximum = 0, value = 0;
};
AnchorRange AnchorFor(int size);
