// BMP reader and writer: writer-to-reader round trips over every depth and
// header the writer makes, hand-made files for the variants it does not
// make, and broken files.
#include "Bmpfilt.h"
#include "Imageio.h"
#include "ImageioTestUtil.h"

#include <gtest/gtest.h>

#include <set>

using namespace imageio;
using iotest::Bytes;
using iotest::GetPixel;

namespace {

// The reader reports through pointers in TProgressRec, so the flag and the texts live here next to
// the picture and parameters and outlast the call.
struct Result {
    dib::Dib bitmap;
    TIOParamsVals params;
    bool aborted = false;
    std::string error;
    std::string warning;
};

// Runs the reader over an in-memory copy of the bytes. It asserts nothing itself: the broken-file
// test expects aborted to be set, so judging the outcome is left to the caller.
Result Read(const std::vector<uint8_t>& data, int64_t size = 0, bool paramsOnly = false)
{
    Result r;
    TMemoryStream s(data);
    TProgressRec p;
    p.AbortFlag = &r.aborted;
    p.ErrorText = &r.error;
    p.WarningText = &r.warning;
    BMPReadStream(s, r.bitmap, size, paramsOnly, r.params, p);
    return r;
}

// Takes the parameters by reference because the writer changes them, for example by storing its
// palette there; a test that writes twice with the same object carries those changes along. The
// abort check is non-fatal, so whatever bytes were produced are still returned.
std::vector<uint8_t> Write(dib::Dib& bitmap, TIOParamsVals& params)
{
    TMemoryStream s;
    bool aborted = false;
    TProgressRec p;
    p.AbortFlag = &aborted;
    BMPWriteStream(s, bitmap, params, p);
    EXPECT_FALSE(aborted);
    return s.CopyOfData();
}

// Least significant byte first, as BMP stores numbers: 36 00 00 00 in hex gives 54. There is no
// bounds check, so at + 3 must lie inside the vector.
uint32_t U32(const std::vector<uint8_t>& d, size_t at)
{
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

// File header + 40-byte header for hand-made files; the offset is patched by Finish.
Bytes Header40(int w, int h, int bits, uint32_t compression, uint32_t used)
{
    // The two letters and three numbers make 14 bytes, and the 40 that follow bring the palette or
    // pixels to offset 54. A negative height passes through the cast as two's complement, so -2 is
    // stored as 0xFFFFFFFE and marks rows stored top down. The 2835 pixels per metre amount to 72
    // dpi.
    Bytes b;
    b.text("BM").u32(0).u32(0).u32(0);
    b.u32(40).u32(uint32_t(w)).u32(uint32_t(h)).u16(1).u16(unsigned(bits)).u32(compression).u32(0).u32(2835).u32(2835).u32(used).u32(0);
    return b;
}

// Call this once the bytes are appended, since the size field at offset 2 takes the length at that
// moment. The caller notes dataOffset before it adds the pixels; it goes to offset 10.
void Finish(Bytes& b, size_t dataOffset)
{
    b.put32(10, uint32_t(dataOffset));
    b.put32(2, uint32_t(b.v.size()));
}

// TRGB lists blue first, so {0, 0, 255} is red. Eight colours fit a 16-entry palette, which lets
// the 4-bit cases demand exact pixels.
const std::vector<TRGB> kColors = {{0, 0, 0},     {255, 255, 255}, {0, 0, 255}, {0, 255, 0},
                                   {255, 0, 0},   {12, 34, 56},    {200, 100, 50}, {7, 7, 7}};

} // namespace

// expectDepth is the depth the file should end up with, which differs from the request when the
// writer has to clamp it. It is not the depth of the decoded bitmap, which is 24 for palette files
// of 4 and 8 bits.
struct BmpCase {
    int bitsPerSample, samples;
    uint8_t version, compression;
    int expectDepth;
};

class BmpRoundTrip : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BmpRoundTrip, WrittenFilesReadBackExactly)
{
    const BmpCase c = GetParam();
    // Odd width exercises padding and half-filled nibbles; few colours stay exact.
    std::vector<TRGB> colors = c.expectDepth == 1 ? std::vector<TRGB>{{0, 0, 0}, {255, 255, 255}} : kColors;
    // At 37 pixels a row needs padding at each depth: 5 bytes grow to 8 at 1 bit, 19 to 20 at 4
    // bits, 37 to 40 at 8 bits and 111 to 112 at 24 bits.
    dib::Dib picture = iotest::FewColors(37, 11, colors);
    TIOParamsVals params;
    params.BitsPerSample = c.bitsPerSample;
    params.SamplesPerPixel = c.samples;
    params.BMP_Version = c.version;
    params.BMP_Compression = c.compression;
    params.DpiX = 72;
    params.DpiY = 300;
    const std::vector<uint8_t> file = Write(picture, params);
    EXPECT_EQ(U32(file, 2), file.size()); // the file-size field tells the truth

