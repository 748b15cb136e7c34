#include "IplConvolve.h"
#include "IplNeighbourhood.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>

using ipl_detail::RowLayout;
using ipl_detail::Window;

namespace {

using u8 = std::uint8_t;
using i64 = std::int64_t;

constexpr int kMaxKernelSide = 255;

// One non-zero kernel value: which padded row, how far along it, weight.
struct Tap {
    int row = 0;
    int offset = 0; // column * pixel bytes, set once the pixel size is known
    int column = 0;
    int weight = 0;
};

std::vector<Tap> TapsOf(const IplConvKernel& k)
{
    std::vector<Tap> taps;
    for (int r = 0; r < k.nRows; ++r)
        for (int c = 0; c < k.nCols; ++c)
            if (const int w = k.values[std::size_t(r * k.nCols + c)])
                taps.push_back(Tap{r, 0, c, w});
    return taps;
}

inline u8 Saturate(i64 v) { return u8(std::clamp<i64>(v, 0, 255)); }

// (sum + add) >> shift, then + bias.
struct ShiftFinish {
    int shift = 0;
    i64 add = 0;
    i64 bias = 0;
    template <class Acc>
    u8 operator()(Acc a) const { return Saturate(((i64(a) + add) >> shift) + bias); }
};

// sum / divisor (toward zero), then + bias.
struct DivideFinish {
    i64 divisor = 1;
    i64 bias = 0;
    template <class Acc>
    u8 operator()(Acc a) const { return Saturate(i64(a) / divisor + bias); }
};

// The rows are summed in chunks that stay in the first-level cache, one
// kernel value at a time over the whole chunk, so the inner loop is a plain
// multiply-add along a row that the compiler vectorises.
template <class Acc, class Finish>
void ConvolveRow(const u8* const* rows, u8* out, const RowLayout& l, const std::vector<Tap>& taps,
                 const Finish& finish)
{
    constexpr int kChunk = 1024;
    alignas(64) Acc acc[kChunk];
    for (int i0 = 0; i0 < l.bytes; i0 += kChunk) {
        const int n = std::min(kChunk, l.bytes - i0);
        std::fill(acc, acc + n, Acc(0));
        for (const Tap& t : taps) {
            const u8* p = rows[t.row] + t.offset + i0;
            const Acc w = Acc(t.weight);
            for (int i = 0; i < n; ++i)
                acc[i] += w * Acc(p[i]);
        }
        for (int i = 0; i < n; ++i)
            out[i0 + i] = finish(acc[i]);
    }
}

// 32-bit sums when no sum of the kernel can leave them, else 64-bit.
template <class Finish>
void Convolve(const IplImage* src, IplImage* dst, const IplConvKernel& k, const Finish& finish, i64 extra)
{
    std::vector<Tap> taps = TapsOf(k);
    i64 reach = extra;
    for (const Tap& t : taps)
        reach += i64(std::abs(i64(t.weight))) * 255;
    const bool narrow = reach <= std::numeric_limits<std::int32_t>::max();
    const Window w{k.nCols, k.nRows, k.anchorX, k.anchorY};
    bool laid = false;
    ipl_detail::RunNeighbourhood(src, dst, w, [&](const u8* const* rows, u8* out, const RowLayout& l) {
        if (!laid) {
            for (Tap& t : taps)
                t.offset = t.column * l.pixelBytes;
            laid = true;
        }
        if (narrow)
            ConvolveRow<std::int32_t>(rows, out, l, taps, finish);
        else
            ConvolveRow<i64>(rows, out, l, taps, finish);
    });
}

bool KernelOk(int nCols, int nRows, int anchorX, int anchorY)
{
    return nCols >= 1 && nRows >= 1 && nCols <= kMaxKernelSide && nRows <= kMaxKernelSide && anchorX >= 0 &&
           anchorY >= 0 && anchorX < nCols && anchorY < nRows;
}

IplConvKernel Centred(int side, std::vector<int> values, int shift)
{
    return IplConvKernel{side, side, side / 2, side / 2, std::move(values), shift};
}

const std::array<IplConvKernel, 11>& FixedKernels()
{
    static const std::array<IplConvKernel, 11> kernels = [] {
        std::vector<int> gauss5;
        const int binomial[5] = {1, 4, 6, 4, 1};
        for (int a : binomial)
            for (int b : binomial)
                gauss5.push_back(a * b);
        std::vector<int> hipass5(25, -1);
        hipass5[12] = 24;
        return std::array<IplConvKernel, 11>{
            Centred(3, {-1, 0, 1, -1, 0, 1, -1, 0, 1}, 0),
            Centred(3, {1, 1, 1, 0, 0, 0, -1, -1, -1}, 0),
            Centred(3, {-1, 0, 1, -2, 0, 2, -1, 0, 1}, 0),
            Centred(3, {1, 2, 1, 0, 0, 0, -1, -2, -1}, 0),
            Centred(3, {0, -1, 0, -1, 4, -1, 0, -1, 0}, 0),
            Centred(5, {-1, -3, -4, -3, -1, -3, 0, 6, 0, -3, -4, 6, 20, 6, -4, -3, 0, 6, 0, -3, -1, -3, -4, -3, -1}, 0),
            Centred(3, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 4),
            Centred(5, gauss5, 8),
            Centred(3, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 0),
            Centred(5, hipass5, 0),
            Centred(3, {-1, -1, -1, -1, 16, -1, -1, -1, -1}, 3),
        };
    }();
    return kernels;
}

} // namespace

