#include "Ieutils.h"

#include "PictureLimit.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace imageio {

bool IECreatePicture(dib::Dib& bitmap, int width, int height, int bits)
{
    if (!dib::PictureWithinLimit(width, height))
        return false;
    return bitmap.Create(width, height, bits);
}

bool IECreatePictureForOverwrite(dib::Dib& bitmap, int width, int height, int bits)
{
    if (!dib::PictureWithinLimit(width, height))
        return false;
    return bitmap.CreateForOverwrite(width, height, bits);
}

std::string IETooLarge(const std::string& what, int64_t width, int64_t height, int64_t extraBytes)
{
    if (width <= 0 || height <= 0)
        return what + " has no pixels";
    if (dib::PictureWithinLimit(width, height, extraBytes))
        return what + " does not fit in the memory there is";
    return what + " is too large: " + dib::PictureLimitText(width, height, extraBytes);
}

IERowsWritten::~IERowsWritten()
{
    for (int i = std::max(rows_, 0); i < bitmap_.Height(); ++i)
        std::memset(fromTop_ ? bitmap_.ViewRow(i) : bitmap_.Row(i), 0, bitmap_.Stride());
}

bool IEDataCanHold(int64_t present, int64_t mostPerByte, int64_t needed)
{
    if (needed <= 0)
        return true;
    if (present <= 0 || mostPerByte <= 0)
        return false;
    // One more unit than the bytes give covers a code split by the cut.
    return (needed - 1) / mostPerByte < present + 1;
}

void IEWarnEndsEarly(TProgressRec& progress, const char* format)
{
    progress.Warn(std::string("The ") + format + " file ends early: only part of the picture could be read");
}

