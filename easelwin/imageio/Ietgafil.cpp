#include "Ietgafil.h"

#include "Ieutils.h"
#include "Neurquant.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace imageio {

namespace {

constexpr size_t kHeaderSize = 18;
constexpr size_t kExtensionSize = 495;
constexpr size_t kFooterSize = 26;
constexpr char kSignature[] = "TRUEVISION-XFILE.";

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) { return uint32_t(Get16(p)) | (uint32_t(Get16(p + 2)) << 16); }
void Put16(uint8_t* p, unsigned v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void Put32(uint8_t* p, uint32_t v) { Put16(p, v); Put16(p + 2, v >> 16); }

bool ValidType(uint8_t type) { return (type >= 1 && type <= 3) || (type >= 9 && type <= 11); }
bool ValidDepth(uint8_t depth)
{
    return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// ---- dates as the parameters keep them: days since 30 December 1899 ----
using namespace std::chrono;
constexpr sys_days kEpoch = sys_days(year(1899) / December / 30);

double Today() { return double((floor<days>(system_clock::now()) - kEpoch).count()); }

bool EncodeDate(int y, int m, int d, int hh, int mm, int ss, double& out)
{
    const year_month_day ymd{year(y), month(unsigned(m)), day(unsigned(d))};
    if (!ymd.ok() || hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59)
        return false;
    out = double((sys_days(ymd) - kEpoch).count()) + (hh * 3600 + mm * 60 + ss) / 86400.0;
    return true;
}

void DecodeDate(double value, int& y, int& m, int& d, int& hh, int& mm, int& ss)
{
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        value = 0;
    const double whole = std::floor(value);
    const year_month_day ymd{kEpoch + days(int64_t(whole))};
    y = int(ymd.year());
    m = int(unsigned(ymd.month()));
    d = int(unsigned(ymd.day()));
    int seconds = int(std::lround((value - whole) * 86400.0));
    seconds = std::min(seconds, 86399);
    hh = seconds / 3600;
    mm = seconds / 60 % 60;
    ss = seconds % 60;
}

std::string ZeroText(const uint8_t* p, size_t max)
{
    size_t n = 0;
    while (n < max && p[n])
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Bytes of the picture through a buffer, or straight from the stream's
// memory where it is mapped; past the end of the data every byte reads as 0.
class BufferedReader {
public:
    BufferedReader(TStream& stream, int64_t end) : stream_(stream), end_(end)
    {
        size_t count = 0;
        const uint8_t* map = stream.Mapped(stream.Position(), count);
        if (map) {
            data_ = map;
            count_ = size_t(std::clamp<int64_t>(end - stream.Position(), 0, int64_t(count)));
            mapped_ = true;
        } else {
            buffer_ = std::make_unique_for_overwrite<uint8_t[]>(kBufferSize);
            data_ = buffer_.get();
        }
    }
    uint8_t Byte()
    {
        if (pos_ == count_ && !Refill())
            return 0;
        return data_[pos_++];
    }
    // `n` bytes in one piece, as Byte() would give them one by one.
    void Bytes(uint8_t* out, size_t n)
    {
        while (n > 0) {
            if (pos_ == count_ && !Refill()) {
                std::memset(out, 0, n);
                return;
            }
            const size_t k = std::min(n, count_ - pos_);
            std::memcpy(out, data_ + pos_, k);
            pos_ += k;
            out += k;
            n -= k;
        }
    }
    uint16_t Word()
    {
        const uint8_t lo = Byte();
        return uint16_t(lo | (Byte() << 8));
    }
    void Skip(size_t n)
    {
        while (n--)
            Byte();
    }
    // The bytes at hand (at least `least` of them unless the data ends
    // first), to be decoded in place; Advance() consumes what was used.
    const uint8_t* Window(size_t least, size_t& count)
    {
        if (count_ - pos_ < least && !mapped_ && !ended_) {
            std::memmove(buffer_.get(), data_ + pos_, count_ - pos_);
            count_ -= pos_;
            pos_ = 0;
            const int64_t left = std::max<int64_t>(0, end_ - stream_.Position());
            const size_t got = stream_.Read(buffer_.get() + count_, size_t(std::min<int64_t>(int64_t(kBufferSize - count_), left)));
            count_ += got;
        }
        count = count_ - pos_;
        return data_ + pos_;
    }
    void Advance(size_t n) { pos_ += n; }
    // Whether a byte was asked for past the end of the data.
    bool Ended() const { return ended_; }

private:
    static constexpr size_t kBufferSize = 8192;

    bool Refill()
    {
        if (mapped_) {
            ended_ = true;
            return false;
        }
        const int64_t left = std::max<int64_t>(0, end_ - stream_.Position());
        count_ = stream_.Read(buffer_.get(), size_t(std::min<int64_t>(int64_t(kBufferSize), left)));
        pos_ = 0;
        ended_ = ended_ || count_ == 0;
        return count_ > 0;
    }

    TStream& stream_;
    int64_t end_;
    std::unique_ptr<uint8_t[]> buffer_;
    const uint8_t* data_ = nullptr;
    bool mapped_ = false;
    size_t count_ = 0, pos_ = 0;
    bool ended_ = false;
};

// Five bits to eight with the high bits repeated below them, so that 31 is
// 255 (white stays white), not 248.
uint8_t Widen5(unsigned v)
{
    v &= 31;
    return uint8_t(v << 3 | v >> 2);
}

TRGB From16(uint16_t v) { return TRGB{Widen5(v), Widen5(v >> 5), Widen5(v >> 10)}; }

TRGB ReadPixel(BufferedReader& in, int depth, const std::array<TRGB, 256>& palette)
{
    switch (depth) {
    case 8:
        return palette[in.Byte()];
    case 16:
        return From16(in.Word());
    case 24: {
        TRGB c;
        c.b = in.Byte();
        c.g = in.Byte();
        c.r = in.Byte();
        return c;
    }
    default: {
        TRGB c;
        c.b = in.Byte();
        c.g = in.Byte();
        c.r = in.Byte();
        in.Byte();
        return c;
    }
    }
}

void PutPixel(uint8_t* row, int x, TRGB c)
{
    uint8_t* p = row + size_t(x) * 3;
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

constexpr size_t kLongestPacket = 1 + 128 * 3;

// Packets of 24-bit pixels from `p` into `row` from pixel `x`, while a
// whole packet of the longest kind is in the data, the packet ends by pixel
// `last` and there is room for 128 pixels up to pixel `room`: a raw packet
// is copied in one fixed-size block (the pixels beyond it are written over
// by the packets that follow), a run filled likewise. Returns where it
// stopped.
const uint8_t* DecodeWholePacketsBytes(const uint8_t* p, const uint8_t* end, uint8_t* row, int& xOut, int last, int room)
{
    int x = xOut; // in a register: the row's bytes could alias it
    while (room - x >= 128 && size_t(end - p) >= kLongestPacket && x + (p[0] & 127) + 1 <= last) {
        const uint8_t h = *p++;
        const int k = (h & 127) + 1;
        uint8_t* o = row + size_t(x) * 3;
        if (h & 128) {
            const uint8_t b = p[0], g = p[1], r = p[2];
            p += 3;
            for (int i = 0; i < k; ++i, o += 3) {
                o[0] = b;
                o[1] = g;
                o[2] = r;
            }
        } else {
            // Most raw packets are short: a small block does for them.
            if (k <= 16)
                std::memcpy(o, p, 16 * 3);
            else
                std::memcpy(o, p, 128 * 3);
            p += size_t(k) * 3;
        }
        x += k;
    }
    xOut = x;
    return p;
}

#if defined(__x86_64__)
// The same without a branch between raw packets and runs up to sixteen
// pixels: both kinds make the same three vectors, a run's by repeating
// its pixel with shuffles.
__attribute__((target("ssse3"))) const uint8_t* DecodeWholePacketsShuffled(const uint8_t* p, const uint8_t* end,
                                                                          uint8_t* row, int& xOut, int last, int room)
{
    int x = xOut; // in a register: the row's bytes could alias it
    const __m128i repeat0 = _mm_setr_epi8(0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0);
    const __m128i repeat1 = _mm_setr_epi8(1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1);
    const __m128i repeat2 = _mm_setr_epi8(2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2);
    while (room - x >= 128 && size_t(end - p) >= kLongestPacket && x + int(p[0] & 127) + 1 <= last) {
        const unsigned h = p[0];
        const unsigned k = (h & 127) + 1;
        const bool run = h & 128;
        __m128i* o = reinterpret_cast<__m128i*>(row + size_t(x) * 3);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 17));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 33));
        const __m128i isRun = _mm_set1_epi8(char(run ? 0xFF : 0));
        const __m128i v0 = _mm_shuffle_epi8(a, repeat0), v1 = _mm_shuffle_epi8(a, repeat1),
                      v2 = _mm_shuffle_epi8(a, repeat2);
        _mm_storeu_si128(o, _mm_or_si128(_mm_and_si128(isRun, v0), _mm_andnot_si128(isRun, a)));
        _mm_storeu_si128(o + 1, _mm_or_si128(_mm_and_si128(isRun, v1), _mm_andnot_si128(isRun, b)));
        _mm_storeu_si128(o + 2, _mm_or_si128(_mm_and_si128(isRun, v2), _mm_andnot_si128(isRun, c)));
        // Longer packets sixteen pixels a step (a string copy's start-up
        // costs more than the copy of a few hundred bytes).
        for (unsigned i = 16; i < k; i += 16) {
            o += 3;
            const __m128i* from = reinterpret_cast<const __m128i*>(p + 1 + 3 * i);
            _mm_storeu_si128(o, _mm_or_si128(_mm_and_si128(isRun, v0), _mm_andnot_si128(isRun, _mm_loadu_si128(from))));
            _mm_storeu_si128(o + 1,
                             _mm_or_si128(_mm_and_si128(isRun, v1), _mm_andnot_si128(isRun, _mm_loadu_si128(from + 1))));
            _mm_storeu_si128(o + 2,
                             _mm_or_si128(_mm_and_si128(isRun, v2), _mm_andnot_si128(isRun, _mm_loadu_si128(from + 2))));
        }
        p += 1 + (run ? 3 : 3 * k);
        x += int(k);
    }
    xOut = x;
    return p;
}

