#include "Pcxfilter.h"

#include "Ieutils.h"
#include "Neurquant.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace imageio {

namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteSize = 768;

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
void Put16(uint8_t* p, unsigned v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }

uint64_t Load64(const uint8_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap64(w);
    return w;
}

// How many of the eight bytes at `p` come before the first run code (a
// byte with both high bits set).
size_t LiteralBytes(const uint8_t* p)
{
    const uint64_t w = Load64(p);
    const uint64_t codes = w & (w << 1) & 0x8080808080808080ull;
    return codes ? size_t(__builtin_ctzll(codes)) >> 3 : 8;
}

void InterleaveBytes(const uint8_t* b, const uint8_t* g, const uint8_t* r, uint8_t* out, size_t n)
{
    for (size_t x = 0; x < n; ++x, out += 3) {
        out[0] = b[x];
        out[1] = g[x];
        out[2] = r[x];
    }
}

#if defined(__x86_64__)
// Sixteen pixels a step: each output vector gathers its bytes from the three
// planes by shuffling.
__attribute__((target("ssse3"))) void InterleaveShuffled(const uint8_t* b, const uint8_t* g, const uint8_t* r,
                                                         uint8_t* out, size_t n)
{
    // For output byte j of the 48: plane j % 3 (blue, green, red), pixel j / 3.
    alignas(16) static const auto masks = [] {
        std::array<std::array<int8_t, 16>, 9> m{};
        for (int j = 0; j < 48; ++j)
            for (int plane = 0; plane < 3; ++plane)
                m[size_t(j / 16 * 3 + plane)][size_t(j % 16)] = int8_t(j % 3 == plane ? j / 3 : -1);
        return m;
    }();
    auto mask = [&](int i) { return _mm_load_si128(reinterpret_cast<const __m128i*>(masks[size_t(i)].data())); };
    size_t x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i vg = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + x));
        const __m128i vr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + x));
        __m128i* o = reinterpret_cast<__m128i*>(out + 3 * x);
        for (int k = 0; k < 3; ++k)
            _mm_storeu_si128(o + k, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(vb, mask(3 * k)),
                                                              _mm_shuffle_epi8(vg, mask(3 * k + 1))),
                                                 _mm_shuffle_epi8(vr, mask(3 * k + 2))));
    }
    InterleaveBytes(b + x, g + x, r + x, out + 3 * x, n - x);
}
#endif

void SplitBytes(const uint8_t* in, size_t n, uint8_t* b, uint8_t* g, uint8_t* r)
{
    for (size_t x = 0; x < n; ++x, in += 3) {
        b[x] = in[0];
        g[x] = in[1];
        r[x] = in[2];
    }
}

#if defined(__x86_64__)
// Sixteen pixels a step: each plane's bytes gathered from the three input
// vectors by shuffling.
__attribute__((target("ssse3"))) void SplitShuffled(const uint8_t* in, size_t n, uint8_t* b, uint8_t* g, uint8_t* r)
{
    // For plane p, input vector k: byte j of the output takes byte 3 j + p - 16 k.
    // The masks are loaded once: fetching them in the loop costs a call a step.
    __m128i masks[9];
    for (int i = 0; i < 9; ++i)
        masks[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(IEPlaneGatherMask(i)));
    auto mask = [&](int i) { return masks[i]; };
    uint8_t* const out[3] = {b, g, r};
    size_t x = 0;
    for (; x + 16 <= n; x += 16) {
        const uint8_t* s = in + 3 * x;
        // Rows are read from the bottom of memory up: the hardware's own
        // prefetch starts late in each.
        _mm_prefetch(reinterpret_cast<const char*>(s) + 1024, _MM_HINT_T0);
        const __m128i v[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32))};
        for (int p = 0; p < 3; ++p)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[p] + x),
                             _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v[0], mask(3 * p)),
                                                       _mm_shuffle_epi8(v[1], mask(3 * p + 1))),
                                          _mm_shuffle_epi8(v[2], mask(3 * p + 2))));
    }
    SplitBytes(in + 3 * x, n - x, b + x, g + x, r + x);
}
#endif

#if defined(__x86_64__)
#define PCX_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

PCX_WIDE inline __m512i LoadTable(const uint8_t* t) { return _mm512_load_si512(t); }

// Sixty-four pixels a step: plane p's byte j is byte 3 j + p of the 192,
// taken from the first two vectors by one two-source permute and from the
// third by a masked permute (its index is the same number modulo 64).
PCX_WIDE void SplitPermuted(const uint8_t* in, size_t n, uint8_t* b, uint8_t* g, uint8_t* r)
{
    struct Tables {
        alignas(64) std::array<std::array<uint8_t, 64>, 3> order;
        std::array<uint64_t, 3> third; // the bytes from the third vector
    };
    alignas(64) static const Tables tables = [] {
        Tables t{};
        for (size_t p = 0; p < 3; ++p)
            for (size_t j = 0; j < 64; ++j) {
                t.order[p][j] = uint8_t((3 * j + p) & 127);
                if (3 * j + p >= 128)
                    t.third[p] |= uint64_t(1) << j;
            }
        return t;
    }();
    const __m512i index[3] = {LoadTable(tables.order[0].data()), LoadTable(tables.order[1].data()),
                              LoadTable(tables.order[2].data())};
    uint8_t* const out[3] = {b, g, r};
    size_t x = 0;
    for (; x + 64 <= n; x += 64) {
        const uint8_t* s = in + 3 * x;
        _mm_prefetch(reinterpret_cast<const char*>(s) + 2048, _MM_HINT_T0);
        const __m512i v0 = _mm512_loadu_si512(s), v1 = _mm512_loadu_si512(s + 64), v2 = _mm512_loadu_si512(s + 128);
        for (size_t p = 0; p < 3; ++p)
            _mm512_storeu_si512(out[p] + x, _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(v0, index[p], v1),
                                                                         tables.third[p], index[p], v2));
    }
    SplitBytes(in + 3 * x, n - x, b + x, g + x, r + x);
}

// Output vector k of sixty-four pixels: byte m is pixel m / 3 of plane
// m % 3, blue and green by one two-source permute, red by a masked permute.
struct JoinTables {
    alignas(64) std::array<std::array<uint8_t, 64>, 3> order;
    std::array<uint64_t, 3> red; // the bytes from the red plane
};

alignas(64) const JoinTables kJoin = [] {
    JoinTables t{};
    for (size_t k = 0; k < 3; ++k)
        for (size_t j = 0; j < 64; ++j) {
            const size_t m = 64 * k + j;
            t.order[k][j] = uint8_t(m / 3 + (m % 3 == 1 ? 64 : 0));
            if (m % 3 == 2)
                t.red[k] |= uint64_t(1) << j;
        }
    return t;
}();

PCX_WIDE inline __m512i Joined(__m512i vb, __m512i vg, __m512i vr, size_t k)
{
    const __m512i index = LoadTable(kJoin.order[k].data());
    return _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(vb, index, vg), kJoin.red[k], index, vr);
}

// Sixty-four pixels joined with plain stores.
PCX_WIDE inline void JoinPlain(const uint8_t* b, const uint8_t* g, const uint8_t* r, uint8_t* out)
{
    const __m512i vb = _mm512_loadu_si512(b), vg = _mm512_loadu_si512(g), vr = _mm512_loadu_si512(r);
    for (size_t k = 0; k < 3; ++k)
        _mm512_storeu_si512(out + 64 * k, Joined(vb, vg, vr, k));
}