bool IECopyTo24(const dib::Dib& source, dib::Dib& target)
{
    if (source.Empty() || !target.Create(source.Width(), source.Height(), 24))
        return false;
    const int bits = source.Bits();
    const auto& pal = source.Palette();
    for (int row = 0; row < source.Height(); ++row) {
        const uint8_t* s = source.Row(row);
        uint8_t* d = target.Row(row);
        for (int x = 0; x < source.Width(); ++x, d += 3) {
            if (bits == 24 || bits == 32) {
                const uint8_t* p = s + size_t(x) * size_t(bits / 8);
                d[0] = p[0];
                d[1] = p[1];
                d[2] = p[2];
                continue;
            }
            unsigned index = 0;
            if (bits == 8)
                index = s[x];
            else if (bits == 4)
                index = (s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
            else
                index = (s[x >> 3] >> (7 - (x & 7))) & 1;
            if (index < pal.size()) {
                d[0] = pal[index].blue;
                d[1] = pal[index].green;
                d[2] = pal[index].red;
            } else if (bits == 1) {
                d[0] = d[1] = d[2] = index ? 255 : 0;
            }
        }
    }
    return true;
}

void IEMake24Or1(dib::Dib& bitmap)
{
    if (bitmap.Empty() || bitmap.Bits() == 24 || bitmap.Bits() == 1)
        return;
    dib::Dib copy;
    if (IECopyTo24(bitmap, copy))
        bitmap = std::move(copy);
}

bool IEReduceToTwoColors(const dib::Dib& source, dib::Dib& target, TRGB& dark, TRGB& light)
{
    if (source.Bits() != 24 || source.Empty())
        return false;
    TRGB colors[2];
    int found = 0;
    for (int row = 0; row < source.Height(); ++row) {
        const uint8_t* p = source.Row(row);
        for (int x = 0; x < source.Width(); ++x, p += 3) {
            const TRGB c{p[0], p[1], p[2]};
            if (found > 0 && c == colors[0])
                continue;
            if (found > 1 && c == colors[1])
                continue;
            if (found == 2)
                return false;
            colors[found++] = c;
        }
    }
    if (found == 1)
        colors[1] = colors[0];
    auto lum = [](TRGB c) { return 299 * c.r + 587 * c.g + 114 * c.b; };
    if (lum(colors[1]) < lum(colors[0]))
        std::swap(colors[0], colors[1]);
    dark = colors[0];
    light = colors[1];
    if (!target.Create(source.Width(), source.Height(), 1))
        return false;
    target.Palette() = {{dark.b, dark.g, dark.r, 0}, {light.b, light.g, light.r, 0}};
    for (int row = 0; row < source.Height(); ++row) {
        const uint8_t* p = source.Row(row);
        uint8_t* d = target.Row(row);
        for (int x = 0; x < source.Width(); ++x, p += 3)
            if (found == 2 && TRGB{p[0], p[1], p[2]} == light)
                d[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    return true;
}

void IESetTwoColors(dib::Dib& bitmap, TRGB zero, TRGB one)
{
    auto lum = [](TRGB c) { return 299 * c.r + 587 * c.g + 114 * c.b; };
    if (lum(zero) > lum(one)) {
        std::swap(zero, one);
        for (int r = 0; r < bitmap.Height(); ++r) {
            uint8_t* p = bitmap.Row(r);
            for (size_t k = 0; k < bitmap.Stride(); ++k)
                p[k] = uint8_t(~p[k]);
        }
    }
    bitmap.Palette() = {{zero.b, zero.g, zero.r, 0}, {one.b, one.g, one.r, 0}};
}

void IEGetTwoColors(const dib::Dib& bitmap, TRGB& zero, TRGB& one)
{
    const auto& p = bitmap.Palette();
    zero = p.size() >= 2 ? TRGB{p[0].blue, p[0].green, p[0].red} : TRGB{0, 0, 0};
    one = p.size() >= 2 ? TRGB{p[1].blue, p[1].green, p[1].red} : TRGB{255, 255, 255};
}

void IEDitherToBW(const dib::Dib& source, dib::Dib& target)
{
    static const uint8_t bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    if (source.Bits() != 24 || !target.Create(source.Width(), source.Height(), 1))
        return;
    target.Palette() = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    for (int row = 0; row < source.Height(); ++row) {
        const uint8_t* p = source.Row(row);
        uint8_t* d = target.Row(row);
        const int y = source.MaxY() - row;
        for (int x = 0; x < source.Width(); ++x, p += 3) {
            const int grey = (p[2] * 299 + p[1] * 587 + p[0] * 114) / 1000;
            const int threshold = bayer[y & 3][x & 3] * 16 + 8;
            if (grey >= threshold)
                d[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
    }
}

int IEFindNearestColor(const TRGB* palette, int count, TRGB color)
{
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < count; ++i) {
        const int dr = int(palette[i].r) - color.r, dg = int(palette[i].g) - color.g,
                  db = int(palette[i].b) - color.b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

namespace {

void SwapRedBlueBytes(const uint8_t* src, uint8_t* dst, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i, src += 3, dst += 3) {
        const uint8_t first = src[0];
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = first;
    }
}

#if defined(__x86_64__)
// Swaps sixteen pixels a step from pixel `i` while sixteen are left, with
// ordinary or streaming stores, and answers where it stopped: three 16-byte
// loads are cut into four 12-byte groups, shuffled and packed into three
// whole 16-byte stores, all loads of a step before its stores, so it works
// in place.
template <bool streamed>
__attribute__((target("ssse3"))) size_t SwapRedBlueSixteens(const uint8_t* src, uint8_t* dst, size_t i, size_t pixels)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, -1, -1, -1, -1);
    for (; i + 16 <= pixels; i += 16) {
        const uint8_t* s = src + 3 * i;
        // Far ahead where the rows go past the cache: the memory's latency
        // grows when other cores share it.
        _mm_prefetch(reinterpret_cast<const char*>(s) + (streamed ? 4096 : 768), _MM_HINT_T0);
        // Three loads of the 48 bytes, the four 12-byte groups cut from them.
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        const __m128i a = _mm_shuffle_epi8(v0, order);
        const __m128i b = _mm_shuffle_epi8(_mm_alignr_epi8(v1, v0, 12), order);
        const __m128i c = _mm_shuffle_epi8(_mm_alignr_epi8(v2, v1, 8), order);
        const __m128i d = _mm_shuffle_epi8(_mm_srli_si128(v2, 4), order);
        IEStorePixelGroups<streamed>(dst + 3 * i, a, b, c, d);
    }
    return i;
}

// With ordinary stores; works in place.
__attribute__((target("ssse3"))) void SwapRedBlueShuffled(const uint8_t* src, uint8_t* dst, size_t pixels)
{
    const size_t i = SwapRedBlueSixteens<false>(src, dst, 0, pixels);
    SwapRedBlueBytes(src + 3 * i, dst + 3 * i, pixels - i);
}

// The same with streaming stores, once the destination is 16-byte aligned
// (a step of 48 bytes keeps it so); fenced when `fence`.
__attribute__((target("ssse3"))) void SwapRedBlueStreamed(const uint8_t* src, uint8_t* dst, size_t pixels, bool fence)
{
    // 3 k + address = 0 (mod 16) for k = 11 * (-address) mod 16, as 3 * 11 = 1.
    const size_t head = std::min(pixels, size_t(11 * (16 - (reinterpret_cast<uintptr_t>(dst) & 15)) & 15));
    SwapRedBlueBytes(src, dst, head);
    const size_t i = SwapRedBlueSixteens<true>(src, dst, head, pixels);
    if (fence)
        _mm_sfence();
    SwapRedBlueBytes(src + 3 * i, dst + 3 * i, pixels - i);
}

// Byte j of the permute table for phase `phase` (the row offset of a
// block's first byte mod 3): the byte takes its pixel's far byte or its
// own, out of the 32 source bytes from two before the block (0..31) or the
// 32 from two after its start (32..63).
constexpr std::array<std::array<uint8_t, 32>, 3> kSwapBlockOrder = [] {
    std::array<std::array<uint8_t, 32>, 3> t{};
    for (int phase = 0; phase < 3; ++phase)
        for (int j = 0; j < 32; ++j) {
            const int within = (phase + j) % 3;
            const int from = j + (within == 0 ? 2 : within == 1 ? 0 : -2); // from the block
            t[size_t(phase)][size_t(j)] = uint8_t(from + 2 < 32 ? from + 2 : 32 + from - 2);
        }
    return t;
}();

#define IE_SWAP_BLOCKS __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

// Bits lo..hi-1 of a 32-bit mask, the bounds held to 0..32.
inline uint32_t LaneRange(ptrdiff_t lo, ptrdiff_t hi)
{
    lo = std::clamp<ptrdiff_t>(lo, 0, 32);
    hi = std::clamp<ptrdiff_t>(hi, 0, 32);
    if (hi <= lo)
        return 0;
    const uint64_t upTo = (uint64_t(1) << hi) - 1;
    return uint32_t(upTo & ~((uint64_t(1) << lo) - 1));
}

// The 32 swapped bytes of the row from byte `at` (perhaps before the row or
// past its end), of which only those inside the row (of `bytes`) are read
// and stored.
IE_SWAP_BLOCKS inline void SwapRedBlueBlockMasked(const uint8_t* src, uint8_t* dst, ptrdiff_t at, ptrdiff_t bytes,
                                               __m256i order)
{
    const ptrdiff_t first = at - 2, second = at + 2;
    const __m256i a = _mm256_maskz_loadu_epi8(LaneRange(-first, bytes - first),
                                              reinterpret_cast<const uint8_t*>(uintptr_t(src) + uintptr_t(first)));
    const __m256i b = _mm256_maskz_loadu_epi8(LaneRange(-second, bytes - second),
                                              reinterpret_cast<const uint8_t*>(uintptr_t(src) + uintptr_t(second)));
    _mm256_mask_storeu_epi8(reinterpret_cast<uint8_t*>(uintptr_t(dst) + uintptr_t(at)), LaneRange(-at, bytes - at),
                            _mm256_permutex2var_epi8(a, order, b));
}

// Swaps a row with streaming stores block by block: each 32-byte aligned
// block of the target is one two-source byte permute of two unaligned loads
// (the swap moves a byte at most two places) and one whole aligned
// streaming store; the part blocks at the two ends are stored under masks.
// A block's pixel phase steps through three tables, 32 being 2 mod 3. The
// loads are far fewer than three 16-byte loads, four shuffles and the
// packing of the 16-byte path. src and dst must not overlap.
IE_SWAP_BLOCKS void SwapRedBlueStreamedBlocks(const uint8_t* src, uint8_t* dst, size_t pixels, bool fence)
{
    const ptrdiff_t bytes = ptrdiff_t(pixels * 3);
    const __m256i orders[3] = {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSwapBlockOrder[0].data())),
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSwapBlockOrder[1].data())),
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSwapBlockOrder[2].data()))};
    // The first whole block of the target, and the part block before it.
    ptrdiff_t at = ptrdiff_t((32 - (reinterpret_cast<uintptr_t>(dst) & 31)) & 31);
    int phase = int(at % 3);
    if (at > 0)
        SwapRedBlueBlockMasked(src, dst, at - 32, bytes, orders[(phase + 1) % 3]);
    // A whole first block whose loads would start before the row takes
    // its low bytes from the row's start instead: the table's indices into
    // them move down by as much.
    const __m256i low = _mm256_set1_epi8(31);
    if (at < 2 && at + 34 <= bytes) {
        const __m256i order = _mm256_mask_sub_epi8(orders[phase], _mm256_cmple_epu8_mask(orders[phase], low),
                                                   orders[phase], _mm256_set1_epi8(char(2 - at)));
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at + 2));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + at), _mm256_permutex2var_epi8(a, order, b));
        at += 32;
        phase = (phase + 2) % 3;
    }
    for (; at + 34 <= bytes; at += 32) {
        const uint8_t* s = src + at;
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s - 2));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 2));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + at), _mm256_permutex2var_epi8(a, orders[phase], b));
        phase = phase == 0 ? 2 : phase - 1;
    }
    // A whole last block whose high loads would run past the row takes
    // them from the row's last 32 bytes: the indices into them move up.
    if (at >= 2 && at + 32 <= bytes) {
        const ptrdiff_t over = at + 34 - bytes;
        const __m256i order = _mm256_mask_add_epi8(orders[phase], _mm256_cmpgt_epu8_mask(orders[phase], low),
                                                   orders[phase], _mm256_set1_epi8(char(over)));
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at - 2));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + bytes - 32));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + at), _mm256_permutex2var_epi8(a, order, b));
        at += 32;
        phase = (phase + 2) % 3;
    }
    if (fence)
        _mm_sfence();
    for (; at < bytes; at += 32) {
        SwapRedBlueBlockMasked(src, dst, at, bytes, orders[phase]);
        phase = (phase + 2) % 3;
    }
}
#endif

} // namespace

