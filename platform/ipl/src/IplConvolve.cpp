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

// How a sum becomes a pixel: (sum + add) >> shift, or, with a divisor other
// than 1, sum / divisor toward zero; then + bias, saturated.
struct Finish {
    int shift = 0;
    i64 add = 0;
    i64 divisor = 1;
    i64 bias = 0;

    u8 operator()(i64 sum) const
    {
        return Saturate((divisor == 1 ? (sum + add) >> shift : sum / divisor) + bias);
    }
};

// Kernels whose sums span fewer than 2^16 values (the weights' magnitudes
// add up to 257 at most, as in nearly every kernel a person types) are
// summed in 16 bits, wrapping: the sum is recovered from its low 16 bits
// and its known lower bound. Sixteen-bit lanes multiply natively, so the
// loop vectorises well on any x86-64.
constexpr i64 kNarrowSpan = 1 << 16;

struct Sums {
    i64 low = 0, high = 0; // the smallest and largest sum any pixels give
    i64 Span() const { return high - low; }
};

Sums SumsOf(const std::vector<Tap>& taps)
{
    Sums s;
    for (const Tap& t : taps)
        (t.weight < 0 ? s.low : s.high) += i64(t.weight) * 255;
    return s;
}

// Four kernel values per pass over the chunk: a quarter of the traffic on
// the sums, and a loop the compiler keeps vectorised (left to itself it
// fuses passes into a scalar loop).
template <class Acc>
void Accumulate(const u8* const* rows, const std::vector<Tap>& taps, int i0, int n, Acc* __restrict acc)
{
    std::fill(acc, acc + n, Acc(0));
    std::size_t t = 0;
    auto at = [&](std::size_t k) { return rows[taps[k].row] + taps[k].offset + i0; };
    for (; t + 4 <= taps.size(); t += 4) {
        const u8 *__restrict p0 = at(t), *__restrict p1 = at(t + 1), *__restrict p2 = at(t + 2),
                             *__restrict p3 = at(t + 3);
        const Acc w0 = Acc(taps[t].weight), w1 = Acc(taps[t + 1].weight), w2 = Acc(taps[t + 2].weight),
                  w3 = Acc(taps[t + 3].weight);
        for (int i = 0; i < n; ++i)
            acc[i] = Acc(acc[i] + w0 * p0[i] + w1 * p1[i] + w2 * p2[i] + w3 * p3[i]);
    }
    for (; t < taps.size(); ++t) {
        const u8* __restrict p = at(t);
        const Acc w = Acc(taps[t].weight);
        for (int i = 0; i < n; ++i)
            acc[i] = Acc(acc[i] + w * p[i]);
    }
}

// The rows are summed in chunks that stay in the first-level cache, one
// kernel value at a time over the whole chunk, so the inner loop is a plain
// multiply-add along a row that the compiler vectorises.
constexpr int kChunk = 2048;

void NarrowRow(const u8* const* rows, u8* __restrict out, const RowLayout& l, const std::vector<Tap>& taps, const Sums& sums,
               const Finish& f)
{
    alignas(64) std::uint16_t acc[kChunk];
    const auto low = std::int32_t(sums.low);
    const auto lowBits = std::uint16_t(sums.low);
    // Beyond these the result saturates the same way.
    const auto bias = std::int32_t(std::clamp<i64>(f.bias, -(1 << 20), 1 << 20));
    const auto add = std::int32_t(f.add);
    const int shift = f.shift;
    const float divisor = float(std::clamp<i64>(f.divisor, -kNarrowSpan, kNarrowSpan));
    for (int i0 = 0; i0 < l.bytes; i0 += kChunk) {
        const int n = std::min(kChunk, l.bytes - i0);
        Accumulate(rows, taps, i0, n, acc);
        u8* o = out + i0;
        if (f.divisor == 1) {
            for (int i = 0; i < n; ++i) {
                const std::int32_t sum = low + std::uint16_t(acc[i] - lowBits);
                o[i] = u8(std::clamp(((sum + add) >> shift) + bias, 0, 255));
            }
        } else {
            // Exact: the sums stay far below 2^24.
            for (int i = 0; i < n; ++i) {
                const std::int32_t sum = low + std::uint16_t(acc[i] - lowBits);
                o[i] = u8(std::clamp(std::int32_t(float(sum) / divisor) + bias, 0, 255));
            }
        }
    }
}

template <class Acc>
void WideRow(const u8* const* rows, u8* out, const RowLayout& l, const std::vector<Tap>& taps, const Finish& f)
{
    alignas(64) Acc acc[kChunk];
    for (int i0 = 0; i0 < l.bytes; i0 += kChunk) {
        const int n = std::min(kChunk, l.bytes - i0);
        Accumulate(rows, taps, i0, n, acc);
        for (int i = 0; i < n; ++i)
            out[i0 + i] = f(acc[i]);
    }
}

// 16-bit sums when they fit (see above), 32-bit when no sum can leave
// them, else 64-bit.
void Convolve(const IplImage* src, IplImage* dst, const IplConvKernel& k, const Finish& finish)
{
    std::vector<Tap> taps = TapsOf(k);
    const Sums sums = SumsOf(taps);
    const bool narrow = sums.Span() < kNarrowSpan && finish.shift <= 16;
    const bool medium = std::max(-sums.low, sums.high) + finish.add <= std::numeric_limits<std::int32_t>::max();
    const Window w{k.nCols, k.nRows, k.anchorX, k.anchorY};
    bool laid = false;
    ipl_detail::RunNeighbourhood(src, dst, w, [&](const u8* const* rows, u8* out, const RowLayout& l) {
        if (!laid) {
            for (Tap& t : taps)
                t.offset = t.column * l.pixelBytes;
            laid = true;
        }
        if (narrow)
            NarrowRow(rows, out, l, taps, sums, finish);
        else if (medium)
            WideRow<std::int32_t>(rows, out, l, taps, finish);
        else
            WideRow<i64>(rows, out, l, taps, finish);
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
    Convolve(src, dst, k, Finish{k.nShiftR, 0, 1, 0});
}

void iplFixedFilter(const IplImage* src, IplImage* dst, int filter)
{
    if (filter < 0 || filter >= int(FixedKernels().size())) {
        ipl_detail::Fail(IPL_StsBadArg);
        return;
    }
    const IplConvKernel& k = FixedKernels()[std::size_t(filter)];
    const i64 half = k.nShiftR > 0 ? i64(1) << (k.nShiftR - 1) : 0;
    Convolve(src, dst, k, Finish{k.nShiftR, half, 1, 0});
}

void iplFilter3x3(const IplImage* src, IplImage* dst, const int elements[9], int divisor, int bias)
{
    if (!elements) {
        ipl_detail::Fail(IPL_StsNullPtr);
        return;
    }
    const IplConvKernel k{3, 3, 1, 1, std::vector<int>(elements, elements + 9), 0};
    Convolve(src, dst, k, Finish{0, 0, divisor == 0 ? 1 : divisor, bias});
}
