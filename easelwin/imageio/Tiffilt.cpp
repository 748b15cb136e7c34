#include "Tiffilt.h"

#include "Ieutils.h"
#include "Tifccitt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace imageio {

// ---------------------------------------------------------------- row helpers

void PackBitsRow(const uint8_t* row, size_t length, std::vector<uint8_t>& out)
{
    // Pending literal bytes are the row's own bytes from `literal` to `i`.
    size_t i = 0, literal = 0;
    auto flush = [&] {
        if (literal == i)
            return;
        out.push_back(uint8_t(i - literal - 1));
        out.insert(out.end(), row + literal, row + i);
        literal = i;
    };
    out.reserve(out.size() + length + length / 128 + 2);
    while (i < length) {
        size_t run = 1;
        while (i + run < length && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 4) {
            flush();
            out.push_back(uint8_t(1 - int(run)));
            out.push_back(row[i]);
            i += run;
            literal = i;
        } else {
            if (i - literal == 128)
                flush();
            ++i;
        }
    }
    flush();
}

namespace {

// One PackBits packet at `data` (size > 0) into row[out..length); returns the
// bytes it took. What a packet holds beyond the row is dropped.
size_t UnpackBitsPacket(const uint8_t* data, size_t size, uint8_t* row, size_t length, size_t& out)
{
    size_t in = 0;
    const int n = int8_t(data[in++]);
    if (n >= 0) {
        const size_t take = std::min({size_t(n) + 1, size - in, length - out});
        std::memcpy(row + out, data + in, take);
        out += take;
        in += std::min(size_t(n) + 1, size - in);
    } else if (n != -128 && in < size) {
        const size_t take = std::min(size_t(1 - n), length - out);
        std::memset(row + out, data[in++], take);
        out += take;
    }
    return in;
}

// The most bytes one packet takes: its header and 128 literal bytes.
constexpr size_t kLongestPacket = 129;

// How far ahead of the packets being decoded the strip is asked for: the
// strip is read once, front to back, and its bytes should come in while
// those before are stored, yet stay in the nearest cache with the row they
// go to until they are taken (a row ahead, on a wide picture, they would
// be pushed out first).
constexpr size_t kStripAhead = 6144;
inline void AskForStripAhead(const uint8_t* packet)
{
    __builtin_prefetch(packet + kStripAhead);
    __builtin_prefetch(packet + kStripAhead + 64);
}

#if defined(__x86_64__)
// Whole PackBits packets with 64-byte vectors while a whole packet and its
// room are surely there (see UnpackBitsRun); the bytes taken.
template <class Ready>
__attribute__((target("avx512f,avx512bw"))) size_t UnpackBitsBlocksWide(const uint8_t* data, size_t size,
                                                                        uint8_t* row, size_t length, size_t& out,
                                                                        Ready&& ready)
{
    // The row's end held in a register: the stores into the row could
    // otherwise be taken to change it, and each packet would wait for it
    // to come back from memory.
    size_t in = 0, at = out;
    while (at + 128 <= length && in + kLongestPacket <= size) {
        AskForStripAhead(data + in);
        const int n = int8_t(data[in]);
        if (n >= 0) {
            _mm512_storeu_si512(row + at, _mm512_loadu_si512(data + in + 1));
            _mm512_storeu_si512(row + at + 64, _mm512_loadu_si512(data + in + 65));
            at += size_t(n) + 1;
            in += size_t(n) + 2;
        } else {
            if (n != -128) {
                const __m512i v = _mm512_set1_epi8(char(data[in + 1]));
                _mm512_storeu_si512(row + at, v);
                _mm512_storeu_si512(row + at + 64, v);
                at += size_t(1 - n);
                ++in;
            }
            ++in;
        }
        ready(at);
    }
    out = at;
    return in;
}
#endif

// Packets from `data` into row[out..length) until the row is full or fewer
// than a whole packet's bytes are left; with `final` (the data ends there)
// the last packets are taken as far as they go. Returns the bytes taken.
// Where a whole packet and its room are surely there, it is copied or
// filled in one fixed-size block: the row's bytes beyond those decoded may
// change. `ready(out)` is told after each block how far the row is
// decoded.
template <class Ready>
size_t UnpackBitsRun(const uint8_t* data, size_t size, uint8_t* row, size_t length, size_t& out, bool final,
                     Ready&& ready)
{
    size_t in = 0;
#if defined(__x86_64__)
    if (IEHasVectors(IEVectors::Avx512))
        in = UnpackBitsBlocksWide(data, size, row, length, out, ready);
#endif
    while (out < length && in < size) {
        if (size - in >= kLongestPacket && length - out >= 128) {
            AskForStripAhead(data + in);
            const int n = int8_t(data[in]);
            if (n >= 0) {
                std::memcpy(row + out, data + in + 1, 128);
                out += size_t(n) + 1;
                in += size_t(n) + 2;
            } else {
                if (n != -128) {
                    std::memset(row + out, data[in + 1], 128);
                    out += size_t(1 - n);
                    ++in;
                }
                ++in;
            }
            ready(out);
            continue;
        }
        if (!final && size - in < kLongestPacket)
            break;
        in += UnpackBitsPacket(data + in, size - in, row, length, out);
    }
    return in;
}

#if defined(__x86_64__)
// The byte orders that swap red and blue over 64 pixels: vector j of the
// result takes its bytes from the 128 from byte 64 j - 2 on (the first
// from 0), which hold the bytes of every pixel it touches.
struct RedBlueOrders {
    alignas(64) uint8_t index[3][64];
};
constexpr RedBlueOrders MakeRedBlueOrders()
{
    RedBlueOrders o{};
    for (int j = 0; j < 3; ++j)
        for (int b = 0; b < 64; ++b) {
            const int q = 64 * j + b;
            o.index[j][b] = uint8_t(q + 2 - 2 * (q % 3) - (j ? 64 * j - 2 : 0));
        }
    return o;
}
constexpr RedBlueOrders kRedBlueOrders = MakeRedBlueOrders();

// `blocks` blocks of 64 pixels from `src` to `dst` with red and blue
// swapped; `streaming` stores bypass the cache (`dst` 64-byte aligned),
// and are fenced by the caller once the picture is done (a fence a row
// would wait for every row to reach the memory).
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) void SwapRedBlueBlocks(const uint8_t* src,
                                                                                        uint8_t* dst, size_t blocks,
                                                                                        bool streaming)
{
    const __m512i order0 = _mm512_load_si512(kRedBlueOrders.index[0]);
    const __m512i order1 = _mm512_load_si512(kRedBlueOrders.index[1]);
    const __m512i order2 = _mm512_load_si512(kRedBlueOrders.index[2]);
    for (size_t b = 0; b < blocks; ++b, src += 192, dst += 192) {
        const __m512i v0 = _mm512_permutex2var_epi8(_mm512_loadu_si512(src), order0, _mm512_loadu_si512(src + 64));
        const __m512i v1 =
            _mm512_permutex2var_epi8(_mm512_loadu_si512(src + 62), order1, _mm512_loadu_si512(src + 126));
        const __m512i v2 =
            _mm512_permutex2var_epi8(_mm512_loadu_si512(src + 126), order2, _mm512_maskz_loadu_epi8(3, src + 190));
        if (streaming) {
            _mm512_stream_si512(reinterpret_cast<__m512i*>(dst), v0);
            _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + 64), v1);
            _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + 128), v2);
        } else {
            _mm512_storeu_si512(dst, v0);
            _mm512_storeu_si512(dst + 64, v1);
            _mm512_storeu_si512(dst + 128, v2);
        }
    }
}

// A row of red-green-blue samples being decoded, stored in the picture
// blue first 64 pixels at a time as they come complete, while the row is
// still in the cache and the strip's next bytes are on their way. Large
// pictures go past the cache, from the pixel where the picture's memory is
// 64-byte aligned (3 x 43 = 1 mod 64 finds it).
class BgrRowStore {
public:
    BgrRowStore(const uint8_t* row, uint8_t* dst, size_t length, bool streaming)
        : row_(row), dst_(dst), length_(length), streaming_(streaming),
          head_(streaming ? 3 * std::min(length / 3, size_t((0 - reinterpret_cast<uintptr_t>(dst)) & 63) * 43 & 63) : 0),
          next_(head_ + kGroup + kBehind)
    {
    }
    // The bytes before `out` are decoded.
    void Ready(size_t out)
    {
        if (out >= next_)
            Store(out);
    }
    // The rest of the row, decoded whole.
    void Finish()
    {
        StoreBlocksBefore(length_);
        IESwapRedBlue(row_ + done_, dst_ + done_, (length_ - done_) / 3);
    }

private:
    // The blocks stored trail the decoding this far: a load of bytes that
    // several smaller stores have only just written waits for them all.
    // They go eight at a time: the streaming stores fill the memory's
    // write buffers better in longer runs.
    static constexpr size_t kBehind = 2048, kGroup = 8 * 192;

    void Store(size_t out)
    {
        StoreBlocksBefore(out - kBehind);
        next_ = done_ + kGroup + kBehind;
    }
    // The head, then every whole block that ends by byte `end`.
    void StoreBlocksBefore(size_t end)
    {
        if (done_ < head_) {
            IESwapRedBlue(row_, dst_, head_ / 3);
            done_ = head_;
        }
        const size_t blocks = (end - done_) / 192;
        SwapRedBlueBlocks(row_ + done_, dst_ + done_, blocks, streaming_);
        done_ += 192 * blocks;
    }

    const uint8_t* row_;
    uint8_t* dst_;
    size_t length_;
    bool streaming_;
    size_t head_, next_, done_ = 0;
};
#endif

} // namespace

size_t UnpackBitsRow(const uint8_t* data, size_t size, uint8_t* row, size_t length, size_t* produced)
{
    // Packet by packet: the bytes beyond those decoded are not the decoder's.
    size_t in = 0, out = 0;
    while (out < length && in < size)
        in += UnpackBitsPacket(data + in, size - in, row, length, out);
    if (produced)
        *produced = out;
    return in;
}

void PredictorEncode(uint8_t* row, size_t pixels, int channels)
{
    if (pixels < 2)
        return;
    for (size_t i = pixels * size_t(channels) - 1; i >= size_t(channels); --i)
        row[i] = uint8_t(row[i] - row[i - size_t(channels)]);
}

void PredictorDecode(uint8_t* row, size_t pixels, int channels)
{
    for (size_t i = size_t(channels); i < pixels * size_t(channels); ++i)
        row[i] = uint8_t(row[i] + row[i - size_t(channels)]);
}

