// TGA run-length coding against plain pixel-by-pixel coders written here:
// the reader's block decoder and the writer's encoder give the same pixels
// and bytes on random and edge data (raw packets and runs of every length
// up to 128, packets across rows, rows of every width, data cut short).
#include "Ietgafil.h"
#include "Ieutils.h"
#include "Imageio.h"
#include "ImageioTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace imageio;
using namespace iotest;

namespace {

// Packets of 3-byte pixels: `runs` in 16 are runs; lengths up to `longest`.
std::vector<uint8_t> Packets(Random& rnd, size_t count, uint32_t runs, uint32_t longest, size_t& pixels)
{
    std::vector<uint8_t> d;
    for (size_t i = 0; i < count; ++i) {
        // Three times in four the length is drawn from at most 20, otherwise from the full range,
        // so short packets dominate but long ones still occur. `longest` must not exceed 128,
        // because the header has seven bits for k - 1.
        const uint32_t k = 1 + (rnd.Next(4) ? rnd.Next(std::min(longest, 20u)) : rnd.Next(longest));
        const bool run = rnd.Next(16) < runs;
        // The high bit marks a run and the low bits hold the length less one: a run of 128 is
        // 0xFF, a single raw pixel 0x00.
        d.push_back(uint8_t((run ? 0x80 : 0) | (k - 1)));
        for (uint32_t b = 0; b < (run ? 3 : 3 * k); ++b)
            d.push_back(uint8_t(rnd.Next(256)));
        // Added to the caller's count, not assigned, so repeated calls keep a running total.
        pixels += k;
    }
    return d;
}

// Expands whole packets pixel by pixel.
std::vector<uint8_t> Expand(const std::vector<uint8_t>& d)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < d.size();) {
        const size_t k = (d[i] & 127u) + 1;
        // The length is taken before this line because the increment moves i past the header. The
        // bytes 0x82 1 2 3 give k = 3 and put the pixel 1 2 3 out three times. The data must end
        // on a packet boundary, since nothing here checks for a short packet.
        if (d[i++] & 0x80) {
            for (size_t n = 0; n < k; ++n)
                out.insert(out.end(), d.begin() + std::ptrdiff_t(i), d.begin() + std::ptrdiff_t(i + 3));
            i += 3;
        } else {
            out.insert(out.end(), d.begin() + std::ptrdiff_t(i), d.begin() + std::ptrdiff_t(i + 3 * k));
            i += 3 * k;
        }
    }
    return out;
}

// Codes a row pixel by pixel: a run of 2 to 128 equal pixels, else a raw
// packet up to the next pixel equal to the one after it (at most 128), which
// takes the row's last pixel along.
std::vector<uint8_t> Encode(const uint8_t* row, size_t n, size_t pb)
{
    auto same = [&](size_t a, size_t b) { return std::equal(row + a * pb, row + a * pb + pb, row + b * pb); };
    std::vector<uint8_t> out;
    for (size_t pos = 0; pos < n;) {
        size_t r = 1;
        // Stopping at 128 splits longer runs: 129 equal pixels give a full run, and the one left
        // over starts the next packet, run or raw.
        while (pos + r < n && r < 128 && same(pos, pos + r))
            ++r;
        if (r >= 2) {
            out.push_back(uint8_t(128 + r - 1));
            out.insert(out.end(), row + pos * pb, row + pos * pb + pb);
            pos += r;
            continue;
        }
        size_t i = pos;
        // Here r is 1, so the pixel at pos differs from its neighbour or is the row's last. The
        // scan stops on the first pixel of a coming pair and leaves it for a run: A B B gives raw
        // A, then a run of two B.
        while (i < std::min(n - 1, pos + 128) && !same(i, i + 1))
            ++i;
        // The scan cannot compare the last pixel with a next one, so it is added here if the
        // packet has room. With 128 different pixels i goes from 127 to 128 and one packet holds
        // them all; with 129 the packet is already full, and the last pixel gets a packet of its
        // own. This also keeps a packet from being empty, so pos always advances.
        if (i == n - 1 && i - pos < 128)
            ++i;
        out.push_back(uint8_t(i - pos - 1));
        out.insert(out.end(), row + pos * pb, row + i * pb);
        pos = i;
    }
    return out;
}

} // namespace

