/*
 * Filters 8-bit images with a sliding window (mean, median, minimum, maximum) and builds erosion,
 * dilation, opening and closing on the last two. The public functions check the window or the pass
 * count and pick a kernel, which hands RunNeighbourhood a lambda that turns pointers to the
 * window's rows into one output row. Those rows arrive padded sideways, so the kernels read past
 * the output width without edge tests. Scratch vectors sit outside the lambdas and keep their
 * storage from call to call. Opening and closing chain two runs through an intermediate image.
 * Refusals are reported through ipl_detail::Fail, not a return value.
 */
#include "IplFilter.h"
#include "IplNeighbourhood.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

using ipl_detail::RowLayout;
using ipl_detail::RunNeighbourhood;
using ipl_detail::Window;

namespace {

using u8 = std::uint8_t;

// Windows beyond this many cells on a side are refused: the padded rows of
// a pass grow with the window.
constexpr int kMaxWindow = 255;

// The kernels rely on this check: they read rows[0] unconditionally, and the blur divides by the
// cell count. The upper limit also keeps the blur's sums inside 32 bits, as 255 * 255 cells of
// value 255 add up to 16,581,375.
bool WindowOk(int nCols, int nRows, int anchorX, int anchorY)
{
    if (nCols < 1 || nRows < 1 || nCols > kMaxWindow || nRows > kMaxWindow || anchorX < 0 || anchorY < 0 ||
        anchorX >= nCols || anchorY >= nRows) {
        ipl_detail::Fail(IPL_StsBadArg);
        return false;
    }
    return true;
}

inline u8 Min3(u8 a, u8 b, u8 c) { return std::min(std::min(a, b), c); }
inline u8 Max3(u8 a, u8 b, u8 c) { return std::max(std::max(a, b), c); }
// Median without a sort: the smaller of a and b competes with the larger one capped by c. For 7,
// 2, 5 that is max(2, min(7, 5)) = 5.
inline u8 Med3(u8 a, u8 b, u8 c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// Minimum or maximum of a window: down the window's rows first, then along.
template <bool IsMax>
void Extreme(const IplImage* src, IplImage* dst, const Window& w)
{
    std::vector<u8> column;
    // The extreme of a rectangle is the extreme of its column extremes, so an output byte costs
    // about rows + cols comparisons instead of rows * cols. The first pass must cover the padded
    // width, because the second reads up to cols - 1 pixels to the right.
    RunNeighbourhood(src, dst, w, [&](const u8* const* rows, u8* out, const RowLayout& l) {
        column.resize(std::size_t(l.paddedBytes));
        u8* col = column.data();
        std::memcpy(col, rows[0], std::size_t(l.paddedBytes));
        for (int r = 1; r < w.rows; ++r) {
            const u8* p = rows[r];
            for (int j = 0; j < l.paddedBytes; ++j)
                col[j] = IsMax ? std::max(col[j], p[j]) : std::min(col[j], p[j]);
        }
        std::memcpy(out, col, std::size_t(l.bytes));
        for (int c = 1; c < w.cols; ++c) {
            // Stepping by whole pixels keeps the channels apart: with pixelBytes 3, byte i is
            // compared with bytes i + 3, i + 6 and so on.
            const u8* p = col + c * l.pixelBytes;
            for (int i = 0; i < l.bytes; ++i)
                out[i] = IsMax ? std::max(out[i], p[i]) : std::min(out[i], p[i]);
        }
    });
}

// The 3x3 median by sorting each column of three once and merging three
// neighbouring columns: med(max of lows, med of middles, min of highs).
void Median3x3(const IplImage* src, IplImage* dst, const Window& w)
{
    std::vector<u8> lo, mid, hi;
    RunNeighbourhood(src, dst, w, [&](const u8* const* rows, u8* out, const RowLayout& l) {
        const std::size_t n = std::size_t(l.paddedBytes);
        lo.resize(n);
        mid.resize(n);
        hi.resize(n);
        const u8 *a = rows[0], *b = rows[1], *c = rows[2];
        // A sorted column serves the three windows that share it. For columns (1,5,9), (2,4,8),
        // (3,6,7) the largest low is 3, the median middle 5 and the smallest high 7; Med3 of these
        // is 5, the median of 1 to 9.
        for (std::size_t j = 0; j < n; ++j) {
            lo[j] = Min3(a[j], b[j], c[j]);
            mid[j] = Med3(a[j], b[j], c[j]);
            hi[j] = Max3(a[j], b[j], c[j]);
        }
        const int pb = l.pixelBytes;
        const u8 *l0 = lo.data(), *m0 = mid.data(), *h0 = hi.data();
        for (int i = 0; i < l.bytes; ++i) {
            const u8 maxLo = Max3(l0[i], l0[i + pb], l0[i + 2 * pb]);
            const u8 medMid = Med3(m0[i], m0[i + pb], m0[i + 2 * pb]);
            const u8 minHi = Min3(h0[i], h0[i + pb], h0[i + 2 * pb]);
            out[i] = Med3(maxLo, medMid, minHi);
        }
    });
}

// Any other median: a running histogram per channel along the row.
void MedianAny(const IplImage* src, IplImage* dst, const Window& w)
{
    const int cells = w.cols * w.rows;
    const int middle = cells / 2; // index into the sorted values
    RunNeighbourhood(src, dst, w, [&](const u8* const* rows, u8* out, const RowLayout& l) {
        const int pb = l.pixelBytes;
        const int width = l.bytes / pb;
        for (int ch = 0; ch < pb; ++ch) {
            // Counted afresh for each row and channel, and from then on only the leaving and
            // entering columns are exchanged.
            std::array<int, 256> hist{};
            for (int r = 0; r < w.rows; ++r)
                for (int c = 0; c < w.cols; ++c)
                    ++hist[rows[r][c * pb + ch]];
            // When a pixel is written, below <= middle < below + hist[med], which makes med the
            // sorted element at index middle. A 2x2 window holding 10, 20, 30, 40 has middle 2:
            // the search passes 10 and 20 and stops at 30. The window holds more than middle
            // values, so med cannot run past 255.
            int med = 0, below = 0; // below: values under med
            for (int x = 0;; ++x) {
                // The search resumes from the previous median, so it moves little where
                // neighbouring windows are alike. Going down ends at med 0 at the latest, where
                // below is 0.
                while (below > middle)
                    below -= hist[--med];
                while (below + hist[med] <= middle)
                    below += hist[med++];
                out[x * pb + ch] = u8(med);
                // Leaves before the slide: after the last pixel the entering column would lie
                // beyond the padded row.
                if (x + 1 == width)
                    break;
                for (int r = 0; r < w.rows; ++r) {
                    const u8 gone = rows[r][x * pb + ch];
                    const u8 come = rows[r][(x + w.cols) * pb + ch];
                    // med stays put while the column is exchanged. Only below is corrected, so
                    // that it still counts the values under med when the two loops above resume.
                    --hist[gone];
                    below -= gone < med;
                    ++hist[come];
                    below += come < med;
                }
            }
        }
    });
}

void BlurWindow(const IplImage* src, IplImage* dst, const Window& w)
{
    const std::uint32_t cells = std::uint32_t(w.cols * w.rows);
    const std::uint32_t maxSum = cells * 255u;
    // Rounded division of every possible sum, when the table stays small.
    std::vector<u8> quotient;
    // The table serves windows of up to 257 cells, since 257 * 255 = 65535. Adding half the cell
    // count rounds to nearest: with 9 cells, a sum of 13 gives 17 / 9 = 1 and a sum of 14 gives 18
    // / 9 = 2.
    if (maxSum < (1u << 16)) {
        quotient.resize(maxSum + 1);
        for (std::uint32_t s = 0; s <= maxSum; ++s)
            quotient[s] = u8((s + cells / 2) / cells);
    }
    std::vector<std::uint32_t> column, sum;
    RunNeighbourhood(src, dst, w, [&](const u8* const* rows, u8* out, const RowLayout& l) {
        // assign rather than resize, because both buffers are accumulated with += and must start
        // from zero for every output row.
        column.assign(std::size_t(l.paddedBytes), 0);
        sum.assign(std::size_t(l.bytes), 0);
        std::uint32_t* col = column.data();
        std::uint32_t* s = sum.data();
        for (int r = 0; r < w.rows; ++r) {
            const u8* p = rows[r];
            for (int j = 0; j < l.paddedBytes; ++j)
                col[j] += p[j];
        }
        for (int c = 0; c < w.cols; ++c) {
            const std::uint32_t* p = col + c * l.pixelBytes;
            for (int i = 0; i < l.bytes; ++i)
                s[i] += p[i];
        }
        if (!quotient.empty()) {
            for (int i = 0; i < l.bytes; ++i)
                out[i] = quotient[s[i]];
        } else {
            for (int i = 0; i < l.bytes; ++i)
                out[i] = u8((s[i] + cells / 2) / cells);
        }
    });
}

// --- Morphology ------------------------------------------------------------

enum class Step { None, Min, Max };

// Everything but Step::Min runs as a maximum, so callers have to sort out Step::None beforehand.
// The anchor is the centre cell: n = 2 gives a 5x5 window anchored at (2, 2).
void RunStep(Step step, const IplImage* src, IplImage* dst, int n)
{
    const Window w{2 * n + 1, 2 * n + 1, n, n};
    if (step == Step::Min)
        Extreme<false>(src, dst, w);
    else
        Extreme<true>(src, dst, w);
}

// A header over another image's pixels with a region of its own; the
// source's is only read through it.
IplImagePtr View(const IplImage* im, IplROI* roi)
{
    IplImagePtr v = iplCreateImageHeader(im->nChannels, 0, im->depth, im->colorModel, im->channelSeq,
                                         im->dataOrder, im->origin, im->align, im->width, im->height, roi);
    if (!v)
        return nullptr;
    // The stride must be that of the borrowed pixels, whatever the new header worked out for
    // itself, or rows would be addressed wrongly.
    v->widthStep = im->widthStep;
    v->imageSize = std::size_t(im->widthStep) * std::size_t(im->height);
    v->imageData = v->imageDataOrigin = const_cast<u8*>(im->imageData);
    std::copy(std::begin(im->BorderMode), std::end(im->BorderMode), v->BorderMode);
    std::copy(std::begin(im->BorderConst), std::end(im->BorderConst), v->BorderConst);
    return v;
}

// n passes of `first`, then n of `second`. Each stage is one window of
// 2n + 1 cells, which is what n passes of the 3x3 square give. Between the
// stages the first one's result is kept over the source region widened by n
// (the whole picture when a border wraps), with the source's border modes,
// so the second stage sees it as it would see a whole intermediate picture.
void Morphology(const IplImage* src, IplImage* dst, int n, Step first, Step second)
{
    // 127 passes give a window of 255 cells, the largest allowed.
    if (n < 0 || 2 * n + 1 > kMaxWindow) {
        ipl_detail::Fail(IPL_StsBadArg);
        return;
    }
    if (n == 0) {
        iplCopy(src, dst);
        return;
    }
    if (second == Step::None) {
        RunStep(first, src, dst, n);
        return;
    }
    ipl_detail::Walk walk;
    if (!ipl_detail::Prepare(walk, {src, dst}))
        return;
    // Tested before the intermediate picture is made, since that one is created as 8U regardless
    // of the source.
    if (walk.depth != IPL_DEPTH_8U) {
        ipl_detail::Fail(IPL_StsUnsupported);
        return;
    }
    if (walk.width == 0 || walk.height == 0)
        return;
    const int x = walk.plane[0].x, y = walk.plane[0].y;
    bool wraps = false;
    for (int mode : src->BorderMode)
        wraps = wraps || mode == IPL_BORDER_WRAP;
    // The second stage reads first-stage results up to n pixels away. In a row of 100 pixels, a
    // region at x = 10 of width 20 with n = 3 needs 7 up to, but not including, 33. Close to an
    // edge the span stops at the picture, so border modes act just where the picture really ends.
    // Wrapping can reach the opposite side and therefore needs everything.
    const int x0 = wraps ? 0 : std::max(0, x - n), y0 = wraps ? 0 : std::max(0, y - n);
    const int x1 = wraps ? src->width : std::min(src->width, x + walk.width + n);
    const int y1 = wraps ? src->height : std::min(src->height, y + walk.height + n);

    IplImagePtr middle = iplCreateImageHeader(src->nChannels, 0, IPL_DEPTH_8U, src->colorModel, src->channelSeq,
                                              IPL_DATA_ORDER_PIXEL, src->origin, IPL_ALIGN_4BYTES, x1 - x0, y1 - y0);
    if (!middle)
        return;
    iplAllocateImage(middle.get(), 0, 0);
    if (!middle->imageData)
        return;
    std::copy(std::begin(src->BorderMode), std::end(src->BorderMode), middle->BorderMode);
    std::copy(std::begin(src->BorderConst), std::end(src->BorderConst), middle->BorderConst);

    // The channel of interest is left at 0 here; the source's own selection is applied by the
    // second stage through inMiddle.
    IplROI widened{0, x0, y0, x1 - x0, y1 - y0};
    IplImagePtr from = View(src, &widened);
    if (!from)
        return;
    RunStep(first, from.get(), middle.get(), n);

    const int coi = src->roi ? src->roi->coi : 0;
    // The region shifts into the intermediate picture's coordinates: with x = 10 and x0 = 7 it
    // starts at column 3.
    IplROI inMiddle{coi, x - x0, y - y0, walk.width, walk.height};
    middle->roi = &inMiddle;
    const ipl_detail::Plane& d = walk.plane[1];
    IplROI outRoi{dst->roi ? dst->roi->coi : 0, d.x, d.y, walk.width, walk.height};
    IplImagePtr to = View(dst, &outRoi);
    if (!to)
        return;
    RunStep(second, middle.get(), to.get(), n);
    middle->roi = nullptr;
}

} // namespace

void iplBlur(const IplImage* src, IplImage* dst, int nCols, int nRows, int anchorX, int anchorY)
{
    if (WindowOk(nCols, nRows, anchorX, anchorY))
        BlurWindow(src, dst, Window{nCols, nRows, anchorX, anchorY});
}

void iplMedianFilter(const IplImage* src, IplImage* dst, int nCols, int nRows, int anchorX, int anchorY)
{
    if (!WindowOk(nCols, nRows, anchorX, anchorY))
        return;
    const Window w{nCols, nRows, anchorX, anchorY};
    // Both kernels return the element at index cells / 2, which is 4 for nine cells, so the 3x3
    // path only saves work.
    if (nCols == 3 && nRows == 3)
        Median3x3(src, dst, w);
    else
        MedianAny(src, dst, w);
}

void iplMaxFilter(const IplImage* src, IplImage* dst, int nCols, int nRows, int anchorX, int anchorY)
{
    if (WindowOk(nCols, nRows, anchorX, anchorY))
        Extreme<true>(src, dst, Window{nCols, nRows, anchorX, anchorY});
}

void iplMinFilter(const IplImage* src, IplImage* dst, int nCols, int nRows, int anchorX, int anchorY)
{
    if (WindowOk(nCols, nRows, anchorX, anchorY))
        Extreme<false>(src, dst, Window{nCols, nRows, anchorX, anchorY});
}

// With Step::None as second stage, Morphology needs no intermediate picture and runs one window
// straight into dst.
void iplErode(const IplImage* src, IplImage* dst, int nIterations)
{
    Morphology(src, dst, nIterations, Step::Min, Step::None);
}

void iplDilate(const IplImage* src, IplImage* dst, int nIterations)
{
    Morphology(src, dst, nIterations, Step::Max, Step::None);
}

void iplOpen(const IplImage* src, IplImage* dst, int nIterations)
{
    Morphology(src, dst, nIterations, Step::Min, Step::Max);
}

void iplClose(const IplImage* src, IplImage* dst, int nIterations)
{
    Morphology(src, dst, nIterations, Step::Max, Step::Min);
}
