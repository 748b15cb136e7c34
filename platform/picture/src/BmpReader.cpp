// BMP files and packed bitmaps: 1, 4, 8, 16, 24 and 32 bits, uncompressed,
// with bit-field masks, or run-length coded (8 and 4 bits); both header forms.
#include "Readers.h"

#include <algorithm>
#include <array>

namespace picture {
namespace detail {
namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

struct Header {
    uint32_t headerSize = 0;
    int64_t width = 0, height = 0;
    bool topDown = false;
    int bits = 0;
    uint32_t compression = kRgb;
    uint32_t colours = 0;  // entries in the table
    int entrySize = 4;     // 3 for the core form
    size_t tableOffset = 0;
    size_t pixelOffset = 0; // right after the table
    uint32_t masks[3] = {0, 0, 0};
};

// Parses the information header at the start of `b`.
bool ParseHeader(const Bytes& b, Header& h, std::string& error)
{
    h.headerSize = b.U32(0);
    if (h.headerSize == 12) {
        if (!b.Has(0, 12))
            return error = "BMP: the header is cut short", false;
        h.width = b.U16(4);
        h.height = b.U16(6);
        h.bits = b.U16(10);
        h.entrySize = 3;
    } else if (h.headerSize >= 40 && h.headerSize <= 1024) {
        if (!b.Has(0, h.headerSize))
            return error = "BMP: the header is cut short", false;
        h.width = b.I32(4);
        const int32_t height = b.I32(8);
        h.topDown = height < 0;
        h.height = h.topDown ? -int64_t(height) : int64_t(height);
        h.bits = b.U16(14);
        h.compression = b.U32(16);
        h.colours = b.U32(32);
    } else {
        return error = "BMP: unknown header size", false;
    }
    const int bits = h.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return error = "BMP: unsupported colour depth", false;
    const bool okCompression = h.compression == kRgb || (h.compression == kRle8 && bits == 8) ||
                               (h.compression == kRle4 && bits == 4) ||
                               (h.compression == kBitFields && (bits == 16 || bits == 32));
    if (!okCompression)
        return error = "BMP: unsupported compression", false;
    if (!SizeAcceptable(h.width, h.height, &error))
        return error = "BMP: " + error, false;

    size_t offset = h.headerSize;
    if (h.compression == kBitFields) {
        const size_t at = h.headerSize >= 52 ? 40 : h.headerSize;
        if (!b.Has(at, 12))
            return error = "BMP: the colour masks are missing", false;
        for (int i = 0; i < 3; ++i)
            h.masks[i] = b.U32(at + 4 * size_t(i));
        if (h.headerSize < 52)
            offset += 12;
    }
    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        if (h.colours == 0 || h.colours > full)
            h.colours = full;
    } else {
        // A table beside a true-colour picture is only a hint for the screen; skip it.
        if (h.colours > 256)
            return error = "BMP: the colour table is too long", false;
    }
    h.tableOffset = offset;
    const size_t tableBytes = size_t(h.colours) * size_t(h.entrySize);
    if (!b.Has(offset, tableBytes))
        return error = "BMP: the colour table is cut short", false;
    h.pixelOffset = offset + tableBytes;
    return true;
}

struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    uint8_t Get(uint32_t v) const { return max ? uint8_t(((v & mask) >> shift) * 255u / max) : 0; }
};

Channel MakeChannel(uint32_t mask)
{
    Channel c;
    c.mask = mask;
    if (!mask)
        return c;
    while (!((mask >> c.shift) & 1))
        ++c.shift;
    uint32_t m = mask >> c.shift;
    int width = 0;
    while (m & 1) {
        ++width;
        m >>= 1;
    }
    c.mask = ((width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1)) << c.shift);
    c.max = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1);
    if (c.max > 0xFFFFFF) { // keep the multiplication inside 32 bits
        c.shift += width - 24;
        c.mask = 0xFFFFFFu << c.shift;
        c.max = 0xFFFFFF;
    }
    return c;
}

using Palette = std::array<std::array<uint8_t, 3>, 256>; // r, g, b

Palette ReadPalette(const Bytes& b, const Header& h)
{
    Palette pal{};
    for (uint32_t i = 0; i < h.colours && i < 256; ++i) {
        const size_t at = h.tableOffset + size_t(i) * size_t(h.entrySize);
        pal[i] = {b.U8(at + 2), b.U8(at + 1), b.U8(at)};
    }
    return pal;
}

// View row (from the top) of file row `fileRow`.
uint8_t* OutRow(dib::Dib& out, const Header& h, int64_t fileRow)
{
    return h.topDown ? out.ViewRow(int(fileRow)) : out.Row(int(fileRow));
}