// A row joined sixty-four pixels a step. The aligned blocks go past the
// caches: the row is written whole and not read back here, so fetching its
// old bytes first would be wasted. The steps may be taken one at a time by
// some other work (the decoder, one a step of its own), so that the writes
// to memory are spread over it instead of coming as a burst.
class JoinBlocks {
public:
    JoinBlocks() = default;
    // Row `out` of `n` pixels from planes b, g, r: the first and last 64
    // pixels at once as plain unaligned blocks, the groups of 64 pixels
    // whose blocks are aligned left to Next().
    PCX_WIDE JoinBlocks(const uint8_t* b, const uint8_t* g, const uint8_t* r, uint8_t* out, size_t n)
    {
        if (n < 64) {
            InterleaveShuffled(b, g, r, out, n);
            return;
        }
        JoinPlain(b, g, r, out);
        JoinPlain(b + n - 64, g + n - 64, r + n - 64, out + 3 * (n - 64));
        size_t x = 0;
        while (reinterpret_cast<uintptr_t>(out + 3 * x) & 63)
            ++x;
        b_ = b + x;
        g_ = g + x;
        r_ = r + x;
        out_ = out + 3 * x;
        left_ = (n - x) / 64;
    }
    bool Left() const { return left_ != 0; }
    // The next group: three aligned blocks.
    PCX_WIDE __attribute__((always_inline)) void Next()
    {
        const __m512i vb = _mm512_loadu_si512(b_), vg = _mm512_loadu_si512(g_), vr = _mm512_loadu_si512(r_);
        for (size_t j = 0; j < 3; ++j)
            _mm512_stream_si512(reinterpret_cast<__m512i*>(out_) + j, Joined(vb, vg, vr, j));
        out_ += 192;
        --left_;
        b_ += 64;
        g_ += 64;
        r_ += 64;
    }
    PCX_WIDE void Rest()
    {
        while (left_)
            Next();
        _mm_sfence();
    }

private:
    const uint8_t *b_ = nullptr, *g_ = nullptr, *r_ = nullptr;
    uint8_t* out_ = nullptr;
    size_t left_ = 0; // groups
};
#endif

// Pixels of blue, green and red to three planes.
void SplitPlanes(const uint8_t* in, size_t n, uint8_t* b, uint8_t* g, uint8_t* r)
{
#if defined(__x86_64__)
    if (IEHasVectors(IEVectors::Avx512))
        return SplitPermuted(in, n, b, g, r);
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle)
        return SplitShuffled(in, n, b, g, r);
#endif
    SplitBytes(in, n, b, g, r);
}

// Three planes of a line to pixels of blue, green and red.
void InterleavePlanes(const uint8_t* b, const uint8_t* g, const uint8_t* r, uint8_t* out, size_t n)
{
#if defined(__x86_64__)
    if (IEHasVectors(IEVectors::Avx512))
        return JoinBlocks(b, g, r, out, n).Rest();
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle)
        return InterleaveShuffled(b, g, r, out, n);
#endif
    InterleaveBytes(b, g, r, out, n);
}

#if defined(__x86_64__)
// For each 8-bit mask: the positions of its set bits in order, then 0x80
// (a shuffle index that gives 0).
alignas(64) const auto kCompress = [] {
    std::array<std::array<uint8_t, 8>, 256> t{};
    for (unsigned m = 0; m < 256; ++m) {
        size_t k = 0;
        for (uint8_t i = 0; i < 8; ++i)
            if (m & (1u << i))
                t[m][k++] = i;
        for (; k < 8; ++k)
            t[m][k] = 0x80;
    }
    return t;
}();

// Run-length data decoded sixteen coded bytes a step, while at least 17
// bytes are at `in` and room for 80 more at `out`. The step parses its
// bytes at once: a run code is a byte of 0xC0 and above that does not follow
// a run code (a value may itself be 0xC0 and above), which an addition over
// the mask of such bytes tells for every stretch of them. Literals and
// values are then gathered by shuffles; a run code of 2 gives its first
// copy in its own place. Codes of other counts than 1 and 2 end the step
// and are filled apart. Returns the bytes taken; `produced` the bytes made.
__attribute__((target("ssse3,popcnt"))) size_t DecodeRunBlocks(const uint8_t* in, size_t count, uint8_t* out,
                                                                 size_t room, size_t& produced)
{
    const uint8_t* const start = in;
    uint8_t* o = out;
    if (count < 17 || room < 80) {
        produced = 0;
        return 0;
    }
    const uint8_t* const last = in + count - 17;
    uint8_t* const roomEnd = out + room - 80;
    const __m128i bits = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1);
    const __m128i upper = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8);
    const __m128i code = _mm_set1_epi8(char(0xC0)), two = _mm_set1_epi8(char(0xC2)),
                  three = _mm_set1_epi8(char(0xC3));
    // Whether the step's first byte is the value of a code that ended the
    // step before.
    unsigned carry = 0;
    while (in <= last && o <= roomEnd) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 1));
        const unsigned marked = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(x, code), x))) & ~carry;
        // In each stretch of marked bytes the codes are every other byte from
        // its first: stretches from an even place keep their even bytes.
        const unsigned first = marked & ~(marked << 1);
        const unsigned passed = marked + (first & 0x5555u);
        const unsigned codes = (marked & ~passed & 0x5555u) | (marked & passed & 0xAAAAu);
        const unsigned other =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, code), _mm_cmpeq_epi8(_mm_max_epu8(x, three), x)))) &
            codes;
        const unsigned twos = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, two))) & codes;
        const unsigned stop = unsigned(__builtin_ctz(other | 0x10000u));
        const unsigned emit = (~codes | twos) & ((1u << stop) - 1);
        // A code's place takes its value, the byte after it.
        const __m128i isCode =
            _mm_cmpeq_epi8(_mm_and_si128(_mm_shuffle_epi8(_mm_cvtsi32_si128(int(codes)), spread), bits), bits);
        const __m128i source = _mm_or_si128(_mm_and_si128(isCode, next), _mm_andnot_si128(isCode, x));
        const __m128i order = _mm_add_epi8(
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompress[emit & 255].data())),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompress[(emit >> 8) & 255].data()))),
            upper);
        const __m128i gathered = _mm_shuffle_epi8(source, order);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), gathered);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + __builtin_popcount(emit & 255)), _mm_srli_si128(gathered, 8));
        o += __builtin_popcount(emit);
        if (other) {
            // At most 63 copies: four stores of 16.
            const __m128i fill = _mm_set1_epi8(char(in[stop + 1]));
            for (int k = 0; k < 4; ++k)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o) + k, fill);
            o += in[stop] - 0xC0;
            in += stop + 2;
            carry = 0;
        } else {
            in += 16;
            carry = codes >> 15;
        }
    }
    if (carry)
        *o++ = *in++; // the value of the step's last code
    produced = size_t(o - out);
    return size_t(in - start);
}