IplConvKernelPtr iplCreateConvKernel(int nCols, int nRows, int anchorX, int anchorY, const int* values,
                                     int nShiftR)
{
    if (!values) {
        ipl_detail::Fail(IPL_StsNullPtr);
        return nullptr;
    }
    if (!KernelOk(nCols, nRows, anchorX, anchorY) || nShiftR < 0 || nShiftR > 62) {
        ipl_detail::Fail(IPL_StsBadArg);
        return nullptr;
    }
    auto k = std::make_unique<IplConvKernel>();
    k->nCols = nCols;
    k->nRows = nRows;
    k->anchorX = anchorX;
    k->anchorY = anchorY;
    k->values.assign(values, values + nCols * nRows);
    k->nShiftR = nShiftR;
    return k;
}

void iplDeleteConvKernel(IplConvKernelPtr& kernel) { kernel.reset(); }

void iplConvolve2D(const IplImage* src, IplImage* dst, const IplConvKernel* const* kernels, int nKernels,
                   int combineMethod)
{
    if (!kernels || nKernels < 1 || !kernels[0]) {
        ipl_detail::Fail(IPL_StsNullPtr);
        return;
    }
    if (nKernels != 1 || combineMethod != IPL_SUM) {
        ipl_detail::Fail(IPL_StsUnsupported);
        return;
    }
    const IplConvKernel& k = *kernels[0];
    if (!KernelOk(k.nCols, k.nRows, k.anchorX, k.anchorY) || k.values.size() != std::size_t(k.nCols * k.nRows) ||
        k.nShiftR < 0 || k.nShiftR > 62) {
        ipl_detail::Fail(IPL_StsBadArg);
        return;
    }
    Convolve(src, dst, k, ShiftFinish{k.nShiftR, 0, 0}, 0);
}

void iplFixedFilter(const IplImage* src, IplImage* dst, int filter)
{
    if (filter < 0 || filter >= int(FixedKernels().size())) {
        ipl_detail::Fail(IPL_StsBadArg);
        return;
    }
    const IplConvKernel& k = FixedKernels()[std::size_t(filter)];
    const i64 half = k.nShiftR > 0 ? i64(1) << (k.nShiftR - 1) : 0;
    Convolve(src, dst, k, ShiftFinish{k.nShiftR, half, 0}, half);
}

void iplFilter3x3(const IplImage* src, IplImage* dst, const int elements[9], int divisor, int bias)
{
    if (!elements) {
        ipl_detail::Fail(IPL_StsNullPtr);
        return;
    }
    const IplConvKernel k{3, 3, 1, 1, std::vector<int>(elements, elements + 9), 0};
    if (divisor == 0 || divisor == 1)
        Convolve(src, dst, k, ShiftFinish{0, 0, bias}, 0);
    else
        Convolve(src, dst, k, DivideFinish{divisor, bias}, 0);
}