bool DecodeRows(const Bytes& b, const Header& h, size_t pixelOffset, dib::Dib& out, std::string& error)
{
    const size_t stride = dib::RowStride(int(h.width), h.bits);
    if (stride == 0 || !b.Has(pixelOffset, 0) || (b.Size() - pixelOffset) / stride < size_t(h.height))
        return error = "BMP: the pixels are cut short", false;
    const Palette pal = ReadPalette(b, h);
    Channel ch[3];
    if (h.bits == 16 || h.bits == 32) {
        uint32_t m[3] = {h.masks[0], h.masks[1], h.masks[2]};
        if (h.compression != kBitFields) {
            if (h.bits == 16)
                m[0] = 0x7C00, m[1] = 0x03E0, m[2] = 0x001F;
            else
                m[0] = 0xFF0000, m[1] = 0x00FF00, m[2] = 0x0000FF;
        }
        for (int i = 0; i < 3; ++i)
            ch[i] = MakeChannel(m[i]);
    }
    const int w = int(h.width);
    for (int64_t y = 0; y < h.height; ++y) {
        const uint8_t* src = b.At(pixelOffset + size_t(y) * stride);
        uint8_t* dst = OutRow(out, h, y);
        switch (h.bits) {
        case 24:
            std::memcpy(dst, src, size_t(w) * 3);
            break;
        case 32:
        case 16:
            for (int x = 0; x < w; ++x) {
                const uint32_t v = h.bits == 32 ? Bytes(src, stride).U32(size_t(x) * 4) : Bytes(src, stride).U16(size_t(x) * 2);
                Put(dst, x, ch[0].Get(v), ch[1].Get(v), ch[2].Get(v));
            }
            break;
        default: {
            const int bits = h.bits;
            const int perByte = 8 / bits;
            const uint8_t mask = uint8_t((1 << bits) - 1);
            for (int x = 0; x < w; ++x) {
                const int shift = 8 - bits * (x % perByte + 1);
                const uint8_t index = uint8_t((src[x / perByte] >> shift) & mask);
                const auto& c = pal[index];
                Put(dst, x, c[0], c[1], c[2]);
            }
        }
        }
    }
    return true;
}

// Writes the pixels of a picture being decoded in the order of its rows,
// in blocks: a run of one colour (or of two taking turns) is laid down
// sixteen pixels a store, and the pixels a code skips are filled with
// colour 0 as the writing passes them, so every pixel is written once.
class RowWriter {
public:
    RowWriter(dib::Dib& out, const Header& h, const Palette& pal)
        : out_(out), h_(h), w_(h.width), ground_(pal[0])
    {
    }
    int64_t Width() const { return w_; }

    // Colour 0 up to pixel x of row y (x is pinned to the row).
    void SkipTo(int64_t y, int64_t x)
    {
        x = std::min(x, w_);
        while (y_ < y && y_ < h_.height) {
            Fill(row(), x_, w_ - x_, ground_, ground_);
            ++y_, x_ = 0;
        }
        if (y_ == y && y_ < h_.height && x > x_) {
            Fill(row(), x_, x - x_, ground_, ground_);
            x_ = x;
        }
    }
    // `count` pixels from x of row y, taking turns between a and b; what
    // reaches past the row is dropped.
    void Run(int64_t y, int64_t x, int64_t count, const std::array<uint8_t, 3>& a, const std::array<uint8_t, 3>& b)
    {
        SkipTo(y, x);
        if (y != y_ || x >= w_)
            return;
        const int64_t n = std::min(count, w_ - x);
        Fill(row(), x, n, a, b);
        x_ = x + n;
    }
    // One pixel at x of row y, if inside the row.
    void Pixel(int64_t y, int64_t x, const std::array<uint8_t, 3>& c)
    {
        SkipTo(y, x);
        if (y != y_ || x >= w_)
            return;
        Put(row(), int(x), c[0], c[1], c[2]);
        x_ = x + 1;
    }

private:
    uint8_t* row() { return OutRow(out_, h_, y_); }
    static void Fill(uint8_t* row, int64_t x, int64_t n, const std::array<uint8_t, 3>& a,
                     const std::array<uint8_t, 3>& b)
    {
        if (n <= 0)
            return;
        uint8_t pattern[48]; // sixteen pixels: a, b, a, b, ... (r, g, b each)
        for (int i = 0; i < 16; ++i) {
            const auto& c = i % 2 == 0 ? a : b;
            pattern[3 * i] = c[2], pattern[3 * i + 1] = c[1], pattern[3 * i + 2] = c[0];
        }
        uint8_t* p = row + size_t(x) * 3;
        size_t i = 0;
        const size_t total = size_t(n);
        for (; i + 16 <= total; i += 16)
            std::memcpy(p + 3 * i, pattern, 48);
        std::memcpy(p + 3 * i, pattern, 3 * (total - i));
    }

