/*
 * Tests the GIF LZW coder by comparing its streams and pixels with independently made ones. Two
 * plain encoders, working on whole strings in a map, yield lists of codes with their widths, and
 * PackGif turns such a list into the bytes of a GIF data stream. ClearingCodes gives the exact
 * output expected of EncodeLzw, while DeferredClearCodes and lists written by hand feed
 * DecodeBuffer directly. Other tests send pixels through an encoder and back, or give the decoder
 * damaged and random input. Random data comes from fixed seeds, so a failure repeats.
 */
#include "Giflzw.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

std::vector<uint8_t> RandomPixels(size_t n, int bits, uint32_t seed)
{
    // The seed alone decides the pixels. The mask keeps the low bits of each draw, so a depth of 2
    // gives values 0 to 3.
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& p : v)
        p = uint8_t(rng() & ((1u << bits) - 1));
    return v;
}

// Pixels with long runs and repeats, the shape of real pictures.
std::vector<uint8_t> BandedPixels(int w, int h, int bits)
{
    std::vector<uint8_t> v(size_t(w) * size_t(h));
    // A value lasts seven pixels across, and the pattern moves on by one every three rows. With 2
    // bits, x = 21 and y = 3 give (3 + 1) & 3 = 0.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v[size_t(y) * size_t(w) + size_t(x)] = uint8_t(((x / 7) + (y / 3)) & ((1 << bits) - 1));
    return v;
}

