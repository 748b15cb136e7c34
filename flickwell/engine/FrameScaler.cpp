#include "FrameScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// One output row from two rows scaled across (lanes of the channel times
// 256) and their vertical weights (of 32768): lanes × weight, each product's
// top half summed, is the channel times 128 (a product's dropped low half
// costs less than 2/128 of a step), rounded to a byte.
void BlendRows(const uint16_t* r0, const uint16_t* r1, uint16_t w0, uint16_t w1, uint8_t* out, int lanes)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i v0 = _mm_set1_epi16(short(w0)), v1 = _mm_set1_epi16(short(w1));
    const __m128i half = _mm_set1_epi16(64);
    for (; i + 16 <= lanes; i += 16) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + i));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + i + 8));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + i));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + i + 8));
        // At most 255 × 128 + 64: no lane overflows.
        const __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_mulhi_epu16(a0, v0), _mm_mulhi_epu16(b0, v1)), half);
        const __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_mulhi_epu16(a1, v0), _mm_mulhi_epu16(b1, v1)), half);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm_srli_epi16(lo, 7), _mm_srli_epi16(hi, 7)));
    }
#endif
    for (; i < lanes; ++i)
        out[i] = uint8_t(((uint32_t(r0[i]) * w0 >> 16) + (uint32_t(r1[i]) * w1 >> 16) + 64) >> 7);
}

} // namespace

void CFrameScaler::Prepare(int sw, int sh, int dw, int dh, int bpp)
{
    if (sw == sw_ && sh == sh_ && dw == dw_ && dh == dh_ && bpp == bpp_)
        return;
    sw_ = sw, sh_ = sh, dw_ = dw, dh_ = dh, bpp_ = bpp;
    taps_.resize(size_t(dw));
    plainX_.resize(size_t(dw));
    laneW1_.resize(size_t(dw) * 4);
    firstShort_ = dw;
    for (int x = 0; x < dw; ++x) {
        const double fx = Centre(x, sw, dw);
        const int x0 = int(fx), x1 = std::min(x0 + 1, sw - 1);
        const Tap t{x0 * bpp, x1 * bpp, uint32_t(std::lround((fx - x0) * 256))};
        taps_[size_t(x)] = t;
        std::fill_n(laneW1_.begin() + ptrdiff_t(x) * 4, 4, uint16_t(t.w1));
        if (t.next + 4 > sw * bpp && firstShort_ == dw)
            firstShort_ = x;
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
    int x = 0;
#if defined(__SSE2__)
    // Two pixels a step: their left and right pixels widened to 16-bit
    // lanes, times their weights (each product below 2^16). Four bytes are
    // read a pixel, so a 24-bit pixel whose fourth byte would lie past the
    // row is left to the loop below (its extra lane is never used).
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
    const uint16_t* w1 = laneW1_.data();
    const int fast = bpp == 4 ? dw_ : firstShort_;
    for (; x + 2 <= fast; x += 2, tap += 2, out += 8, w1 += 8) {
        uint32_t p[4];
        std::memcpy(&p[0], in + tap[0].offset, 4);
        std::memcpy(&p[1], in + tap[1].offset, 4);
        std::memcpy(&p[2], in + tap[0].next, 4);
        std::memcpy(&p[3], in + tap[1].next, 4);
        const __m128i both = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i a = _mm_unpacklo_epi8(both, zero), b = _mm_unpackhi_epi8(both, zero);
        const __m128i wr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w1));
        const __m128i v = _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(full, wr)), _mm_mullo_epi16(b, wr));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    }
#endif
    for (; x < dw_; ++x, ++tap, out += 4) {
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
        // of 32768, so that every product is 16 by 16 bits.
        const uint16_t w1 = uint16_t(std::lround((fy - y0) * 32768)), w0 = uint16_t(32768 - w1);
        // The slot not holding y0 takes y1, so a row reused from the pass
        // before is not overwritten.
        const uint16_t* r0 = HorizontalRow(src, y0, rowOf_[1] == y0 ? 1 : 0);
        const uint16_t* r1 = HorizontalRow(src, y1, r0 == rows_[0].data() ? 1 : 0);
        uint8_t* out = bpp_ == 4 ? dst.ViewRow(y) : packed.data();
        BlendRows(r0, r1, w0, w1, out, lanes);
        if (bpp_ == 3) {
            uint8_t* row = dst.ViewRow(y);
            for (int x = 0; x < dw_; ++x)
                std::memcpy(row + x * 3, packed.data() + x * 4, 3);
        }
    }
}

void CFrameScaler::ScalePlain(const dib::FrameView& src, dib::Dib& dst)
{
    const size_t rowBytes = size_t(dw_) * size_t(bpp_);
    int lastSource = -1;
    for (int y = 0; y < dh_; ++y) {
        const int sy = int(int64_t(y) * sh_ / dh_);
        uint8_t* t = dst.ViewRow(y);
        // Rows enlarged from one source row repeat the row above.
        if (sy == lastSource) {
            std::memcpy(t, dst.ViewRow(y - 1), rowBytes);
            continue;
        }
        lastSource = sy;
        const uint8_t* s = src.Row(sy);
        if (bpp_ == 4) {
            for (int x = 0; x < dw_; ++x, t += 4)
                std::memcpy(t, s + plainX_[size_t(x)], 4);
        } else {
            for (int x = 0; x < dw_; ++x, t += 3)
                std::memcpy(t, s + plainX_[size_t(x)], 3);
        }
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