// The same thirty-two coded bytes a step, while at least 33 bytes are at
// `in` and room for 96 more at `out`.
__attribute__((target("avx2,popcnt"))) size_t DecodeRunBlocksWide(const uint8_t* in, size_t count, uint8_t* out,
                                                                   size_t room, size_t& produced)
{
    const uint8_t* const start = in;
    uint8_t* o = out;
    produced = 0;
    if (count < 33 || room < 96)
        return 0;
    const uint8_t* const last = in + count - 33;
    uint8_t* const roomEnd = out + room - 96;
    const __m256i bits = _mm256_set1_epi64x(int64_t(0x8040201008040201ull));
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3,
                                            3, 3, 3, 3, 3, 3, 3);
    const __m256i upper = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 8,
                                           8, 8, 8, 8, 8, 8, 8);
    const __m256i code = _mm256_set1_epi8(char(0xC0)), two = _mm256_set1_epi8(char(0xC2)),
                  three = _mm256_set1_epi8(char(0xC3));
    uint64_t carry = 0;
    while (in <= last && o <= roomEnd) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 1));
        const uint64_t marked =
            uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(x, code), x))) & ~carry;
        const uint64_t first = marked & ~(marked << 1);
        const uint64_t passed = marked + (first & 0x55555555u);
        const uint64_t codes = (marked & ~passed & 0x55555555u) | (marked & passed & 0xAAAAAAAAu);
        const uint64_t other =
            uint32_t(_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(x, code),
                                                          _mm256_cmpeq_epi8(_mm256_max_epu8(x, three), x)))) &
            codes;
        const uint64_t twos = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, two))) & codes;
        const unsigned stop = unsigned(__builtin_ctzll(other | (uint64_t(1) << 32)));
        const uint64_t emit = (~codes | twos) & ((uint64_t(1) << stop) - 1);
        const __m256i isCode = _mm256_cmpeq_epi8(
            _mm256_and_si256(_mm256_shuffle_epi8(_mm256_set1_epi32(int(uint32_t(codes))), spread), bits), bits);
        const __m256i source = _mm256_blendv_epi8(x, next, isCode);
        auto entry = [](uint64_t m) {
            int64_t e;
            std::memcpy(&e, kCompress[m & 255].data(), 8);
            return e;
        };
        const __m256i order = _mm256_add_epi8(
            _mm256_setr_epi64x(entry(emit), entry(emit >> 8), entry(emit >> 16), entry(emit >> 24)), upper);
        const __m256i gathered = _mm256_shuffle_epi8(source, order);
        const __m128i low = _mm256_castsi256_si128(gathered), high = _mm256_extracti128_si256(gathered, 1);
        const unsigned c0 = unsigned(__builtin_popcountll(emit & 0xFF)),
                       c1 = unsigned(__builtin_popcountll(emit & 0xFFFF)),
                       c2 = unsigned(__builtin_popcountll(emit & 0xFFFFFF));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), low);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + c0), _mm_srli_si128(low, 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + c1), high);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + c2), _mm_srli_si128(high, 8));
        o += __builtin_popcountll(emit);
        if (other) {
            const __m256i fill = _mm256_set1_epi8(char(in[stop + 1]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), fill);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o) + 1, fill);
            o += in[stop] - 0xC0;
            in += stop + 2;
            carry = 0;
        } else {
            in += 32;
            carry = codes >> 31;
        }
    }
    if (carry)
        *o++ = *in++;
    produced = size_t(o - out);
    return size_t(in - start);
}

// Which of the bytes marked in `high` (0xC0 and above) are run codes, the
// first byte being a value when `carry` is 1: in each stretch of marked
// bytes the codes are every other byte from its first, so an addition over
// the stretches' first bytes at even places clears the stretches that keep
// their even bytes, and leaves the others, which keep their odd bytes.
// Written as plain register operations: this is the one chain from step to
// step, and left to itself a compiler may route it through mask registers
// and a masked compare, which makes every step much slower.
__attribute__((always_inline)) inline uint64_t CodesOf(uint64_t high, uint64_t carry)
{
    uint64_t m, f, t;
    const uint64_t even = 0x5555555555555555ull;
    asm("andn %[h], %[c], %[m]\n\t"     // the marked bytes
        "lea (%[m],%[m]), %[f]\n\t"
        "andn %[m], %[f], %[f]\n\t"     // each stretch's first byte
        "and %[e], %[f]\n\t"
        "lea (%[f],%[m]), %[t]\n\t"     // the stretches from an even place passed over
        "xor %[e], %[t]\n\t"
        "and %[m], %[t]"
        : [m] "=&r"(m), [f] "=&r"(f), [t] "=&r"(t)
        : [h] "r"(high), [c] "r"(carry), [e] "r"(even)
        : "cc");
    return t;
}

// One piece of a step: the kept bytes of `emit` before the first run of
// `runs` to fill, then that run (the run and the bytes go from the masks).
// With no run left, all of `emit` and an empty run.
PCX_WIDE __attribute__((always_inline)) inline void RunPiece(uint64_t& runs, uint64_t& emit, __m512i source,
                                                              const uint8_t* in, uint8_t*& o)
{
    const unsigned at = unsigned(_tzcnt_u64(runs)); // 64 with none
    const uint64_t before = _bzhi_u64(emit, at);
    _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(before, source));
    o += __builtin_popcountll(before);
    emit ^= before;
    const uint8_t* code = in + (at & 63);
    _mm512_storeu_si512(o, _mm512_set1_epi8(char(code[1])));
    // No branch on whether there is a run: it could not be guessed (and a
    // compiler turns a plain condition into one).
    const size_t count = size_t(code[0]) - 0xC0;
    size_t add = 0;
    asm("test %[r], %[r]\n\t"
        "cmovnz %[c], %[a]"
        : [a] "+r"(add)
        : [r] "r"(runs), [c] "r"(count)
        : "cc");
    o += add;
    runs = _blsr_u64(runs);
}

// Room past the last step's start that any one step of the 64-byte decoder
// may write into: 64 kept bytes, 32 runs of 63 and the last store's 64.
constexpr size_t kMostOfAStep = 64 + 32 * 63 + 64;

// What a step of the 64-byte decoder makes of its bytes: which are run
// codes, which codes fill runs apart (counts other than 1 and 2), which
// bytes are kept, and the bytes with every code's place holding its value.
struct StepMasks {
    __m512i source;
    uint64_t codes, other, emit;
};

// The masks of the step at `in`; `carry` tells whether its first byte is
// the value of the last step's last byte, `carryFilled` whether that value
// was used up there by a filled run.
PCX_WIDE __attribute__((always_inline)) inline StepMasks ParseStep(const uint8_t* in, uint64_t carry,
                                                                   uint64_t carryFilled)
{
    const __m512i code = _mm512_set1_epi8(char(0xC0)), two = _mm512_set1_epi8(char(0xC2)),
                  three = _mm512_set1_epi8(char(0xC3));
    const __m512i x = _mm512_loadu_si512(in);
    const __m512i next = _mm512_loadu_si512(in + 1);
    _mm_prefetch(reinterpret_cast<const char*>(in) + 1536, _MM_HINT_T0);
    StepMasks m;
    m.codes = CodesOf(_cvtmask64_u64(_mm512_cmpge_epu8_mask(x, code)), carry);
    m.other = (_mm512_cmpeq_epi8_mask(x, code) | _mm512_cmpge_epu8_mask(x, three)) & m.codes;
    const uint64_t twos = _mm512_cmpeq_epi8_mask(x, two) & m.codes;
    m.emit = (~m.codes | twos) & ~(m.other << 1) & ~carryFilled;
    m.source = _mm512_mask_blend_epi8(m.codes, x, next);
    return m;
}