// Packs codes least significant bit first into one data sub-block sequence.
std::vector<uint8_t> PackGif(int m, const std::vector<std::pair<int, int>>& codesAndWidths, size_t block = 255)
{
    std::vector<uint8_t> bytes;
    uint32_t acc = 0;
    int bits = 0;
    for (auto [code, width] : codesAndWidths) {
        // The new code goes in above the bits still waiting. At most 7 wait here, so a 12-bit code
        // needs 19 bits and fits acc.
        acc |= uint32_t(code) << bits;
        bits += width;
        while (bits >= 8) {
            bytes.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
    }
    // Leftover bits go out in a last byte with zeros at its top; without it the tail of the end
    // code would be lost.
    if (bits)
        bytes.push_back(uint8_t(acc));
    std::vector<uint8_t> out{uint8_t(m)};
    // Each block is led by its length in one byte, so block must lie within 1 to 255. At 255, 600
    // bytes make blocks of 255, 255 and 90.
    for (size_t i = 0; i < bytes.size(); i += block) {
        size_t n = std::min(block, bytes.size() - i);
        out.push_back(uint8_t(n));
        out.insert(out.end(), bytes.begin() + ptrdiff_t(i), bytes.begin() + ptrdiff_t(i + n));
    }
    out.push_back(0);
    return out;
}

// A plain LZW encoder that never sends a clear code after the opening one:
// once its table is full it goes on with 12-bit codes (the deferred clear).
std::vector<std::pair<int, int>> DeferredClearCodes(const std::vector<uint8_t>& px, int m)
{
    const int clear = 1 << m;
    std::map<std::string, int> table;
    for (int c = 0; c < clear; ++c)
        table[std::string(1, char(c))] = c;
    // The two codes from clear on are the clear and end codes, so with m = 2 new strings start at
    // 6 and codes at 3 bits.
    int next = clear + 2, width = m + 1;
    std::vector<std::pair<int, int>> codes{{clear, width}};
    std::string w;
    for (uint8_t p : px) {
        std::string wc = w + char(p);
        if (table.count(wc)) {
            w = wc;
            continue;
        }
        codes.push_back({table[w], width});
        if (next < 4096) {
            table[wc] = next++;
            // The decoder adds an entry one code later than this table does, so the width grows
            // only once next has passed the power of two. With m = 8 the 255th code after the
            // clear brings next to 513, and the code after it takes 10 bits.
            if (next > (1 << width) && width < 12)
                ++width;
        }
        w = std::string(1, char(p));
    }
    codes.push_back({table[w], width});
    // The last string adds nothing to this table, but the decoder still adds an entry on reading
    // it and so catches up with next. If that reaches the power of two, the end code must already
    // be wider.
    if (next == (1 << width) && width < 12)
        ++width;
    codes.push_back({clear + 1, width});
    return codes;
}

// A plain LZW encoder that clears its table once the last code is taken:
// the codes the encoder must send, found by whole strings in a map.
std::vector<std::pair<int, int>> ClearingCodes(const std::vector<uint8_t>& px, int m)
{
    const int clear = 1 << m;
    std::map<std::string, int> table;
    int next = clear + 2, width = m + 1;
    std::vector<std::pair<int, int>> codes;
    bool cleared = false;
    // A width change applies to the code after the one just sent. Data codes are sent before their
    // new string is stored, so next is what the decoder will hold after reading them: with m = 2
    // the third code after the clear sees next = 8, and the fourth takes 4 bits.
    auto emit = [&](int code) {
        codes.push_back({code, width});
        if (cleared) {
            width = m + 1;
            cleared = false;
        } else if (next > (1 << width) - 1 && width < 12) {
            ++width;
        }
    };
    // Single pixels are not kept in the table, as their code is their value, so nothing needs
    // refilling after a clear.
    auto code = [&](const std::string& w) { return w.size() == 1 ? int(uint8_t(w[0])) : table.at(w); };
    emit(clear);
    std::string w;
    for (uint8_t p : px) {
        const std::string wc = w + char(p);
        if (w.empty() || table.count(wc)) {
            w = wc;
            continue;
        }
        emit(code(w));
        if (next < 4096) {
            table[wc] = next++;
        } else {
            // With the table full, wc is dropped instead of stored. The clear code itself still
            // goes out in 12 bits, because the decoder cannot reset its width before reading it;
            // the cleared flag holds the reset back until then.
            table.clear();
            next = clear + 2;
            cleared = true;
            emit(clear);
        }
        w = std::string(1, char(p));
    }
    if (!w.empty())
        emit(code(w));
    emit(clear + 1);
    return codes;
}

// The encoder sends exactly the codes of whole-string matching, clears
// included: random pixels of every depth (many clears), banded pixels, long
// runs of one value and of two, interlaced rows.
TEST(GifLzw, EncoderFindsEveryStringAPlainTableFinds)
{
    struct C {
        int w, h, bits;
        bool interlaced;
        int shape; // 0 random, 1 banded, 2 one value, 3 two values in long runs
    };
    // Codes 258 to 4095 give 3838 entries at 8 bits, which 60000 random pixels use up many times
    // over. The 1 by 1 picture stores no string at all.
    const C cases[] = {{300, 200, 8, false, 0}, {250, 90, 1, false, 0}, {123, 77, 2, true, 0},
                       {320, 240, 4, false, 0}, {640, 100, 8, true, 1},  {3000, 40, 8, false, 2},
                       {999, 50, 3, false, 3},  {1, 1, 8, false, 0},     {7, 3, 5, true, 1}};
    for (const auto& c : cases) {
        const size_t n = size_t(c.w) * size_t(c.h);
        std::vector<uint8_t> px = c.shape == 0 ? RandomPixels(n, c.bits, uint32_t(c.w)) : BandedPixels(c.w, c.h, c.bits);
        if (c.shape == 2)
            std::fill(px.begin(), px.end(), uint8_t(5));
        if (c.shape == 3)
            for (size_t i = 0; i < n; ++i)
                px[i] = uint8_t(i / 1000 % 2 + 1);
        std::vector<uint8_t> ordered;
        // ClearingCodes knows nothing of interlacing, so it gets the rows in sending order, while
        // EncodeLzw gets them in picture order and must reorder them itself.
        for (int r : giflzw::RowOrder(c.h, c.interlaced))
            ordered.insert(ordered.end(), px.begin() + ptrdiff_t(size_t(r) * size_t(c.w)),
                           px.begin() + ptrdiff_t(size_t(r + 1) * size_t(c.w)));
        std::vector<uint8_t> data;
        giflzw::EncodeLzw(data, c.h, c.w, c.interlaced, px.data(), c.bits);
        const int m = std::max(2, c.bits);
        // The block length counts in this comparison: with PackGif's default of 255 a longer
        // stream would differ in its length bytes even where all codes agree.
        EXPECT_EQ(data, PackGif(m, ClearingCodes(ordered, m), 254)) << c.w << "x" << c.h << " bits " << c.bits;
    }
}

using Encoder = void (*)(std::vector<uint8_t>&, int, int, bool, const uint8_t*, int);

struct RoundTripCase {
    const char* name;
    Encoder encode;
    int w, h, bits;
    bool interlaced;
    bool random;
};

class GifLzwRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(GifLzwRoundTrip, DecodesWhatWasEncoded)
{
    const auto& c = GetParam();
    auto px = c.random ? RandomPixels(size_t(c.w) * size_t(c.h), c.bits, 7) : BandedPixels(c.w, c.h, c.bits);
    std::vector<uint8_t> data;
    c.encode(data, c.h, c.w, c.interlaced, px.data(), c.bits);
    data.push_back(0x3B); // what follows the image data in a file stays unread
    // The filler shows up pixels the decoder leaves unwritten; below 8 bits no real pixel can be
    // 0xEE.
    std::vector<uint8_t> back(px.size(), 0xEE);
    auto used = giflzw::DecodeBuffer(data.data(), data.size(), c.h, c.w, c.interlaced, back.data());
    ASSERT_TRUE(used.has_value());
    EXPECT_EQ(*used, data.size() - 1);
    EXPECT_EQ(back, px);
}

// The case name ends the test's name, where GoogleTest takes only letters, digits and underscores
// and wants no duplicates.
INSTANTIATE_TEST_SUITE_P(
    Coders, GifLzwRoundTrip,
    testing::Values(RoundTripCase{"lzw_1bit", giflzw::EncodeLzw, 37, 11, 1, false, true},
                    RoundTripCase{"lzw_4bit_interlaced", giflzw::EncodeLzw, 13, 29, 4, true, true},
                    RoundTripCase{"lzw_8bit_fills_table", giflzw::EncodeLzw, 300, 200, 8, false, true},
                    RoundTripCase{"lzw_8bit_banded", giflzw::EncodeLzw, 640, 100, 8, true, false},
                    RoundTripCase{"lzw_single_pixel", giflzw::EncodeLzw, 1, 1, 8, true, true},
                    RoundTripCase{"runs_2bit", giflzw::EncodeNonLzw, 50, 40, 2, false, true},
                    RoundTripCase{"runs_8bit_banded", giflzw::EncodeNonLzw, 700, 90, 8, true, false},
                    RoundTripCase{"runs_1bit_long", giflzw::EncodeNonLzw, 4000, 30, 1, false, false},
                    RoundTripCase{"runs_8bit_random", giflzw::EncodeNonLzw, 200, 100, 8, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GifLzw, RowOrderVisitsEveryRowOnce)
{
    // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th from 2
    // and every 2nd from 1. In a picture of one row the last three passes are empty.
    EXPECT_EQ(giflzw::RowOrder(10, true), (std::vector<int>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
    EXPECT_EQ(giflzw::RowOrder(1, true), std::vector<int>{0});
    EXPECT_EQ(giflzw::RowOrder(3, false), (std::vector<int>{0, 1, 2}));
}

TEST(GifLzw, HandMadeStreams)
{
    // clear (4), pixel 1, end (5) in 3-bit codes: 100 100 101 -> 0x4C 0x01.
    const std::vector<uint8_t> onePixel{2, 2, 0x4C, 0x01, 0};
    uint8_t px = 0;
    auto used = giflzw::DecodeBuffer(onePixel.data(), onePixel.size(), 1, 1, false, &px);
    ASSERT_TRUE(used);
    // The count takes in the code size byte and the closing zero-length block.
    EXPECT_EQ(*used, onePixel.size());
    EXPECT_EQ(px, 1);
    EXPECT_EQ(PackGif(2, {{4, 3}, {1, 3}, {5, 3}}), onePixel) << "test packer agrees";

    // Width grows 3 -> 4 bits when the next free entry reaches 8.
    // clear, 0, 1, 6(=0 0), 7(=1 0)... codes: 4 0 1 6 | table 6=01,7=10,8=00 -> width 4 after 8 used.
    auto codes = PackGif(2, {{4, 3}, {0, 3}, {1, 3}, {6, 3}, {8, 4}, {5, 4}});
    // Reading 1 stores entry 6 as 0 1, and reading 6 stores entry 7 as 1 0. Code 8 then names the
    // very entry being built, which is the previous string plus its own first pixel: 0 1 0. That
    // makes 1 + 1 + 2 + 3 = 7 pixels.
    std::vector<uint8_t> out(7, 0xEE);
    ASSERT_TRUE(giflzw::DecodeBuffer(codes.data(), codes.size(), 1, 7, false, out.data()));
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 1, 0, 1, 0, 1, 0}));
}

TEST(GifLzw, OneBitPictureUsesCodeSizeTwo)
{
    std::vector<uint8_t> px{1, 0, 1, 1};
    std::vector<uint8_t> data;
    giflzw::EncodeLzw(data, 2, 2, false, px.data(), 1);
    // The code size and the block length come first, so the codes start in the low bits of
    // data[2].
    ASSERT_GE(data.size(), 3u);
    EXPECT_EQ(data[0], 2);
    EXPECT_EQ(data[2] & 7, 4) << "first 3-bit code is the clear code";
}

TEST(GifLzw, CodeSizeLimits)
{
    uint8_t px[4] = {};
    for (int m : {1, 10, 0, 12}) {
        std::vector<uint8_t> d{uint8_t(m), 1, 0xFF, 0};
        EXPECT_FALSE(giflzw::DecodeBuffer(d.data(), d.size(), 2, 2, false, px)) << m;
    }
    // 9 is accepted: clear = 512, codes of 10 bits.
    auto d = PackGif(9, {{512, 10}, {3, 10}, {513, 10}});
    EXPECT_TRUE(giflzw::DecodeBuffer(d.data(), d.size(), 1, 1, false, px));
    EXPECT_EQ(px[0], 3);
}

TEST(GifLzw, AcceptsDeferredClear)
{
    // Nearly every one of the 12000 random pixels needs its own code, so the 3838 free entries run
    // out long before the end and the rest is decoded with a full table.
    auto px = RandomPixels(120 * 100, 8, 3);
    auto data = PackGif(8, DeferredClearCodes(px, 8));
    std::vector<uint8_t> back(px.size());
    ASSERT_TRUE(giflzw::DecodeBuffer(data.data(), data.size(), 100, 120, false, back.data()));
    EXPECT_EQ(back, px);
}

TEST(GifLzw, CorruptStreamsFailOrStopSafely)
{
    uint8_t px[16];
    // A code above the next free entry.
    auto bad = PackGif(2, {{4, 3}, {1, 3}, {7, 3}});
    // After pixel 1 the next free entry is 6. Code 6 would still be valid, as 1 1, but 7 stands
    // for nothing yet.
    EXPECT_FALSE(giflzw::DecodeBuffer(bad.data(), bad.size(), 4, 4, false, px));
    // Clear directly followed by the end code.
    auto empty = PackGif(2, {{4, 3}, {5, 3}});
    EXPECT_FALSE(giflzw::DecodeBuffer(empty.data(), empty.size(), 4, 4, false, px));
    // A stream cut short decodes what is there.
    std::vector<uint8_t> full;
    std::vector<uint8_t> src(16, 3);
    giflzw::EncodeLzw(full, 4, 4, false, src.data(), 2);
    // Three bytes keep the code size, the block length and one data byte. That byte holds the
    // clear code, one pixel of value 3 and two bits of the next code, so the block ends earlier
    // than its length says.
    std::vector<uint8_t> cut(full.begin(), full.begin() + 3);
    EXPECT_TRUE(giflzw::DecodeBuffer(cut.data(), cut.size(), 4, 4, false, px));
    // Garbage never reads or writes outside its buffers (checked by the sanitizers).
    std::mt19937 rng(11);
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> junk(size_t(rng() % 600));
        for (auto& b : junk)
            b = uint8_t(rng());
        // A code size from 2 to 9 gets the junk past the check on the first byte and into the
        // decoding itself.
        if (!junk.empty())
            junk[0] = uint8_t(2 + rng() % 8);
        std::vector<uint8_t> out(size_t(7 * 5));
        giflzw::DecodeBuffer(junk.data(), junk.size(), 5, 7, (i & 1) != 0, out.data());
    }
}

} // namespace
