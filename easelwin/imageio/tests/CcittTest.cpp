#include "Tifccitt.h"

#include <gtest/gtest.h>

#include <ctime>
#include <random>
#include <string>

namespace {

using namespace tifccitt;

// "0101..." to bytes, padded with zero bits.
std::vector<uint8_t> FromBits(const std::string& s)
{
    std::vector<uint8_t> out((s.size() + 7) / 8, 0);
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '1')
            out[i / 8] |= uint8_t(0x80 >> (i % 8));
    return out;
}

std::string ToBits(const std::vector<uint8_t>& v, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += (v[i / 8] & (0x80 >> (i % 8))) ? '1' : '0';
    return s;
}

// Encoder rows (1 = black) as decoder rows (1 = white), pad bits ignored.
std::vector<uint8_t> Invert(const std::vector<uint8_t>& row, int width)
{
    std::vector<uint8_t> out(row.size());
    for (size_t i = 0; i < row.size(); ++i)
        out[i] = uint8_t(~row[i]);
    if (width % 8)
        out.back() &= uint8_t(0xFF00 >> (width % 8));
    return out;
}

std::vector<uint8_t> Masked(std::vector<uint8_t> row, int width)
{
    if (width % 8)
        row.back() &= uint8_t(0xFF00 >> (width % 8));
    return row;
}

// Rows with runs of every length class: short, make-up, extended make-up.
std::vector<std::vector<uint8_t>> TestRows(int width, int count, uint32_t seed)
{
    std::mt19937 rng(seed);
    const size_t bytes = size_t(width + 7) / 8;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<uint8_t> prev(bytes, 0);
    for (int r = 0; r < count; ++r) {
        std::vector<uint8_t> row = prev;
        const int style = int(rng() % 4);
        if (style == 0) {
            for (auto& b : row)
                b = uint8_t(rng());
        } else if (style == 1) {
            int x = 0, colour = int(rng() & 1);
            while (x < width) {
                int run = int(rng() % (rng() % 3 == 0 ? 2700 : 70)) + 1;
                for (int i = x; i < std::min(width, x + run); ++i)
                    if (colour)
                        row[size_t(i / 8)] |= uint8_t(0x80 >> (i % 8));
                    else
                        row[size_t(i / 8)] &= uint8_t(~(0x80 >> (i % 8)));
                x += run;
                colour ^= 1;
            }
        } else {
            // A small change of the previous row: the two-dimensional codes' case.
            for (int k = 0; k < 3; ++k) {
                int i = int(rng() % unsigned(width));
                row[size_t(i / 8)] ^= uint8_t(0x80 >> (i % 8));
            }
        }
        row = Masked(row, width);
        rows.push_back(row);
        prev = row;
    }
    return rows;
}

enum class Scheme { MH, G3, G32D, G4 };

std::vector<uint8_t> Encode(Scheme s, const std::vector<std::vector<uint8_t>>& rows, int width)
{
    std::vector<uint8_t> out;
    uint8_t pb = 0;
    int pbits = 0;
    std::vector<uint8_t> ref;
    for (const auto& row : rows) {
        switch (s) {
        case Scheme::MH: CCITTHuffmanPutLine(row.data(), width, out); break;
        case Scheme::G3: CCITTHuffmanPutLineG3(row.data(), width, out, pb, pbits); break;
        case Scheme::G32D: CCITTHuffmanPutLineG32D(row.data(), width, out, pb, pbits, ref); break;
        case Scheme::G4: CCITTHuffmanPutLineG4(row.data(), width, out, pb, pbits, ref); break;
        }
    }
    switch (s) {
    case Scheme::MH: break;
    case Scheme::G3: CCITTHuffmanPutLineG3(nullptr, 0, out, pb, pbits); break;
    case Scheme::G32D: CCITTHuffmanPutLineG32D(nullptr, 0, out, pb, pbits, ref); break;
    case Scheme::G4: CCITTHuffmanPutLineG4(nullptr, 0, out, pb, pbits, ref); break;
    }
    EXPECT_EQ(pbits, 0);
    return out;
}