// The same sixty-four coded bytes a step, while at least 65 bytes are at
// `in` and room for 128 more at `out`, but every step takes all its 64
// bytes: codes of other counts than 1 and 2 split the step into pieces, each
// piece's bytes gathered by one compress and each such run filled by one
// store. The masks are 64-bit words. Steps go on until `want` bytes are
// made (the last may make more, as far as `room`); a step whose output
// might not fit in the room ends the blocks.
PCX_WIDE size_t DecodeRunBlocks64(const uint8_t* in, size_t count, uint8_t* out, size_t want, size_t room,
                                  size_t& produced, JoinBlocks& joining)
{
    // Kept in registers: the bytes stored could be any object's.
    JoinBlocks join = joining;
    const uint8_t* const start = in;
    uint8_t* o = out;
    produced = 0;
    if (count < 65 || room < 128)
        return 0;
    const uint8_t* const last = in + count - 65;
    uint8_t* const end = out + room;
    uint8_t* const enough = out + want;
    // Short of this, any step fits.
    uint8_t* const careful = room > kMostOfAStep ? end - kMostOfAStep : out;
    // The last step done: whether its last byte is a code, and one that
    // filled its run.
    uint64_t carry = 0, carryFilled = 0;
    StepMasks m = ParseStep(in, 0, 0);
    while (o < enough) {
        if (o >= careful) {
            // What the step makes: the kept bytes and the filled runs.
            size_t most = size_t(__builtin_popcountll(m.emit));
            for (uint64_t t = m.other; t; t &= t - 1)
                most += size_t(in[__builtin_ctzll(t)] - 0xC0);
            if (o + most + 64 > end)
                break;
        }
        // The next step's masks come first: they do not wait for this
        // step's pieces, which then overlap with them.
        const bool more = in + 64 <= last;
        StepMasks n{};
        if (__builtin_expect(more, 1))
            n = ParseStep(in + 64, m.codes >> 63, m.other >> 63);
        // The kept bytes before the first run to fill, then the run. Most
        // steps have none, one or two such runs: the first two pieces are
        // done whether there or not (a missing run fills nothing and leaves
        // every kept byte to the last compress), so no branch guesses how
        // many there are.
        uint64_t t = m.other, emit = m.emit;
        RunPiece(t, emit, m.source, in, o);
        RunPiece(t, emit, m.source, in, o);
        while (t)
            RunPiece(t, emit, m.source, in, o);
        _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(emit, m.source));
        o += __builtin_popcountll(emit);
        if (join.Left())
            join.Next();
        in += 64;
        carry = m.codes >> 63;
        carryFilled = m.other >> 63;
        if (!more)
            break;
        m = n;
    }
    if (carry) {
        // The value of the last step's last code: once more for a count of
        // 2 or 1 (the code itself gave the first copy of 2), not at all
        // after a filled run.
        if (!carryFilled)
            *o++ = *in;
        ++in;
    }
    produced = size_t(o - out);
    joining = join;
    return size_t(in - start);
}
#endif

// Picture data of a PCX, decoded line by line from the stream. A run may
// continue into the next line, so what lies beyond one line stays pending
// for the next.
class LineDecoder {
public:
    LineDecoder(TStreamReader& in, bool rle) : in_(in), rle_(rle) {}

    // Bytes past the `n` asked of Decode that it may write into `line`:
    // the widest steps then need not slow down near the end of a piece, and
    // what they make beyond it is kept for the next piece.
    size_t Slack() const
    {
#if defined(__x86_64__)
        if (rle_ && widest_)
            return kMostOfAStep + 64;
#endif
        return 0;
    }

#if defined(__x86_64__)
    // The blocks of a joined row that the widest steps write on the way.
    JoinBlocks& Join() { return join_; }
#endif

    // Fills `line` with `n` bytes (one line or several); returns how many
    // came from the data: fewer than `n` when it ends first (the rest is
    // then 0). `line` has room for Slack() more.
    size_t Decode(uint8_t* line, size_t n)
    {
        size_t filled = 0;
        if (!rle_) {
            filled = in_.Read(line, n);
        } else {
            // What the last piece made beyond its end, then what is left of
            // a run cut by it (never both).
            filled = std::min(n, spill_.size() - spillAt_);
            if (filled) {
                std::memcpy(line, spill_.data() + spillAt_, filled);
                spillAt_ += filled;
            }
            const size_t fromRun = std::min(n - filled, pending_);
            std::memset(line + filled, pendingValue_, fromRun);
            filled += fromRun;
            pending_ -= fromRun;
            const size_t slack = Slack();
            while (filled < n) {
                size_t count = 0;
                const uint8_t* p = in_.Window(count);
                if (count == 0)
                    break;
#if defined(__x86_64__)
                if (widest_ && count >= 65 && n - filled + slack >= 128) {
                    // Nothing taken (long runs near the end of the room): the
                    // narrower blocks go on.
                    size_t produced = 0;
                    if (const size_t used =
                            DecodeRunBlocks64(p, count, line + filled, n - filled, n - filled + slack, produced, join_)) {
                        in_.Consume(used);
                        filled += produced;
                        continue;
                    }
                }
                if (wide_ && count >= 33 && n - filled >= 96) {
                    size_t produced = 0;
                    in_.Consume(DecodeRunBlocksWide(p, count, line + filled, n - filled, produced));
                    filled += produced;
                    continue;
                }
                if (blocks_ && count >= 17 && n - filled >= 80) {
                    size_t produced = 0;
                    in_.Consume(DecodeRunBlocks(p, count, line + filled, n - filled, produced));
                    filled += produced;
                    continue;
                }
#endif
                const uint8_t* end = p + count;
                const uint8_t* q = p;
                while (filled < n && q < end) {
                    if (n - filled >= 8 && end - q >= 8) {
                        // Eight bytes at once: literal up to the first run code.
                        const size_t k = LiteralBytes(q);
                        std::memcpy(line + filled, q, 8);
                        filled += k;
                        q += k;
                        if (k == 8 || k == 7)
                            continue; // a run code in the last byte: its value may lie beyond
                        const size_t run = size_t(q[0] - 192), here = std::min(run, n - filled);
                        const uint8_t value = q[1];
                        if (here <= 8 && n - filled >= 8) {
                            const uint64_t fill = value * 0x0101010101010101ull;
                            std::memcpy(line + filled, &fill, 8);
                        } else {
                            std::memset(line + filled, value, here);
                        }
                        filled += here;
                        pending_ = run - here;
                        pendingValue_ = value;
                        q += 2;
                        continue;
                    }
                    // A stretch of literal bytes is copied at once.
                    const uint8_t* literal = q;
                    const size_t most = std::min(size_t(end - q), n - filled);
                    while (size_t(q - literal) < most && *q < 192)
                        ++q;
                    if (q != literal) {
                        std::memcpy(line + filled, literal, size_t(q - literal));
                        filled += size_t(q - literal);
                        continue;
                    }
                    if (filled == n)
                        break;
                    if (q + 1 == end)
                        break; // the run's value lies in the next window
                    const size_t run = size_t(q[0] - 192), here = std::min(run, n - filled);
                    std::memset(line + filled, q[1], here);
                    filled += here;
                    pending_ = run - here;
                    pendingValue_ = q[1];
                    q += 2;
                }
                in_.Consume(size_t(q - p));
                if (filled < n && q + 1 == end && *q >= 192) {
                    // A run code split by the end of the window.
                    uint8_t code = 0, value = 0;
                    in_.ReadByte(code);
                    if (!in_.ReadByte(value))
                        break;
                    const size_t run = size_t(code - 192), here = std::min(run, n - filled);
                    std::memset(line + filled, value, here);
                    filled += here;
                    pending_ = run - here;
                    pendingValue_ = value;
                }
            }
            if (filled > n) {
                spill_.assign(line + n, line + filled);
                spillAt_ = 0;
                filled = n;
            }
        }
        std::memset(line + filled, 0, n - filled);
        return filled;
    }

private:
    TStreamReader& in_;
    bool rle_;
    size_t pending_ = 0;
    uint8_t pendingValue_ = 0;
    std::vector<uint8_t> spill_;
    size_t spillAt_ = 0;
#if defined(__x86_64__)
    const bool blocks_ = IEHasVectors(IEVectors::Ssse3);
    const bool wide_ = IEHasVectors(IEVectors::Avx2);
    const bool widest_ = IEHasVectors(IEVectors::Avx512);
    JoinBlocks join_;
#endif
};

struct Header {
    uint8_t manufacturer = 0, version = 0, encoding = 0, bits = 0, planes = 0;
    int width = 0, height = 0;
    int dpiX = 0, dpiY = 0;
    size_t bytesPerLine = 0;
    std::array<TRGB, 16> palette16{};
};

