// PCX run-length coding against plain byte-by-byte coders written here:
// the reader's block decoder and the writer's block encoder give the same
// bytes on random and edge data (stretches of codes, values that look like
// codes, runs across lines and across the reader's buffer and the pieces it
// decodes at once, the longest runs, lines of every length).
#include "Ieutils.h"
#include "Imageio.h"
#include "ImageioTestUtil.h"
#include "Pcxfilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace imageio;
using namespace iotest;

namespace {

// Expands run-length data byte by byte; a code whose value is missing ends it.
std::vector<uint8_t> Expand(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] < 0xC0) {
            out.push_back(data[i]);
            continue;
        }
        if (i + 1 == data.size())
            break;
        out.insert(out.end(), size_t(data[i] - 0xC0), data[i + 1]);
        ++i;
    }
    return out;
}

// Codes a line byte by byte: runs of up to 63, bytes of 0xC0 and above
// always as a code, a 0 after an odd count.
std::vector<uint8_t> Encode(const uint8_t* data, size_t n, size_t stride)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n;) {
        const uint8_t v = data[i * stride];
        size_t run = 1;
        while (run < 63 && i + run < n && data[(i + run) * stride] == v)
            ++run;
        if (run > 1 || v >= 0xC0)
            out.push_back(uint8_t(0xC0 + run));
        out.push_back(v);
        i += run;
    }
    if (n & 1)
        out.push_back(0);
    return out;
}

// Coded data of one kind: `codes` in 16 of the tokens are codes, their
// counts up to `longest`; literals below 0xC0, values of any byte.
std::vector<uint8_t> CodedData(Random& rnd, size_t tokens, uint32_t codes, uint32_t longest)
{
    std::vector<uint8_t> d;
    for (size_t t = 0; t < tokens; ++t) {
        if (rnd.Next(16) < codes) {
            // Counts 1 and 2 most, as in photographs; now and then 0 or long.
            const uint32_t pick = rnd.Next(8);
            const uint32_t count = pick < 3 ? 1 : pick < 6 ? 2 : rnd.Next(longest + 1);
            d.push_back(uint8_t(0xC0 + count));
            d.push_back(uint8_t(rnd.Next(4) == 0 ? 0xC0 + rnd.Next(64) : rnd.Next(256)));
        } else {
            d.push_back(uint8_t(rnd.Next(0xC0)));
        }
    }
    return d;
}

// Byte i of runs of 1, 2, ... `longest` bytes over and over, the runs of
// odd length `odd`, the others a value below the codes.
uint8_t RunsInTurn(size_t i, size_t longest, uint8_t odd)
{
    size_t left = i % (longest * (longest + 1) / 2), length = 1;
    for (; left >= length; ++length)
        left -= length;
    return length % 2 ? odd : uint8_t(0x35);
}

Bytes TrueColourHeader(int width, int height, int bpl)
{
    Bytes b;
    b.u8(10).u8(5).u8(1).u8(8);
    b.u16(0).u16(0).u16(unsigned(width - 1)).u16(unsigned(height - 1)).u16(72).u16(72);
    b.v.resize(65, 0);
    b.u8(3).u16(unsigned(bpl)).u16(1);
    b.v.resize(128, 0);
    return b;
}

} // namespace