// The same 32 pixels a step, with 32-byte vectors.
__attribute__((target("avx2"))) const uint8_t* DecodeWholePacketsWide(const uint8_t* p, const uint8_t* end,
                                                                     uint8_t* row, int& xOut, int last, int room)
{
    int x = xOut; // in a register: the row's bytes could alias it
    // A run's pixel repeated over 96 bytes: the three vectors' byte orders.
    const __m256i repeat0 = _mm256_setr_epi8(0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2,
                                             0, 1, 2, 0, 1, 2, 0, 1);
    const __m256i repeat1 = _mm256_setr_epi8(2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1,
                                             2, 0, 1, 2, 0, 1, 2, 0);
    const __m256i repeat2 = _mm256_setr_epi8(1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0,
                                             1, 2, 0, 1, 2, 0, 1, 2);
    while (room - x >= 128 && size_t(end - p) >= kLongestPacket && x + int(p[0] & 127) + 1 <= last) {
        const unsigned h = p[0];
        const unsigned k = (h & 127) + 1;
        const bool run = h & 128;
        __m256i* o = reinterpret_cast<__m256i*>(row + size_t(x) * 3);
        const __m256i first =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)));
        const __m256i isRun = _mm256_set1_epi8(char(run ? 0xFF : 0));
        const __m256i same0 = _mm256_shuffle_epi8(first, repeat0), same1 = _mm256_shuffle_epi8(first, repeat1),
                      same2 = _mm256_shuffle_epi8(first, repeat2);
        unsigned i = 0;
        do {
            const __m256i* from = reinterpret_cast<const __m256i*>(p + 1 + 3 * i);
            _mm256_storeu_si256(o, _mm256_blendv_epi8(_mm256_loadu_si256(from), same0, isRun));
            _mm256_storeu_si256(o + 1, _mm256_blendv_epi8(_mm256_loadu_si256(from + 1), same1, isRun));
            _mm256_storeu_si256(o + 2, _mm256_blendv_epi8(_mm256_loadu_si256(from + 2), same2, isRun));
            o += 3;
            i += 32;
        } while (i < k);
        p += 1 + (run ? 3 : 3 * k);
        x += int(k);
    }
    xOut = x;
    return p;
}

// One packet at `p` to pixel `x` of `row`: runs and raw pixels each the
// way they are (which kind comes next follows a pattern the processor
// learns, and a run's next header is then known before its bytes are
// read). `repeat` holds the orders that repeat a pixel from its byte 0, 1
// and 2.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2"), always_inline)) inline void
DecodePacketWide(const uint8_t*& p, uint8_t* row, int& x, const __m512i* repeat)
{
    const unsigned h = p[0];
    const unsigned k = (h & 127) + 1;
    uint8_t* o = row + size_t(x) * 3;
    // The bytes ahead are asked for by the packets that move the most of
    // them (raw ones and long runs): a short run moves on by a few bytes.
    auto ahead = [o, p] {
        __builtin_prefetch(o + 2048, 1);
        __builtin_prefetch(p + 2048);
    };
    if (h & 128) {
        if (k <= 5) {
            // Most runs are of two or three pixels: one small block does
            // (the test is learnt: a picture's runs are mostly short or
            // mostly long).
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                             _mm_shuffle_epi8(a, _mm_setr_epi8(0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0)));
        } else {
            ahead();
            const __m512i a = _mm512_loadu_si512(p + 1);
            _mm512_storeu_si512(o, _mm512_maskz_permutexvar_epi8(~__mmask64(0), repeat[0], a));
            _mm512_storeu_si512(o + 64, _mm512_maskz_permutexvar_epi8(~__mmask64(0), repeat[1], a));
            for (unsigned at = 128; at < 3 * k; at += 64)
                _mm512_storeu_si512(o + at, _mm512_maskz_permutexvar_epi8(~__mmask64(0), repeat[at % 3], a));
        }
        p += 4;
    } else {
        ahead();
        _mm512_storeu_si512(o, _mm512_loadu_si512(p + 1));
        _mm512_storeu_si512(o + 64, _mm512_loadu_si512(p + 65));
        for (unsigned at = 128; at < 3 * k; at += 64)
            _mm512_storeu_si512(o + at, _mm512_loadu_si512(p + 1 + at));
        // h is k - 1 here: the next header straight from it.
        p += 4 + 3 * size_t(h);
    }
    x += int(k);
}