Header ParseHeader(const uint8_t* h)
{
    Header r;
    r.manufacturer = h[0];
    r.version = h[1];
    r.encoding = h[2];
    r.bits = h[3];
    const int xmin = Get16(h + 4), ymin = Get16(h + 6), xmax = Get16(h + 8), ymax = Get16(h + 10);
    r.width = xmax - xmin + 1;
    r.height = ymax - ymin + 1;
    r.dpiX = Get16(h + 12);
    r.dpiY = Get16(h + 14);
    for (size_t i = 0; i < 16; ++i)
        r.palette16[i] = TRGB{h[16 + i * 3 + 2], h[16 + i * 3 + 1], h[16 + i * 3]};
    r.planes = h[65];
    r.bytesPerLine = Get16(h + 66);
    return r;
}

enum class Layout { None, Mono, Bits2, Bits4, Bits8, TrueColor, Planes16 };

Layout LayoutOf(const Header& h)
{
    if (h.planes == 1 && h.bits == 1)
        return Layout::Mono;
    if (h.planes == 1 && h.bits == 2)
        return Layout::Bits2;
    if (h.planes == 1 && h.bits == 4)
        return Layout::Bits4;
    if (h.planes == 1 && h.bits == 8)
        return Layout::Bits8;
    if (h.planes == 3 && h.bits == 8)
        return Layout::TrueColor;
    if (h.planes == 4 && h.bits == 1)
        return Layout::Planes16;
    return Layout::None;
}

inline void Put(uint8_t* row, int x, TRGB c)
{
    uint8_t* p = row + size_t(x) * 3;
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

#if defined(__x86_64__)
enum class RowsRead { All, Stopped, EndedEarly };

// True-colour rows joined past the caches: while a row's planes are
// decoded, the row before is joined 64 pixels at a time by the decoder's own
// steps, so that the writes to memory are spread over the decoding instead
// of queuing up behind it, and the planes stay in the nearest cache from
// their decoding to their joining.
RowsRead ReadJoinedRows(LineDecoder& decoder, dib::Dib& bitmap, size_t bpl, IERowsWritten& written,
                        TProgressRec& progress)
{
    const size_t width = size_t(bitmap.Width()), lineSize = 3 * bpl;
    const int height = bitmap.Height();
    const size_t room = lineSize + decoder.Slack();
    std::vector<uint8_t> buffers(2 * room);
    JoinBlocks& join = decoder.Join();
    progress.Factor = 100.0 / height;
    RowsRead read = RowsRead::All;
    for (int y = 0; y < height; ++y) {
        progress.Report(int(y * progress.Factor));
        if (progress.Aborted()) {
            read = RowsRead::Stopped;
            break;
        }
        uint8_t* line = buffers.data() + size_t(y & 1) * room;
        const bool complete = decoder.Decode(line, lineSize) == lineSize;
        join.Rest();
        written.Set(y);
        join = JoinBlocks(line + 2 * bpl, line + bpl, line, bitmap.ViewRow(y), width);
        if (!complete) {
            // The rows below are cleared.
            read = RowsRead::EndedEarly;
            join.Rest();
            written.Set(y + 1);
            break;
        }
    }
    if (read == RowsRead::All) {
        join.Rest();
        written.Set(height);
    }
    join = JoinBlocks();
    return read;
}
#endif

} // namespace

int ReadPcxStream(TStream& stream, dib::Dib& bitmap, int64_t size, bool paramsOnly, TIOParamsVals& params,
                  TProgressRec& progress)
{
    const int64_t start = stream.Position();
    const int64_t available = stream.Size() - start;
    if (size <= 0 || size > available)
        size = available;
    uint8_t raw[kHeaderSize];
    if (size < int64_t(kHeaderSize) || !stream.ReadExact(raw, kHeaderSize)) {
        progress.Fail("The PCX file is too short");
        return 0;
    }
    const Header h = ParseHeader(raw);
    if (h.manufacturer != 10 || h.bits > 8 || h.encoding > 1) {
        progress.Fail("The file is not a PCX picture");
        return 0;
    }
    const Layout layout = LayoutOf(h);
    if (h.width <= 0 || h.height <= 0 || layout == Layout::None) {
        progress.Fail("The PCX picture has a size or layout that cannot be read");
        return 0;
    }
    // Each line must hold the row's pixels, or decoding would read beyond it.
    const size_t needed = (size_t(h.width) * h.bits + 7) / 8;
    if (h.bytesPerLine < needed) {
        progress.Fail("The PCX picture's lines are shorter than its width");
        return 0;
    }

    params.DpiX = h.dpiX;
    params.DpiY = h.dpiY;
    params.DpiKnown = h.dpiX != 0 && h.dpiY != 0;
    if (!params.DpiKnown) {
        // One resolution missing makes the other doubtful too.
        params.DpiX = gSystemDPIX;
        params.DpiY = gSystemDPIY;
    }

    std::array<TRGB, 256> palette256{};
    if (layout == Layout::Bits8) {
        // Files without the trailing palette show as grey rather than black.
        for (size_t i = 0; i < 256; ++i)
            palette256[i] = TRGB{uint8_t(i), uint8_t(i), uint8_t(i)};
        uint8_t pal[kPaletteSize];
        if (size >= int64_t(kHeaderSize + kPaletteSize) && stream.Seek(start + size - int64_t(kPaletteSize)) &&
            stream.ReadExact(pal, kPaletteSize))
            for (size_t i = 0; i < 256; ++i)
                palette256[i] = TRGB{pal[i * 3 + 2], pal[i * 3 + 1], pal[i * 3]};
        stream.Seek(start + int64_t(kHeaderSize));
    }

    params.BitsPerSample = h.bits;
    params.SamplesPerPixel = h.planes;
    params.Width = h.width;
    params.Height = h.height;
    params.PCX_Version = h.version;
    params.FreeColorMap();
    if (layout == Layout::Bits8) {
        params.SetColorMap(palette256.data(), 256);
    } else if (layout == Layout::Planes16) {
        params.SetColorMap(h.palette16.data(), 16);
        params.BitsPerSample = 4;
        params.SamplesPerPixel = 1;
    } else if (layout != Layout::TrueColor) {
        params.SetColorMap(h.palette16.data(), 1 << h.bits);
    }
    if (paramsOnly)
        return 0;

    const size_t bpl = h.bytesPerLine;
    // A run code of two bytes gives at most 63 bytes.
    const int64_t lineBytes = int64_t(bpl) * h.planes * h.height;
    if (!IEDataCanHold(size - int64_t(kHeaderSize), h.encoding == 1 ? 32 : kIEPlainShare, lineBytes)) {
        progress.Fail("The PCX file is far too short for the picture it claims");
        return 0;
    }
    if (!IECreatePictureForOverwrite(bitmap, h.width, h.height, layout == Layout::Mono ? 1 : 24)) {
        progress.Fail(IETooLarge("The PCX picture", h.width, h.height));
        return 0;
    }
    bool twoColors = false;
    if (layout == Layout::Mono) {
        // The header palette's first two colours, unless they are equally
        // light (most writers leave that palette black): black and white.
        auto lum = [](TRGB c) { return 299 * c.r + 587 * c.g + 114 * c.b; };
        twoColors = lum(h.palette16[0]) != lum(h.palette16[1]);
        bitmap.Palette() = {dib::RGBQuad{0, 0, 0, 0}, dib::RGBQuad{255, 255, 255, 0}};
    }

    TStreamReader in(stream, start + size);
    LineDecoder decoder(in, h.encoding == 1);
    IERowsWritten written(bitmap, true);
#if defined(__x86_64__)
    if (layout == Layout::TrueColor && IEHasVectors(IEVectors::Avx512)) {
        const RowsRead read = ReadJoinedRows(decoder, bitmap, bpl, written, progress);
        if (read == RowsRead::Stopped)
            return 0;
        if (read == RowsRead::EndedEarly)
            IEWarnEndsEarly(progress, "PCX");
        in.Release();
        return 0;
    }
#endif
    // The planes of a line follow each other in the data, and a run may go
    // on into the next line: a band of lines is decoded as one piece, so
    // that the coders' long steps rarely meet a piece's end. A decoder that
    // may write past a piece's end takes small bands, which stay in the
    // nearest cache until they are turned into rows.
    const size_t lineSize = bpl * h.planes;
    const size_t bandBytes = decoder.Slack() ? 16 * 1024 : 256 * 1024;
    const size_t band = std::clamp<size_t>(bandBytes / lineSize, 1, size_t(h.height));
    std::vector<uint8_t> lines(lineSize * band + decoder.Slack());
    size_t filled = 0;
    progress.Factor = 100.0 / h.height;
    for (int y = 0; y < h.height; ++y) {
        progress.Report(int(y * progress.Factor));
        if (progress.Aborted())
            return 0;
        const size_t inBand = size_t(y) % band;
        if (inBand == 0)
            filled = decoder.Decode(lines.data(), lineSize * std::min(band, size_t(h.height - y)));
        const bool complete = filled >= (inBand + 1) * lineSize;
        uint8_t* row = bitmap.ViewRow(y);
        if (y + 1 < h.height)
            IEPrefetchRowStart(bitmap.ViewRow(y + 1), bitmap.Stride());
        const uint8_t* l = lines.data() + inBand * lineSize;
        switch (layout) {
        case Layout::Mono:
            std::memcpy(row, l, needed);
            break;
        case Layout::Bits2:
            for (int x = 0; x < h.width; ++x)
                Put(row, x, h.palette16[(l[x >> 2] >> (6 - 2 * (x & 3))) & 3]);
            break;
        case Layout::Bits4:
            for (int x = 0; x < h.width; ++x)
                Put(row, x, h.palette16[(l[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]);
            break;
        case Layout::Bits8:
            for (int x = 0; x < h.width; ++x, row += 3) {
                const TRGB c = palette256[l[x]];
                row[0] = c.b;
                row[1] = c.g;
                row[2] = c.r;
            }
            break;
        case Layout::TrueColor:
            InterleavePlanes(l + 2 * bpl, l + bpl, l, row, size_t(h.width));
            break;
        case Layout::Planes16:
            for (int x = 0; x < h.width; ++x) {
                const int shift = 7 - (x & 7);
                const size_t at = size_t(x >> 3);
                int index = 0;
                for (int p = 0; p < 4; ++p)
                    index |= ((l[size_t(p) * bpl + at] >> shift) & 1) << p;
                Put(row, x, h.palette16[size_t(index)]);
            }
            break;
        case Layout::None:
            break;
        }
        written.Set(y + 1);
        if (!complete) {
            // The rows below are cleared.
            IEWarnEndsEarly(progress, "PCX");
            break;
        }
    }
    if (twoColors)
        IESetTwoColors(bitmap, h.palette16[0], h.palette16[1]);
    in.Release();
    return 0;
}

void ReadPcx(const std::string& fileName, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress)
{
    TFileStream file;
    if (!file.Open(fileName, TFileStream::Mode::Read)) {
        progress.Fail("Cannot open the file " + fileName);
        return;
    }
    ReadPcxStream(file, bitmap, file.Size(), false, params, progress);
}

namespace {

#if defined(__x86_64__)
// The bytes of `pairs` that `mask` marks, in order, to `o`.
__attribute__((target("ssse3,popcnt"))) inline void GatherMarked(__m128i pairs, unsigned mask, uint8_t*& o)
{
    const __m128i upper = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8);
    const __m128i order = _mm_add_epi8(
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompress[mask & 255].data())),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompress[(mask >> 8) & 255].data()))),
        upper);
    const __m128i g = _mm_shuffle_epi8(pairs, order);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), g);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + __builtin_popcount(mask & 255)), _mm_srli_si128(g, 8));
    o += __builtin_popcount(mask);
}