    Result r = Read(file);
    ASSERT_FALSE(r.aborted) << r.error;
    // Only 1-bit files stay at their depth in memory; palette pictures of 4 and 8 bits are
    // expanded to 24.
    EXPECT_EQ(r.bitmap.Bits(), c.expectDepth == 1 ? 1 : 24);
    EXPECT_TRUE(iotest::SamePixels(r.bitmap, picture));
    // A 40-byte header reads as the Windows 3 variant whatever version wrote it.
    EXPECT_EQ(int(r.params.BMP_Version), c.version == ioBMP_BM ? int(ioBMP_BM3) : int(c.version));
    EXPECT_EQ(r.params.Width, 37);
    EXPECT_EQ(r.params.Height, 11);
    // The 12-byte OS/2 1.x header has no room for resolution or compression, so there is nothing
    // to read back for that version.
    if (c.version != ioBMP_BMOS2V1) {
        EXPECT_EQ(r.params.DpiX, 72);
        EXPECT_EQ(r.params.DpiY, 300);
        // Run-length coding exists for 4 and 8 bits only, so other depths must report uncompressed
        // even if RLE was asked for.
        EXPECT_EQ(r.params.BMP_Compression, c.compression == ioBMP_RLE && c.expectDepth <= 8 && c.expectDepth > 1
                                                ? ioBMP_RLE
                                                : ioBMP_UNCOMPRESSED);
    }
    // For true colour the depth shows in the three samples per pixel; for palette files one sample
    // carries the whole index, so its width is the depth.
    if (c.expectDepth == 24)
        EXPECT_EQ(r.params.SamplesPerPixel, 3);
    else
        EXPECT_EQ(r.params.BitsPerSample, c.expectDepth);
}

INSTANTIATE_TEST_SUITE_P(
    Depths, BmpRoundTrip,
    ::testing::Values(BmpCase{8, 3, ioBMP_BM3, ioBMP_UNCOMPRESSED, 24}, BmpCase{8, 1, ioBMP_BM3, ioBMP_UNCOMPRESSED, 8},
                      BmpCase{4, 1, ioBMP_BM3, ioBMP_UNCOMPRESSED, 4}, BmpCase{1, 1, ioBMP_BM3, ioBMP_UNCOMPRESSED, 1},
                      BmpCase{8, 1, ioBMP_BM3, ioBMP_RLE, 8}, BmpCase{4, 1, ioBMP_BM3, ioBMP_RLE, 4},
                      BmpCase{8, 3, ioBMP_BMOS2V1, ioBMP_UNCOMPRESSED, 24}, BmpCase{8, 1, ioBMP_BMOS2V1, ioBMP_RLE, 8},
                      BmpCase{4, 1, ioBMP_BMOS2V1, ioBMP_UNCOMPRESSED, 4}, BmpCase{1, 1, ioBMP_BMOS2V1, ioBMP_UNCOMPRESSED, 1},
                      BmpCase{8, 3, ioBMP_BMOS2V2, ioBMP_UNCOMPRESSED, 24}, BmpCase{8, 1, ioBMP_BMOS2V2, ioBMP_RLE, 8},
                      BmpCase{4, 1, ioBMP_BM, ioBMP_RLE, 4},
                      // Depths no BMP has are clamped to one it has.
                      BmpCase{16, 4, ioBMP_BM3, ioBMP_UNCOMPRESSED, 24}, BmpCase{2, 1, ioBMP_BM3, ioBMP_UNCOMPRESSED, 8},
                      BmpCase{5, 3, ioBMP_BM3, ioBMP_UNCOMPRESSED, 24}));