// The same 128 bytes (42 pixels) a step with 64-byte vectors, a run's
// pixel repeated by byte permutes.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2")))
const uint8_t* DecodeWholePacketsBlocks(const uint8_t* p, const uint8_t* end, uint8_t* row, int& xOut, int last,
                                        int room)
{
    int x = xOut; // in a register: the row's bytes could alias it
    // The pixel's bytes over 64 bytes that start at byte 0, 1 or 2 of it.
    __m512i repeat[3];
    for (int phase = 0; phase < 3; ++phase) {
        alignas(64) uint8_t order[64];
        for (int i = 0; i < 64; ++i)
            order[i] = uint8_t((i + phase) % 3);
        repeat[phase] = _mm512_load_si512(order);
    }
    // While no packet can reach `last` or the room's end, none is asked;
    // then packet by packet.
    const int safe = std::min(last, room) - 128;
    if (end - p >= ptrdiff_t(kLongestPacket)) {
        const uint8_t* const stop = end - kLongestPacket;
        while (x <= safe && p <= stop)
            DecodePacketWide(p, row, x, repeat);
    }
    while (room - x >= 128 && size_t(end - p) >= kLongestPacket && x + int(p[0] & 127) + 1 <= last)
        DecodePacketWide(p, row, x, repeat);
    xOut = x;
    return p;
}
#endif

const uint8_t* DecodeWholePackets(const uint8_t* p, const uint8_t* end, uint8_t* row, int& x, int last, int room)
{
#if defined(__x86_64__)
    if (IEHasVectors(IEVectors::Avx512))
        return DecodeWholePacketsBlocks(p, end, row, x, last, room);
    if (IEHasVectors(IEVectors::Avx2))
        return DecodeWholePacketsWide(p, end, row, x, last, room);
    if (IEHasVectors(IEVectors::Ssse3))
        return DecodeWholePacketsShuffled(p, end, row, x, last, room);
#endif
    return DecodeWholePacketsBytes(p, end, row, x, last, room);
}

// The packet a row ended inside: older writers let packets run across the
// end of a row, and the rest belongs to the start of the next.
struct PendingPacket {
    int left = 0;
    bool run = false;
    TRGB colour;
};

// Room for the end of a row decoded apart: up to 127 pixels, and the
// blocks' overrun (up to 128 pixels).
constexpr int kRowEndPixels = 256;
constexpr size_t kRowEndBytes = kRowEndPixels * 3;

// One row of 24-bit pixels (blue, green, red) at 8 bits and more; `rowEnd`
// holds kRowEndBytes.
void DecodeRow(BufferedReader& in, bool rle, int depth, int width, const std::array<TRGB, 256>& palette,
               uint8_t* row, uint8_t* rowEnd, PendingPacket& pending)
{
    int x = 0;
    // Stored 24-bit pixels are already the picture's bytes.
    if (!rle && depth == 24) {
        in.Bytes(row, size_t(width) * 3);
        return;
    }
    if (!rle) {
        for (; x < width; ++x)
            PutPixel(row, x, ReadPixel(in, depth, palette));
        return;
    }
    while (x < width) {
        if (depth == 24 && pending.left == 0 && width - x >= 128) {
            // Whole packets with room for the longest one in the row and
            // the data, in fixed-size blocks.
            size_t n = 0;
            const uint8_t* const from = in.Window(kLongestPacket, n);
            const uint8_t* const p = DecodeWholePackets(from, from + n, row, x, width, width);
            in.Advance(size_t(p - from));
            if (p != from)
                continue;
        }
        if (depth == 24 && pending.left == 0 && width - x < 128) {
            // The row's last packets the same way, apart (the blocks would
            // write past the row), as far as they end inside it.
            size_t n = 0;
            const uint8_t* const from = in.Window(kLongestPacket, n);
            int done = 0;
            const uint8_t* const p = DecodeWholePackets(from, from + n, rowEnd, done, width - x, kRowEndPixels);
            in.Advance(size_t(p - from));
            std::memcpy(row + size_t(x) * 3, rowEnd, size_t(done) * 3);
            x += done;
            if (x == width)
                break;
        }
        if (pending.left == 0) {
            const uint8_t h = in.Byte();
            pending.left = (h & 127) + 1;
            pending.run = h & 128;
            if (pending.run)
                pending.colour = ReadPixel(in, depth, palette);
        }
        const int n = std::min(pending.left, width - x);
        if (pending.run) {
            for (int k = 0; k < n; ++k)
                PutPixel(row, x++, pending.colour);
        } else if (depth == 24) {
            in.Bytes(row + size_t(x) * 3, size_t(n) * 3);
            x += n;
        } else {
            for (int k = 0; k < n; ++k)
                PutPixel(row, x++, ReadPixel(in, depth, palette));
        }
        pending.left -= n;
        if (in.Ended()) {
            std::memset(row + size_t(x) * 3, 0, size_t(width - x) * 3);
            return;
        }
    }
}

// 1 bit: the row as it is stored (8 pixels a byte, first in the high bit).
// 4 bits: two palette indexes a byte, the first in the high half.
void DecodePackedRow(BufferedReader& in, int depth, int width, const std::array<TRGB, 256>& palette,
                     uint8_t* row)
{
    if (depth == 1) {
        for (int i = 0; i < (width + 7) / 8; ++i)
            row[i] = in.Byte();
        return;
    }
    for (int x = 0; x < width; x += 2) {
        const uint8_t b = in.Byte();
        PutPixel(row, x, palette[b >> 4]);
        if (x + 1 < width)
            PutPixel(row, x + 1, palette[b & 15]);
    }
}

