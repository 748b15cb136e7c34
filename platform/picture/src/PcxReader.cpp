// PCX files: 1, 2, 4 or 8 bits in one plane, 1 bit in up to four planes
// (16 colours), and 8 bits in three or four planes (true colour).
#include "Readers.h"

#include <array>

namespace picture::detail {
namespace {

// What Parse takes from the header. bytesPerLine counts the bytes of one plane, padding included,
// so a stored row takes bytesPerLine * planes bytes.
struct Header {
    int bits = 0, planes = 0, bytesPerLine = 0, encoding = 0;
    int width = 0, height = 0;
};

// PcxInfo and PcxDecode both go through here, so they accept the same headers. Each failing return
// assigns the text first and yields false through the comma operator.
bool Parse(const Bytes& b, Header& h, std::string& error)
{
    // With 128 bytes known to be there, the fixed offsets below are real data and PcxDecode can
    // subtract 128 from the size without wrapping. Null data counts as size 0 and fails here.
    if (!b.Has(0, 128) || b.U8(0) != 10)
        return error = "PCX: not a PCX file", false;
    h.encoding = b.U8(2);
    h.bits = b.U8(3);
    const int xmin = b.U16(4), ymin = b.U16(6), xmax = b.U16(8), ymax = b.U16(10);
    h.planes = b.U8(65);
    h.bytesPerLine = b.U16(66);
    if (xmax < xmin || ymax < ymin)
        return error = "PCX: bad picture window", false;
    // Both window edges are inclusive: xmin 0 and xmax 319 give a width of 320.
    h.width = xmax - xmin + 1;
    h.height = ymax - ymin + 1;
    if (h.encoding > 1)
        return error = "PCX: unknown encoding", false;
    const bool ok = (h.planes == 1 && (h.bits == 1 || h.bits == 2 || h.bits == 4 || h.bits == 8)) ||
                    (h.bits == 1 && h.planes >= 2 && h.planes <= 4) || (h.bits == 8 && (h.planes == 3 || h.planes == 4));
    if (!ok)
        return error = "PCX: unsupported colour layout", false;
    if (!SizeAcceptable(h.width, h.height, &error))
        return error = "PCX: " + error, false;
    // Rounded up to whole bytes: 10 pixels of 1 bit need (10 + 7) / 8 = 2. PcxDecode indexes its
    // line buffer by x without a further check and relies on this.
    const int64_t needed = (int64_t(h.width) * h.bits + 7) / 8;
    if (h.bytesPerLine < needed)
        return error = "PCX: the line length is too short", false;
    return true;
}

} // namespace

std::optional<Info> PcxInfo(const uint8_t* data, size_t size, std::string* error)
{
    Header h;
    std::string why;
    if (!Parse(Bytes(data, size), h, why)) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    return Info{h.width, h.height, h.bits * h.planes};
}

Decoded PcxDecode(const uint8_t* data, size_t size)
{
    const Bytes b(data, size);
    Decoded d;
    Header h;
    if (!Parse(b, h, d.error))
        return d;
    d.info = {h.width, h.height, h.bits * h.planes};
    // One row of all planes, which lie one after the other: plane p starts at p * bytesPerLine.
    const size_t scan = size_t(h.bytesPerLine) * size_t(h.planes);
    const uint64_t total = uint64_t(scan) * uint64_t(h.height);
    const uint64_t body = size - 128;
    // A coded byte pair yields at most 63 bytes.
    if (total > (h.encoding ? body * 63 : body))
        return Fail("PCX: the pixels are cut short");
    if (!Make24(d.image, h.width, h.height, &d.error)) {
        d.error = "PCX: " + d.error;
        return d;
    }

    std::array<std::array<uint8_t, 3>, 256> pal{};
    if (h.bits == 8 && h.planes == 1) {
        // The 256-colour table is the last 768 bytes of the file, with a marker byte of 12 just
        // before it. The size test keeps the table from overlapping the header.
        if (size >= 128 + 769 && b.U8(size - 769) == 12) {
            for (int i = 0; i < 256; ++i)
                pal[i] = {b.U8(size - 768 + 3 * i), b.U8(size - 767 + 3 * i), b.U8(size - 766 + 3 * i)};
        } else if (b.U8(1) >= 5) {
            // Version 5 always ends with the table: without it the file was cut.
            return Fail("PCX: the colour table is missing");
        } else {
            // An older file without the table is shown as a grey ramp.
            for (int i = 0; i < 256; ++i)
                pal[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
        }
    } else if (h.bits * h.planes == 1) {
        // The header's palette is not consulted for one-bit pictures: 0 is black and 1 is white.
        pal[0] = {0, 0, 0};
        pal[1] = {255, 255, 255};
    } else {
        // Sixteen entries are enough here, as the remaining palette layouts have at most 4 bits
        // per pixel.
        for (int i = 0; i < 16; ++i)
            pal[i] = {b.U8(16 + 3 * i), b.U8(17 + 3 * i), b.U8(18 + 3 * i)};
    }

    std::vector<uint8_t> line(scan);
    size_t at = 128;
    // Some writers let a run cross into the next line; what is left of it
    // begins the next line.
    size_t pending = 0;
    uint8_t pendingValue = 0;
    for (int y = 0; y < h.height; ++y) {
        size_t filled = 0;
        while (filled < scan) {
            if (pending == 0) {
                if (at >= size)
                    return Fail("PCX: the pixels are cut short");
                pendingValue = data[at++];
                pending = 1;
                // Two set top bits mark a run whose length is the low six bits: 0xC5 0x20 stands
                // for five bytes of 0x20. A run of length 0 stores nothing and the loop reads the
                // next code.
                if (h.encoding && (pendingValue & 0xC0) == 0xC0) {
                    pending = pendingValue & 0x3F;
                    if (at >= size)
                        return Fail("PCX: the pixels are cut short");
                    pendingValue = data[at++];
                }
            }
            // Stops at the end of the row with the rest of the run still in pending.
            for (; pending > 0 && filled < scan; --pending)
                line[filled++] = pendingValue;
        }
        uint8_t* row = d.image.ViewRow(y);
        for (int x = 0; x < h.width; ++x) {
            // A fourth plane is decoded with the row, to stay in step with the data, but its bytes
            // are not used.
            if (h.planes >= 3 && h.bits == 8) {
                Put(row, x, line[size_t(x)], line[size_t(h.bytesPerLine) + size_t(x)],
                    line[2 * size_t(h.bytesPerLine) + size_t(x)]);
                continue;
            }
            int index = 0;
            if (h.planes == 1) {
                const int perByte = 8 / h.bits;
                // The leftmost pixel sits in the highest bits. With 2 bits and x = 1 the shift is
                // 8 - 2 * 2 = 4 and the mask is 3.
                const int shift = 8 - h.bits * (x % perByte + 1);
                index = (line[size_t(x / perByte)] >> shift) & ((1 << h.bits) - 1);
            } else {
                // Plane p supplies bit p of the index: bits 1, 0, 1 from planes 0, 1 and 2 give
                // colour 5.
                for (int p = 0; p < h.planes; ++p)
                    index |= ((line[size_t(p) * size_t(h.bytesPerLine) + size_t(x / 8)] >> (7 - x % 8)) & 1) << p;
            }
            const auto& c = pal[size_t(index)];
            Put(row, x, c[0], c[1], c[2]);
        }
    }
    return d;
}

} // namespace picture::detail