namespace {

// Pixels `from` .. `pixels` one at a time; `r`, `g`, `b` carry the pixel
// before `from` in and the last pixel out.
void PredictorDecodeBytes(const uint8_t* src, uint8_t* dst, size_t from, size_t pixels, uint8_t& r, uint8_t& g,
                          uint8_t& b)
{
    for (size_t i = from; i < pixels; ++i) {
        r = uint8_t(r + src[3 * i]);
        g = uint8_t(g + src[3 * i + 1]);
        b = uint8_t(b + src[3 * i + 2]);
        dst[3 * i] = b;
        dst[3 * i + 1] = g;
        dst[3 * i + 2] = r;
    }
}

#if defined(__x86_64__)
// Sixteen pixels a step from pixel `i`, as four groups of four: a group's
// running sums come from two shifted adds inside the register, then the
// pixel before the group is added to all four and the group's last pixel
// is spread for the next one. The groups are put in blue-first order and
// packed into three whole 16-byte stores. The last group's load reaches
// four bytes past the step, so a step needs two more pixels behind it.
template <bool streamed>
__attribute__((target("ssse3"))) size_t PredictorDecodeSixteens(const uint8_t* src, uint8_t* dst, size_t i,
                                                                size_t pixels, uint8_t& r, uint8_t& g, uint8_t& b)
{
    const __m128i spread = _mm_setr_epi8(9, 10, 11, 9, 10, 11, 9, 10, 11, 9, 10, 11, -1, -1, -1, -1);
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, -1, -1, -1, -1);
    __m128i carry = _mm_setr_epi8(char(r), char(g), char(b), char(r), char(g), char(b), char(r), char(g), char(b),
                                  char(r), char(g), char(b), 0, 0, 0, 0);
    for (; i + 18 <= pixels; i += 16) {
        const uint8_t* s = src + 3 * i;
        __m128i group[4];
        for (int k = 0; k < 4; ++k) {
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 12 * k));
            x = _mm_add_epi8(x, _mm_slli_si128(x, 3));
            x = _mm_add_epi8(x, _mm_slli_si128(x, 6));
            x = _mm_add_epi8(x, carry);
            carry = _mm_shuffle_epi8(x, spread);
            group[k] = _mm_shuffle_epi8(x, order);
        }
        IEStorePixelGroups<streamed>(dst + 3 * i, group[0], group[1], group[2], group[3]);
    }
    const uint32_t last = uint32_t(_mm_cvtsi128_si32(carry));
    r = uint8_t(last);
    g = uint8_t(last >> 8);
    b = uint8_t(last >> 16);
    return i;
}

__attribute__((target("ssse3"))) void PredictorDecodeShuffled(const uint8_t* src, uint8_t* dst, size_t pixels,
                                                              bool streaming)
{
    uint8_t r = 0, g = 0, b = 0;
    size_t i = 0;
    if (streaming) {
        // 3 k + address = 0 (mod 16) for k = 11 * (-address) mod 16, as 3 * 11 = 1.
        const size_t head = std::min(pixels, size_t(11 * (16 - (reinterpret_cast<uintptr_t>(dst) & 15)) & 15));
        PredictorDecodeBytes(src, dst, 0, head, r, g, b);
        i = PredictorDecodeSixteens<true>(src, dst, head, pixels, r, g, b);
        _mm_sfence();
    } else {
        i = PredictorDecodeSixteens<false>(src, dst, 0, pixels, r, g, b);
    }
    PredictorDecodeBytes(src, dst, i, pixels, r, g, b);
}
#endif

} // namespace

void PredictorDecodeToBgr(const uint8_t* src, uint8_t* dst, size_t pixels, bool streaming)
{
#if defined(__x86_64__)
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle)
        return PredictorDecodeShuffled(src, dst, pixels, streaming);
#endif
    (void)streaming;
    uint8_t r = 0, g = 0, b = 0;
    PredictorDecodeBytes(src, dst, 0, pixels, r, g, b);
}