void MirrorRow(uint8_t* row, int width, int bits)
{
    if (bits == 24) {
        for (int a = 0, b = width - 1; a < b; ++a, --b)
            std::swap_ranges(row + size_t(a) * 3, row + size_t(a) * 3 + 3, row + size_t(b) * 3);
        return;
    }
    std::vector<uint8_t> copy(row, row + (width + 7) / 8);
    std::fill(row, row + copy.size(), 0);
    for (int x = 0; x < width; ++x) {
        const int from = width - 1 - x;
        if ((copy[size_t(from >> 3)] >> (7 - (from & 7))) & 1)
            row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
}

void ReadExtension(TStream& stream, int64_t start, int64_t end, TIOParamsVals& params)
{
    if (end - start < int64_t(kFooterSize))
        return;
    uint8_t footer[kFooterSize];
    if (!stream.Seek(end - int64_t(kFooterSize)) || !stream.ReadExact(footer, kFooterSize))
        return;
    if (ZeroText(footer + 8, 18) != kSignature)
        return;
    const uint32_t offset = Get32(footer);
    if (offset == 0 || int64_t(offset) + int64_t(kExtensionSize) > end - start)
        return;
    uint8_t ext[kExtensionSize];
    if (!stream.Seek(start + int64_t(offset)) || !stream.ReadExact(ext, kExtensionSize))
        return;
    params.TGA_Author = ZeroText(ext + 2, 41);
    const int month = Get16(ext + 367), dayOf = Get16(ext + 369), yearOf = Get16(ext + 371);
    double date = 0;
    if (month && dayOf && yearOf &&
        EncodeDate(yearOf, month, dayOf, Get16(ext + 373), Get16(ext + 375), Get16(ext + 377), date))
        params.TGA_Date = date;
    params.TGA_JobName = ZeroText(ext + 379, 41);
    params.TGA_Background = TRGB{ext[473], ext[472], ext[471]};
    if (Get16(ext + 474) && Get16(ext + 476))
        params.TGA_AspectRatio = double(Get16(ext + 474)) / Get16(ext + 476);
    if (Get16(ext + 478) && Get16(ext + 480))
        params.TGA_Gamma = double(Get16(ext + 478)) / Get16(ext + 480);
}

} // namespace

bool TryTGA(TStream& stream)
{
    const int64_t start = stream.Position();
    uint8_t h[kHeaderSize];
    bool ok = stream.ReadExact(h, kHeaderSize) && ValidType(h[2]) && ValidDepth(h[16]);
    // A portable anymap ("P5 ...") can pass the header test by chance.
    if (ok && h[0] == 'P' && h[1] >= '2' && h[1] <= '6')
        ok = !(h[2] == ' ' || h[2] == '#' || h[2] == '\n');
    stream.Seek(start);
    return ok;
}

int ReadTGAStream(TStream& stream, dib::Dib& bitmap, int64_t size, bool paramsOnly, TIOParamsVals& params,
                  TProgressRec& progress)
{
    const int64_t start = stream.Position();
    const int64_t end = size > 0 ? std::min(stream.Size(), start + size) : stream.Size();

    params.TGA_Author.clear();
    params.TGA_JobName.clear();
    params.TGA_Date = Today();
    params.TGA_Background = TRGB{};
    params.TGA_AspectRatio = 1.0;
    params.TGA_Gamma = 2.2;
    ReadExtension(stream, start, end, params);

    stream.Seek(start);
    BufferedReader in(stream, end);
    uint8_t h[kHeaderSize];
    for (uint8_t& b : h)
        b = in.Byte();
    params.TGA_XPos = Get16(h + 8);
    params.TGA_YPos = Get16(h + 10);
    const uint8_t type = h[2], depth = h[16], descriptor = h[17];
    if (!ValidType(type) || !ValidDepth(depth)) {
        progress.Fail("The file is not a TGA picture");
        return 0;
    }
    const bool rle = type >= 9;
    if (rle && depth < 8) {
        progress.Fail("Run-length coded TGA pictures of fewer than 8 bits cannot be read");
        return 0;
    }
    std::string id(h[0], '\0');
    for (char& c : id)
        c = char(in.Byte());
    params.TGA_ImageID = ZeroText(reinterpret_cast<const uint8_t*>(id.data()), id.size());

    std::array<TRGB, 256> palette{};
    for (int r = 0; r < 8; ++r)
        for (int g = 0; g < 8; ++g)
            for (int b = 0; b < 4; ++b)
                palette[size_t(r * 32 + g * 4 + b)] =
                    TRGB{uint8_t(b * 64 + 60), uint8_t(g * 32 + 28), uint8_t(r * 32 + 28)};
    const unsigned mapFirst = Get16(h + 3), mapLength = Get16(h + 5), mapEntry = h[7];
    if (h[1] == 1) {
        if (mapEntry != 15 && mapEntry != 16 && mapEntry != 24 && mapEntry != 32) {
            progress.Fail("The TGA colour map has entries of an unknown size");
            return 0;
        }
        for (unsigned i = 0; i < mapLength; ++i) {
            TRGB c;
            if (mapEntry <= 16) {
                c = From16(in.Word());
            } else {
                c.b = in.Byte();
                c.g = in.Byte();
                c.r = in.Byte();
                if (mapEntry == 32)
                    in.Byte();
            }
            if (mapFirst + i < 256)
                palette[mapFirst + i] = c;
        }
        params.FreeColorMap();
        params.SetColorMap(palette.data(), int(std::min(mapLength, 256u)));
        params.TGA_GrayLevel = false;
    } else if (depth == 8) {
        for (size_t i = 0; i < 256; ++i)
            palette[i] = TRGB{uint8_t(i), uint8_t(i), uint8_t(i)};
        params.TGA_GrayLevel = true;
    } else if (depth == 1) {
        palette[0] = TRGB{0, 0, 0};
        palette[1] = TRGB{255, 255, 255};
    }
    params.TGA_Compressed = rle;

    const int width = Get16(h + 12), height = Get16(h + 14);
    params.Width = width;
    params.Height = height;
    params.DpiX = gSystemDPIX;
    params.DpiY = gSystemDPIY;
    params.DpiKnown = false;
    switch (depth) {
    case 1: params.BitsPerSample = 1; params.SamplesPerPixel = 1; break;
    case 4: params.BitsPerSample = 4; params.SamplesPerPixel = 1; break;
    case 8: params.BitsPerSample = 8; params.SamplesPerPixel = 1; break;
    case 16: params.BitsPerSample = 5; params.SamplesPerPixel = 3; break;
    case 24: params.BitsPerSample = 8; params.SamplesPerPixel = 3; break;
    default: params.BitsPerSample = 8; params.SamplesPerPixel = 4; break;
    }
    if (paramsOnly)
        return 0;
    const int64_t mapBytes = h[1] == 1 ? int64_t(mapLength) * ((mapEntry + 7) / 8) : 0;
    const int64_t present = end - start - int64_t(kHeaderSize) - h[0] - mapBytes;
    const int64_t pixels = int64_t(width) * height, pixelBytes = depth / 8;
    // A run packet of a count byte and one pixel stands for up to 128 pixels.
    const bool enough = rle ? IEDataCanHold(present, (128 + pixelBytes) / (1 + pixelBytes), pixels)
                            : IEDataCanHold(present, kIEPlainShare, (pixels * depth + 7) / 8);
    if (!enough) {
        progress.Fail("The TGA file is far too short for the picture it claims");
        return 0;
    }
    const int bits = depth == 1 ? 1 : 24;
    if (!IECreatePictureForOverwrite(bitmap, width, height, bits)) {
        progress.Fail(IETooLarge("The TGA picture", width, height));
        return 0;
    }
    if (bits == 1)
        bitmap.Palette() = {dib::RGBQuad{palette[0].b, palette[0].g, palette[0].r, 0},
                            dib::RGBQuad{palette[1].b, palette[1].g, palette[1].r, 0}};

    std::vector<uint8_t> row(size_t(width) * 3 + 8), rowEnd(kRowEndBytes);
    const size_t rowBytes = bits == 1 ? size_t(width + 7) / 8 : size_t(width) * 3;
    const bool topDown = descriptor & 0x20;
    IERowsWritten written(bitmap, topDown);
    progress.Factor = 100.0 / height;
    progress.Count = 0;
    PendingPacket pending;
    for (int i = 0; i < height; ++i) {
        if (depth < 8)
            DecodePackedRow(in, depth, width, palette, row.data());
        // Rows of 24-bit pixels are decoded where they go.
        uint8_t* const dest = topDown ? bitmap.ViewRow(i) : bitmap.Row(i);
        if (topDown && i + 1 < height)
            IEPrefetchRowStart(bitmap.ViewRow(i + 1), bitmap.Stride());
        uint8_t* const out = depth < 8 ? row.data() : dest;
        if (depth >= 8)
            DecodeRow(in, rle, depth, width, palette, out, rowEnd.data(), pending);
        if (descriptor & 0x10)
            MirrorRow(out, width, bits);
        if (out != dest)
            std::memcpy(dest, out, rowBytes);
        written.Set(i + 1);
        ++progress.Count;
        progress.Report(int(progress.Count * progress.Factor));
        if (progress.Aborted())
            return 0;
        if (in.Ended())
            break; // the rows not reached are cleared
    }
    if (in.Ended())
        IEWarnEndsEarly(progress, "TGA");
    return 0;
}

