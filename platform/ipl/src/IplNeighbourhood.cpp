/*
 * Feeds window operations with padded source rows and writes their results to the destination.
 * Start must succeed first; then, for each output row, Rows supplies the source rows, the
 * operation fills Out, and Store copies the selected channels. Source rows are kept in a ring with
 * one slot per window row, so stepping to the next output row loads just one new row. LoadRow
 * fills a slot, and BorderIndex decides what stands in for cells beyond the image.
 */
#include "IplNeighbourhood.h"

#include <algorithm>
#include <cstring>

namespace ipl_detail {

namespace {

// The % operator keeps the sign of i, so a negative result is shifted up: Mod(-1, 5) is 4.
int Mod(int i, int n)
{
    const int m = i % n;
    return m < 0 ? m + n : m;
}

// Compares the whole pixel buffers rather than the regions, because a window also reads pixels
// outside the region of interest.
bool SharesMemory(const IplImage* a, const IplImage* b)
{
    const auto begin = [](const IplImage* im) { return reinterpret_cast<std::uintptr_t>(im->imageData); };
    const auto end = [](const IplImage* im) {
        return reinterpret_cast<std::uintptr_t>(im->imageData) + std::size_t(im->widthStep) * std::size_t(im->height);
    };
    return begin(a) < end(b) && begin(b) < end(a);
}

std::uint8_t ConstantOf(const IplImage* im, int side)
{
    return std::uint8_t(std::clamp(im->BorderConst[side], 0, 255));
}

} // namespace

// For n = 4, replicate turns -2 into 0 and 5 into 3, and wrap turns -1 into 3. Reflect repeats the
// edge cell: -1 gives 0, 4 gives 3 and 5 gives 2. An index inside the axis is returned unchanged
// in every mode.
int BorderIndex(int i, int n, int mode)
{
    if (i >= 0 && i < n)
        return i;
    switch (mode) {
    case IPL_BORDER_REPLICATE:
        return i < 0 ? 0 : n - 1;
    case IPL_BORDER_WRAP:
        return Mod(i, n);
    case IPL_BORDER_REFLECT: {
        const int m = Mod(i, 2 * n);
        return m < n ? m : 2 * n - 1 - m;
    }
    default:
        return -1;
    }
}

bool NeighbourhoodPass::Start(const IplImage* src, IplImage* dst, const Window& window)
{
    if (!Prepare(walk_, {src, dst}))
        return false;
    if (walk_.depth != IPL_DEPTH_8U) {
        Fail(IPL_StsUnsupported);
        return false;
    }
    if (window.cols < 1 || window.rows < 1 || window.anchorX < 0 || window.anchorX >= window.cols ||
        window.anchorY < 0 || window.anchorY >= window.rows) {
        Fail(IPL_StsBadArg);
        return false;
    }
    window_ = window;
    // The buffers stay unallocated here; this is fine because Height() is 0 and the row loop never
    // runs.
    if (walk_.width == 0 || walk_.height == 0)
        return true;

    src_ = src;
    if (SharesMemory(src, dst)) {
        // Wrapped borders and wide windows read rows the output has already
        // replaced, so the source is set aside whole.
        copy_ = iplCloneImage(src);
        if (!copy_)
            return false;
        // Pixels are read through src_ from here on; plane 0 of the walk still describes the
        // caller's image and serves only for positions and the channel offset.
        src_ = copy_.get();
    }
    pixelBytes_ = src->nChannels;
    // A width of 100 at column 0 with 3 window columns and anchorX 1 gives first column -1 and 102
    // padded columns.
    firstColumn_ = walk_.plane[0].x - window.anchorX;
    paddedBytes_ = (walk_.width + window.cols - 1) * pixelBytes_;
    try {
        ring_.assign(std::size_t(paddedBytes_) * std::size_t(window.rows), 0);
        out_.assign(std::size_t(RowBytes()), 0);
    } catch (const std::bad_alloc&) {
        Fail(IPL_StsNoMem);
        return false;
    }
    // INT32_MIN marks a slot as empty. A value such as 0 or -1 could equal a real virtual row, and
    // Rows would then hand out a slot that was never loaded.
    ringRow_.assign(std::size_t(window.rows), INT32_MIN);
    rows_.assign(std::size_t(window.rows), nullptr);
    return true;
}

void NeighbourhoodPass::LoadRow(int virtualRow, std::uint8_t* to) const
{
    const IplImage* im = src_;
    // Which side a row beyond the image lies on depends on the row order.
    const bool low = virtualRow < 0;
    // In a bottom-left image row 0 is the lowest, so negative rows lie below the picture. For a
    // row inside the image the side chosen here has no effect, as BorderIndex returns the row
    // itself.
    const bool top = im->origin == IPL_ORIGIN_BL ? !low : low;
    const int rowSide = top ? IPL_SIDE_TOP_INDEX : IPL_SIDE_BOTTOM_INDEX;
    const int row = BorderIndex(virtualRow, im->height, im->BorderMode[rowSide]);
    // The constant of the row's side fills the full padded width, corners included; in the other
    // modes the corners follow the left and right border modes.
    if (row < 0) {
        std::memset(to, ConstantOf(im, rowSide), std::size_t(paddedBytes_));
        return;
    }
    const std::uint8_t* from = im->imageData + std::size_t(row) * std::size_t(im->widthStep);
    const int columns = paddedBytes_ / pixelBytes_;
    // Padded columns [inFirst, inEnd) lie inside the image: one block copy.
    const int inFirst = std::clamp(-firstColumn_, 0, columns);
    const int inEnd = std::clamp(im->width - firstColumn_, inFirst, columns);
    std::memcpy(to + std::size_t(inFirst) * pixelBytes_, from + std::size_t(firstColumn_ + inFirst) * pixelBytes_,
                std::size_t(inEnd - inFirst) * pixelBytes_);
    auto edge = [&](int j, int side) {
        const int col = BorderIndex(firstColumn_ + j, im->width, im->BorderMode[side]);
        std::uint8_t* p = to + std::size_t(j) * pixelBytes_;
        if (col < 0)
            std::memset(p, ConstantOf(im, side), std::size_t(pixelBytes_));
        else
            std::memcpy(p, from + std::size_t(col) * pixelBytes_, std::size_t(pixelBytes_));
    };
    for (int j = 0; j < inFirst; ++j)
        edge(j, IPL_SIDE_LEFT_INDEX);
    for (int j = inEnd; j < columns; ++j)
        edge(j, IPL_SIDE_RIGHT_INDEX);
}

// Consecutive virtual rows fall into different slots. With 3 rows, anchorY 1 and a bottom-up
// image, y = 5 needs rows 6, 5, 4 in slots 0, 2, 1; y = 6 then loads only row 7, over row 4 in
// slot 1. The returned pointers hold until the next call.
const std::uint8_t* const* NeighbourhoodPass::Rows(int v)
{
    const int y = walk_.plane[0].y + v;
    const bool bottomUp = src_->origin == IPL_ORIGIN_BL;
    for (int r = 0; r < window_.rows; ++r) {
        const int virtualRow = bottomUp ? y + window_.anchorY - r : y - window_.anchorY + r;
        const int slot = Mod(virtualRow, window_.rows);
        std::uint8_t* p = ring_.data() + std::size_t(slot) * std::size_t(paddedBytes_);
        if (ringRow_[std::size_t(slot)] != virtualRow) {
            LoadRow(virtualRow, p);
            ringRow_[std::size_t(slot)] = virtualRow;
        }
        rows_[std::size_t(r)] = p;
    }
    return rows_.data();
}

void NeighbourhoodPass::Store(int v)
{
    const Plane& s = walk_.plane[0];
    const Plane& d = walk_.plane[1];
    std::uint8_t* to = d.p + d.step * v;
    // Out holds every source channel, so the selected one is picked by offset here, while d.p
    // already includes the destination's own offset.
    const std::uint8_t* from = out_.data() + s.channelOffset;
    const int k = walk_.channels;
    if (k == pixelBytes_ && d.pixelBytes == pixelBytes_) {
        std::memcpy(to, from, std::size_t(RowBytes()));
        return;
    }
    for (int x = 0; x < walk_.width; ++x, to += d.pixelBytes, from += pixelBytes_)
        std::memcpy(to, from, std::size_t(k));
}

} // namespace ipl_detail
