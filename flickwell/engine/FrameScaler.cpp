#include "FrameScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace flickwell {

namespace {

uint32_t Load(const uint8_t* p, int bpp)
{
    uint32_t v = 0;
    std::memcpy(&v, p, size_t(bpp)); // 3 bytes never reach past the row
    return v;
}

// Four bytes into four 16-bit lanes, and back.
uint64_t Spread(uint32_t p)
{
    uint64_t v = p;
    v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
    return (v | (v << 8)) & 0x00FF00FF00FF00FFull;
}

// Source position of destination pixel `i` of `d` over `s` pixels, pixel
// centres on pixel centres, clamped to the edge pixels.
double Centre(int i, int s, int d)
{
    return std::clamp((i + 0.5) * s / d - 0.5, 0.0, double(s - 1));
}

} // namespace

void CFrameScaler::Prepare(int sw, int sh, int dw, int dh, int bpp)
{
    if (sw == sw_ && sh == sh_ && dw == dw_ && dh == dh_ && bpp == bpp_)
        return;
    sw_ = sw, sh_ = sh, dw_ = dw, dh_ = dh, bpp_ = bpp;
    taps_.resize(size_t(dw));
    plainX_.resize(size_t(dw));
    for (int x = 0; x < dw; ++x) {
        const double fx = Centre(x, sw, dw);
        const int x0 = int(fx), x1 = std::min(x0 + 1, sw - 1);
        taps_[size_t(x)] = Tap{x0 * bpp, x1 * bpp, uint32_t(std::lround((fx - x0) * 256))};
        plainX_[size_t(x)] = int(int64_t(x) * sw / dw) * bpp;
    }
    for (auto& r : rows_)
        r.assign(size_t(dw) * 4, 0);
    rowOf_[0] = rowOf_[1] = -1;
}

// Row `row` (from the top) of the source scaled across into `slot`, each
// lane the channel times 256.
const uint16_t* CFrameScaler::HorizontalRow(const dib::FrameView& src, int row, int slot)
{
    for (int s = 0; s < 2; ++s)
        if (rowOf_[s] == row)
            return rows_[s].data();
    uint16_t* out = rows_[slot].data();
    const uint8_t* in = src.Row(row);
    const Tap* tap = taps_.data();
    const int bpp = bpp_;
    for (int x = 0; x < dw_; ++x, ++tap, out += 4) {
        const uint64_t a = Spread(Load(in + tap->offset, bpp));
        const uint64_t b = Spread(Load(in + tap->next, bpp));
        // Each lane at most 255 × 256: no carry into the next.
        const uint64_t v = a * (256 - tap->w1) + b * tap->w1;
        std::memcpy(out, &v, sizeof v);
    }
    rowOf_[slot] = row;
    return rows_[slot].data();
}

void CFrameScaler::ScaleSmooth(const dib::FrameView& src, dib::Dib& dst)
{
    const int lanes = dw_ * 4;
    std::vector<uint8_t> packed; // 24-bit rows go through four lanes a pixel
    if (bpp_ == 3)
        packed.resize(size_t(lanes));
    for (int y = 0; y < dh_; ++y) {
        const double fy = Centre(y, sh_, dh_);
        const int y0 = int(fy), y1 = std::min(y0 + 1, sh_ - 1);
        // Rows carry the horizontal weights (of 256); the vertical ones are
        // of 32768, so that a channel is off the exact value by half a step
        // at most before rounding, and every product is 16 by 16 bits, which
        // the vectoriser widens in one step.
        const uint16_t w1 = uint16_t(std::lround((fy - y0) * 32768)), w0 = uint16_t(32768 - w1);
        // The slot not holding y0 takes y1, so a row reused from the pass
        // before is not overwritten.
        const uint16_t* r0 = HorizontalRow(src, y0, rowOf_[1] == y0 ? 1 : 0);
        const uint16_t* r1 = HorizontalRow(src, y1, r0 == rows_[0].data() ? 1 : 0);
        uint8_t* out = bpp_ == 4 ? dst.ViewRow(y) : packed.data();
        for (int i = 0; i < lanes; ++i)
            out[i] = uint8_t((uint32_t(r0[i]) * w0 + uint32_t(r1[i]) * w1 + (1u << 22)) >> 23); // < 2^31
        if (bpp_ == 3) {
            uint8_t* row = dst.ViewRow(y);
            for (int x = 0; x < dw_; ++x)
                std::memcpy(row + x * 3, packed.data() + x * 4, 3);
        }
    }
}

void CFrameScaler::ScalePlain(const dib::FrameView& src, dib::Dib& dst)
{
    for (int y = 0; y < dh_; ++y) {
        const uint8_t* s = src.Row(int(int64_t(y) * sh_ / dh_));
        uint8_t* t = dst.ViewRow(y);
        for (int x = 0; x < dw_; ++x, t += bpp_)
            std::memcpy(t, s + plainX_[size_t(x)], size_t(bpp_));
    }
}

bool CFrameScaler::Scale(const dib::FrameView& src, dib::Dib& dst, int width, int height, bool smooth)
{
    const int bits = src.bits;
    if (src.Empty() || (bits != 24 && bits != 32) || width <= 0 || height <= 0 || width > dib::Dib::kMaxSide ||
        height > dib::Dib::kMaxSide)
        return false;
    if (dst.Width() != width || dst.Height() != height || dst.Bits() != bits)
        if (!dst.CreateForOverwrite(width, height, bits))
            return false;
    Prepare(src.width, src.height, width, height, bits / 8);
    // The rows kept are the previous frame's.
    rowOf_[0] = rowOf_[1] = -1;
    if (smooth)
        ScaleSmooth(src, dst);
    else
        ScalePlain(src, dst);
    return true;
}

} // namespace flickwell