namespace {

// A pixel of 1 to 4 bytes as one number, for comparing.
uint32_t PixelAt(const uint8_t* row, int i, size_t pb)
{
    const uint8_t* p = row + size_t(i) * pb;
    uint32_t v = p[0];
    for (size_t k = 1; k < pb; ++k)
        v |= uint32_t(p[k]) << (8 * k);
    return v;
}

// The first i in [from, last) at which pixel i equals pixel i + 1, or last.
int NextRepeat(const uint8_t* row, int from, int last, size_t pb)
{
    int i = from;
#if defined(__SSE2__)
    if (pb == 3) {
        // Five pixel pairs a step: 16 bytes against the same shifted by a pixel.
        for (; i + 6 <= last; i += 5) {
            const uint8_t* p = row + size_t(i) * 3;
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3));
            const unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
            const unsigned same = m & (m >> 1) & (m >> 2) & 0x1249u;
            if (same)
                return i + __builtin_ctz(same) / 3;
        }
    }
#endif
    if (i < last) {
        uint32_t here = PixelAt(row, i, pb);
        for (; i < last; ++i) {
            const uint32_t next = PixelAt(row, i + 1, pb);
            if (next == here)
                return i;
            here = next;
        }
    }
    return last;
}

// Bit i of `bits` set where 24-bit pixel i equals pixel i + 1, for the
// pixels before `last`; sixteen pixels a step while seventeen are there.
void EqualNextBytes(const uint8_t* row, size_t from, size_t last, uint64_t* bits)
{
    for (size_t i = from; i < last; ++i)
        if (std::memcmp(row + 3 * i, row + 3 * i + 3, 3) == 0)
            bits[i >> 6] |= uint64_t(1) << (i & 63);
}

#if defined(__x86_64__)
__attribute__((target("ssse3"))) void EqualNextShuffled(const uint8_t* row, size_t last, uint64_t* bits)
{
    // For byte plane p and input vector k: byte j takes byte 3 j + p - 16 k.
    // Fetched once: the masks live behind a call.
    __m128i masks[9];
    for (int k = 0; k < 9; ++k)
        masks[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(IEPlaneGatherMask(k)));
    auto mask = [&masks](int k) { return masks[k]; };
    size_t i = 0;
    for (; i + 17 <= last + 1; i += 16) {
        const uint8_t* p = row + 3 * i;
        // Rows are read from the bottom of memory up: the hardware's own
        // prefetch starts late in each.
        _mm_prefetch(reinterpret_cast<const char*>(p) + 1024, _MM_HINT_T0);
        __m128i e[3];
        for (int k = 0; k < 3; ++k)
            e[k] = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 + 16 * k)));
        __m128i all = _mm_set1_epi8(-1);
        for (int plane = 0; plane < 3; ++plane)
            all = _mm_and_si128(all, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(e[0], mask(3 * plane)),
                                                               _mm_shuffle_epi8(e[1], mask(3 * plane + 1))),
                                                  _mm_shuffle_epi8(e[2], mask(3 * plane + 2))));
        bits[i >> 6] |= uint64_t(uint16_t(_mm_movemask_epi8(all))) << (i & 63);
    }
    EqualNextBytes(row, i, last, bits);
}
#endif

// Room for a coded 24-bit row: a header for every pixel, and for a block
// copy's overrun.
constexpr size_t CodedRow24Room(size_t n) { return n * 4 + 1 + 128 * 3; }

// One packet from `pos` the long way: a run of up to 128 from two equal
// pixels, else a raw packet up to the pixel that starts a repeat, at most
// 128, the row's last pixel joining it. Returns where the next one starts.
size_t EncodePacket24(const uint8_t* row, size_t n, const uint64_t* equal, size_t pos, uint8_t*& o)
{
    auto at = [equal](size_t i) { return (equal[i >> 6] >> (i & 63)) & 1; };
    const uint8_t* from = row + 3 * pos;
    if (at(pos)) {
        size_t r = 1;
        while (r < 128 && at(pos + r - 1))
            ++r;
        *o++ = uint8_t(127 + r);
        std::memcpy(o, from, 3);
        o += 3;
        return pos + r;
    }
    const size_t limit = std::min(n - 1, pos + 128);
    size_t i = pos;
    while (i < limit && !at(i))
        ++i;
    if (i == n - 1 && i - pos < 128)
        ++i;
    const size_t k = i - pos;
    *o++ = uint8_t(k - 1);
    std::memcpy(o, from, 3 * k);
    o += 3 * k;
    return i;
}

#if defined(__x86_64__)
#define IE_WIDE_VECTORS __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi2,popcnt,prfchw")))

// 64 bytes from row[at], those from row[bytes] on read as 0.
IE_WIDE_VECTORS inline __m512i LoadWithin(const uint8_t* row, size_t at, size_t bytes)
{
    if (at + 64 <= bytes)
        return _mm512_loadu_si512(row + at);
    return _mm512_maskz_loadu_epi8(at < bytes ? _bzhi_u64(~uint64_t(0), unsigned(bytes - at)) : 0, row + at);
}