namespace {

// ---------------------------------------------------------------- reading

constexpr int kTypeSize[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// A TIFF on its stream: numbers in the file's byte order, every read checked
// against the bytes the TIFF occupies.
class TiffFile {
public:
    TiffFile(TStream& stream, int64_t start, int64_t size, bool big)
        : stream_(stream), start_(start), size_(uint64_t(size)), big_(big)
    {
    }
    uint64_t Size() const { return size_; }
    bool BigEndian() const { return big_; }
    bool Has(uint64_t off, uint64_t len) const { return off <= size_ && len <= size_ - off; }
    // Reads `n` bytes at `off`; false (nothing read) when they are not all there.
    bool Read(uint64_t off, void* buffer, size_t n)
    {
        return Has(off, n) && stream_.Seek(start_ + int64_t(off)) && stream_.ReadExact(buffer, n);
    }
    // Reads what there is of `n` bytes at `off`; returns how many.
    size_t ReadSome(uint64_t off, void* buffer, size_t n)
    {
        // Rows read one after another need no seek.
        if (off >= size_ || (stream_.Position() != start_ + int64_t(off) && !stream_.Seek(start_ + int64_t(off))))
            return 0;
        return stream_.Read(buffer, size_t(std::min<uint64_t>(n, size_ - off)));
    }
    // The `n` bytes at `off` where the stream holds them in memory, else nullptr.
    const uint8_t* Mapped(uint64_t off, uint64_t n) const
    {
        size_t count = 0;
        const uint8_t* p = Has(off, n) ? stream_.Mapped(start_ + int64_t(off), count) : nullptr;
        return p && count >= n ? p : nullptr;
    }
    uint16_t Get16(const uint8_t* p) const { return big_ ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[0] | p[1] << 8); }
    uint32_t Get32(const uint8_t* p) const
    {
        if (big_)
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    uint16_t U16At(uint64_t off)
    {
        uint8_t b[2];
        return Read(off, b, 2) ? Get16(b) : 0;
    }
    uint32_t U32At(uint64_t off)
    {
        uint8_t b[4];
        return Read(off, b, 4) ? Get32(b) : 0;
    }
    TStream& Stream() { return stream_; }
    int64_t Start() const { return start_; }

private:
    TStream& stream_;
    int64_t start_;
    uint64_t size_;
    bool big_;
};

struct Entry {
    uint16_t tag = 0, type = 0;
    uint32_t count = 0;
    uint64_t at = 0; // file position of the entry
};

// Where an entry's values lie: inside the entry when they fit in four bytes.
bool ValuePlace(TiffFile& f, const Entry& e, uint64_t& pos, size_t& bytes)
{
    if (e.type == 0 || e.type >= std::size(kTypeSize))
        return false;
    const uint64_t total = uint64_t(e.count) * uint64_t(kTypeSize[e.type]);
    if (total > f.Size())
        return false;
    bytes = size_t(total);
    pos = total <= 4 ? e.at + 8 : f.U32At(e.at + 8);
    return f.Has(pos, bytes);
}

std::vector<uint8_t> ValueBytes(TiffFile& f, const Entry& e)
{
    uint64_t pos = 0;
    size_t bytes = 0;
    std::vector<uint8_t> v;
    if (ValuePlace(f, e, pos, bytes)) {
        v.resize(bytes);
        if (!f.Read(pos, v.data(), bytes))
            v.clear();
    }
    return v;
}

// Integer values of a BYTE, SHORT or LONG entry.
std::vector<uint32_t> Numbers(TiffFile& f, const Entry& e)
{
    std::vector<uint32_t> v;
    if (e.type != 1 && e.type != 3 && e.type != 4 && e.type != 6 && e.type != 8 && e.type != 9)
        return v;
    const std::vector<uint8_t> raw = ValueBytes(f, e);
    const size_t size = size_t(kTypeSize[e.type]);
    v.reserve(raw.size() / size);
    for (size_t at = 0; at + size <= raw.size(); at += size)
        v.push_back(size == 1 ? raw[at] : size == 2 ? f.Get16(&raw[at]) : f.Get32(&raw[at]));
    return v;
}

uint32_t Number(TiffFile& f, const Entry& e, uint32_t fallback)
{
    auto v = Numbers(f, e);
    return v.empty() ? fallback : v[0];
}

double Rational(TiffFile& f, const Entry& e)
{
    if (e.type == 5 || e.type == 10) {
        const std::vector<uint8_t> raw = ValueBytes(f, e);
        if (raw.size() < 8)
            return 0;
        const uint32_t num = f.Get32(&raw[0]);
        uint32_t den = f.Get32(&raw[4]);
        if (den == 0)
            den = 1;
        return double(num) / double(den);
    }
    return double(Number(f, e, 0));
}

std::string Text(TiffFile& f, const Entry& e)
{
    if (e.type != 2)
        return {};
    const std::vector<uint8_t> raw = ValueBytes(f, e);
    std::string s(raw.begin(), raw.end());
    const size_t zero = s.find('\0');
    if (zero != std::string::npos)
        s.resize(zero);
    return s;
}

// The decoded values of the wanted IFD.
struct TTIFFVars {
    uint32_t ImageWidth = 0, ImageLength = 0;
    std::vector<uint32_t> BitsPerSample{1};
    uint32_t Compression = 1, Photometric = 2, FillOrder = 1;
    std::string DocumentName, ImageDescription, PageName, Software;
    std::vector<uint32_t> StripOffsets, StripByteCounts;
    uint32_t SamplesPerPixel = 1;
    uint64_t RowsPerStrip = 0;
    double XResolution = 0, YResolution = 0, XPosition = 0, YPosition = 0;
    uint32_t PlanarConfig = 1, T4Options = 0, ResolutionUnit = 2, Predictor = 1;
    uint32_t PageNumber = 0, PageCount = 0;
    uint32_t SampleFormat = 1;
    std::vector<uint32_t> ColorMap;
    int64_t TileWidth = -1, TileLength = -1;
    TTIFFLZWDecompFunc LZW = nullptr;
};

void ReadTags(TiffFile& f, const std::vector<Entry>& entries, TTIFFVars& v)
{
    v.RowsPerStrip = 0;
    for (const Entry& e : entries) {
        switch (e.tag) {
        case 256: v.ImageWidth = Number(f, e, 0); break;
        case 257: v.ImageLength = Number(f, e, 0); break;
        case 258: {
            auto bits = Numbers(f, e);
            if (!bits.empty())
                v.BitsPerSample = bits;
            break;
        }
        case 259: v.Compression = Number(f, e, 1); break;
        case 262: v.Photometric = Number(f, e, 2); break;
        case 266: v.FillOrder = Number(f, e, 1); break;
        case 269: v.DocumentName = Text(f, e); break;
        case 270: v.ImageDescription = Text(f, e); break;
        case 273: v.StripOffsets = Numbers(f, e); break;
        case 277: v.SamplesPerPixel = Number(f, e, 1); break;
        case 278: v.RowsPerStrip = Number(f, e, 0); break;
        case 279: v.StripByteCounts = Numbers(f, e); break;
        case 282: v.XResolution = Rational(f, e); break;
        case 283: v.YResolution = Rational(f, e); break;
        case 284: v.PlanarConfig = Number(f, e, 1); break;
        case 285: v.PageName = Text(f, e); break;
        case 286: v.XPosition = Rational(f, e); break;
        case 287: v.YPosition = Rational(f, e); break;
        case 292: v.T4Options = Number(f, e, 0); break;
        case 296: v.ResolutionUnit = Number(f, e, 2); break;
        case 297: {
            auto pn = Numbers(f, e);
            if (pn.size() >= 2) {
                v.PageNumber = pn[0];
                v.PageCount = pn[1];
            }
            break;
        }
        case 305: v.Software = Text(f, e); break;
        case 317: v.Predictor = Number(f, e, 1); break;
        case 320: v.ColorMap = Numbers(f, e); break;
        case 322: v.TileWidth = Number(f, e, 0); break;
        case 323: v.TileLength = Number(f, e, 0); break;
        case 339: v.SampleFormat = Number(f, e, 1); break;
        default: break;
        }
    }
    if (v.RowsPerStrip == 0 || v.RowsPerStrip == 4294967295u)
        v.RowsPerStrip = v.ImageLength;
}

bool IsCCITT(uint32_t compression) { return compression >= 2 && compression <= 4; }
bool IsDeflate(uint32_t compression) { return compression == 8 || compression == 32946; }
bool Decodable(uint32_t compression)
{
    return compression == 1 || IsCCITT(compression) || compression == 5 || IsDeflate(compression)
           || compression == 32773;
}

// The names people know the compressions this reader refuses by.
std::string CompressionName(uint32_t compression)
{
    static const struct {
        uint32_t code;
        const char* name;
    } kNames[] = {{6, "old-style JPEG"}, {7, "JPEG"},        {32766, "NeXT"},        {32771, "CCITT RLEW"},
                  {32809, "ThunderScan"}, {32895, "IT8"},    {32908, "Pixar"},       {32909, "PixarLog"},
                  {32947, "Kodak DCS"},   {34661, "JBIG"},   {34676, "SGI LogLuv"},  {34677, "SGI LogL"},
                  {34712, "JPEG 2000"},   {34887, "LERC"},   {34925, "LZMA"},        {50000, "Zstandard"},
                  {50001, "WebP"},        {50002, "JPEG XL"}};
    for (const auto& n : kNames)
        if (n.code == compression)
            return n.name;
    return std::to_string(compression);
}

constexpr uint32_t kMaxSamples = 8;

// How a row of samples (8 bits each after unpacking and scaling) becomes a
// row of the picture.
enum class Kind { None, Bilevel, Palette1, Grey, Rgb, Rgb555, Palette, Cmyk, Lab };

struct Layout {
    Kind kind = Kind::None;
    int bits = 0;        // bits per sample in the file
    int samples = 1;     // samples per pixel
    bool planar = false;
    bool predictor = false;
    size_t rowLength = 0; // decoded bytes of one row (of one plane when planar)
};

Layout LayoutOf(const TTIFFVars& v)
{
    Layout l;
    l.bits = int(v.BitsPerSample[0]);
    l.samples = int(v.SamplesPerPixel);
    l.planar = v.PlanarConfig == 2 && l.samples > 1;
    const uint32_t ph = v.Photometric;
    const int b = l.bits, spp = l.samples;
    const bool depth8 = b == 8 || b == 16;
    if (spp < 1 || spp > int(kMaxSamples) || b < 1 || v.SampleFormat != 1 || (b > 8 && b != 16))
        return l;
    if ((ph == 0 || ph == 1) && spp == 1)
        l.kind = b == 1 ? Kind::Bilevel : Kind::Grey;
    else if (ph == 2 && spp >= 3 && depth8)
        l.kind = Kind::Rgb;
    else if (ph == 2 && spp == 1 && b == 16)
        l.kind = Kind::Rgb555;
    else if (ph == 3 && spp == 1 && b <= 8)
        l.kind = b == 1 ? Kind::Palette1 : Kind::Palette;
    else if (ph == 5 && spp >= 4 && depth8)
        l.kind = Kind::Cmyk;
    else if (ph == 8 && spp >= 3 && depth8)
        l.kind = Kind::Lab;
    if (l.planar && !(l.kind == Kind::Rgb || l.kind == Kind::Cmyk || l.kind == Kind::Lab))
        l.kind = Kind::None;
    if (IsCCITT(v.Compression) && b != 1)
        l.kind = Kind::None;
    // Differencing is undone for the compressions that use it.
    const bool differenced = v.Compression == 5 || IsDeflate(v.Compression);
    l.predictor = v.Predictor == 2 && differenced;
    if ((l.predictor && b != 8 && b != 16) || (differenced && v.Predictor > 2))
        l.kind = Kind::None;
    const uint64_t rowBits = uint64_t(v.ImageWidth) * uint64_t(b) * uint64_t(l.planar ? 1 : spp);
    l.rowLength = size_t((rowBits + 7) / 8);
    return l;
}

// Spreads packed samples (2 to 7 bits, 4 included) to one byte each, most
// significant bits first.
void UnpackSamples(const uint8_t* in, uint8_t* out, size_t count, int bits)
{
    if (bits == 4) {
        for (size_t i = 0; i + 1 < count; i += 2) {
            out[i] = in[i >> 1] >> 4;
            out[i + 1] = in[i >> 1] & 15;
        }
        if (count & 1)
            out[count - 1] = in[count >> 1] >> 4;
        return;
    }
    size_t bit = 0;
    for (size_t i = 0; i < count; ++i, bit += size_t(bits)) {
        int v = 0;
        for (int k = 0; k < bits; ++k) {
            const size_t b = bit + size_t(k);
            v = (v << 1) | ((in[b >> 3] >> (7 - (b & 7))) & 1);
        }
        out[i] = uint8_t(v);
    }
}

// Horizontal differencing undone on 16-bit samples in the file's byte order.
void PredictorDecode16(uint8_t* row, size_t pixels, int channels, bool big)
{
    const size_t n = pixels * size_t(channels);
    auto get = [&](size_t i) { return big ? unsigned(row[2 * i] << 8 | row[2 * i + 1]) : unsigned(row[2 * i] | row[2 * i + 1] << 8); };
    for (size_t i = size_t(channels); i < n; ++i) {
        const unsigned v = (get(i) + get(i - size_t(channels))) & 0xFFFF;
        row[2 * i] = uint8_t(big ? v >> 8 : v);
        row[2 * i + 1] = uint8_t(big ? v : v >> 8);
    }
}

// Keeps the high byte of each 16-bit sample: 8 bits as the picture holds them.
void NarrowSamples(const uint8_t* in, uint8_t* out, size_t count, bool big)
{
    const uint8_t* high = in + (big ? 0 : 1);
    for (size_t i = 0; i < count; ++i)
        out[i] = high[2 * i];
}

// CIE L*a*b* to red, green and blue. X depends on L and a only, Y on L, Z
// on L and b, so the cube roots' inverses (the costly part) are looked up in
// tables of every pair made once a picture; what is left per pixel is a
// matrix product and three square roots.
class LabToRGB {
public:
    LabToRGB() : x_(65536), z_(65536), y_(256)
    {
        for (int l = 0; l < 256; ++l) {
            const double L = l * 100.0 / 255.0;
            const double fy = (L + 16.0) / 116.0;
            const bool cube = L >= 7.9996;
            y_[size_t(l)] = cube ? fy * fy * fy : L / 903.3;
            for (int v = 0; v < 256; ++v) {
                const double t = Axis(uint8_t(v));
                const size_t i = size_t(l) << 8 | size_t(v);
                x_[i] = cube ? std::pow(fy + t / 500.0, 3) : L / 903.3 + t / 3893.5;
                z_[i] = cube ? std::pow(fy - t / 200.0, 3) : L / 903.3 - t / 1557.4;
            }
        }
    }

    // One pixel of three samples L, a, b to blue, green, red.
    void operator()(const uint8_t* p, uint8_t* bgr) const
    {
        const size_t l = size_t(p[0]) << 8;
        const double X = x_[l | p[1]], Y = y_[p[0]], Z = z_[l | p[2]];
        bgr[2] = Channel(2.69 * X - 1.276 * Y - 0.414 * Z);
        bgr[1] = Channel(-1.022 * X + 1.978 * Y + 0.044 * Z);
        bgr[0] = Channel(0.061 * X - 0.224 * Y + 1.163 * Z);
    }

private:
    // a and b are signed bytes, -128 taken as 128, spread over -100 .. 100.
    static double Axis(uint8_t v)
    {
        int s = int8_t(v);
        if (s == -128)
            s = 128;
        return (s + 127) / 255.0 * 200.0 - 100.0;
    }
    static uint8_t Channel(double v)
    {
        if (v <= 0)
            return 0;
        if (v >= 1)
            return 255;
        return uint8_t(std::min(255, int(std::sqrt(v) * 256.0)));
    }

    std::vector<double> x_, z_, y_;
};

// Turns rows of the file's samples into rows of the picture.
class RowConverter {
public:
    RowConverter(const TTIFFVars& v, const Layout& l, const std::vector<TRGB>& map, bool big)
        : v_(v), l_(l), map_(map), big_(big), width_(int(v.ImageWidth))
    {
        const bool whiteIsZero = v.Photometric == 0;
        // Grey values of every depth through one table; 4 bits are times 16.
        for (int i = 0; i < 256; ++i) {
            int g = i;
            if (l.bits < 8)
                g = (i << (8 - l.bits)) & 0xFF;
            if (whiteIsZero && l.bits != 16)
                g = 255 - g;
            grey_[size_t(i)] = uint8_t(g);
        }
        // Bilevel rows: fax decoders deliver white as 1 bits.
        invert_ = (v.Photometric == 0) != IsCCITT(v.Compression);
        greyShift_ = v.Software.compare(0, 15, "Look@Molli v1.1") == 0 ? 4 : 8;
        streaming_ = IEStreamingSize(uint64_t(width_) * 3 * v.ImageLength);
        const size_t samples = size_t(width_) * size_t(l.samples);
        narrow_.resize(samples + 8);
    }

    // `s` is one decoded row of all samples (planes already interleaved).
    void operator()(const uint8_t* s, uint8_t* dst)
    {
        const int width = width_;
        const size_t spp = size_t(l_.samples);
        if (l_.kind == Kind::Bilevel || l_.kind == Kind::Palette1) {
            const size_t n = size_t(width + 7) / 8;
            if (l_.kind == Kind::Bilevel && invert_)
                for (size_t i = 0; i < n; ++i)
                    dst[i] = uint8_t(~s[i]);
            else if (s != dst)
                std::memcpy(dst, s, n);
            return;
        }
        if (l_.kind == Kind::Rgb555) {
            for (int x = 0; x < width; ++x, dst += 3) {
                const unsigned value = big_ ? unsigned(s[x * 2] << 8 | s[x * 2 + 1]) : unsigned(s[x * 2] | s[x * 2 + 1] << 8);
                dst[0] = uint8_t((value & 31) * 8);
                dst[1] = uint8_t(((value >> 5) & 31) * 8);
                dst[2] = uint8_t(((value >> 10) & 31) * 8);
            }
            return;
        }
        if (l_.bits == 16) {
            if (l_.kind == Kind::Grey) {
                for (int x = 0; x < width; ++x) {
                    unsigned value = big_ ? unsigned(s[x * 2] << 8 | s[x * 2 + 1]) : unsigned(s[x * 2] | s[x * 2 + 1] << 8);
                    if (v_.Photometric == 0)
                        value = 65535 - value;
                    narrow_[size_t(x)] = uint8_t(std::min(255u, value >> greyShift_));
                }
            } else {
                NarrowSamples(s, narrow_.data(), size_t(width) * spp, big_);
            }
            s = narrow_.data();
        } else if (l_.bits < 8 && l_.bits > 1) {
            UnpackSamples(s, narrow_.data(), size_t(width) * spp, l_.bits);
            s = narrow_.data();
        }
        switch (l_.kind) {
        case Kind::Grey:
            for (int x = 0; x < width; ++x, dst += 3)
                dst[0] = dst[1] = dst[2] = grey_[s[x]];
            break;
        case Kind::Rgb:
            if (spp == 3) {
                if (streaming_)
                    IESwapRedBlueStreamingUnfenced(s, dst, size_t(width)); // fenced once the picture is done
                else
                    IESwapRedBlue(s, dst, size_t(width));
            } else {
                for (int x = 0; x < width; ++x, dst += 3, s += spp) {
                    dst[0] = s[2];
                    dst[1] = s[1];
                    dst[2] = s[0];
                }
            }
            break;
        case Kind::Palette:
            for (int x = 0; x < width; ++x, dst += 3) {
                const TRGB c = s[x] < map_.size() ? map_[s[x]] : TRGB{};
                dst[0] = c.b;
                dst[1] = c.g;
                dst[2] = c.r;
            }
            break;
        case Kind::Cmyk:
            for (int x = 0; x < width; ++x, dst += 3, s += spp) {
                const int k = 255 - s[3];
                dst[0] = uint8_t((255 - s[2]) * k / 255);
                dst[1] = uint8_t((255 - s[1]) * k / 255);
                dst[2] = uint8_t((255 - s[0]) * k / 255);
            }
            break;
        case Kind::Lab:
            if (!lab_)
                lab_ = std::make_unique<LabToRGB>();
            for (int x = 0; x < width; ++x, dst += 3, s += spp)
                (*lab_)(s, dst);
            break;
        default:
            break;
        }
    }

private:
    const TTIFFVars& v_;
    const Layout& l_;
    const std::vector<TRGB>& map_;
    bool big_;
    int width_;
    bool invert_ = false;
    bool streaming_ = false; // rows stored with streaming stores (a large picture)
    int greyShift_ = 8;
    std::array<uint8_t, 256> grey_{};
    std::vector<uint8_t> narrow_;
    std::unique_ptr<LabToRGB> lab_;
};

// Where strip `i` lies, clipped to the file; a missing or zero count runs to
// the end of the file. `cut` tells that the strip is not all there (offset 0,
// where the header is, names no strip).
struct StripPlace {
    uint64_t offset = 0, size = 0;
    bool cut = false;
};

StripPlace PlaceOf(const TiffFile& f, const TTIFFVars& v, size_t i)
{
    StripPlace p;
    if (i >= v.StripOffsets.size() || v.StripOffsets[i] == 0 || v.StripOffsets[i] >= f.Size()) {
        p.cut = true;
        return p;
    }
    p.offset = v.StripOffsets[i];
    const uint64_t left = f.Size() - p.offset;
    const uint64_t count = i < v.StripByteCounts.size() ? v.StripByteCounts[i] : 0;
    p.size = count == 0 ? left : std::min(count, left);
    p.cut = count > left;
    return p;
}

// The rows of one strip, decoded one at a time. Plain rows come straight
// from the stream; PackBits and Deflate strips are read a piece at a time
// through one small buffer (a strip as large as the picture would otherwise
// cost a copy of the file in fresh memory); the other codings are read into
// memory whole.
class StripDecoder {
public:
    enum class Row { Whole, Short, Damaged };

    // `buffer` holds coded data read from the stream, `block` inflated rows;
    // both outlive the strip, so that strips after the first allocate nothing.
    StripDecoder(TiffFile& f, const TTIFFVars& v, size_t rowLength, IEBuffer& buffer, IEBuffer& block)
        : f_(f), v_(v), rowLength_(rowLength), data_(buffer), block_(block)
    {
    }
    ~StripDecoder()
    {
        if (lzwState_)
            v_.LZW(nullptr, 0, 0, lzwState_);
        if (zlibOpen_)
            inflateEnd(&zlib_);
    }
    StripDecoder(const StripDecoder&) = delete;
    StripDecoder& operator=(const StripDecoder&) = delete;

    // Starts the strip at `place`, which holds `rows` rows; false when its
    // data cannot be read.
    bool Begin(const StripPlace& place, size_t rows)
    {
        place_ = place;
        rowsLeft_ = rows;
        blockRows_ = blockNext_ = blockBytes_ = 0;
        blockDamaged_ = false;
        bytePos_ = 0;
        size_ = 0;
        readAt_ = 0;
        chunkPos_ = chunkEnd_ = 0;
        // A strip the stream holds in memory is decoded where it lies.
        mapped_ = place.size ? f_.Mapped(place.offset, place.size) : nullptr;
        if (mapped_) {
            size_ = size_t(place.size);
            readAt_ = place.size;
            chunkEnd_ = size_;
        }
        if (v_.Compression == 1)
            return true;
        if (IsDeflate(v_.Compression)) {
            zlib_ = z_stream{};
            if (inflateInit(&zlib_) != Z_OK)
                return false;
            zlibOpen_ = true;
            if (mapped_) {
                // zlib counts its input in 32 bits: a larger strip goes in by pieces.
                zlib_.next_in = const_cast<uint8_t*>(mapped_);
                zlib_.avail_in = uInt(std::min<size_t>(size_, UINT32_MAX));
                chunkPos_ = zlib_.avail_in;
                return true;
            }
        }
        if (v_.Compression == 32773 || IsDeflate(v_.Compression)) {
            if (!mapped_)
                data_.Get(kChunk);
            return true;
        }
        if (!mapped_)
            size_ = f_.ReadSome(place.offset, data_.Get(size_t(place.size)), size_t(place.size));
        const uint8_t* strip = mapped_ ? mapped_ : data_.Data();
        if (IsCCITT(v_.Compression))
            fax_ = std::make_unique<tifccitt::StripDecoder>(strip, size_, int(v_.ImageWidth), int(v_.FillOrder));
        return true;
    }

    // Decodes the next row into `row` (rowLength bytes; bytes the data does
    // not reach are 0), or leaves it where the LZW decoder or the mapped
    // file holds it: `out` tells where the row is.
    // With `bgr`, 8-bit red-green-blue PackBits rows are stored there
    // (blue first) as they are decoded; `row` is the decoder's own.
    Row Next(uint8_t* row, const uint8_t*& out, uint8_t* bgr = nullptr, bool streaming = false)
    {
        out = row;
        switch (v_.Compression) {
        case 1: {
            if (mapped_ && place_.size - bytePos_ >= rowLength_ && bytePos_ < place_.size) {
                out = mapped_ + bytePos_;
                bytePos_ += rowLength_;
                return Row::Whole;
            }
            const size_t got = bytePos_ < place_.size
                                   ? f_.ReadSome(place_.offset + bytePos_, row, size_t(std::min<uint64_t>(rowLength_, place_.size - bytePos_)))
                                   : 0;
            bytePos_ += rowLength_;
            std::memset(row + got, 0, rowLength_ - got);
            return got == rowLength_ ? Row::Whole : Row::Short;
        }
        case 2:
            fax_->RowByteAligned(row);
            return fax_->Exhausted() ? Row::Short : Row::Whole;
        case 3:
            if (!(v_.T4Options & 1)) {
                fax_->RowOneDimensional(row);
                return fax_->Exhausted() ? Row::Short : Row::Whole;
            }
            [[fallthrough]];
        case 4:
            fax_->RowTwoDimensional(row);
            return fax_->Exhausted() ? Row::Short : Row::Whole;
        case 5: {
            static const uint8_t kNone = 0;
            const uint8_t* strip = mapped_ ? mapped_ : data_.Data();
            const uint8_t* got = v_.LZW(size_ ? strip : &kNone, size_, int(rowLength_), lzwState_);
            if (!got)
                return Row::Damaged;
            out = got;
            return Row::Whole;
        }
        case 32773: {
            const uint8_t* const base = mapped_ ? mapped_ : data_.Data();
            size_t filled = 0;
#if defined(__x86_64__)
            if (bgr) {
                BgrRowStore store(row, bgr, rowLength_, streaming);
                filled = UnpackBitsRows(base, row, [&store](size_t done) { store.Ready(done); });
                std::memset(row + filled, 0, rowLength_ - filled);
                store.Finish();
                return filled == rowLength_ ? Row::Whole : Row::Short;
            }
#endif
            (void)bgr;
            (void)streaming;
            filled = UnpackBitsRows(base, row, [](size_t) {});
            std::memset(row + filled, 0, rowLength_ - filled);
            return filled == rowLength_ ? Row::Whole : Row::Short;
        }
        default: {
            // Rows come from a block of them inflated at once: zlib keeps a
            // copy of the last 32 KiB of every call's output, and small calls
            // would copy everything once more.
            if (blockNext_ == blockRows_)
                InflateBlock();
            const size_t begin = blockNext_++ * rowLength_;
            uint8_t* at = block_.Data() + begin;
            out = at;
            if (blockBytes_ >= begin + rowLength_)
                return Row::Whole;
            if (blockDamaged_)
                return Row::Damaged;
            const size_t filled = blockBytes_ > begin ? blockBytes_ - begin : 0;
            std::memset(at + filled, 0, rowLength_ - filled);
            return Row::Short;
        }
        }
    }

private:
    static constexpr size_t kChunk = 65536;
    static constexpr size_t kBlock = 262144;

    // Decodes PackBits packets into the row until it is full or the strip
    // ends; the bytes decoded.
    template <class Ready>
    size_t UnpackBitsRows(const uint8_t* base, uint8_t* row, Ready&& ready)
    {
        // A packet is decoded once the buffer holds all of it (or the strip ends).
        size_t filled = 0;
        while (filled < rowLength_) {
            if (chunkEnd_ - chunkPos_ < kLongestPacket && !mapped_)
                Refill();
            if (chunkPos_ == chunkEnd_)
                break;
            chunkPos_ += UnpackBitsRun(base + chunkPos_, chunkEnd_ - chunkPos_, row, rowLength_, filled,
                                       mapped_ || readAt_ >= place_.size, ready);
        }
        return filled;
    }

    // Inflates the next block of the strip's rows (as many as fit in
    // kBlock, at least one, at most those left) into block_: blockBytes_
    // tells how much came, blockDamaged_ whether the data broke off there.
    void InflateBlock()
    {
        blockRows_ = std::clamp<size_t>(kBlock / rowLength_, 1, std::max<size_t>(rowsLeft_, 1));
        rowsLeft_ -= std::min(rowsLeft_, blockRows_);
        blockNext_ = 0;
        blockBytes_ = 0;
        if (blockDamaged_)
            return;
        const size_t bytes = blockRows_ * rowLength_;
        uint8_t* const block = block_.Get(bytes);
        size_t produced = 0;
        int result = Z_STREAM_ERROR;
        while (zlibOpen_ && produced < bytes) {
            // zlib counts its output in 32 bits too.
            zlib_.next_out = block + produced;
            zlib_.avail_out = uInt(std::min<size_t>(bytes - produced, UINT32_MAX));
            const uInt asked = zlib_.avail_out;
            result = InflateSome();
            produced += asked - zlib_.avail_out;
            if (result != Z_OK || zlib_.avail_out != 0)
                break;
        }
        blockBytes_ = produced;
        blockDamaged_ = result == Z_DATA_ERROR || result == Z_NEED_DICT || result == Z_MEM_ERROR
                        || result == Z_STREAM_ERROR;
    }

    // Inflates into zlib_'s output until it is full, the data ends or
    // breaks off; zlib's last result.
    int InflateSome()
    {
        int result = Z_STREAM_ERROR;
        while (zlibOpen_) {
            if (zlib_.avail_in == 0) {
                if (mapped_) {
                    zlib_.next_in = const_cast<uint8_t*>(mapped_ + chunkPos_);
                    zlib_.avail_in = uInt(std::min<size_t>(size_ - chunkPos_, UINT32_MAX));
                    chunkPos_ += zlib_.avail_in;
                } else {
                    chunkPos_ = chunkEnd_;
                    Refill();
                    chunkPos_ = chunkEnd_;
                    zlib_.next_in = data_.Data();
                    zlib_.avail_in = uInt(chunkEnd_);
                }
            }
            result = inflate(&zlib_, Z_SYNC_FLUSH);
            if (result != Z_OK || zlib_.avail_out == 0 || (zlib_.avail_in == 0 && (mapped_ ? chunkPos_ >= size_ : readAt_ >= place_.size)))
                break;
        }
        return result;
    }

    // Moves the bytes not yet decoded to the front of the buffer and reads
    // as much more of the strip as fits after them.
    void Refill()
    {
        uint8_t* buffer = data_.Data();
        const size_t keep = chunkEnd_ - chunkPos_;
        std::memmove(buffer, buffer + chunkPos_, keep);
        chunkPos_ = 0;
        chunkEnd_ = keep;
        if (readAt_ >= place_.size)
            return;
        const size_t want = size_t(std::min<uint64_t>(kChunk - keep, place_.size - readAt_));
        const size_t got = f_.ReadSome(place_.offset + readAt_, buffer + keep, want);
        // A short read ends the strip.
        readAt_ = got < want ? place_.size : readAt_ + got;
        chunkEnd_ += got;
    }

    TiffFile& f_;
    const TTIFFVars& v_;
    size_t rowLength_;
    IEBuffer& data_;
    StripPlace place_;
    uint64_t readAt_ = 0;                 // bytes of the strip read into the buffer
    size_t chunkPos_ = 0, chunkEnd_ = 0;  // the buffer's bytes not yet decoded
    size_t size_ = 0;
    uint64_t bytePos_ = 0;
    const uint8_t* mapped_ = nullptr;     // the strip's bytes where the stream holds them
    std::unique_ptr<tifccitt::StripDecoder> fax_;
    TTIFFLZWDecompState* lzwState_ = nullptr;
    z_stream zlib_{};
    bool zlibOpen_ = false;
    // Inflated rows: blockRows_ of them from the last block, blockNext_ the
    // next one handed out, blockBytes_ the bytes that came; rowsLeft_ rows
    // of the strip are not in a block yet.
    IEBuffer& block_;
    size_t rowsLeft_ = 0, blockRows_ = 0, blockNext_ = 0, blockBytes_ = 0;
    bool blockDamaged_ = false;
};

void SetParams(const TTIFFVars& v, TIOParamsVals& p)
{
    p.BitsPerSample = int32_t(v.BitsPerSample[0]);
    p.SamplesPerPixel = int32_t(v.SamplesPerPixel);
    p.Width = int32_t(std::min<uint32_t>(v.ImageWidth, INT32_MAX));
    p.Height = int32_t(std::min<uint32_t>(v.ImageLength, INT32_MAX));
    const double factor = v.ResolutionUnit == 3 ? 2.54 : 1.0;
    auto trunc = [](double d) { return d >= 2147483647.0 ? INT32_MAX : int32_t(d); };
    p.DpiX = trunc(v.XResolution * factor);
    p.DpiY = trunc(v.YResolution * factor);
    // Unit 1 (no absolute unit) gives only the aspect ratio.
    p.DpiKnown = (p.DpiX > 0 || p.DpiY > 0) && v.ResolutionUnit != 1;
    if (!p.DpiKnown || p.DpiX <= 0)
        p.DpiX = gSystemDPIX;
    if (!p.DpiKnown || p.DpiY <= 0)
        p.DpiY = gSystemDPIY;
    switch (v.Compression) {
    case 1: p.TIFF_Compression = ioTIFF_UNCOMPRESSED; break;
    case 2: p.TIFF_Compression = ioTIFF_CCITT1D; break;
    case 3: p.TIFF_Compression = (v.T4Options & 1) ? ioTIFF_G3FAX2D : ioTIFF_G3FAX1D; break;
    case 4: p.TIFF_Compression = ioTIFF_G4FAX; break;
    case 5: p.TIFF_Compression = ioTIFF_LZW; break;
    case 6: p.TIFF_Compression = ioTIFF_OLDJPEG; break;
    case 7: p.TIFF_Compression = ioTIFF_JPEG; break;
    case 32773: p.TIFF_Compression = ioTIFF_PACKBITS; break;
    default: break;
    }
    if (v.Photometric <= 6)
        p.TIFF_PhotometInterpret = uint8_t(v.Photometric);
    else if (v.Photometric == 8)
        p.TIFF_PhotometInterpret = ioTIFF_CIELAB;
    p.TIFF_PlanarConf = int32_t(v.PlanarConfig);
    p.TIFF_XPos = trunc(v.XPosition * factor);
    p.TIFF_YPos = trunc(v.YPosition * factor);
    p.TIFF_DocumentName = v.DocumentName;
    p.TIFF_ImageDescription = v.ImageDescription;
    p.TIFF_PageName = v.PageName;
    p.TIFF_PageNumber = int32_t(v.PageNumber);
    p.TIFF_PageCount = int32_t(v.PageCount);
    p.FreeColorMap();
    if (!v.ColorMap.empty() && v.ColorMap.size() % 3 == 0) {
        const size_t n = v.ColorMap.size() / 3;
        std::vector<TRGB> map(n);
        for (size_t i = 0; i < n; ++i)
            map[i] = TRGB{uint8_t(v.ColorMap[2 * n + i] >> 8), uint8_t(v.ColorMap[n + i] >> 8),
                          uint8_t(v.ColorMap[i] >> 8)};
        p.SetColorMap(map.data(), int(n));
    }
}

// The most decoded bytes one byte of each compression gives: PackBits 128
// from 2, an LZW code of at least 9 bits up to 4096, Deflate 1032, and a
// fax row takes at least one bit.
int64_t MostPerByte(uint32_t compression, size_t rowLength)
{
    if (IsCCITT(compression))
        return 8 * int64_t(rowLength);
    switch (compression) {
    case 5: return 3641;
    case 8: case 32946: return 1032;
    case 32773: return 64;
    default: return kIEPlainShare;
    }
}

// The bytes of the file that the strips cover, each counted once: strips
// may share their data, and a file whose thousands of strips all point at
// the same bytes holds no more than those bytes.
int64_t DistinctStripBytes(const TiffFile& f, const TTIFFVars& v)
{
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    spans.reserve(v.StripOffsets.size());
    for (size_t i = 0; i < v.StripOffsets.size(); ++i) {
        const StripPlace p = PlaceOf(f, v, i);
        if (p.size)
            spans.emplace_back(p.offset, p.offset + p.size);
    }
    std::sort(spans.begin(), spans.end());
    int64_t bytes = 0;
    uint64_t covered = 0; // end of the bytes counted so far
    for (const auto& [from, to] : spans) {
        const uint64_t start = std::max(from, covered);
        if (to > start) {
            bytes += int64_t(to - start);
            covered = to;
        }
    }
    return bytes;
}

// Why the picture cannot be decoded, or empty when it can.
std::string Refusal(const TTIFFVars& v, const Layout& l, const TiffFile& f)
{
    if (v.TileWidth > 0 || v.TileLength > 0)
        return "Tiled TIFF pictures cannot be read";
    if (!Decodable(v.Compression))
        return "The TIFF picture is compressed with " + CompressionName(v.Compression) +
               ", which this program cannot read";
    if (l.kind == Kind::None)
        return "The TIFF picture's layout (" + std::to_string(l.bits) + " bits, " + std::to_string(l.samples) +
               " samples a pixel, photometric " + std::to_string(v.Photometric) + ") cannot be read";
    const int64_t present = DistinctStripBytes(f, v);
    const int64_t planes = l.planar ? l.samples : 1;
    if (!IEDataCanHold(present, MostPerByte(v.Compression, l.rowLength), int64_t(l.rowLength) * v.ImageLength * planes))
        return "The TIFF file is far too short for the picture it claims";
    return {};
}

// Reads the image's strips into the picture; `cut` is raised when rows are
// missing from the file.
bool DecodeStrips(TiffFile& f, const TTIFFVars& v, const Layout& l, dib::Dib& bitmap, const std::vector<TRGB>& map,
                  TProgressRec& progress, bool& cut, IERowsWritten& written)
{
    const int width = int(v.ImageWidth), height = int(v.ImageLength);
    const int planes = l.planar ? l.samples : 1;
    const uint64_t rowsPerStrip = std::max<uint64_t>(1, v.RowsPerStrip);
    const size_t strips = size_t((uint64_t(height) + rowsPerStrip - 1) / rowsPerStrip);
    const size_t samples = size_t(width) * size_t(l.samples);
    RowConverter convert(v, l, map, f.BigEndian());
    // Differenced colour rows go to the picture in one pass from where
    // the decoder leaves them.
    const bool rgbDifferences = l.predictor && l.bits == 8 && !l.planar && l.kind == Kind::Rgb && l.samples == 3;
    const bool streaming = IEStreamingSize(uint64_t(width) * 3 * uint64_t(height));
    // Fax rows are whole rows of the picture (inverted in place where
    // white is 0): they are decoded where they go.
    const bool faxIntoPicture = IsCCITT(v.Compression) && !l.planar && (l.kind == Kind::Bilevel || l.kind == Kind::Palette1);
    // 8-bit colour PackBits rows go to the picture as they are decoded.
    const bool packedToBgr = IEHasVectors(IEVectors::Avx512) && v.Compression == 32773 && l.kind == Kind::Rgb &&
                             l.bits == 8 && l.samples == 3 && !l.planar && !l.predictor;
    // One row of every plane, then the planes interleaved.
    std::vector<uint8_t> rows(l.rowLength * size_t(planes) + 8), chunky(l.planar ? samples * size_t(l.bits / 8) : 0);
    std::vector<IEBuffer> buffers(static_cast<size_t>(planes)), blocks(static_cast<size_t>(planes));
    // Streaming stores reach the memory before the picture is handed on.
    const IEStreamedStoresFence fence;
    for (size_t s = 0; s < strips; ++s) {
        const int first = int(uint64_t(s) * rowsPerStrip);
        const int last = int(std::min<uint64_t>(uint64_t(height), uint64_t(first) + rowsPerStrip));
        std::vector<std::unique_ptr<StripDecoder>> dec;
        for (int p = 0; p < planes; ++p) {
            const StripPlace place = PlaceOf(f, v, s + size_t(p) * strips);
            cut = cut || place.cut;
            dec.push_back(std::make_unique<StripDecoder>(f, v, l.rowLength, buffers[size_t(p)], blocks[size_t(p)]));
            if (!dec.back()->Begin(place, size_t(last - first))) {
                progress.Fail("The TIFF picture's data cannot be read");
                return false;
            }
        }
        for (int y = first; y < last; ++y) {
            const uint8_t* decoded[kMaxSamples] = {};
            uint8_t* const dst = bitmap.ViewRow(y);
            if (streaming && y + 1 < height)
                IEPrefetchRowEnds(bitmap.ViewRow(y + 1), bitmap.Stride());
            for (int p = 0; p < planes; ++p) {
                uint8_t* row = faxIntoPicture ? dst : rows.data() + size_t(p) * l.rowLength;
                const StripDecoder::Row got =
                    dec[size_t(p)]->Next(row, decoded[p], packedToBgr ? dst : nullptr, streaming);
                if (got == StripDecoder::Row::Damaged) {
                    progress.Fail(v.Compression == 5 ? "The TIFF picture's LZW data is damaged"
                                                     : "The TIFF picture's Deflate data is damaged");
                    return false;
                }
                cut = cut || got == StripDecoder::Row::Short;
                if (l.predictor && !rgbDifferences) {
                    if (decoded[p] != row)
                        std::memcpy(row, decoded[p], l.rowLength);
                    decoded[p] = row;
                    const int channels = l.planar ? 1 : l.samples;
                    if (l.bits == 8)
                        PredictorDecode(row, size_t(width), channels);
                    else
                        PredictorDecode16(row, size_t(width), channels, f.BigEndian());
                }
            }
            const uint8_t* src = decoded[0];
            if (l.planar) {
                // Sample x of plane p becomes sample p of pixel x.
                const size_t bytes = size_t(l.bits / 8);
                for (int p = 0; p < planes; ++p) {
                    const uint8_t* plane = decoded[p];
                    uint8_t* out = chunky.data() + size_t(p) * bytes;
                    for (int x = 0; x < width; ++x, out += size_t(planes) * bytes, plane += bytes)
                        std::memcpy(out, plane, bytes);
                }
                src = chunky.data();
            }
            // Rows stored as they were decoded are in the picture already.
            if (rgbDifferences)
                PredictorDecodeToBgr(src, dst, size_t(width), streaming);
            else if (!packedToBgr)
                convert(src, dst);
            written.Set(y + 1);
            progress.Report(int(int64_t(y + 1) * 100 / height));
            if (progress.Aborted())
                return false;
        }
    }
    return true;
}

void DecodeImage(TiffFile& f, TTIFFVars& v, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress)
{
    if (v.ImageWidth == 0 || v.ImageLength == 0 || v.ImageWidth > uint32_t(dib::Dib::kMaxSide)
        || v.ImageLength > uint32_t(dib::Dib::kMaxSide) || !dib::PictureWithinLimit(v.ImageWidth, v.ImageLength)) {
        progress.Fail(v.ImageWidth == 0 || v.ImageLength == 0 ? "The TIFF picture has no width or height"
                                                              : IETooLarge("The TIFF picture", v.ImageWidth, v.ImageLength));
        return;
    }
    const Layout l = LayoutOf(v);
    // Refused before the picture that is open is touched.
    const std::string refusal = Refusal(v, l, f);
    if (!refusal.empty()) {
        progress.Fail(refusal);
        return;
    }
    const int width = int(v.ImageWidth), height = int(v.ImageLength);
    const bool oneBit = l.kind == Kind::Bilevel || l.kind == Kind::Palette1;
    if (!IECreatePictureForOverwrite(bitmap, width, height, oneBit ? 1 : 24)) {
        progress.Fail(IETooLarge("The TIFF picture", width, height));
        return;
    }
    if (oneBit) {
        auto& pal = bitmap.Palette();
        pal.assign(2, dib::RGBQuad{});
        if (l.kind == Kind::Palette1 && params.ColorMapCount >= 2) {
            for (int i = 0; i < 2; ++i)
                pal[size_t(i)] = dib::RGBQuad{params.ColorMap[size_t(i)].b, params.ColorMap[size_t(i)].g,
                                              params.ColorMap[size_t(i)].r, 0};
        } else {
            pal[1] = dib::RGBQuad{255, 255, 255, 0};
        }
    }
    bool cut = false;
    IERowsWritten written(bitmap, true);
    if (DecodeStrips(f, v, l, bitmap, params.ColorMap, progress, cut, written) && cut)
        IEWarnEndsEarly(progress, "TIFF");
}

} // namespace

void TIFFReadStream(dib::Dib& bitmap, TStream& stream, int& imageCount, TIOParamsVals* params,
                    TProgressRec& progress, bool paramsOnly, int64_t size)
{
    imageCount = 0;
    const int64_t start = stream.Position();
    int64_t available = stream.Size() - start;
    if (size > 0 && size < available)
        available = size;
    uint8_t head[8];
    if (available < 8 || !stream.ReadExact(head, 8) || !((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M'))) {
        progress.Fail("The file is not a TIFF file");
        return;
    }
    TiffFile f(stream, start, available, head[0] == 'M');
    const int wanted = params ? params->TIFF_ImageIndex : -1;
    std::vector<Entry> entries;
    bool found = false;
    std::set<uint32_t> visited;
    for (uint64_t ifd = f.Get32(head + 4); ifd != 0 && visited.insert(uint32_t(ifd)).second;) {
        uint8_t countBytes[2];
        if (!f.Read(ifd, countBytes, 2))
            break;
        const uint16_t n = f.Get16(countBytes);
        if (!f.Has(ifd + 2, uint64_t(n) * 12 + 4))
            break;
        if (imageCount == wanted) {
            found = true;
            std::vector<uint8_t> raw(size_t(n) * 12);
            f.Read(ifd + 2, raw.data(), raw.size());
            for (uint16_t i = 0; i < n; ++i) {
                const uint8_t* e = raw.data() + size_t(i) * 12;
                entries.push_back(Entry{f.Get16(e), f.Get16(e + 2), f.Get32(e + 4), ifd + 2 + uint64_t(i) * 12});
            }
        }
        ++imageCount;
        ifd = f.U32At(ifd + 2 + uint64_t(n) * 12);
    }
    if (imageCount == 0 && params) {
        progress.Fail("The TIFF file holds no picture directory (it may have been cut short)");
        return;
    }
    if (!found || !params) {
        stream.Seek(start + available);
        return;
    }

    TTIFFVars v;
    ReadTags(f, entries, v);
    for (uint32_t b : v.BitsPerSample)
        if (b != v.BitsPerSample[0]) {
            progress.Fail("The TIFF picture's samples differ in depth");
            return;
        }
    SetParams(v, *params);
    if (v.Compression == 5) {
        v.LZW = params->TIFF_LZWDecompFunc ? params->TIFF_LZWDecompFunc : DefTIFF_LZWDECOMPFUNC;
        if (!v.LZW) {
            progress.Fail("LZW-compressed TIFF pictures cannot be read");
            return;
        }
    }
    if (!paramsOnly)
        DecodeImage(f, v, bitmap, *params, progress);
    stream.Seek(start + available);
}

int _EnumTIFFImStream(TStream& stream)
{
    dib::Dib none;
    int count = 0;
    bool abort = false;
    TProgressRec progress;
    progress.AbortFlag = &abort;
    const int64_t start = stream.Position();
    TIFFReadStream(none, stream, count, nullptr, progress, true);
    stream.Seek(start);
    return abort ? 0 : count;
}

// ---------------------------------------------------------------- writing

namespace {

struct OutEntry {
    uint16_t tag, type;
    uint32_t count;
    uint32_t value; // inline bytes (little-endian) or offset
};

class TiffWriter {
public:
    TiffWriter(TStream& s, int64_t start) : s_(s), start_(start) {}

    uint32_t Offset() const { return uint32_t(s_.Position() - start_); }

    void Long(uint16_t tag, uint32_t v) { entries_.push_back({tag, 4, 1, v}); }
    void Short(uint16_t tag, uint16_t v) { entries_.push_back({tag, 3, 1, v}); }
    void Shorts(uint16_t tag, const std::vector<uint16_t>& v)
    {
        if (v.size() <= 2) {
            uint32_t packed = v.empty() ? 0 : v[0];
            if (v.size() == 2)
                packed |= uint32_t(v[1]) << 16;
            entries_.push_back({tag, 3, uint32_t(v.size()), packed});
            return;
        }
        const uint32_t at = Offset();
        for (uint16_t x : v)
            s_.WriteU16(x);
        entries_.push_back({tag, 3, uint32_t(v.size()), at});
    }
    void Rational(uint16_t tag, uint32_t num, uint32_t den)
    {
        const uint32_t at = Offset();
        s_.WriteU32(num);
        s_.WriteU32(den);
        entries_.push_back({tag, 5, 1, at});
    }
    // Strings carry their terminating zero; four bytes or fewer stand inline.
    void Ascii(uint16_t tag, const std::string& text)
    {
        const uint32_t count = uint32_t(text.size() + 1);
        if (count <= 4) {
            uint32_t packed = 0;
            for (size_t i = 0; i < text.size(); ++i)
                packed |= uint32_t(uint8_t(text[i])) << (8 * i);
            entries_.push_back({tag, 2, count, packed});
            return;
        }
        const uint32_t at = Offset();
        s_.Write(text.data(), text.size());
        s_.WriteU8(0);
        entries_.push_back({tag, 2, count, at});
    }

    // Writes the IFD at an even position; returns its offset.
    uint32_t WriteIfd(uint32_t next)
    {
        if (Offset() & 1)
            s_.WriteU8(0);
        const uint32_t at = Offset();
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const OutEntry& a, const OutEntry& b) { return a.tag < b.tag; });
        s_.WriteU16(uint16_t(entries_.size()));
        for (const auto& e : entries_) {
            s_.WriteU16(e.tag);
            s_.WriteU16(e.type);
            s_.WriteU32(e.count);
            s_.WriteU32(e.value);
        }
        s_.WriteU32(next);
        return at;
    }

private:
    TStream& s_;
    int64_t start_;
    std::vector<OutEntry> entries_;
};

bool WriteAt(TStream& s, int64_t pos, uint32_t value)
{
    const int64_t back = s.Position();
    const bool ok = s.Seek(pos) && s.WriteU32(value);
    s.Seek(back);
    return ok;
}

// Finds the next-IFD field a new page is linked from; returns the number of
// IFDs, or -1 when the stream is not a little-endian TIFF.
int FindInsertField(TStream& s, int64_t start, int index, int64_t& field, uint32_t& oldValue)
{
    uint8_t head[4] = {};
    s.Seek(start);
    if (s.Read(head, 4) != 4 || head[0] != 'I' || head[1] != 'I')
        return -1;
    const int64_t size = s.Size() - start;
    int64_t pos = 4;
    int count = 0;
    std::set<uint32_t> visited;
    field = -1;
    oldValue = 0;
    for (int i = 0;; ++i) {
        uint32_t value = 0;
        s.Seek(start + pos);
        if (!s.ReadU32(value))
            value = 0;
        if (i == index || (value == 0 && i < index)) {
            field = start + pos;
            oldValue = value;
        }
        uint16_t n = 0;
        const bool valid = value != 0 && int64_t(value) + 2 <= size && visited.insert(value).second
                           && s.Seek(start + value) && s.ReadU16(n)
                           && int64_t(value) + 2 + int64_t(n) * 12 + 4 <= size;
        if (!valid) {
            if (field < 0) {
                // A broken chain: the page goes last, after the last sound IFD.
                field = start + pos;
                oldValue = 0;
            }
            break;
        }
        ++count;
        pos = int64_t(value) + 2 + int64_t(n) * 12;
    }
    return count;
}

// Uncompressed colour rows, red and blue swapped, written where the stream
// lends its memory: the picture is walked from its lowest address up (its
// bottom row first), each row stored at its place in the file, which keeps
// the reads in the order the memory prefetches them. False when stopped.
bool WritePlainRows(TStream& stream, const dib::Dib& src, TProgressRec& progress)
{
    const int width = src.Width(), height = src.Height();
    const size_t rowLength = size_t(width) * 3;
    uint8_t* room = stream.WriteRoom(rowLength * size_t(height));
    if (!room) {
        std::vector<uint8_t> row(rowLength);
        for (int y = 0; y < height; ++y) {
            progress.Report(int(int64_t(y) * 100 / height));
            if (progress.Aborted())
                return false;
            IESwapRedBlue(src.ViewRow(y), row.data(), size_t(width));
            stream.Write(row.data(), rowLength);
        }
        return true;
    }
    // A large picture is not read back soon: its rows bypass the cache,
    // fenced once at the end.
    const bool streaming = IEStreamingSize(uint64_t(rowLength) * uint64_t(height));
    const IEStreamedStoresFence fence{streaming};
    for (int done = 0; done < height; ++done) {
        progress.Report(int(int64_t(done) * 100 / height));
        if (progress.Aborted()) {
            // The stream may be kept as it is: the rows not written (those
            // before the ones done) must not hold what the memory held.
            std::memset(room, 0, rowLength * size_t(height - done));
            return false;
        }
        const int y = height - 1 - done;
        uint8_t* to = room + rowLength * size_t(y);
        if (streaming) {
            if (y > 0)
                IEPrefetchRowEnds(to - rowLength, rowLength);
            IESwapRedBlueStreamingUnfenced(src.ViewRow(y), to, size_t(width));
        } else {
            IESwapRedBlue(src.ViewRow(y), to, size_t(width));
        }
    }
    return true;
}

bool DarkAtZero(const dib::Dib& b)
{
    const auto& p = b.Palette();
    if (p.size() < 2)
        return true;
    return p[0].red + p[0].green + p[0].blue <= p[1].red + p[1].green + p[1].blue;
}

} // namespace

int TIFFWriteStream(TStream& stream, bool append, dib::Dib& bitmap, TIOParamsVals& params,
                    TProgressRec& progress)
{
    if (bitmap.Empty()) {
        progress.Fail("There is no picture to save");
        return 0;
    }
    // 1. The output form.
    const bool oneBit = params.BitsPerSample == 1 && params.SamplesPerPixel == 1;
    dib::Dib converted;
    const dib::Dib* src = &bitmap;
    if (oneBit && bitmap.Bits() != 1) {
        dib::Dib rgb;
        const dib::Dib* from = &bitmap;
        if (bitmap.Bits() != 24) {
            IECopyTo24(bitmap, rgb);
            from = &rgb;
        }
        TRGB dark, light;
        if (!IEReduceToTwoColors(*from, converted, dark, light))
            IEDitherToBW(*from, converted);
        src = &converted;
    } else if (!oneBit && bitmap.Bits() != 24) {
        IECopyTo24(bitmap, converted);
        src = &converted;
    }
    const int width = src->Width(), height = src->Height();
    const bool cmyk = !oneBit && params.TIFF_PhotometInterpret == ioTIFF_CMYK;
    const int spp = oneBit ? 1 : cmyk ? 4 : 3;
    TTIFFLZWCompFunc lzw = params.TIFF_LZWCompFunc ? params.TIFF_LZWCompFunc : DefTIFF_LZWCOMPFUNC;
    uint16_t compression = 1;
    uint32_t t4 = 0;
    bool invert = false;
    switch (params.TIFF_Compression) {
    case ioTIFF_CCITT1D: compression = oneBit ? 2 : 1; break;
    case ioTIFF_G3FAX1D: compression = oneBit ? 3 : 1; break;
    case ioTIFF_G3FAX2D: compression = oneBit ? 3 : 1; t4 = oneBit ? 1 : 0; break;
    case ioTIFF_G4FAX: compression = oneBit ? 4 : 1; break;
    case ioTIFF_LZW: compression = lzw ? 5 : 1; break;
    case ioTIFF_PACKBITS: compression = 32773; break;
    default: compression = 1; break;
    }
    const bool ccitt = compression >= 2 && compression <= 4;
    invert = ccitt;
    // Differencing only where the data really is differenced.
    const bool predictor = compression == 5 && !oneBit && params.BitsPerSample == 8
                           && (params.SamplesPerPixel == 1 || params.SamplesPerPixel == 3);
    // A 1-bit picture of two colours other than black and white keeps them
    // as a two-entry palette (fax coding knows black and white only).
    TRGB zero, one;
    IEGetTwoColors(*src, zero, one);
    const bool twoColors = oneBit && !ccitt &&
                           !((zero == TRGB{0, 0, 0} && one == TRGB{255, 255, 255}) ||
                             (zero == TRGB{255, 255, 255} && one == TRGB{0, 0, 0}));
    // Bit 1 of our 1-bit rows must mean white for BlackIsZero output.
    if (oneBit && !twoColors && !DarkAtZero(*src))
        invert = !invert;

    // 2. Header or the page's place in an existing file.
    const int64_t start = stream.Position();
    int result = 1;
    int64_t linkField = -1;
    uint32_t linkOld = 0;
    if (append) {
        const int count = FindInsertField(stream, start, params.TIFF_ImageIndex, linkField, linkOld);
        if (count < 0) {
            progress.Fail("Pages can be added only to little-endian TIFF files");
            return 0;
        }
        result = count + 1;
        stream.Seek(stream.Size());
    } else {
        const uint8_t placeholder[8] = {};
        stream.Write(placeholder, 8);
    }

    TiffWriter w(stream, start);
    // 3. Entries written before the pixel data.
    w.Long(256, uint32_t(width));
    w.Long(257, uint32_t(height));
    if (oneBit)
        w.Short(258, 1);
    else
        w.Shorts(258, std::vector<uint16_t>(size_t(spp), 8));
    w.Short(259, compression);
    w.Short(262, twoColors ? 3 : oneBit ? (ccitt ? 0 : 1) : (cmyk ? 5 : 2));
    if (!params.TIFF_DocumentName.empty())
        w.Ascii(269, params.TIFF_DocumentName);
    if (!params.TIFF_ImageDescription.empty())
        w.Ascii(270, params.TIFF_ImageDescription);
    const uint32_t stripStart = w.Offset();
    w.Long(273, stripStart);

    // 4. Pixel data.
    const size_t rowLength = oneBit ? size_t(width + 7) / 8 : size_t(width) * size_t(spp);
    std::vector<uint8_t> row(rowLength), coded;
    using Fax = tifccitt::StripEncoder::Scheme;
    std::unique_ptr<tifccitt::StripEncoder> fax;
    if (ccitt)
        fax = std::make_unique<tifccitt::StripEncoder>(compression == 2 ? Fax::ModifiedHuffman
                                                       : compression == 4 ? Fax::Group4
                                                       : t4               ? Fax::Group3TwoD
                                                                          : Fax::Group3,
                                                       width);
    TTIFFLZWCompState* lzwState = nullptr;
    auto flushCoded = [&] {
        if (!coded.empty())
            stream.Write(coded.data(), coded.size());
        coded.clear();
    };
    bool aborted = false;
    const bool plainRgb = compression == 1 && !oneBit && !cmyk;
    if (plainRgb)
        aborted = !WritePlainRows(stream, *src, progress);
    for (int y = 0; y < height && !plainRgb; ++y) {
        progress.Report(int(int64_t(y) * 100 / height));
        if (progress.Aborted()) {
            aborted = true;
            break;
        }
        const uint8_t* line = src->ViewRow(y);
        if (oneBit) {
            for (size_t i = 0; i < rowLength; ++i)
                row[i] = invert ? uint8_t(~line[i]) : line[i];
            if (width % 8)
                row[rowLength - 1] &= uint8_t(0xFF00 >> (width % 8));
        } else {
            if (!cmyk)
                IESwapRedBlue(line, row.data(), size_t(width));
            else
                for (int x = 0; x < width; ++x) {
                    const uint8_t b = line[x * 3], g = line[x * 3 + 1], r = line[x * 3 + 2];
                    uint8_t* o = row.data() + size_t(x) * size_t(spp);
                    int m = std::max({r, g, b});
                    if (m == 0)
                        m = 1;
                    o[0] = uint8_t(255 - r * 255 / m);
                    o[1] = uint8_t(255 - g * 255 / m);
                    o[2] = uint8_t(255 - b * 255 / m);
                    o[3] = uint8_t(255 - m);
                }
            if (predictor)
                PredictorEncode(row.data(), size_t(width), spp);
        }
        switch (compression) {
        case 2: case 3: case 4: fax->Row(row.data(), coded); break;
        case 5: lzw(row.data(), int(rowLength), stream, lzwState); break;
        case 32773: PackBitsRow(row.data(), rowLength, coded); break;
        default: stream.Write(row.data(), rowLength); break;
        }
        flushCoded();
    }
    if (fax)
        fax->Finish(coded);
    if (compression == 5)
        lzw(nullptr, 0, stream, lzwState);
    flushCoded();
    if (aborted)
        return 0;

    // 5. The remaining entries.
    w.Short(277, uint16_t(spp));
    w.Long(278, uint32_t(height));
    w.Long(279, w.Offset() - stripStart);
    if (predictor)
        w.Short(317, 2);
    // Without a resolution the fields say 1:1 with no absolute unit.
    w.Rational(282, params.DpiKnown ? uint32_t(std::max(params.DpiX, 0)) : 1, 1);
    w.Rational(283, params.DpiKnown ? uint32_t(std::max(params.DpiY, 0)) : 1, 1);
    if (!params.TIFF_PageName.empty())
        w.Ascii(285, params.TIFF_PageName);
    w.Rational(286, uint32_t(std::max<int64_t>(0, int64_t(params.TIFF_XPos) * 10000)), 10000);
    w.Rational(287, uint32_t(std::max<int64_t>(0, int64_t(params.TIFF_YPos) * 10000)), 10000);
    if (compression == 3)
        w.Long(292, t4);
    w.Short(296, params.DpiKnown ? 2 : 1);
    if (twoColors)
        w.Shorts(320, {uint16_t(zero.r * 257), uint16_t(one.r * 257), uint16_t(zero.g * 257), uint16_t(one.g * 257),
                       uint16_t(zero.b * 257), uint16_t(one.b * 257)});
    if (params.TIFF_PageNumber != 0 || params.TIFF_PageCount != 0)
        w.Shorts(297, {uint16_t(params.TIFF_PageNumber), uint16_t(params.TIFF_PageCount)});

    // 6-7. The IFD and its link.
    const uint32_t ifd = w.WriteIfd(append ? linkOld : 0);
    const int64_t end = stream.Position();
    if (append) {
        WriteAt(stream, linkField, ifd);
    } else {
        stream.Seek(start);
        const uint8_t head[4] = {'I', 'I', 42, 0};
        stream.Write(head, 4);
        stream.WriteU32(ifd);
    }
    stream.Seek(end);
    progress.Report(100);
    return result;
}

int _InsertTIFFIm(const std::string& fileName, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress)
{
    TFileStream file;
    if (!file.Open(fileName, TFileStream::Mode::ReadWrite)) {
        progress.Fail("Cannot open the file " + fileName);
        return 0;
    }
    return TIFFWriteStream(file, true, bitmap, params, progress);
}

// ---------------------------------------------------------------- deleting

int _DeleteTIFFImStream(TMemoryStream& stream, int index)
{
    const std::vector<uint8_t> in = stream.CopyOfData();
    if (in.size() < 8 || !((in[0] == 'I' && in[1] == 'I') || (in[0] == 'M' && in[1] == 'M')))
        return 0;
    const bool big = in[0] == 'M';
    TMemoryStream copy(in);
    TiffFile f(copy, 0, copy.Size(), big);
    std::vector<uint8_t> out(8, 0);
    std::copy(in.begin(), in.begin() + 4, out.begin());
    auto put16 = [&](size_t at, uint32_t v) {
        if (big) { out[at] = uint8_t(v >> 8); out[at + 1] = uint8_t(v); }
        else { out[at] = uint8_t(v); out[at + 1] = uint8_t(v >> 8); }
    };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = uint8_t(big ? v >> (24 - 8 * i) : v >> (8 * i));
    };
    auto append = [&](const uint8_t* p, size_t n) {
        if (out.size() & 1)
            out.push_back(0);
        const size_t at = out.size();
        out.insert(out.end(), p, p + n);
        return at;
    };
    size_t linkField = 4;
    int count = 0;
    std::set<uint32_t> visited;
    for (uint64_t ifd = f.U32At(4); ifd != 0 && visited.insert(uint32_t(ifd)).second;) {
        if (!f.Has(ifd, 2))
            break;
        const uint16_t n = f.U16At(ifd);
        if (!f.Has(ifd + 2, uint64_t(n) * 12 + 4))
            break;
        const uint32_t next = f.U32At(ifd + 2 + size_t(n) * 12);
        if (count++ == index) {
            ifd = next;
            continue;
        }
        std::vector<Entry> entries;
        for (uint16_t i = 0; i < n; ++i) {
            const size_t at = ifd + 2 + size_t(i) * 12;
            entries.push_back(Entry{f.U16At(at), f.U16At(at + 2), f.U32At(at + 4), at});
        }
        auto find = [&](uint16_t tag) -> const Entry* {
            for (const auto& e : entries)
                if (e.tag == tag)
                    return &e;
            return nullptr;
        };
        // Each entry's bytes as they will stand in the new IFD.
        std::vector<std::array<uint8_t, 12>> newEntries(entries.size());
        for (size_t k = 0; k < entries.size(); ++k)
            std::memcpy(newEntries[k].data(), in.data() + entries[k].at, 12);
        for (size_t k = 0; k < entries.size(); ++k) {
            const Entry& e = entries[k];
            uint64_t pos = 0;
            size_t bytes = 0;
            const bool offsets = e.tag == 273 || e.tag == 324;
            if (offsets) {
                const Entry* counts = find(e.tag == 273 ? 279 : 325);
                const auto offs = Numbers(f, e);
                const auto sizes = counts ? Numbers(f, *counts) : std::vector<uint32_t>{};
                // The strips move; their new offsets keep the entry's own type.
                const int sz = e.type == 3 ? 2 : 4;
                std::vector<uint8_t> arr;
                for (size_t i = 0; i < offs.size(); ++i) {
                    size_t len = i < sizes.size() ? sizes[i] : 0;
                    len = offs[i] >= in.size() ? 0 : std::min<size_t>(len, in.size() - offs[i]);
                    const uint32_t moved = uint32_t(append(in.data() + std::min<size_t>(offs[i], in.size()), len));
                    for (int b = 0; b < sz; ++b) {
                        const int shift = big ? 8 * (sz - 1 - b) : 8 * b;
                        arr.push_back(uint8_t(moved >> shift));
                    }
                }
                if (arr.size() <= 4) {
                    std::fill(newEntries[k].begin() + 8, newEntries[k].end(), uint8_t(0));
                    std::copy(arr.begin(), arr.end(), newEntries[k].begin() + 8);
                } else {
                    const uint32_t at = uint32_t(append(arr.data(), arr.size()));
                    for (int i = 0; i < 4; ++i)
                        newEntries[k][size_t(8 + i)] = uint8_t(big ? at >> (24 - 8 * i) : at >> (8 * i));
                }
            } else if (ValuePlace(f, e, pos, bytes) && bytes > 4) {
                const size_t at = append(in.data() + size_t(pos), bytes);
                for (int i = 0; i < 4; ++i)
                    newEntries[k][size_t(8 + i)] = uint8_t(big ? uint32_t(at) >> (24 - 8 * i) : uint32_t(at) >> (8 * i));
            }
        }
        if (out.size() & 1)
            out.push_back(0);
        const size_t at = out.size();
        out.resize(at + 2 + entries.size() * 12 + 4, 0);
        put16(at, uint32_t(entries.size()));
        for (size_t k = 0; k < entries.size(); ++k)
            std::memcpy(out.data() + at + 2 + k * 12, newEntries[k].data(), 12);
        put32(linkField, uint32_t(at));
        linkField = at + 2 + entries.size() * 12;
        ifd = next;
    }
    put32(linkField, 0);
    stream.Data().assign(out.begin(), out.end());
    stream.Seek(0);
    return count;
}