std::vector<std::vector<uint8_t>> Decode(Scheme s, const std::vector<uint8_t>& data, int width, int rows,
                                         int fillOrder = 1)
{
    const size_t bytes = size_t(width + 7) / 8;
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> ref(bytes, 0xFF);
    size_t bytePos = 0, bitPos = 0;
    for (int r = 0; r < rows; ++r) {
        std::vector<uint8_t> row(bytes);
        switch (s) {
        case Scheme::MH:
            bytePos += CCITTHuffmanGetLine(row.data(), data.data() + std::min(bytePos, data.size()),
                                           data.size() - std::min(bytePos, data.size()), width, fillOrder);
            break;
        case Scheme::G3:
            bitPos = _CCITTHuffmanGetLine(row.data(), data.data(), data.size(), width, bitPos, fillOrder);
            break;
        case Scheme::G32D:
        case Scheme::G4:
            bitPos = CCITT3_2D_GetLine(row.data(), data.data(), data.size(), width, ref.data(), bitPos, fillOrder);
            break;
        }
        out.push_back(Masked(row, width));
    }
    return out;
}

struct RoundTrip {
    const char* name;
    Scheme scheme;
    int width;
};

class CcittRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(CcittRoundTrip, DecodesWhatWasEncoded)
{
    const auto& c = GetParam();
    auto rows = TestRows(c.width, 60, uint32_t(c.width));
    auto data = Encode(c.scheme, rows, c.width);
    auto back = Decode(c.scheme, data, c.width, int(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        ASSERT_EQ(back[r], Invert(rows[r], c.width)) << "row " << r;
}

INSTANTIATE_TEST_SUITE_P(
    Coders, CcittRoundTrip,
    testing::Values(RoundTrip{"mh_1", Scheme::MH, 1}, RoundTrip{"mh_1728", Scheme::MH, 1728},
                    RoundTrip{"mh_5000", Scheme::MH, 5000}, RoundTrip{"g3_7", Scheme::G3, 7},
                    RoundTrip{"g3_3000", Scheme::G3, 3000}, RoundTrip{"g32d_13", Scheme::G32D, 13},
                    RoundTrip{"g32d_2600", Scheme::G32D, 2600}, RoundTrip{"g4_8", Scheme::G4, 8},
                    RoundTrip{"g4_1728", Scheme::G4, 1728}, RoundTrip{"g4_5001", Scheme::G4, 5001}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ccitt, KnownCodeWords)
{
    // 1728 white: make-up 1728 then white 0, padded to a byte.
    std::vector<uint8_t> white(1728 / 8, 0), out;
    CCITTHuffmanPutLine(white.data(), 1728, out);
    EXPECT_EQ(out, FromBits("010011011" "00110101"));

    // A row that starts black opens with a white run of 0.
    std::vector<uint8_t> black{0xFF};
    out.clear();
    CCITTHuffmanPutLine(black.data(), 8, out);
    EXPECT_EQ(out, FromBits("00110101" "000101"));

    // 2624 white: make-up 2560, make-up 64, white 0.
    std::vector<uint8_t> wide(2624 / 8, 0);
    out.clear();
    CCITTHuffmanPutLine(wide.data(), 2624, out);
    EXPECT_EQ(out, FromBits("000000011111" "11011" "00110101"));
}

TEST(Ccitt, Group4EndsWithTwoEndOfLineCodes)
{
    std::vector<uint8_t> row{0x00}, out, ref;
    uint8_t pb = 0;
    int pbits = 0;
    CCITTHuffmanPutLineG4(row.data(), 8, out, pb, pbits, ref); // V0: one bit pending
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(pbits, 1);
    CCITTHuffmanPutLineG4(nullptr, 0, out, pb, pbits, ref);
    EXPECT_EQ(ToBits(out, out.size() * 8), "1" "000000000001" "000000000001" "0000000");
}

TEST(Ccitt, EndOfLineHandlingInOneDimensionalRows)
{
    const int width = 8;
    // At the start of a row an end of line is skipped: EOL, white 3, black 5.
    auto data = FromBits("000000000001" "1000" "0011");
    std::vector<uint8_t> row(1);
    size_t pos = _CCITTHuffmanGetLine(row.data(), data.data(), data.size(), width, 0, 1);
    EXPECT_EQ(row[0], 0xE0);
    EXPECT_EQ(pos, 12u + 4 + 4);
    // In the middle it ends the row; the rest takes the current colour (black).
    data = FromBits("1000" "000000000001" "0011");
    pos = _CCITTHuffmanGetLine(row.data(), data.data(), data.size(), width, 0, 1);
    EXPECT_EQ(row[0], 0xE0);
    EXPECT_EQ(pos, 16u);
    // Fill bits before an end of line still make an end of line.
    data = FromBits("0000000" "000000000001" "1000" "0011");
    pos = _CCITTHuffmanGetLine(row.data(), data.data(), data.size(), width, 0, 1);
    EXPECT_EQ(row[0], 0xE0);
}

TEST(Ccitt, FillOrderTwoReadsReversedBytes)
{
    const int width = 300;
    auto rows = TestRows(width, 20, 9);
    for (Scheme s : {Scheme::G3, Scheme::G4}) {
        auto data = Encode(s, rows, width);
        auto reversed = data;
        for (auto& b : reversed) {
            uint8_t r = 0;
            for (int i = 0; i < 8; ++i)
                if (b & (1 << i))
                    r |= uint8_t(0x80 >> i);
            b = r;
        }
        EXPECT_EQ(Decode(s, reversed, width, 20, 2), Decode(s, data, width, 20, 1));
    }
}

TEST(Ccitt, GarbageStaysInsideItsBuffers)
{
    std::mt19937 rng(17);
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> junk(size_t(rng() % 300));
        for (auto& b : junk)
            b = uint8_t(rng() & rng()); // zero-heavy, to meet the long codes
        const int width = 1 + int(rng() % 3000);
        for (Scheme s : {Scheme::MH, Scheme::G3, Scheme::G4})
            Decode(s, junk, width, 5);
    }
}

} // namespace

namespace {

TEST(Ccitt, UncompressedModeInTwoDimensionalRows)
{
    // Enter uncompressed mode, then B, WB, WWWWW, and the exit to white.
    auto data = FromBits("0000001111" "1" "01" "000001" "00000010");
    std::vector<uint8_t> row(1), ref(1, 0xFF);
    const size_t pos = CCITT3_2D_GetLine(row.data(), data.data(), data.size(), 8, ref.data(), 0, 1);
    EXPECT_EQ(row[0], 0x5F); // black, white, black, then white (white is 1)
    EXPECT_EQ(pos, 10u + 1 + 2 + 6 + 8);
    EXPECT_EQ(ref[0], 0x5F) << "the decoded row becomes the reference";
}

} // namespace

namespace {

// A mostly white row against an all white reference (the first row of every
// strip, every row of a file written one row per strip) costs time by its
// runs, not its width. A row of 16 million pixels with a black pixel in every
// 64 decodes in a fraction of a second by its half million runs; a decoder
// that walked the row's (or the reference's) pixels from a0 for each code
// would take hours on it. The bound is only there to fail such a decoder
// with a message instead of the test runner's time-out.
// Rows as changing elements and back, against a pixel-by-pixel walk: the
// word-at-a-time helpers must agree with it at every width and around every
// word and byte edge, whatever the pad bits hold.
TEST(Ccitt, ChangingElementsMatchAPixelByPixelWalk)
{
    std::mt19937 rng(4711);
    // Room for the words kept from row to row, as a strip's rows keep it,
    // across widths that grow and shrink.
    std::vector<uint64_t> words;
    for (const int width : {1, 2, 7, 8, 9, 31, 63, 64, 65, 127, 128, 129, 191, 1000, 4000, 65, 1}) {
        const size_t bytes = size_t(width + 7) / 8;
        for (int trial = 0; trial < 40; ++trial) {
            // Sparse, dense and every-pixel change sets, with the first and last pixels.
            const int density = trial % 4 == 0 ? 2 : trial % 4 == 1 ? 8 : trial % 4 == 2 ? 200 : 1;
            std::vector<int> changes;
            for (int x = 0; x < width; ++x)
                if ((trial % 4 == 3) || rng() % unsigned(density) == 0 || (trial % 5 == 0 && (x == 0 || x == width - 1)))
                    changes.push_back(x);
            std::vector<uint8_t> row(bytes + 8, 0x5A);
            if (trial % 2)
                RenderChanges(changes, width, row.data(), words);
            else
                RenderChanges(changes, width, row.data());
            // Decoder colours: white (1) before the first change.
            int colour = 1;
            size_t next = 0;
            for (int x = 0; x < int(bytes) * 8; ++x) {
                if (next < changes.size() && changes[next] == x) {
                    colour ^= 1;
                    ++next;
                }
                const int want = x < width ? colour : 1;
                ASSERT_EQ((row[size_t(x / 8)] >> (7 - x % 8)) & 1, want) << "width " << width << " pixel " << x;
            }
            for (size_t i = bytes; i < row.size(); ++i)
                ASSERT_EQ(row[i], 0x5A) << "width " << width << ": byte past the row written";
            // Back to changes from either colour convention, pad bits flipped.
            std::vector<int> found;
            ChangesOf(row.data(), width, true, found);
            EXPECT_EQ(found, changes) << "width " << width;
            std::vector<uint8_t> inverted(bytes);
            for (size_t i = 0; i < bytes; ++i)
                inverted[i] = uint8_t(~row[i]);
            if (width % 8)
                inverted.back() ^= uint8_t(rng()) & uint8_t(0xFF >> (width % 8));
            ChangesOf(inverted.data(), width, false, found);
            EXPECT_EQ(found, changes) << "width " << width;
        }
    }
}

// Changing elements that name no pixel of the row are passed over, never
// written outside it.
TEST(Ccitt, ChangesOutsideTheRowAreIgnored)
{
    const int width = 70;
    std::vector<uint8_t> want(16, 0x77), got(16, 0x77);
    RenderChanges({3, 64, 66}, width, want.data());
    RenderChanges({-200, -1, 3, 64, 66, 70, 1000000}, width, got.data());
    EXPECT_EQ(got, want);
}

TEST(Ccitt, AVeryWideRowDecodesByItsRunsNotItsPixels)
{
    const int width = 1 << 24;
    std::vector<uint8_t> row(size_t(width + 7) / 8, 0);
    for (int x = 31; x < width; x += 64)
        row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    std::vector<uint8_t> data, reference;
    uint8_t pb = 0;
    int pbits = 0;
    CCITTHuffmanPutLineG4(row.data(), width, data, pb, pbits, reference);
    CCITTHuffmanPutLineG4(nullptr, 0, data, pb, pbits, reference);
    std::vector<uint8_t> out(row.size()), white(row.size(), 0xFF);
    // This thread's processor time, which a machine busy with other work
    // does not stretch.
    auto cpuSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    const double start = cpuSeconds();
    CCITT3_2D_GetLine(out.data(), data.data(), data.size(), width, white.data(), 0, 1);
    const double seconds = cpuSeconds() - start;
    EXPECT_TRUE(Invert(row, width) == Masked(out, width));
    EXPECT_LT(seconds, 60.0);
}

} // namespace