// The equal-to-next bits 64 pixels a step: the 192 bytes of 64 pixels are
// compared with the same shifted by a pixel, and a pixel's bit is the AND
// of its three bytes' bits, gathered from every third bit.
IE_WIDE_VECTORS void EqualNextWide(const uint8_t* row, size_t last, uint64_t* bits)
{
    // The pixels compared are 0 to `last`: bytes past them read as 0.
    const size_t bytes = 3 * (last + 1);
    for (size_t w = 0; 64 * w < last; ++w) {
        uint64_t m[3];
        for (size_t k = 0; k < 3; ++k) {
            const size_t at = 192 * w + 64 * k;
            // Far ahead: the rows are read from the top of memory down, and
            // the hardware's own prefetch starts late in each.
            _mm_prefetch(reinterpret_cast<const char*>(row + at) + 4096, _MM_HINT_T0);
            m[k] = _mm512_cmpeq_epi8_mask(LoadWithin(row, at, bytes), LoadWithin(row, at + 3, bytes));
        }
        const uint64_t t0 = m[0] & (m[0] >> 1 | m[1] << 63) & (m[0] >> 2 | m[1] << 62);
        const uint64_t t1 = m[1] & (m[1] >> 1 | m[2] << 63) & (m[1] >> 2 | m[2] << 62);
        const uint64_t t2 = m[2] & (m[2] >> 1) & (m[2] >> 2);
        // Pixel 0 starts at bit 0 of the first word, 22 at bit 2 of the
        // second, 43 at bit 1 of the third.
        uint64_t e = _pext_u64(t0, 0x9249249249249249u) | _pext_u64(t1, 0x4924924924924924u) << 22 |
                     _pext_u64(t2, 0x2492492492492492u) << 43;
        if (last - 64 * w < 64)
            e = _bzhi_u64(e, unsigned(last - 64 * w));
        bits[w] = e;
    }
}

// Makes every packet of the row's `n` pixels follow its start bits, none
// longer than 128: where two starts (or the last start and the row's end)
// lie more than 128 apart over pixels that repeat no neighbour, a start is
// put every 128 pixels, where the long way ends a raw packet too. False
// where a run is longer than 128 (the long way codes that row). Such a gap
// holds a whole word without starts: only around those is it measured.
bool SplitLongRawStretches(uint64_t* st, const uint64_t* e, size_t n)
{
    const size_t full = n / 64;
    for (size_t w = 1; w < full; ++w) {
        if (st[w])
            continue;
        size_t before = w - 1;
        while (before > 0 && st[before] == 0)
            --before;
        // Start 0 is always there.
        const size_t prev = before * 64 + 63 - size_t(__builtin_clzll(st[before]));
        size_t after = w + 1;
        while (after * 64 < n && st[after] == 0)
            ++after;
        const size_t next = after * 64 < n ? after * 64 + size_t(__builtin_ctzll(st[after])) : n;
        if (next - prev > 128) {
            // A stretch that starts with a pixel equal to the next is a run;
            // any other holds no equal neighbours at all.
            if ((e[prev >> 6] >> (prev & 63)) & 1)
                return false;
            for (size_t at = prev + 128; at < next; at += 128)
                st[at >> 6] |= uint64_t(1) << (at & 63);
        }
        w = after;
    }
    return true;
}

// The packets of a row whose packets all follow its start bits (none is
// longer than 128), 64 pixels a step. Every pixel is given a 4-byte slot,
// its packet's header (where one starts) and its three bytes; the slots'
// bytes that the coding keeps are compressed together and stored at once.
// A pixel is dropped where it repeats the one before inside a run. The
// bytes of `ahead`, the row coded next, are asked for meanwhile, so that
// its reading overlaps this row's coding; and where the next rows' codes
// follow these in memory, `outAhead` bytes on, the memory they go to.
IE_WIDE_VECTORS void EmitPacketsWide(const uint8_t* row, size_t n, const uint64_t* e, const uint64_t* st,
                                     uint8_t*& coded, const uint8_t* ahead, size_t outAhead)
{
    uint8_t* o = coded;
    alignas(64) uint8_t iotaBytes[64];
    for (int i = 0; i < 64; ++i)
        iotaBytes[i] = uint8_t(i);
    const __m512i iota = _mm512_load_si512(iotaBytes);
    const __m512i following = _mm512_add_epi8(iota, _mm512_set1_epi8(1));
    // Slot j of step k: the header of pixel 16 k + j (from the second
    // table), then the pixel's three bytes.
    __m512i slots[4];
    for (int k = 0; k < 4; ++k) {
        alignas(64) uint8_t index[64];
        for (int j = 0; j < 16; ++j) {
            index[4 * j] = uint8_t(64 + 16 * k + j);
            for (int b = 0; b < 3; ++b)
                index[4 * j + 1 + b] = uint8_t(3 * j + b);
        }
        slots[k] = _mm512_load_si512(index);
    }
    constexpr uint64_t kNibbles = 0x1111111111111111u;
    size_t after = 1; // the first word after the one at hand that holds a start
    for (size_t w = 0; 64 * w < n; ++w) {
        const size_t base = 64 * w, count = std::min<size_t>(64, n - base);
        if (ahead)
            for (size_t line = 0; line < 192; line += 64)
                _mm_prefetch(reinterpret_cast<const char*>(ahead + 3 * base + line), _MM_HINT_T0);
        // Asked for to be written: otherwise each line the codes reach
        // (or that is cleared for them) stalls the coding while it comes.
        if (outAhead)
            for (size_t line = 0; line < 192; line += 64)
                __builtin_prefetch(o + outAhead + line, 1);
        const uint64_t s = st[w];
        const uint64_t repeats = e[w] << 1 | (w ? e[w - 1] >> 63 : 0);
        const uint64_t kept = _bzhi_u64(~(repeats & ~s), unsigned(count));
        __m512i headers = _mm512_setzero_si512();
        if (s) {
            if (after <= w)
                after = w + 1;
            while (after * 64 < n && st[after] == 0)
                ++after;
            const size_t next = (after * 64 < n ? after * 64 + size_t(__builtin_ctzll(st[after])) : n) - base;
            // The starts in order, each one's next start, their lengths.
            const __m512i at = _mm512_maskz_compress_epi8(s, iota);
            const uint64_t lastStart = uint64_t(1) << (_mm_popcnt_u64(s) - 1);
            const __m512i to = _mm512_mask_mov_epi8(_mm512_maskz_permutexvar_epi8(~uint64_t(0), following, at),
                                                    lastStart, _mm512_set1_epi8(char(next)));
            // A raw packet's header is its length less one, a run's the same
            // with the top bit.
            const __m512i less = _mm512_sub_epi8(_mm512_sub_epi8(to, at), _mm512_set1_epi8(1));
            const __m512i header = _mm512_mask_blend_epi8(_pext_u64(e[w], s), less,
                                                          _mm512_or_si512(less, _mm512_set1_epi8(char(0x80))));
            headers = _mm512_maskz_expand_epi8(s, header);
        }
        for (size_t k = 0; 16 * k < count; ++k) {
            const size_t pixels = std::min<size_t>(16, count - 16 * k);
            const __m512i bytes =
                _mm512_maskz_loadu_epi8(_bzhi_u64(~uint64_t(0), unsigned(3 * pixels)), row + 3 * (base + 16 * k));
            const __m512i v = _mm512_permutex2var_epi8(bytes, slots[k], headers);
            const uint64_t keep = _pdep_u64((s >> (16 * k)) & 0xFFFF, kNibbles) |
                                  _pdep_u64((kept >> (16 * k)) & 0xFFFF, kNibbles) * 14;
            _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(keep, v));
            o += _mm_popcnt_u64(keep);
        }
    }
    coded = o;
}
#endif