// Sixteen bytes a step while seventeen are left: every byte that starts a
// run (of one byte or more) gives its code and its value, a byte of a run
// nothing; the lengths of all runs come from the equal-to-next mask by
// doubling, and the pairs are gathered by shuffles. A step stops before a
// run that goes on past its sixteen bytes; a step that is all one run codes
// that run alone. Returns the bytes coded; `o` moves past the codes.
__attribute__((target("ssse3,popcnt"))) size_t EncodeRunBlocks(const uint8_t* data, size_t n, uint8_t*& coded)
{
    uint8_t* o = coded; // kept in a register, not behind the reference
    size_t i = 0;
    const __m128i high = _mm_set1_epi8(char(0xC0)), one = _mm_set1_epi8(1);
    const __m128i base = _mm_set1_epi8(char(0xC1));
    const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    while (i + 17 <= n) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
        const __m128i equal = _mm_cmpeq_epi8(x, next);
        const unsigned eq = unsigned(_mm_movemask_epi8(equal));
        // The steps' bytes up to the start of a run that goes on past them.
        unsigned take = 16;
        if (eq & 0x8000u) {
            take = 16 - unsigned(__builtin_clz(~(eq << 16)));
            if (take == 0) {
                const uint8_t v = data[i];
                size_t run = 16;
                while (run < 63 && i + run < n && data[i + run] == v)
                    ++run;
                *o++ = uint8_t(0xC0 + run);
                *o++ = v;
                i += run;
                continue;
            }
        }
        // Equal bytes following each byte, by doubling: 0 to 15.
        __m128i follow = _mm_and_si128(equal, one), chain = equal;
        auto step = [&](__m128i followOn, __m128i chainOn) {
            follow = _mm_add_epi8(follow, _mm_and_si128(chain, followOn));
            chain = _mm_and_si128(chain, chainOn);
        };
        step(_mm_srli_si128(follow, 1), _mm_srli_si128(chain, 1));
        step(_mm_srli_si128(follow, 2), _mm_srli_si128(chain, 2));
        step(_mm_srli_si128(follow, 4), _mm_srli_si128(chain, 4));
        step(_mm_srli_si128(follow, 8), _mm_srli_si128(chain, 8));
        const __m128i codes = _mm_add_epi8(base, follow);
        const __m128i inside = _mm_cmpgt_epi8(_mm_set1_epi8(char(take)), places);
        const __m128i starts = _mm_andnot_si128(_mm_slli_si128(equal, 1), inside);
        const __m128i coded =
            _mm_and_si128(starts, _mm_or_si128(equal, _mm_cmpeq_epi8(_mm_max_epu8(x, high), x)));
        GatherMarked(_mm_unpacklo_epi8(codes, x), unsigned(_mm_movemask_epi8(_mm_unpacklo_epi8(coded, starts))), o);
        GatherMarked(_mm_unpackhi_epi8(codes, x), unsigned(_mm_movemask_epi8(_mm_unpackhi_epi8(coded, starts))), o);
        i += take;
    }
    coded = o;
    return i;
}

// The byte pairs of a coder step: codes and values interleaved, for bytes
// 0 to 31 and 32 to 63.
struct CodePairs {
    alignas(64) std::array<std::array<uint8_t, 64>, 2> order;
};
alignas(64) const CodePairs kCodePairs = [] {
    CodePairs t{};
    for (size_t h = 0; h < 2; ++h)
        for (size_t k = 0; k < 32; ++k) {
            t.order[h][2 * k] = uint8_t(32 * h + k);          // the code
            t.order[h][2 * k + 1] = uint8_t(64 + 32 * h + k); // the value
        }
    return t;
}();

