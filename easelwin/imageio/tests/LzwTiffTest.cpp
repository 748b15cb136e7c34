#include "Tiflzw.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

// Packs codes most significant bit first, as TIFF strips hold them.
std::vector<uint8_t> PackTiff(const std::vector<std::pair<int, int>>& codesAndWidths)
{
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (auto [code, width] : codesAndWidths) {
        acc = (acc << width) | uint32_t(code);
        bits += width;
        while (bits >= 8) {
            out.push_back(uint8_t(acc >> (bits - 8)));
            bits -= 8;
        }
    }
    if (bits)
        out.push_back(uint8_t(acc << (8 - bits)));
    return out;
}

std::vector<uint8_t> DecodeRows(const std::vector<uint8_t>& strip, size_t rowLength, size_t rows)
{
    tiflzw::Decoder d(strip.data(), strip.size(), rowLength);
    std::vector<uint8_t> out;
    for (size_t r = 0; r < rows; ++r) {
        const uint8_t* row = d.NextRow();
        if (!row)
            return {};
        out.insert(out.end(), row, row + rowLength);
    }
    return out;
}

// A plain TIFF LZW encoder over whole strings in a map: the width grows one
// code early and the table is cleared once code 4093 is taken.
std::vector<std::pair<int, int>> PlainTiffCodes(const std::vector<uint8_t>& bytes)
{
    std::map<std::string, int> table;
    int next = 258, width = 9;
    bool cleared = false;
    std::vector<std::pair<int, int>> codes;
    auto emit = [&](int code) {
        codes.push_back({code, width});
        if (cleared) {
            width = 9;
            cleared = false;
        } else if (next >= (1 << width) - 1 && width < 12) {
            ++width;
        }
    };
    auto code = [&](const std::string& w) { return w.size() == 1 ? int(uint8_t(w[0])) : table.at(w); };
    emit(256);
    std::string w;
    for (uint8_t b : bytes) {
        const std::string wb = w + char(b);
        if (w.empty() || table.count(wb)) {
            w = wb;
            continue;
        }
        emit(code(w));
        if (next >= 4094) {
            table.clear();
            next = 258;
            cleared = true;
            emit(256);
        } else {
            table[wb] = next++;
        }
        w = std::string(1, char(b));
    }
    if (!w.empty())
        emit(code(w));
    emit(257);
    return codes;
}

// The encoder sends exactly the codes of whole-string matching, clears
// included, on strips of random bytes, a ramp, one value and long runs.
TEST(TiffLzw, EncoderFindsEveryStringAPlainTableFinds)
{
    std::mt19937 rng(9);
    for (int kind = 0; kind < 4; ++kind) {
        const size_t rowLength = 301, rows = 200;
        std::vector<uint8_t> src(rowLength * rows);
        for (size_t i = 0; i < src.size(); ++i)
            src[i] = kind == 0 ? uint8_t(rng()) : kind == 1 ? uint8_t(i / 7) : kind == 2 ? 9 : uint8_t(i / 900 % 3);
        EXPECT_EQ(tiflzw::EncodeStrip(src.data(), rowLength, rows), PackTiff(PlainTiffCodes(src))) << kind;
    }
}

struct Case {
    const char* name;
    size_t rowLength, rows;
    // 0 random bytes, 1 smooth ramp, 2 one value, 3 long runs of 32 values in
    // turn: a run's strings come back 160 KB later, farther than a decoder
    // keeps its output at hand, in strips of megabytes
    int kind;
};

class TiffLzwRoundTrip : public testing::TestWithParam<Case> {};

TEST_P(TiffLzwRoundTrip, DecodesWhatWasEncoded)
{
    const auto& c = GetParam();
    std::vector<uint8_t> src(c.rowLength * c.rows);
    std::mt19937 rng(5);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = c.kind == 0   ? uint8_t(rng())
                 : c.kind == 1 ? uint8_t((i / 5) ^ (i / c.rowLength))
                 : c.kind == 2 ? 0x42
                               : uint8_t(i / 5000 % 32 * 7);
    auto strip = tiflzw::EncodeStrip(src.data(), c.rowLength, c.rows);
    EXPECT_EQ(DecodeRows(strip, c.rowLength, c.rows), src);
}

INSTANTIATE_TEST_SUITE_P(
    Coder, TiffLzwRoundTrip,
    testing::Values(Case{"random_rows_clear_often", 600, 120, 0}, Case{"ramp", 1000, 50, 1},
                    Case{"one_byte_rows", 1, 20000, 1}, Case{"three_byte_rows_random", 3, 9000, 0},
                    Case{"uniform_strings_cross_rows", 7, 3000, 2}, Case{"single_byte", 1, 1, 0},
                    Case{"strings_from_far_behind", 3000, 2700, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TiffLzw, HandMadeStreams)
{
    // clear, 'A', end in 9-bit codes, most significant bit first.
    auto s = PackTiff({{256, 9}, {65, 9}, {257, 9}});
    EXPECT_EQ(s, (std::vector<uint8_t>{0x80, 0x10, 0x60, 0x20}));
    EXPECT_EQ(tiflzw::EncodeStrip(reinterpret_cast<const uint8_t*>("A"), 1, 1), s);
    // End of information in the middle of a row: the row comes back, zero-filled.
    EXPECT_EQ(DecodeRows(s, 3, 1), (std::vector<uint8_t>{65, 0, 0}));
}

TEST(TiffLzw, WidthChangesOneCodeEarly)
{
    // After clear and one code, each further code adds an entry: 258 + n - 1.
    // The decoder reads 10-bit codes once its next free entry is 511, i.e.
    // from the 255th code after the clear on.
    std::vector<std::pair<int, int>> codes{{256, 9}};
    std::vector<uint8_t> expect;
    for (int i = 0; i < 256; ++i) {
        const int value = i; // no byte pair repeats, so every byte is one code
        const int width = (i + 1) >= 255 ? 10 : 9;
        codes.push_back({value, width});
        expect.push_back(uint8_t(value));
    }
    codes.push_back({257, 10});
    auto strip = PackTiff(codes);
    EXPECT_EQ(DecodeRows(strip, expect.size(), 1), expect);
    // Our encoder changes width at the same code.
    EXPECT_EQ(tiflzw::EncodeStrip(expect.data(), expect.size(), 1), strip);
}

TEST(TiffLzw, CorruptStreamsFailAndStayFailed)
{
    // A code beyond the next free entry.
    auto bad = PackTiff({{256, 9}, {65, 9}, {300, 9}});
    tiflzw::Decoder d(bad.data(), bad.size(), 4);
    EXPECT_EQ(d.NextRow(), nullptr);
    EXPECT_EQ(d.NextRow(), nullptr);
    // The code after a clear must be a single byte.
    auto afterClear = PackTiff({{256, 9}, {258, 9}});
    EXPECT_EQ(tiflzw::Decoder(afterClear.data(), afterClear.size(), 2).NextRow(), nullptr);
    // Garbage stays inside its buffers (checked by the sanitizers).
    std::mt19937 rng(3);
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> junk(size_t(rng() % 400));
        for (auto& b : junk)
            b = uint8_t(rng());
        if (!junk.empty())
            junk[0] = 0x80;
        tiflzw::Decoder j(junk.data(), junk.size(), 1 + rng() % 9);
        for (int r = 0; r < 50 && j.NextRow(); ++r) {
        }
    }
}

} // namespace