TEST(BmpWriter, HeaderFieldsAndRunLengthLayout)
{
    dib::Dib picture = iotest::FewColors(8, 4, kColors);
    TIOParamsVals params;
    std::vector<uint8_t> file = Write(picture, params);
    EXPECT_EQ(U32(file, 14 + 32), 0u);        // colours used
    EXPECT_EQ(U32(file, 14 + 36), 16777216u); // important colours
    // The image size field counts pixel bytes only. A 24-bit file has no palette, so that is the
    // file less its 14 + 40 header bytes.
    EXPECT_EQ(U32(file, 14 + 20), file.size() - 54);

    params.SamplesPerPixel = 1;
    params.BMP_Compression = ioBMP_RLE;
    file = Write(picture, params);
    ASSERT_GE(file.size(), 4u);
    // The last row closes with the end-of-line code 0, 0, and the end-of-bitmap code 0, 1 follows
    // it.
    EXPECT_EQ(std::vector<uint8_t>(file.end() - 4, file.end()), (std::vector<uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(params.ColorMapCount, 256); // the writer leaves its palette in the parameters

    // OS/2 1.x has no compression field, yet the end code still follows.
    params.BMP_Version = ioBMP_BMOS2V1;
    file = Write(picture, params);
    // OS/2 1.x palette entries take three bytes, not four, which puts the pixels at 14 + 12 + 768
    // = 794.
    EXPECT_EQ(U32(file, 10), 14u + 12u + 256u * 3u);
    // The pixels are stored plain although RLE is still set in the parameters: 8 bytes a row need
    // no padding, so 32 bytes and the 2-byte end code bring the file to 828.
    EXPECT_EQ(file.size(), 14u + 12u + 768u + 8u * 4u + 2u);
    EXPECT_EQ(std::vector<uint8_t>(file.end() - 2, file.end()), (std::vector<uint8_t>{0, 1}));
}

TEST(BmpWriter, LongLiteralRowsSplitAt255)
{
    // 300 pixels whose neighbours all differ: one absolute block of 255 and one of 45.
    dib::Dib picture;
    picture.Create(300, 1, 24);
    // Taking x modulo 200 keeps the picture to 200 colours, few enough for an exact 256-entry
    // palette, and the step from 199 back to 0 still makes neighbours differ.
    for (int x = 0; x < 300; ++x)
        iotest::SetPixel(picture, x, 0, TRGB{uint8_t(x % 200), uint8_t(x % 200), 0});
    TIOParamsVals params;
    params.SamplesPerPixel = 1;
    params.BMP_Compression = ioBMP_RLE;
    const std::vector<uint8_t> file = Write(picture, params);
    const size_t data = U32(file, 10);
    // A zero followed by a count of 3 or more opens an absolute block, and the count is one byte,
    // hence the limit of 255.
    EXPECT_EQ(file[data], 0);
    EXPECT_EQ(file[data + 1], 255);
    const size_t second = data + 2 + 255 + 1; // odd count: one pad byte
    EXPECT_EQ(file[second], 0);
    EXPECT_EQ(file[second + 1], 45);
    Result r = Read(file);
    ASSERT_FALSE(r.aborted) << r.error;
    EXPECT_TRUE(iotest::SamePixels(r.bitmap, picture));
}

TEST(BmpWriter, ManyColoursAtFourBitsGiveAtMostSixteen)
{
    dib::Dib picture = iotest::Gradient(64, 32);
    TIOParamsVals params;
    params.BitsPerSample = 4;
    params.SamplesPerPixel = 1;
    Result r = Read(Write(picture, params));
    ASSERT_FALSE(r.aborted);
    std::set<uint32_t> seen;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const TRGB c = GetPixel(r.bitmap, x, y);
            // Each colour is packed into one number so that the set counts distinct ones.
            seen.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        }
    EXPECT_LE(seen.size(), 16u);
    // The lower bound catches a reduction that meets the limit of sixteen by collapsing the
    // gradient to a handful of colours.
    EXPECT_GT(seen.size(), 4u);
}

TEST(BmpReader, OneBitPalettesAreShownLightOnSetBits)
{
    for (bool whiteFirst : {true, false}) {
        Bytes b = Header40(3, 1, 1, 0, 2);
        // Each palette entry is blue, green, red and a spare byte. Both orders are tried because
        // the visible colours must follow the file's palette whichever entry is the light one.
        if (whiteFirst)
            b.raw({255, 255, 255, 0, 0, 0, 0, 0});
        else
            b.raw({0, 0, 0, 0, 255, 255, 255, 0});
        const size_t off = b.v.size();
        b.raw({0xA0, 0, 0, 0}); // pixels 1, 0, 1
        Finish(b, off);
        Result r = Read(b.v);
        ASSERT_FALSE(r.aborted) << r.error;
        ASSERT_EQ(r.bitmap.Bits(), 1);
        const TRGB white{255, 255, 255}, black{0, 0, 0};
        // The first pixel has index 1, the second entry, so it is black when white comes first.
        EXPECT_EQ(GetPixel(r.bitmap, 0, 0), whiteFirst ? black : white);
        EXPECT_EQ(GetPixel(r.bitmap, 1, 0), whiteFirst ? white : black);
    }
}

TEST(BmpReader, FourBitOddWidthAndSixteenAndThirtyTwoBits)
{
    {
        Bytes b = Header40(5, 1, 4, 0, 16);
        for (int i = 0; i < 16; ++i)
            b.u8(unsigned(i * 16)).u8(0).u8(0).u8(0);
        const size_t off = b.v.size();
        // The high nibble is the left pixel, so the indices run 1 to 5 and the last low nibble is
        // filler. Entry i has blue i * 16, so the pixel at x = 4 must show 80.
        b.raw({0x12, 0x34, 0x50, 0});
        Finish(b, off);
        Result r = Read(b.v);
        ASSERT_FALSE(r.aborted) << r.error;
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(GetPixel(r.bitmap, x, 0).b, (x + 1) * 16) << x;
    }
    {
        // 5-5-5 without masks, and 5-6-5 through bit fields; full intensity stays 255.
        Bytes b = Header40(2, 1, 16, 0, 0);
        const size_t off = b.v.size();
        // Red occupies the top five of the fifteen bits, so 0x7C00 is pure red. Its value 31 has
        // to scale to 255; a plain shift by three would give 248.
        b.u16(0x7FFF).u16(0x7C00);
        Finish(b, off);
        Result r = Read(b.v);
        ASSERT_FALSE(r.aborted) << r.error;
        EXPECT_EQ(GetPixel(r.bitmap, 0, 0), (TRGB{255, 255, 255}));
        EXPECT_EQ(GetPixel(r.bitmap, 1, 0), (TRGB{0, 0, 255}));
        EXPECT_EQ(r.params.BitsPerSample, 5);

        Bytes f = Header40(2, 1, 16, 3, 0);
        // Compression 3 places the red, green and blue masks between header and pixels, so the
        // data starts at 66 instead of 54. Green has six bits here, and its 63 must also become
        // 255.
        f.u32(0xF800).u32(0x07E0).u32(0x001F);
        const size_t off2 = f.v.size();
        f.u16(0x07E0).u16(0xF800);
        Finish(f, off2);
        Result q = Read(f.v);
        ASSERT_FALSE(q.aborted) << q.error;
        EXPECT_EQ(GetPixel(q.bitmap, 0, 0), (TRGB{0, 255, 0}));
        EXPECT_EQ(GetPixel(q.bitmap, 1, 0), (TRGB{0, 0, 255}));
    }
    {
        Bytes b = Header40(2, 2, 32, 0, 0);
        const size_t off = b.v.size();
        // The fourth byte of each pixel, 99 here, is a filler that must not reach the colours.
        b.raw({1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99, 10, 11, 12, 99});
        Finish(b, off);
        Result r = Read(b.v);
        ASSERT_FALSE(r.aborted) << r.error;
        EXPECT_EQ(GetPixel(r.bitmap, 0, 1), (TRGB{1, 2, 3})); // bottom row first
        EXPECT_EQ(GetPixel(r.bitmap, 1, 0), (TRGB{10, 11, 12}));
    }
}

TEST(BmpReader, RunLengthDeltaAndOutOfPictureCodes)
{
    Bytes b = Header40(8, 4, 8, 1, 2);
    b.raw({0, 0, 0, 0, 0, 0, 255, 0}); // black, red
    const size_t off = b.v.size();
    // The two-pixel run ends at x = 2 on the bottom row, and the delta moves to x = 5 one row up.
    // After one red pixel the run of 200 has room for x = 6 and 7 only.
    b.raw({2, 1,          // two red pixels at the bottom row
           0, 2, 3, 1,    // three right, one up
           1, 1,          // one red pixel at (5, second row from the bottom)
           200, 1,        // a run far past the row end is cut off
           0, 2, 0, 200,  // a delta past the top ends the picture
           1, 1});
    Finish(b, off);
    Result r = Read(b.v);
    ASSERT_FALSE(r.aborted) << r.error;
    const TRGB red{0, 0, 255}, black{0, 0, 0};
    EXPECT_EQ(GetPixel(r.bitmap, 0, 3), red);
    EXPECT_EQ(GetPixel(r.bitmap, 1, 3), red);
    // Pixels that a delta jumps over come out as index 0, which is black in this palette.
    EXPECT_EQ(GetPixel(r.bitmap, 2, 3), black);
    EXPECT_EQ(GetPixel(r.bitmap, 5, 2), red);
    EXPECT_EQ(GetPixel(r.bitmap, 4, 2), black);
    EXPECT_EQ(GetPixel(r.bitmap, 7, 2), red);
    EXPECT_EQ(GetPixel(r.bitmap, 0, 0), black);
}

TEST(BmpReader, TopDownRowsAndParametersOnly)
{
    Bytes b = Header40(1, -2, 24, 0, 0);
    const size_t off = b.v.size();
    // One 24-bit pixel fills three bytes, and the zero after it pads the row to four.
    b.raw({1, 2, 3, 0, 4, 5, 6, 0});
    Finish(b, off);
    Result r = Read(b.v);
    ASSERT_FALSE(r.aborted) << r.error;
    EXPECT_EQ(GetPixel(r.bitmap, 0, 0), (TRGB{1, 2, 3}));
    EXPECT_EQ(GetPixel(r.bitmap, 0, 1), (TRGB{4, 5, 6}));

    Result p = Read(b.v, 0, true);
    EXPECT_FALSE(p.aborted);
    EXPECT_TRUE(p.bitmap.Empty());
    EXPECT_EQ(p.params.Width, 1);
    // The parameters report the height without its sign.
    EXPECT_EQ(p.params.Height, 2);
    EXPECT_EQ(p.params.DpiX, 72);
}

TEST(BmpReader, BrokenFilesFailCleanly)
{
    dib::Dib picture = iotest::FewColors(9, 7, kColors);
    TIOParamsVals params;
    const std::vector<uint8_t> good = Write(picture, params);
    params.SamplesPerPixel = 1;
    params.BMP_Compression = ioBMP_RLE;
    const std::vector<uint8_t> rle = Write(picture, params);

    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"not BM", std::vector<uint8_t>(good.begin(), good.end())});
    cases.back().data[0] = 'X';
    // The cuts fall inside the file header, inside the info header, and right after both, where
    // not one pixel byte is left. That last case must fail, unlike the partly cut pixel data
    // further down.
    for (size_t cut : {size_t(10), size_t(20), size_t(54)})
        cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + long(cut))});
    {
        // These rows would need about 10.8 GB, so the reader has to refuse the picture although
        // the header itself is well formed.
        Bytes huge = Header40(60000, 60000, 24, 0, 0);
        Finish(huge, huge.v.size());
        cases.push_back({"huge size, no data", huge.v});
        Bytes neg = Header40(-5, 3, 24, 0, 0);
        Finish(neg, neg.v.size());
        // The extra 64 bytes ensure that the width is what gets refused, not a lack of pixel data;
        // the seven-bit case does the same.
        neg.v.resize(neg.v.size() + 64);
        cases.push_back({"negative width", neg.v});
        // At four bytes an entry this count exceeds what 32 bits can hold, so a size computed in
        // 32 bits would wrap round to a small number.
        Bytes palette = Header40(2, 2, 8, 0, 0xFFFFFFFF);
        Finish(palette, 0);
        cases.push_back({"palette count past the data", palette.v});
        Bytes bits = Header40(2, 2, 7, 0, 0);
        Finish(bits, bits.v.size());
        bits.v.resize(bits.v.size() + 64);
        cases.push_back({"seven bits", bits.v});
        Bytes hdr = Header40(2, 2, 24, 0, 0);
        hdr.put32(14, 0x7FFFFFF0);
        cases.push_back({"header size past the data", hdr.v});
    }
    for (const Case& c : cases) {
        Result r = Read(c.data);
        EXPECT_TRUE(r.aborted) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
    // Cut pixel data, plain or run-length coded, decodes what is there
    // without reading past it, and says the file ended early.
    for (const auto& cut : {std::vector<uint8_t>(good.begin(), good.end() - 5),
                            std::vector<uint8_t>(rle.begin(), rle.end() - 20)}) {
        // The uncompressed file has 7 rows of 28 bytes, so losing 5 bytes leaves six whole rows
        // and 23 bytes of the seventh.
        Result r = Read(cut);
        EXPECT_FALSE(r.aborted) << r.error;
        EXPECT_FALSE(r.warning.empty());
        EXPECT_EQ(r.bitmap.Width(), 9);
    }
}