// One step of the coder: the first `take` of the 64 bytes `x`, where bit k
// of `eq` tells whether byte k equals the next and no run goes on past
// `take`, coded to `o`. Every byte is in its own place: a byte that starts
// a run gives a code and its value, the others nothing. A run's length less
// one is the number of masks, each the last one shifted along `eq`, that
// still mark its first byte; in photographs runs are short, so a few masked
// additions give every length. Codes and values are interleaved by
// two-source permutes, and the pairs to keep (a start's value always, its
// code where the run is longer than one or the value looks like a code)
// are picked by one compress for each 32 bytes. Whole 64-byte blocks are
// stored unless `exact`, which stores only the coded bytes. Returns the
// end of the codes.
PCX_WIDE __attribute__((always_inline)) inline uint8_t* CodeStep(__m512i x, uint64_t eq, unsigned take, uint8_t* o,
                                                                   bool exact)
{
    const __m512i high = _mm512_set1_epi8(char(0xC0)), base = _mm512_set1_epi8(char(0xC1));
    const __m512i one = _mm512_set1_epi8(1);
    const uint64_t even = 0x5555555555555555ull;
    const uint64_t inside = take == 64 ? ~uint64_t(0) : (uint64_t(1) << take) - 1;
    const uint64_t starts = ((~eq << 1) | 1) & inside;
    const uint64_t withCode = (eq | _mm512_cmpge_epu8_mask(x, high)) & starts;
    // The codes: 0xC1 plus one for every further byte of the run. The masks
    // of runs of at least 2, 3, 4 and 5 bytes are made apart in plain
    // registers; longer runs go round a loop.
    const uint64_t two = eq & starts, three = two & (eq >> 1), four = three & (eq >> 2);
    const uint64_t five = four & (eq >> 3);
    __m512i codes = _mm512_mask_add_epi8(base, two, base, one);
    codes = _mm512_mask_add_epi8(codes, three, codes, one);
    codes = _mm512_mask_add_epi8(codes, four, codes, one);
    codes = _mm512_mask_add_epi8(codes, five, codes, one);
    uint64_t more = five & (eq >> 4);
    for (unsigned j = 5; __builtin_expect(more != 0, 0); ++j) {
        codes = _mm512_mask_add_epi8(codes, more, codes, one);
        more &= eq >> j;
    }
    const uint64_t keep[2] = {
        _pdep_u64(withCode & 0xFFFFFFFFu, even) | _pdep_u64(starts & 0xFFFFFFFFu, ~even),
        _pdep_u64(withCode >> 32, even) | _pdep_u64(starts >> 32, ~even),
    };
    for (size_t h = 0; h < (take > 32 ? 2u : 1u); ++h) {
        const __m512i pairs = _mm512_permutex2var_epi8(codes, LoadTable(kCodePairs.order[h].data()), x);
        const __m512i kept = _mm512_maskz_compress_epi8(keep[h], pairs);
        const unsigned count = unsigned(__builtin_popcountll(keep[h]));
        if (exact)
            _mm512_mask_storeu_epi8(o, count == 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1, kept);
        else
            _mm512_storeu_si512(o, kept);
        o += count;
    }
    return o;
}

// Sixty-four bytes a step, the line's last up to 64 bytes too (read and
// written through masks, so that nothing past the line or the codes is
// touched). A step stops before a run that goes on past its 64 bytes; a
// step that starts with 64 equal bytes codes 63 of them alone. Where
// `ahead` is given, each step asks for the block of it at the step's place,
// so that memory the caller needs next arrives spread over the line.
// Returns the bytes coded: all n.
PCX_WIDE size_t EncodeRunBlocks64(const uint8_t* data, size_t n, uint8_t*& coded, const uint8_t* ahead)
{
    uint8_t* o = coded;
    size_t i = 0;
    while (i + 65 <= n) {
        if (ahead)
            __builtin_prefetch(ahead + i);
        const __m512i x = _mm512_loadu_si512(data + i);
        const uint64_t eq = _mm512_cmpeq_epi8_mask(x, _mm512_loadu_si512(data + i + 1));
        if (eq << 1 == ~uint64_t(0) << 1) {
            // Bytes 0 to 63 alike: the longest run.
            *o++ = 0xFF;
            *o++ = data[i];
            i += 63;
            continue;
        }
        // Up to the start of a run that goes on past the step. Whether one
        // does is asked of the two bytes themselves, and a branch is taken
        // on it (seldom): the next step's place then does not wait for the
        // vector compare.
        unsigned take = 64;
        if (__builtin_expect(data[i + 63] == data[i + 64], 0))
            take = 64 - unsigned(__builtin_clzll(~eq));
        o = CodeStep(x, eq, take, o, false);
        i += take;
    }
    // The last bytes: the line's end ends every run.
    while (i < n) {
        const size_t left = n - i;
        const uint64_t in = left >= 64 ? ~uint64_t(0) : (uint64_t(1) << left) - 1;
        const __m512i x = _mm512_maskz_loadu_epi8(in, data + i);
        const uint64_t eq = _mm512_cmpeq_epi8_mask(x, _mm512_maskz_loadu_epi8(in >> 1, data + i + 1)) & (in >> 1);
        if (eq << 1 == ~uint64_t(0) << 1) {
            *o++ = 0xFF;
            *o++ = data[i];
            i += 63;
            continue;
        }
        o = CodeStep(x, eq, unsigned(left), o, true);
        i = n;
    }
    coded = o;
    return i;
}
#endif

// Room for coding `n` bytes: the longest coding, and room for the last
// 8-byte block.
size_t CodedRoom(size_t n) { return 2 * n + 1 + 8; }

// A contiguous line coded to `out`, which has CodedRoom(n) bytes: bytes
// below 192 and unlike the next go out as they are (looked at eight
// together), the others as run codes. Returns the bytes written. `ahead`,
// where given, is n bytes the caller reads next, fetched while coding.
size_t EncodeContiguousTo(const uint8_t* data, size_t n, uint8_t* const out, const uint8_t* ahead = nullptr)
{
    uint8_t* o = out;
    size_t i = 0;
#if defined(__x86_64__)
    if (IEHasVectors(IEVectors::Avx512)) {
        i = EncodeRunBlocks64(data, n, o, ahead);
    } else if (IEHasVectors(IEVectors::Ssse3)) {
        i = EncodeRunBlocks(data, n, o);
    }
#endif
    while (i < n) {
        // Plain bytes go out eight at a time, those past the stretch
        // written over by what follows.
        for (; i + 9 <= n;) {
            const uint64_t w = Load64(data + i), same = w ^ Load64(data + i + 1);
            const uint64_t equal = (same - 0x0101010101010101ull) & ~same & 0x8080808080808080ull;
            const uint64_t stop = equal | (w & (w << 1) & 0x8080808080808080ull);
            std::memcpy(o, data + i, 8);
            const size_t plain = stop ? size_t(__builtin_ctzll(stop)) >> 3 : 8;
            o += plain;
            i += plain;
            if (stop)
                break;
        }
        // Then byte by byte up to the next stretch of plain bytes.
        const size_t stop = std::min(n, i + 8);
        while (i < stop) {
            const uint8_t v = data[i];
            size_t run = 1;
            while (run < 63 && i + run < n && data[i + run] == v)
                ++run;
            if (run > 1 || v >= 192)
                *o++ = uint8_t(192 + run);
            *o++ = v;
            i += run;
        }
    }
    if (n & 1)
        *o++ = 0;
    return size_t(o - out);
}

void EncodeContiguous(const uint8_t* data, size_t n, std::vector<uint8_t>& out)
{
    const size_t before = out.size();
    out.resize(before + CodedRoom(n));
    out.resize(before + EncodeContiguousTo(data, n, out.data() + before));
}

} // namespace