    dib::Dib& out_;
    const Header& h_;
    const int64_t w_;
    const std::array<uint8_t, 3> ground_;
    int64_t y_ = 0, x_ = 0; // every pixel before this one is written
};

// Run-length coded 8- or 4-bit pixels. Pixels a code skips stay colour 0.
bool DecodeRle(const Bytes& b, const Header& h, size_t pixelOffset, dib::Dib& out, std::string& error)
{
    const Palette pal = ReadPalette(b, h);
    const bool four = h.compression == kRle4;
    const int64_t hgt = h.height;
    RowWriter rows(out, h, pal);
    size_t at = pixelOffset;
    int64_t x = 0, y = 0;
    while (y < hgt) {
        if (!b.Has(at, 2))
            return error = "BMP: the coded pixels are cut short", false;
        const uint8_t count = b.U8(at), value = b.U8(at + 1);
        at += 2;
        if (count > 0) {
            // RLE4 runs take turns between the byte's two nibbles.
            const auto& first = pal[four ? value >> 4 : value];
            const auto& second = pal[four ? value & 15 : value];
            rows.Run(y, x, count, first, second);
            x += count;
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (!b.Has(at, 2))
                return error = "BMP: the coded pixels are cut short", false;
            x += b.U8(at);
            y += b.U8(at + 1);
            at += 2;
        } else {
            const size_t bytes = four ? (value + 1u) / 2 : value;
            if (!b.Has(at, bytes))
                return error = "BMP: the coded pixels are cut short", false;
            int i = 0;
            for (; i < value && x < rows.Width(); ++i, ++x) {
                const uint8_t byte = b.U8(at + size_t(four ? i / 2 : i));
                rows.Pixel(y, x, pal[four ? uint8_t(i & 1 ? byte & 15 : byte >> 4) : byte]);
            }
            x += value - i; // the pixels past the row's end are dropped
            at += (bytes + 1) & ~size_t(1);
        }
    }
    rows.SkipTo(hgt, 0);
    return true;
}

Decoded DecodeWithHeader(const Bytes& b, std::optional<size_t> pixelOffset)
{
    Decoded d;
    Header h;
    if (!ParseHeader(b, h, d.error))
        return d;
    d.info = {int(h.width), int(h.height), h.bits};
    const size_t offset = pixelOffset && *pixelOffset >= h.pixelOffset && *pixelOffset < b.Size() ? *pixelOffset
                                                                                                   : h.pixelOffset;
    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    // A four-byte delta code moves at most 255 rows up; end-of-line and delta
    // codes skip pixels for next to nothing, so a byte is granted 4096.
    const uint64_t coded = uint64_t(b.Size()) - offset;
    if (rle && (uint64_t(h.height) > coded * 64 + 64 || uint64_t(h.width) * h.height > coded * 4096 + 4096)) {
        d.error = "BMP: the coded pixels are cut short";
        return d;
    }
    if (!rle) {
        const size_t stride = dib::RowStride(int(h.width), h.bits);
        if (stride == 0 || (b.Size() - offset) / stride < size_t(h.height)) {
            d.error = "BMP: the pixels are cut short";
            return d;
        }
    }
    // Every pixel of a coded picture is written once; the rows of a plain
    // one are copied whole.
    if (!Make24(d.image, h.width, h.height, &d.error, rle)) {
        d.error = "BMP: " + d.error;
        return d;
    }
    const bool ok = rle ? DecodeRle(b, h, offset, d.image, d.error) : DecodeRows(b, h, offset, d.image, d.error);
    if (!ok)
        d.image.Clear();
    return d;
}

bool FileHeaderOk(const Bytes& b, std::string* error)
{
    if (!b.Has(0, 14) || b.U8(0) != 'B' || b.U8(1) != 'M') {
        if (error)
            *error = "BMP: not a BMP file";
        return false;
    }
    return true;
}

} // namespace

std::optional<Info> BmpInfo(const uint8_t* data, size_t size, std::string* error)
{
    const Bytes b(data, size);
    if (!FileHeaderOk(b, error))
        return std::nullopt;
    Header h;
    std::string why;
    if (!ParseHeader(Bytes(data + 14, size - 14), h, why)) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    return Info{int(h.width), int(h.height), h.bits};
}

Decoded BmpDecode(const uint8_t* data, size_t size)
{
    const Bytes b(data, size);
    Decoded d;
    if (!FileHeaderOk(b, &d.error))
        return d;
    const uint32_t offBits = b.U32(10);
    std::optional<size_t> offset;
    if (offBits >= 14)
        offset = size_t(offBits) - 14;
    return DecodeWithHeader(Bytes(data + 14, size - 14), offset);
}

} // namespace detail

Decoded DecodePackedDib(const uint8_t* data, size_t size)
{
    return detail::DecodeWithHeader(detail::Bytes(data, size), std::nullopt);
}

} // namespace picture