void IESwapRedBlue(const uint8_t* src, uint8_t* dst, size_t pixels)
{
#if defined(__x86_64__)
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle)
        return SwapRedBlueShuffled(src, dst, pixels);
#endif
    SwapRedBlueBytes(src, dst, pixels);
}

namespace {

void SwapRedBlueStreamingPath(const uint8_t* src, uint8_t* dst, size_t pixels, bool fence)
{
#if defined(__x86_64__)
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (pixels >= 64 && IEHasVectors(IEVectors::Avx512))
        return SwapRedBlueStreamedBlocks(src, dst, pixels, fence);
    if (shuffle)
        return SwapRedBlueStreamed(src, dst, pixels, fence);
#else
    (void)fence;
#endif
    SwapRedBlueBytes(src, dst, pixels);
}

} // namespace

void IESwapRedBlueStreaming(const uint8_t* src, uint8_t* dst, size_t pixels)
{
    SwapRedBlueStreamingPath(src, dst, pixels, true);
}

void IESwapRedBlueStreamingUnfenced(const uint8_t* src, uint8_t* dst, size_t pixels)
{
    SwapRedBlueStreamingPath(src, dst, pixels, false);
}

namespace {
std::atomic<int> gVectorLimit{int(IEVectors::Avx512)};
} // namespace

