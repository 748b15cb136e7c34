// PackBits colour strips against a plain decoder written here: the reader
// gives the same pixels on every vector path, with literal packets and
// runs of every length, no-op packets, packets that run past a row's end,
// strips cut short, widths about the 64-pixel blocks, pictures large
// enough to be stored past the cache, and data lent or read through a
// buffer.
#include "ImageioTestUtil.h"
#include "Tiffilt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace imageio;
using namespace iotest;

namespace {

// Random packets until `bytes` bytes decode from them.
std::vector<uint8_t> Packets(Random& rnd, size_t bytes)
{
    std::vector<uint8_t> d;
    for (size_t made = 0; made < bytes;) {
        const uint32_t kind = rnd.Next(16);
        if (kind == 0) {
            d.push_back(0x80); // no-op
        } else if (kind < 6) {
            const uint32_t k = 2 + rnd.Next(rnd.Next(4) ? 8 : 127);
            d.push_back(uint8_t(1 - int(k)));
            d.push_back(uint8_t(rnd.Next(256)));
            made += k;
        } else {
            const uint32_t k = 1 + rnd.Next(rnd.Next(3) ? 128 : 30);
            d.push_back(uint8_t(k - 1));
            for (uint32_t i = 0; i < k; ++i)
                d.push_back(uint8_t(rnd.Next(256)));
            made += k;
        }
    }
    return d;
}

// Decodes `data` into rows of `length` bytes the plain way: a packet that
// runs past a row's end loses the rest; bytes the data does not reach are 0
// (and `whole` is cleared).
std::vector<uint8_t> Unpack(const std::vector<uint8_t>& data, size_t length, size_t rows, bool& whole)
{
    std::vector<uint8_t> out(length * rows, 0);
    size_t in = 0;
    for (size_t r = 0; r < rows; ++r) {
        uint8_t* row = out.data() + r * length;
        size_t o = 0;
        while (o < length && in < data.size()) {
            const int n = int8_t(data[in++]);
            if (n >= 0) {
                for (int i = 0; i <= n && in < data.size(); ++i, ++in)
                    if (o < length)
                        row[o++] = data[in];
            } else if (n != -128 && in < data.size()) {
                const uint8_t v = data[in++];
                for (int i = 0; i < 1 - n && o < length; ++i)
                    row[o++] = v;
            }
        }
        whole = whole && o == length;
    }
    return out;
}

// A little-endian colour TIFF of PackBits strips.
std::vector<uint8_t> Tiff(uint32_t width, uint32_t height, uint32_t rowsPerStrip,
                          const std::vector<std::vector<uint8_t>>& strips)
{
    Bytes b;
    b.raw({'I', 'I', 42, 0}).u32(0);
    std::vector<uint32_t> at;
    for (const auto& s : strips) {
        at.push_back(uint32_t(b.v.size()));
        b.v.insert(b.v.end(), s.begin(), s.end());
    }
    const uint32_t offsetsAt = uint32_t(b.v.size());
    for (uint32_t a : at)
        b.u32(a);
    const uint32_t countsAt = uint32_t(b.v.size());
    for (const auto& s : strips)
        b.u32(uint32_t(s.size()));
    const uint32_t bitsAt = uint32_t(b.v.size());
    b.u16(8).u16(8).u16(8);
    b.put32(4, uint32_t(b.v.size()));
    // One strip's offset and count stand in their entries.
    const uint32_t n = uint32_t(strips.size());
    const uint32_t offsets = n == 1 ? at[0] : offsetsAt, counts = n == 1 ? uint32_t(strips[0].size()) : countsAt;
    struct E {
        uint16_t tag, type;
        uint32_t count, value;
    } entries[] = {{256, 4, 1, width},     {257, 4, 1, height},        {258, 3, 3, bitsAt},
                   {259, 3, 1, 32773},     {262, 3, 1, 2},             {273, 4, n, offsets},
                   {277, 3, 1, 3},         {278, 4, 1, rowsPerStrip},  {279, 4, n, counts}};
    b.u16(uint16_t(std::size(entries)));
    for (const E& e : entries)
        b.u16(e.tag).u16(e.type).u32(e.count).u32(e.value);
    b.u32(0);
    return b.v;
}

} // namespace

TEST(TiffPackBits, ColourStripsDecodeAsAPlainDecoder)
{
    struct Case {
        const char* what;
        uint32_t width, height, rowsPerStrip;
        bool cut;
    };
    const Case cases[] = {
        {"one pixel", 1, 5, 2, false},
        {"under a block", 21, 9, 4, false},
        {"about a block", 63, 6, 6, false},
        {"a block", 64, 6, 3, false},
        {"a block and one", 65, 6, 3, false},
        {"many blocks", 1001, 12, 5, false},
        {"strips cut short", 700, 20, 8, true},
        {"past the cache, rows of every alignment", 4001, 1400, 96, false},
    };
    Random rnd{7};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t length = size_t(c.width) * 3;
        std::vector<std::vector<uint8_t>> strips;
        std::vector<uint8_t> want;
        bool whole = true;
        for (uint32_t first = 0; first < c.height; first += c.rowsPerStrip) {
            const size_t rows = std::min(c.rowsPerStrip, c.height - first);
            // Rows run into each other: some packets cross a row's end.
            std::vector<uint8_t> strip = Packets(rnd, length * rows);
            if (c.cut && strips.size() % 2)
                strip.resize(strip.size() / 2);
            const std::vector<uint8_t> plain = Unpack(strip, length, rows, whole);
            want.insert(want.end(), plain.begin(), plain.end());
            strips.push_back(std::move(strip));
        }
        const std::vector<uint8_t> file = Tiff(c.width, c.height, c.rowsPerStrip, strips);
        for (const IEVectors path : kVectorPaths) {
            const OnePath only(path);
            SCOPED_TRACE(PathName(path));
            // The large picture only as lent: the buffer's refills are the
            // same at every size.
            for (int lent = c.height > 1000; lent < 2; ++lent) {
                SCOPED_TRACE(lent ? "lent" : "read through a buffer");
                std::unique_ptr<TMemoryStream> s =
                    lent ? std::make_unique<TMemoryStream>(file) : std::make_unique<ReadOnlyStream>(file);
                Job job;
                dib::Dib d;
                int count = 0;
                TIFFReadStream(d, *s, count, &job.params, job.progress, false);
                ASSERT_FALSE(job.abort) << job.error;
                ASSERT_EQ(d.Width(), int(c.width));
                ASSERT_EQ(d.Height(), int(c.height));
                EXPECT_EQ(job.warning.empty(), whole);
                int wrong = 0;
                std::vector<uint8_t> bgr(length);
                for (uint32_t y = 0; y < c.height; ++y) {
                    const uint8_t* rgb = want.data() + y * length;
                    for (size_t x = 0; x < c.width; ++x) {
                        bgr[3 * x] = rgb[3 * x + 2];
                        bgr[3 * x + 1] = rgb[3 * x + 1];
                        bgr[3 * x + 2] = rgb[3 * x];
                    }
                    if (std::memcmp(d.ViewRow(int(y)), bgr.data(), length) != 0 && ++wrong <= 3)
                        ADD_FAILURE() << "row " << y;
                }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}