TEST(PcxRunCoding, ReaderDecodesAsAPlainDecoder)
{
    struct Case {
        const char* what;
        int width, bpl, height;
        uint32_t codes, longest;
        bool cut; // the data ends part way
    };
    const Case cases[] = {
        {"photo-like, even lines", 400, 400, 40, 4, 3, false},
        {"codes everywhere, odd width", 333, 334, 30, 12, 2, false},
        {"every count, lines wider than the picture", 97, 120, 50, 8, 63, false},
        {"long runs across lines", 17, 18, 200, 6, 63, false},
        {"nothing but codes", 256, 256, 20, 16, 4, false},
        {"short lines", 5, 6, 300, 8, 63, false},
        {"ends part way", 301, 302, 40, 8, 63, true},
        {"more than the reader's buffer", 4000, 4000, 9, 5, 63, false},
        {"63 pixels in lines of 65", 63, 65, 60, 8, 63, false},
        {"64 pixels in lines of 64", 64, 64, 60, 5, 63, false},
        {"65 pixels in lines of 67", 65, 67, 60, 6, 3, false},
        {"129 pixels in lines of 131, long runs", 129, 131, 80, 10, 63, false},
        {"many short lines, the last piece one line", 5, 6, 911, 10, 63, false},
        {"lines longer than a piece, ends part way", 6000, 6001, 5, 6, 63, true},
    };
    Random rnd{99};
    for (const IEVectors path : kVectorPaths)
    for (const Case& c : cases) {
        const OnePath only(path);
        SCOPED_TRACE(PathName(path));
        for (int stream = 0; stream < 2; ++stream) {
            SCOPED_TRACE(std::string(c.what) + (stream ? ", read through a buffer" : ", lent"));
            const size_t total = size_t(c.bpl) * 3 * size_t(c.height);
            std::vector<uint8_t> coded;
            for (size_t made = 0; made < total;) {
                const std::vector<uint8_t> more = CodedData(rnd, 64, c.codes, c.longest);
                made += Expand(more).size();
                coded.insert(coded.end(), more.begin(), more.end());
            }
            if (c.cut)
                coded.resize(coded.size() * 2 / 3);
            std::vector<uint8_t> plain = Expand(coded);
            plain.resize(total, 0);
            Bytes file = TrueColourHeader(c.width, c.height, c.bpl);
            file.v.insert(file.v.end(), coded.begin(), coded.end());

            std::unique_ptr<TMemoryStream> s =
                stream ? std::make_unique<ReadOnlyStream>(file.v) : std::make_unique<TMemoryStream>(file.v);
            Job r;
            dib::Dib d;
            ReadPcxStream(*s, d, int64_t(file.v.size()), false, r.params, r.progress);
            ASSERT_FALSE(r.abort) << r.error;
            EXPECT_EQ(r.warning.empty(), !c.cut);
            int wrong = 0;
            for (int y = 0; y < c.height; ++y) {
                const uint8_t* line = plain.data() + size_t(y) * 3 * size_t(c.bpl);
                for (int x = 0; x < c.width; ++x) {
                    const TRGB want{line[2 * c.bpl + x], line[c.bpl + x], line[x]}; // planes red, green, blue
                    if (!(GetPixel(d, x, y) == want) && ++wrong <= 3)
                        ADD_FAILURE() << "pixel " << x << "," << y;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(PcxRunCoding, WriterCodesAsAPlainEncoder)
{
    // Lines of one kind each: fn(i, random) gives byte i.
    struct Case {
        const char* what;
        std::function<uint8_t(size_t, Random&)> byte;
    };
    const Case cases[] = {
        {"random bytes", [](size_t, Random& r) { return uint8_t(r.Next(256)); }},
        {"grain: pairs and high bytes", [](size_t i, Random& r) { return uint8_t(150 + i / 40 + r.Next(6)); }},
        {"few values: runs of every length", [](size_t, Random& r) { return uint8_t(r.Next(3) ? 7 : 0xC7); }},
        {"long runs", [](size_t i, Random&) { return uint8_t(i / 64 % 2 ? 0xC5 : 9); }},
        {"runs of 63 and 64", [](size_t i, Random&) { return uint8_t(i % 127 < 63 ? 1 : 2); }},
        {"runs of 61 across 64-byte steps", [](size_t i, Random&) { return uint8_t(i / 61 % 2 ? 0xC1 : 5); }},
        {"one value", [](size_t, Random&) { return uint8_t(0xFF); }},
        {"rising, no runs", [](size_t i, Random&) { return uint8_t(i % 0xC0); }},
        {"rising across 0xC0", [](size_t i, Random&) { return uint8_t(0xB0 + i % 32); }},
        {"runs of 1 to 8 in turn", [](size_t i, Random&) { return RunsInTurn(i, 8, 0xC9); }},
        {"runs of 1 to 63 in turn", [](size_t i, Random&) { return RunsInTurn(i, 63, 0x21); }},
    };
    Random rnd{7};
    for (const IEVectors path : kVectorPaths)
    for (const Case& c : cases) {
        const OnePath only(path);
        SCOPED_TRACE(PathName(path));
        SCOPED_TRACE(c.what);
        for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(15), size_t(16), size_t(17), size_t(31),
                         size_t(33), size_t(63), size_t(64), size_t(65), size_t(127), size_t(129), size_t(200), size_t(1001),
                         size_t(4000)}) {
            for (size_t stride : {size_t(1), size_t(3)}) {
                std::vector<uint8_t> data(n * stride + 1);
                for (size_t i = 0; i < data.size(); ++i)
                    data[i] = c.byte(i / stride, rnd);
                std::vector<uint8_t> out = {0xAA};
                PcxEncodeLine(data.data(), n, stride, out);
                std::vector<uint8_t> want = Encode(data.data(), n, stride);
                want.insert(want.begin(), 0xAA);
                EXPECT_EQ(out, want) << "n " << n << ", stride " << stride;
            }
        }
    }
}