// 24-bit rows: the equal-to-next bits first, from them the bits of the
// pixels where packets start (where a stretch of equal pixels starts, and
// one pixel past where it ends), then the packets from one start to the
// next. Packets longer than 128 go the long way until a start of the bits
// comes round again. `nextRow` is the row coded next and `outAhead` how far
// past these codes the next rows' go in memory (0 where they do not).
void EncodeRow24(const uint8_t* row, size_t n, uint8_t*& coded, const uint8_t* nextRow = nullptr,
                 size_t outAhead = 0)
{
    uint8_t* o = coded; // kept in a register, not behind the reference
    thread_local std::vector<uint64_t> equal, starts;
    const size_t words = n / 64 + 2;
    equal.assign(words, 0);
    starts.resize(words);
#if defined(__x86_64__)
    const bool wide = IEHasVectors(IEVectors::Avx512);
    if (wide)
        EqualNextWide(row, n - 1, equal.data());
    else if (IEHasVectors(IEVectors::Ssse3))
        EqualNextShuffled(row, n - 1, equal.data());
    else
#endif
        EqualNextBytes(row, 0, n - 1, equal.data());
    const uint64_t* const e = equal.data();
    uint64_t* const st = starts.data();
    for (size_t w = 0; w < words; ++w) {
        const uint64_t before = w ? e[w - 1] : 0;
        const uint64_t back1 = (e[w] << 1) | (before >> 63), back2 = (e[w] << 2) | (before >> 62);
        st[w] = (e[w] | back2) & ~back1;
    }
    st[0] |= 1;
    // Nothing starts at the row's end or beyond it.
    st[n >> 6] &= (uint64_t(1) << (n & 63)) - 1;
    for (size_t w = (n >> 6) + 1; w < words; ++w)
        st[w] = 0;
#if defined(__x86_64__)
    if (wide && SplitLongRawStretches(st, e, n)) {
        EmitPacketsWide(row, n, e, st, o, nextRow, outAhead);
        coded = o;
        return;
    }
#endif
    auto isStart = [st](size_t i) { return (st[i >> 6] >> (i & 63)) & 1; };

    size_t pos = 0, w = 0;
    uint64_t ahead = st[0] & ~uint64_t(1); // the starts after `pos` in word `w`
    while (pos < n) {
        while (ahead == 0 && ++w < words)
            ahead = st[w];
        const size_t next = ahead ? w * 64 + size_t(__builtin_ctzll(ahead)) : n;
        ahead &= ahead - 1;
        const size_t k = next - pos;
        if (k > 128) {
            do
                pos = EncodePacket24(row, n, e, pos, o);
            while (pos < n && !isStart(pos));
            if (pos >= n)
                break;
            w = pos >> 6;
            ahead = st[w] & ~((uint64_t(2) << (pos & 63)) - 1);
            continue;
        }
        // Chosen by masks: which kind comes next is as good as random.
        const unsigned run = 0u - unsigned((e[pos >> 6] >> (pos & 63)) & 1);
        const unsigned pixels = unsigned(k), copied = (1u & run) | (pixels & ~run);
        *o = uint8_t(((127 + pixels) & run) | ((pixels - 1) & ~run));
        // The packet's pixels, or a run's first, in blocks of 32 (the
        // first always: few packets are longer); near the row's end, as
        // many as there are.
        const uint8_t* from = row + 3 * pos;
        if (pos + 160 <= n) {
            std::memcpy(o + 1, from, 96);
            for (unsigned c = 32; c < copied; c += 32)
                std::memcpy(o + 1 + 3 * c, from + 3 * c, 96);
        } else {
            std::memcpy(o + 1, from, 3 * size_t(copied));
        }
        o += 1 + 3 * copied;
        pos = next;
    }
    coded = o;
}

} // namespace

void TGAEncodeRow(const uint8_t* row, int n, int pixelBytes, std::vector<uint8_t>& out)
{
    const size_t pb = size_t(pixelBytes);
    if (pb == 3 && n > 0) {
        // The longest coding, and room for a block copy's overrun.
        const size_t before = out.size();
        out.resize(before + CodedRow24Room(size_t(n)));
        uint8_t* o = out.data() + before;
        EncodeRow24(row, size_t(n), o);
        out.resize(size_t(o - out.data()));
        return;
    }
    // The longest coding (a header for every pixel), and room for a block
    // copy's overrun.
    const size_t before = out.size();
    out.resize(before + size_t(n) * (pb + 1) + 1 + 16 * 3);
    uint8_t* o = out.data() + before;
    int pos = 0;
    while (pos < n) {
        // A run packet of up to 128 equal pixels, from two on.
        const uint32_t first = PixelAt(row, pos, pb);
        int r = 1;
        while (pos + r < n && r < 128 && PixelAt(row, pos + r, pb) == first)
            ++r;
        if (r >= 2) {
            *o++ = uint8_t(128 + (r - 1));
            std::memcpy(o, row + size_t(pos) * pb, pb);
            o += pb;
            pos += r;
            continue;
        }
        // A raw packet up to the pixel that starts a repeat, at most 128;
        // the row's last pixel joins it.
        const int limit = std::min(n - 1, pos + 128);
        int i = NextRepeat(row, pos, limit, pb);
        if (i == n - 1 && i - pos < 128)
            ++i;
        const int k = i - pos;
        *o++ = uint8_t(k - 1);
        // Short packets, the commonest, move as one small block where the
        // row holds that many bytes.
        const uint8_t* from = row + size_t(pos) * pb;
        if (pb == 3 && k <= 16 && n - pos >= 16)
            std::memcpy(o, from, 16 * 3);
        else
            std::memcpy(o, from, size_t(k) * pb);
        o += size_t(k) * pb;
        pos = i;
    }
    out.resize(size_t(o - out.data()));
}