int _DeleteTIFFIm(const std::string& fileName, int index)
{
    TFileStream file;
    if (!file.Open(fileName, TFileStream::Mode::Read))
        return 0;
    TStreamBytes bytes(size_t(std::max<int64_t>(0, file.Size())));
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    file.Close();
    TMemoryStream mem(std::move(bytes));
    const int count = _DeleteTIFFImStream(mem, index);
    if (count == 0)
        return 0;
    TFileStream outFile;
    if (!outFile.Open(fileName, TFileStream::Mode::Create))
        return 0;
    outFile.Write(mem.Data().data(), mem.Data().size());
    return count;
}

// ---------------------------------------------------------------- codec slot

namespace {

int ReadBuiltin(TStream& stream, dib::Dib& bitmap, int64_t size, bool paramsOnly, TIOParamsVals& params,
                TProgressRec& progress)
{
    int count = 0;
    TIFFReadStream(bitmap, stream, count, &params, progress, paramsOnly, size);
    return count;
}

void WriteBuiltin(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress)
{
    TIFFWriteStream(stream, false, bitmap, params, progress);
}

bool TryBuiltin(TStream& stream)
{
    uint8_t head[4] = {};
    if (stream.Read(head, 4) != 4)
        return false;
    return (head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0)
           || (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42);
}

} // namespace

TIEBuiltinCodec TIFFCodec()
{
    return TIEBuiltinCodec{ReadBuiltin, WriteBuiltin, TryBuiltin, _InsertTIFFIm};
}

void InstallTIFFCodec()
{
    IESetBuiltinCodec(ioTIFF, TIFFCodec());
}

} // namespace imageio
