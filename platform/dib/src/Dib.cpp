/*
 * Allocates, sizes, fills and copies uncompressed pictures. Create and CreateForOverwrite empty
 * the object, set the depth and hand over to Size, which validates, computes the row stride and
 * grows the memory; Resize goes to Size directly and so keeps the depth and palette. The pixel
 * vector may be longer than the picture in it, so code that means the picture uses ByteSize, not
 * the vector's length.
 */
#include "Dib.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace dib {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

} // namespace

// Blocks from 2 MiB up start on a huge-page boundary, and only whole huge pages are advised: of 5
// MiB, the first 4.
uint8_t* Dib::ForOverwrite::allocate(size_t n)
{
    if (n < kHugePage)
        return std::allocator<uint8_t>::allocate(n);
    void* p = ::operator new(n, std::align_val_t(kHugePage));
    // Advice only: without huge pages the block is as good as any other.
    madvise(p, n - n % kHugePage, MADV_HUGEPAGE);
    return static_cast<uint8_t*>(p);
}

void Dib::ForOverwrite::deallocate(uint8_t* p, size_t n) noexcept
{
    // Must split at the same size as allocate: memory from the aligned operator new may only go
    // back through the aligned delete.
    if (n < kHugePage)
        std::allocator<uint8_t>::deallocate(p, n);
    else
        ::operator delete(p, std::align_val_t(kHugePage));
}

size_t RowStride(int width, int bits)
{
    if (width < 0 || bits <= 0)
        return 0;
    const uint64_t rowBits = uint64_t(width) * uint64_t(bits);
    // Rounds up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, 3 words, 12 bytes.
    const uint64_t stride = ((rowBits + 31) / 32) * 4;
    return stride > UINT32_MAX ? 0 : size_t(stride);
}

static bool ValidBits(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

bool Dib::Create(int width, int height, int bits)
{
    return Make(width, height, bits, true);
}

bool Dib::CreateForOverwrite(int width, int height, int bits)
{
    return Make(width, height, bits, false);
}

bool Dib::Make(int width, int height, int bits, bool clear)
{
    Clear();
    if (!ValidBits(bits))
        return false;
    // Size reads bits_, so the depth is set first; on failure Clear takes it back.
    bits_ = bits;
    if (!Size(width, height, clear)) {
        Clear();
        return false;
    }
    if (bits <= 8) {
        palette_.resize(size_t(1) << bits);
        for (size_t i = 0; i < palette_.size(); ++i) {
            // A grey ramp from 0 to 255: 16 entries step by 17, two entries are black and white.
            const uint8_t v = uint8_t(i * 255 / (palette_.size() - 1));
            palette_[i] = {v, v, v, 0};
        }
    }
    return true;
}

bool Dib::Resize(int width, int height)
{
    return Size(width, height, true);
}

bool Dib::Size(int width, int height, bool clear)
{
    // The refusals come before any member changes, so a refused Resize leaves the old picture as
    // it was.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !ValidBits(bits_))
        return false;
    const size_t stride = RowStride(width, bits_);
    if (stride == 0 || stride > kMaxBytes / size_t(height))
        return false;
    const size_t bytes = stride * size_t(height);
    width_ = width;
    height_ = height;
    stride_ = stride;
    // Never shrinks, which keeps the pixel pointer in place when a picture gets smaller.
    if (bytes > pixels_.size())
        pixels_.resize(bytes);
    if (clear) {
        std::fill(pixels_.begin(), pixels_.end(), 0);
    } else {
        // Whole bytes of pixels, then the padding the caller leaves alone.
        const size_t used = (size_t(width) * size_t(bits_) + 7) / 8;
        if (used < stride)
            for (int r = 0; r < height; ++r)
                std::fill_n(Row(r) + used, stride - used, uint8_t(0));
    }
    return true;
}

void Dib::Clear()
{
    width_ = height_ = bits_ = 0;
    stride_ = 0;
    pixels_.clear();
    pixels_.shrink_to_fit();
    palette_.clear();
}

void Dib::Fill(uint8_t blue, uint8_t green, uint8_t red)
{
    if (Empty())
        return;
    if (bits_ == 24 || bits_ == 32) {
        const int step = bits_ / 8;
        for (int r = 0; r < height_; ++r) {
            uint8_t* p = Row(r);
            for (int x = 0; x < width_; ++x, p += step) {
                p[0] = blue;
                p[1] = green;
                p[2] = red;
            }
        }
    } else {
        // Up to 8 bits no colour is matched: blue is taken as the palette index.
        FillIndex(blue);
    }
}

void Dib::FillIndex(uint8_t index)
{
    if (Empty())
        return;
    // Repeats the index over all pixels of a byte: 4-bit index 5 gives 0x55, 1-bit index 2 gives 0
    // because only the low bit counts.
    uint8_t byte = index;
    if (bits_ == 1)
        byte = (index & 1) ? 0xFF : 0x00;
    else if (bits_ == 4)
        byte = uint8_t((index & 15) * 0x11);
    std::fill(pixels_.begin(), pixels_.begin() + ByteSize(), byte);
}

bool Blit(Dib& dst, int dx, int drow, const Dib& src, int sx, int srow, int w, int h)
{
    if (dst.Bits() != src.Bits() || (src.Bits() != 8 && src.Bits() != 24 && src.Bits() != 32))
        return false;
    // Clip the block against the source, then against the destination,
    // moving both origins together.
    auto clip = [](int& a, int& b, int& len, int limitA, int limitB) {
        // How far the block starts before either picture: dx = -2, sx = 0, w = 4 between pictures
        // 4 wide gives lo = 2, so source columns 2 and 3 land on 0 and 1.
        int64_t lo = std::max<int64_t>({0, -int64_t(a), -int64_t(b)});
        a += int(lo);
        b += int(lo);
        int64_t n = int64_t(len) - lo;
        n = std::min<int64_t>({n, int64_t(limitA) - a, int64_t(limitB) - b});
        len = n > 0 ? int(n) : 0;
    };
    clip(dx, sx, w, dst.Width(), src.Width());
    clip(drow, srow, h, dst.Height(), src.Height());
    if (w == 0 || h == 0)
        return true;
    const size_t bpp = size_t(src.Bits() / 8);
    const size_t bytes = size_t(w) * bpp;
    const bool self = &dst == &src;
    for (int i = 0; i < h; ++i) {
        // Overlapping copies inside one picture walk away from the overlap.
        const int r = (self && drow > srow) ? h - 1 - i : i;
        std::memmove(dst.Row(drow + r) + size_t(dx) * bpp, src.Row(srow + r) + size_t(sx) * bpp, bytes);
    }
    return true;
}

} // namespace dib