void WriteTGAStream(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress)
{
    if (bitmap.Empty() || (bitmap.Bits() != 24 && bitmap.Bits() != 1)) {
        progress.Fail("Only 24-bit and 1-bit pictures can be written as TGA");
        return;
    }
    const int64_t start = stream.Position();
    const int width = bitmap.Width(), height = bitmap.Height();
    int depth = 24;
    if (params.SamplesPerPixel == 1 && params.BitsPerSample == 1)
        depth = 1;
    else if (params.SamplesPerPixel == 1 && params.BitsPerSample == 4)
        depth = 4;
    else if (params.SamplesPerPixel == 1 && params.BitsPerSample == 8)
        depth = 8;

    dib::Dib converted;
    const dib::Dib* source = &bitmap;
    std::array<TRGB, 256> palette{};
    std::unique_ptr<TIEQuantizer> quantizer;
    if (depth == 1) {
        if (bitmap.Bits() != 1) {
            TRGB dark, light;
            if (!IEReduceToTwoColors(bitmap, converted, dark, light))
                IEDitherToBW(bitmap, converted);
            source = &converted;
        }
        palette[1] = TRGB{255, 255, 255};
        params.TGA_Compressed = false;
    } else if (bitmap.Bits() == 1) {
        // A 1-bit picture asked for at a deeper depth is written as true colour.
        if (!IECopyTo24(bitmap, converted)) {
            progress.Fail("The picture cannot be converted for TGA");
            return;
        }
        source = &converted;
        depth = 24;
    } else if (depth == 4 || depth == 8) {
        const int colors = 1 << depth;
        quantizer = std::make_unique<TIEQuantizer>(bitmap, palette.data(), colors - 1, colors, -1, 0);
        params.FreeColorMap();
        params.SetColorMap(palette.data(), colors);
        if (depth == 4)
            params.TGA_Compressed = false;
    }
    const bool rle = params.TGA_Compressed && (depth == 8 || depth == 24);
    const bool grey = depth == 8 && params.TGA_GrayLevel;
    const bool mapped = depth == 4 || (depth == 8 && !grey);

    const std::string id = params.TGA_ImageID.substr(0, 254);
    uint8_t h[kHeaderSize] = {};
    h[0] = uint8_t(id.size() + 1);
    h[1] = mapped ? 1 : 0;
    uint8_t type = depth == 24 ? 2 : (mapped ? 1 : 3);
    h[2] = uint8_t(type + (rle ? 8 : 0));
    if (mapped) {
        Put16(h + 5, 1u << depth);
        h[7] = 24;
    }
    Put16(h + 8, unsigned(params.TGA_XPos));
    Put16(h + 10, unsigned(params.TGA_YPos));
    Put16(h + 12, unsigned(width));
    Put16(h + 14, unsigned(height));
    h[16] = uint8_t(depth);
    h[17] = 0x20;
    std::vector<uint8_t> out(h, h + kHeaderSize);
    out.insert(out.end(), id.begin(), id.end());
    out.push_back(0);
    if (mapped)
        for (int i = 0; i < (1 << depth); ++i) {
            out.push_back(palette[size_t(i)].b);
            out.push_back(palette[size_t(i)].g);
            out.push_back(palette[size_t(i)].r);
        }
    bool ok = stream.WriteExact(out.data(), out.size());

    auto index = [&](const uint8_t* p) {
        const int i = std::max(0, quantizer->GetRGBIndex(TRGB{p[0], p[1], p[2]}));
        if (!grey)
            return uint8_t(i);
        const TRGB c = palette[size_t(i)];
        return uint8_t((21 * c.r + 71 * c.g + 7 * c.b) / 100);
    };
    std::vector<uint8_t> line(size_t(width) * 3);
    const size_t roomBytes = CodedRow24Room(size_t(width));
    const auto coded = std::make_unique_for_overwrite<uint8_t[]>(roomBytes);
    progress.Factor = 100.0 / height;
    progress.Count = 0;
    for (int y = 0; y < height && ok; ++y) {
        const uint8_t* row = source->ViewRow(y);
        if (y + 1 < height)
            IEPrefetchRowStart(source->ViewRow(y + 1), source->Stride());
        const uint8_t* data = row;
        size_t bytes = size_t(width) * 3;
        int pixelBytes = 3;
        if (depth == 1) {
            bytes = size_t(width + 7) / 8;
        } else if (depth == 4) {
            bytes = size_t(width + 1) / 2;
            std::fill(line.begin(), line.begin() + ptrdiff_t(bytes), 0);
            for (int x = 0; x < width; ++x)
                line[size_t(x >> 1)] |= uint8_t(index(row + size_t(x) * 3) << ((x & 1) ? 0 : 4));
            data = line.data();
        } else if (depth == 8) {
            bytes = size_t(width);
            pixelBytes = 1;
            for (int x = 0; x < width; ++x)
                line[size_t(x)] = index(row + size_t(x) * 3);
            data = line.data();
        }
        if (rle && pixelBytes == 3) {
            // Coded straight into the stream's memory where it has room to
            // lend at its end, which spares copying the row after (the
            // room's unused end holds no bytes of the stream's own then);
            // else into memory that is never cleared first.
            const uint8_t* const next = y + 1 < height ? source->ViewRow(y + 1) : nullptr;
            uint8_t* const room = stream.Position() == stream.Size() ? stream.WriteRoom(roomBytes) : nullptr;
            uint8_t* o = room ? room : coded.get();
            EncodeRow24(data, size_t(width), o, next, room ? roomBytes : 0);
            if (room)
                stream.GiveBack(roomBytes - size_t(o - room));
            else
                ok = stream.WriteExact(coded.get(), size_t(o - coded.get()));
        } else if (rle) {
            out.clear();
            TGAEncodeRow(data, width, pixelBytes, out);
            ok = stream.WriteExact(out.data(), out.size());
        } else {
            ok = stream.WriteExact(data, bytes);
        }
        ++progress.Count;
        progress.Report(int(progress.Count * progress.Factor));
        if (progress.Aborted())
            return;
    }

    uint8_t ext[kExtensionSize] = {};
    Put16(ext, kExtensionSize);
    std::memcpy(ext + 2, params.TGA_Author.data(), std::min<size_t>(40, params.TGA_Author.size()));
    int y, m, d, hh, mm, ss;
    DecodeDate(params.TGA_Date, y, m, d, hh, mm, ss);
    const int parts[6] = {m, d, y, hh, mm, ss};
    for (int i = 0; i < 6; ++i)
        Put16(ext + 367 + 2 * i, unsigned(std::clamp(parts[i], 0, 65535)));
    std::memcpy(ext + 379, params.TGA_JobName.data(), std::min<size_t>(40, params.TGA_JobName.size()));
    ext[471] = params.TGA_Background.r;
    ext[472] = params.TGA_Background.g;
    ext[473] = params.TGA_Background.b;
    // Ratios above 6.5535 do not fit the 16-bit fields; they are clamped.
    auto ratio = [](double v) { return unsigned(std::clamp(std::trunc(v * 10000.0), 0.0, 65535.0)); };
    Put16(ext + 474, ratio(params.TGA_AspectRatio));
    Put16(ext + 476, 10000);
    Put16(ext + 478, ratio(params.TGA_Gamma));
    Put16(ext + 480, 10000);
    const uint32_t extOffset = uint32_t(stream.Position() - start);
    uint8_t footer[kFooterSize] = {};
    Put32(footer, extOffset);
    std::memcpy(footer + 8, kSignature, sizeof kSignature);
    ok = ok && stream.WriteExact(ext, kExtensionSize) && stream.WriteExact(footer, kFooterSize);
    if (!ok)
        progress.Fail("The TGA file cannot be written");
}

} // namespace imageio