void IELimitVectors(IEVectors widest)
{
    gVectorLimit = int(widest);
}

const int8_t* IEPlaneGatherMask(int index)
{
    alignas(16) static const auto masks = [] {
        std::array<std::array<int8_t, 16>, 9> m{};
        for (int plane = 0; plane < 3; ++plane)
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 16; ++j) {
                    const int at = 3 * j + plane - 16 * k;
                    m[size_t(plane * 3 + k)][size_t(j)] = int8_t(at >= 0 && at < 16 ? at : -1);
                }
        return m;
    }();
    return masks[size_t(index)].data();
}

bool IEHasVectors(IEVectors kind)
{
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    static const bool avx2 = ssse3 && __builtin_cpu_supports("avx2");
    static const bool avx512 = avx2 && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("avx512bw") &&
                               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
                               __builtin_cpu_supports("avx512vbmi2");
    if (int(kind) > gVectorLimit)
        return false;
    switch (kind) {
    case IEVectors::None: return true;
    case IEVectors::Ssse3: return ssse3;
    case IEVectors::Avx2: return avx2;
    case IEVectors::Avx512: return avx512;
    }
    return false;
#else
    return kind == IEVectors::None;
#endif
}

int IERound(double value)
{
    return int(std::nearbyint(value));
}

int IEPpmToDpi(int64_t ppm, int fallback)
{
    // |ppm| < 2^32 keeps the result far inside int.
    const int dpi = IERound(double(ppm) / 100.0 * 2.54);
    return dpi == 0 ? fallback : dpi;
}

int32_t IEDpiToPpm(int dpi, int32_t least)
{
    const double ppm = std::nearbyint(dpi / 2.54 * 100);
    return int32_t(std::clamp(ppm, double(least), double(INT32_MAX)));
}

} // namespace imageio