void PcxEncodeLine(const uint8_t* data, size_t n, size_t stride, std::vector<uint8_t>& out)
{
    if (stride == 1)
        return EncodeContiguous(data, n, out);
    // One sample of every `stride` bytes gathered first.
    thread_local std::vector<uint8_t> plane;
    plane.resize(n);
    for (size_t i = 0; i < n; ++i)
        plane[i] = data[i * stride];
    EncodeContiguous(plane.data(), n, out);
}

void WritePcxStream(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress)
{
    if (bitmap.Empty() || (bitmap.Bits() != 24 && bitmap.Bits() != 1)) {
        progress.Fail("Only 24-bit and 1-bit pictures can be written as PCX");
        return;
    }
    const int width = bitmap.Width(), height = bitmap.Height();
    int depth = params.BitsPerSample == 1 ? 1 : params.BitsPerSample * params.SamplesPerPixel;
    // Depths PCX cannot hold (a 15-bit picture read elsewhere) are written as true colour.
    if (depth != 1 && depth != 4 && depth != 8)
        depth = 24;

    dib::Dib converted;
    const dib::Dib* source = &bitmap;
    TRGB color0{0, 0, 0}, color1{255, 255, 255};
    if (depth == 1) {
        IEGetTwoColors(bitmap, color0, color1);
        if (bitmap.Bits() != 1) {
            if (!IEReduceToTwoColors(bitmap, converted, color0, color1)) {
                IEDitherToBW(bitmap, converted);
                color0 = TRGB{0, 0, 0};
                color1 = TRGB{255, 255, 255};
            }
            source = &converted;
        }
    } else if (bitmap.Bits() != 24) {
        if (!IECopyTo24(bitmap, converted)) {
            progress.Fail("The picture cannot be converted for PCX");
            return;
        }
        source = &converted;
    }

    uint8_t header[kHeaderSize] = {};
    header[0] = 10;
    header[1] = uint8_t(params.PCX_Version);
    const bool rle = params.PCX_Compression != ioPCX_UNCOMPRESSED;
    header[2] = rle ? 1 : 0;
    Put16(header + 8, unsigned(width - 1));
    Put16(header + 10, unsigned(height - 1));
    // 0 dots per inch: the picture has no resolution.
    Put16(header + 12, params.DpiKnown ? unsigned(params.DpiX) & 0xFFFF : 0);
    Put16(header + 14, params.DpiKnown ? unsigned(params.DpiY) & 0xFFFF : 0);
    Put16(header + 68, 1);

    std::array<TRGB, 256> palette{};
    std::unique_ptr<TIEQuantizer> quantizer;
    size_t bpl = 0;
    int planes = 1;
    switch (depth) {
    case 1:
        header[3] = 1;
        bpl = size_t(width + 7) / 8;
        palette[0] = color0;
        palette[1] = color1;
        break;
    case 4:
        header[3] = 4;
        bpl = size_t(width + 1) / 2;
        quantizer = std::make_unique<TIEQuantizer>(*source, palette.data(), 15, 16, -1, 0);
        break;
    case 8:
        header[3] = 8;
        bpl = size_t(width);
        quantizer = std::make_unique<TIEQuantizer>(*source, palette.data(), 255, 256, -1, 0);
        break;
    default:
        header[3] = 8;
        planes = 3;
        bpl = size_t(width);
        Put16(header + 68, 0);
        break;
    }
    if (depth <= 4)
        for (size_t i = 0; i < 16; ++i) {
            header[16 + i * 3] = palette[i].r;
            header[16 + i * 3 + 1] = palette[i].g;
            header[16 + i * 3 + 2] = palette[i].b;
        }
    const size_t pixelBytes = bpl;
    bpl += bpl & 1;
    header[65] = uint8_t(planes);
    Put16(header + 66, unsigned(bpl));
    if (!stream.WriteExact(header, kHeaderSize)) {
        progress.Fail("The PCX file cannot be written");
        return;
    }

    auto index = [&](const uint8_t* p) {
        return uint8_t(std::max(0, quantizer->GetRGBIndex(TRGB{p[0], p[1], p[2]})));
    };
    std::vector<uint8_t> line(bpl), planes3(depth == 24 ? 3 * bpl : 0);
    // A line's coded planes, never cleared first: each line writes what it sends.
    const std::unique_ptr<uint8_t[]> out(new uint8_t[size_t(planes) * CodedRoom(bpl)]);
    // Written at the end of a stream that keeps its bytes in memory, each
    // plane is coded straight into the stream's room for it and the unused
    // end given back, which saves copying every coded byte once more.
    bool inPlace = rle && stream.Position() == stream.Size();
    progress.Factor = 100.0 / height;
    for (int y = 0; y < height; ++y) {
        progress.Report(int(y * progress.Factor));
        if (progress.Aborted())
            return;
        const uint8_t* row = source->ViewRow(y);
        // True-colour rows are fetched while the coder runs (below).
        if (y + 1 < height && depth != 24)
            IEPrefetchRowStart(source->ViewRow(y + 1), source->Stride());
        uint8_t* o = out.get();
        const uint8_t* ahead = nullptr;
        auto emit = [&](const uint8_t* data) {
            if (rle) {
                if (inPlace) {
                    if (uint8_t* room = stream.WriteRoom(CodedRoom(bpl))) {
                        stream.GiveBack(CodedRoom(bpl) - EncodeContiguousTo(data, pixelBytes, room, ahead));
                        return;
                    }
                    // The stream takes bytes only through Write: this plane
                    // and every one after it go through `out`, in order.
                    inPlace = false;
                }
                o += EncodeContiguousTo(data, pixelBytes, o, ahead);
                return;
            }
            std::memcpy(o, data, pixelBytes);
            std::memset(o + pixelBytes, 0, bpl - pixelBytes);
            o += bpl;
        };
        switch (depth) {
        case 1:
            emit(row);
            break;
        case 4:
            std::fill(line.begin(), line.end(), 0);
            for (int x = 0; x < width; ++x)
                line[size_t(x >> 1)] |= uint8_t(index(row + size_t(x) * 3) << ((x & 1) ? 0 : 4));
            emit(line.data());
            break;
        case 8:
            for (int x = 0; x < width; ++x)
                line[size_t(x)] = index(row + size_t(x) * 3);
            emit(line.data());
            break;
        default:
            // The three planes apart first, each then coded whole.
            SplitPlanes(row, size_t(width), planes3.data() + 2 * bpl, planes3.data() + bpl, planes3.data());
            // The next row is fetched while this one is coded, a third
            // with each plane and a block with each step of the coder, so
            // that the fetches do not queue up at once.
            for (size_t p = 0; p < 3; ++p) {
                ahead = y + 1 < height ? source->ViewRow(y + 1) + p * size_t(width) : nullptr;
                emit(planes3.data() + p * bpl);
            }
            break;
        }
        if (!stream.WriteExact(out.get(), size_t(o - out.get()))) {
            progress.Fail("The PCX file cannot be written");
            return;
        }
    }
    if (depth == 8) {
        uint8_t tail[1 + kPaletteSize];
        tail[0] = 12;
        for (size_t i = 0; i < 256; ++i) {
            tail[1 + i * 3] = palette[i].r;
            tail[2 + i * 3] = palette[i].g;
            tail[3 + i * 3] = palette[i].b;
        }
        if (!stream.WriteExact(tail, sizeof tail))
            progress.Fail("The PCX file cannot be written");
    }
}

void WritePcx(const std::string& fileName, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress)
{
    TFileStream file;
    if (!file.Open(fileName, TFileStream::Mode::Create)) {
        progress.Fail("Cannot create the file " + fileName);
        return;
    }
    WritePcxStream(file, bitmap, params, progress);
}

} // namespace imageio