TEST(TgaRunCoding, ReaderDecodesAsAPlainDecoder)
{
    // `runs` and `longest` go to Packets unchanged; `cut` drops the second half of the coded data.
    struct Case {
        const char* what;
        int width, height;
        uint32_t runs, longest;
        bool cut;
    };
    const Case cases[] = {
        {"photo-like", 400, 30, 8, 12, false},
        {"long packets", 300, 30, 8, 128, false},
        {"runs only", 257, 20, 16, 128, false},
        {"raw only", 129, 40, 0, 128, false},
        {"narrow rows: packets across rows", 7, 200, 6, 128, false},
        {"the widest row the fast path skips", 127, 60, 8, 128, false},
        {"cut short", 500, 30, 8, 40, true},
        {"more than the reader's buffer", 4000, 4, 8, 128, false},
    };
    // One generator serves all paths and cases, so every pass decodes fresh data, yet the fixed
    // seed makes a whole run repeatable.
    Random rnd{5};
    for (const IEVectors path : kVectorPaths)
    for (const Case& c : cases) {
        const OnePath only(path);
        SCOPED_TRACE(PathName(path));
        for (int stream = 0; stream < 2; ++stream) {
            SCOPED_TRACE(std::string(c.what) + (stream ? ", read through a buffer" : ", lent"));
            const size_t total = size_t(c.width) * size_t(c.height);
            size_t pixels = 0;
            std::vector<uint8_t> coded;
            // The last packet may reach past the picture's end. The reader has to ignore the
            // surplus, and plain is trimmed to `total` further down.
            while (pixels < total) {
                const std::vector<uint8_t> more = Packets(rnd, 1, c.runs, c.longest, pixels);
                coded.insert(coded.end(), more.begin(), more.end());
            }
            // Expanded before any cut, while the data still consists of whole packets.
            std::vector<uint8_t> plain = Expand(coded);
            if (c.cut) {
                // At a packet's start, half way.
                size_t at = 0, px = 0;
                while (px < total / 2) {
                    const size_t k = (coded[at] & 127u) + 1;
                    // A run takes four bytes whatever its length, a raw packet one byte and three
                    // for each pixel. Tracking bytes and pixels together lets coded and plain be
                    // shortened at the same packet.
                    at += coded[at] & 0x80 ? 4 : 1 + 3 * k;
                    px += k;
                }
                coded.resize(at);
                plain.resize(px * 3);
            }
            // Trims pixels beyond the picture, or after a cut fills the missing ones with zeros:
            // the reader is expected to leave those black.
            plain.resize(total * 3, 0);
            Bytes file;
            // An 18-byte TGA header: no identifier or colour map, type 10 for run-length coded
            // true colour. The 0x20 on the next line puts the first row at the top, so plain can
            // be indexed by y without flipping.
            file.u8(0).u8(0).u8(10).u16(0).u16(0).u8(0).u16(0).u16(0);
            file.u16(unsigned(c.width)).u16(unsigned(c.height)).u8(24).u8(0x20);
            file.v.insert(file.v.end(), coded.begin(), coded.end());

            std::unique_ptr<TMemoryStream> s =
                stream ? std::make_unique<ReadOnlyStream>(file.v) : std::make_unique<TMemoryStream>(file.v);
            Job r;
            dib::Dib d;
            ReadTGAStream(*s, d, 0, false, r.params, r.progress);
            ASSERT_FALSE(r.abort) << r.error;
            // Data cut short must give a warning without aborting, and complete data must give
            // none.
            EXPECT_EQ(r.warning.empty(), !c.cut);
            int wrong = 0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const uint8_t* p = plain.data() + (size_t(y) * size_t(c.width) + size_t(x)) * 3;
                    // The count goes up only on a mismatch, and only the first three are reported
                    // one by one, so a broken decoder does not flood the log.
                    if (!(GetPixel(d, x, y) == TRGB{p[0], p[1], p[2]}) && ++wrong <= 3)
                        ADD_FAILURE() << "pixel " << x << "," << y;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(TgaRunCoding, WriterCodesAsAPlainEncoder)
{
    // Rows of one kind each: fn(pixel, random) gives a pixel's value.
    struct Case {
        const char* what;
        std::function<uint32_t(size_t, Random&)> pixel;
    };
    const Case cases[] = {
        {"random", [](size_t, Random& r) { return r.Next(1u << 24); }},
        {"grain: pairs and triples", [](size_t i, Random& r) { return uint32_t(i / 50 * 0x010101 + r.Next(3)); }},
        {"two values", [](size_t, Random& r) { return r.Next(2) ? 0x102030u : 0x102031u; }},
        {"runs and raw stretches of 127 to 130", [](size_t i, Random&) {
             // Run, raw, run, raw...: the lengths about the longest packet.
             const size_t lengths[] = {129, 129, 130, 130, 128, 128, 127, 127, 2, 1, 131, 3};
             // Walks the stretches until `at` falls inside one; even ones are runs of a constant,
             // odd ones change from pixel to pixel. i = 200 leaves 71 after the first 129, so it
             // lies in raw stretch 1. The modulus must equal the sum of the lengths, or s would
             // run past the array.
             for (size_t at = i % 1165, s = 0;; at -= lengths[s++])
                 if (at < lengths[s])
                     return s % 2 ? uint32_t(i * 7919 % 0xFFFFFF) : uint32_t(0xFF000000u >> 8 | s);
         }},
        {"runs and raw stretches of up to 128, long gaps between starts", [](size_t i, Random&) {
             const size_t lengths[] = {128, 127, 2, 128, 3, 100, 2, 64, 65, 126, 2, 2, 2, 1, 128, 63, 3, 66};
             for (size_t at = i % 1012, s = 0;; at -= lengths[s++])
                 if (at < lengths[s])
                     return s % 2 ? uint32_t(i * 7919 % 0xFFFFFF) : uint32_t(0xFF000000u >> 8 | s);
         }},
        {"raw stretches of two and three packets, then a run longer than a packet", [](size_t i, Random&) {
             // The raw stretches sit at and just over whole packets: 256 is two full ones, 257 two
             // and a pixel, 385 three and a pixel. They add up to 1536, one of the row widths
             // below.
             const size_t lengths[] = {2, 257, 3, 256, 2, 385, 200, 300, 2, 129};
             for (size_t at = i % 1536, s = 0;; at -= lengths[s++])
                 if (at < lengths[s])
                     return s % 2 ? uint32_t(i * 7919 % 0xFFFFFF) : uint32_t(0xFF000000u >> 8 | s);
         }},
        {"one value", [](size_t, Random&) { return 0xABCDEFu; }},
        {"all different", [](size_t i, Random&) { return uint32_t(i * 0x010203); }},
        {"different in one byte only", [](size_t i, Random&) { return uint32_t((i % 2) << 16 | 0x0505); }},
    };
    Random rnd{11};
    for (const IEVectors path : kVectorPaths)
    for (const Case& c : cases) {
        const OnePath only(path);
        SCOPED_TRACE(PathName(path));
        SCOPED_TRACE(c.what);
        // Widths lie on and around 16, 64 and 128, where block-wise code and the packet limit have
        // their edges; the long rows cover the stretch patterns above.
        for (size_t n : {size_t(1), size_t(2), size_t(3), size_t(16), size_t(17), size_t(18), size_t(33), size_t(63), size_t(64),
                         size_t(65), size_t(127), size_t(128), size_t(129), size_t(130), size_t(191), size_t(193), size_t(257),
                         size_t(1000), size_t(1536), size_t(4000)}) {
            for (size_t pb : {size_t(3), size_t(1)}) {
                std::vector<uint8_t> row(n * pb);
                for (size_t i = 0; i < n; ++i) {
                    const uint32_t v = c.pixel(i, rnd);
                    // Lowest byte first, so one-byte pixels keep only the low byte. The case that
                    // differs in one byte only then turns into a row of equal pixels.
                    for (size_t b = 0; b < pb; ++b)
                        row[i * pb + b] = uint8_t(v >> (8 * b));
                }
                // The byte already in `out` must survive, which shows that the encoder appends to
                // the buffer instead of replacing it.
                std::vector<uint8_t> out = {0x55};
                TGAEncodeRow(row.data(), int(n), int(pb), out);
                std::vector<uint8_t> want = Encode(row.data(), n, pb);
                want.insert(want.begin(), 0x55);
                EXPECT_EQ(out, want) << "n " << n << ", " << pb << " bytes a pixel";
            }
        }
    }
}
