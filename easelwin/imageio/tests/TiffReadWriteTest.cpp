#include "ImageioTestUtil.h"
#include "Tiffilt.h"
#include "TiffTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

#include <zlib.h>

using namespace imageio;
using namespace codectest;
using iotest::ReadOnlyStream;

namespace {

std::vector<uint8_t> Write(dib::Dib& pic, TIOParamsVals& p)
{
    TMemoryStream s;
    Progress pr;
    EXPECT_EQ(TIFFWriteStream(s, false, pic, p, pr.rec), 1);
    EXPECT_FALSE(pr.abort) << pr.error;
    return s.CopyOfData();
}

dib::Dib Read(const std::vector<uint8_t>& file, TIOParamsVals& p, int* count = nullptr, bool* aborted = nullptr,
              std::string* warning = nullptr)
{
    TMemoryStream s(file);
    dib::Dib out;
    Progress pr;
    pr.rec.WarningText = warning;
    int n = 0;
    TIFFReadStream(out, s, n, &p, pr.rec, false);
    if (count)
        *count = n;
    if (aborted)
        *aborted = pr.abort;
    else
        EXPECT_FALSE(pr.abort) << pr.error;
    return out;
}

// Tag value of the first IFD of a little-endian file we wrote.
uint32_t Tag(const std::vector<uint8_t>& f, uint16_t tag, uint32_t* count = nullptr)
{
    auto u16 = [&](size_t o) { return uint32_t(f[o] | f[o + 1] << 8); };
    auto u32 = [&](size_t o) { return u16(o) | u16(o + 2) << 16; };
    const size_t ifd = u32(4);
    for (uint32_t i = 0; i < u16(ifd); ++i) {
        const size_t e = ifd + 2 + i * 12;
        if (u16(e) == tag) {
            if (count)
                *count = u32(e + 4);
            return u16(e + 2) == 3 && u32(e + 4) == 1 ? u16(e + 8) : u32(e + 8);
        }
    }
    return 0xFFFFFFFF;
}

struct Case {
    const char* name;
    TIOTIFFCompression compression;
    bool oneBit;
    uint32_t tag259;
};

class TiffRoundTrip : public testing::TestWithParam<Case> {};

TEST_P(TiffRoundTrip, ReadsBackWhatItWrote)
{
    const auto& c = GetParam();
    dib::Dib pic = c.oneBit ? Picture1(301, 37) : Picture24(77, 41);
    TIOParamsVals p = CodecParams();
    p.TIFF_Compression = c.compression;
    p.BitsPerSample = c.oneBit ? 1 : 8;
    p.SamplesPerPixel = c.oneBit ? 1 : 3;
    auto file = Write(pic, p);
    EXPECT_EQ(Tag(file, 259), c.tag259);
    TIOParamsVals q = CodecParams();
    dib::Dib back = Read(file, q);
    EXPECT_EQ(back.Bits(), c.oneBit ? 1 : 24);
    EXPECT_TRUE(SamePixels(pic, back));
    EXPECT_EQ(q.Width, pic.Width());
    EXPECT_EQ(q.Height, pic.Height());
}

INSTANTIATE_TEST_SUITE_P(
    Compressions, TiffRoundTrip,
    testing::Values(Case{"none_rgb", ioTIFF_UNCOMPRESSED, false, 1}, Case{"lzw_rgb", ioTIFF_LZW, false, 5},
                    Case{"packbits_rgb", ioTIFF_PACKBITS, false, 32773},
                    Case{"g3_on_rgb_is_uncompressed", ioTIFF_G3FAX2D, false, 1},
                    Case{"none_bilevel", ioTIFF_UNCOMPRESSED, true, 1}, Case{"lzw_bilevel", ioTIFF_LZW, true, 5},
                    Case{"packbits_bilevel", ioTIFF_PACKBITS, true, 32773},
                    Case{"huffman", ioTIFF_CCITT1D, true, 2}, Case{"g3_1d", ioTIFF_G3FAX1D, true, 3},
                    Case{"g3_2d", ioTIFF_G3FAX2D, true, 3}, Case{"g4", ioTIFF_G4FAX, true, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TiffWriter, TagsFollowTheChosenForm)
{
    dib::Dib pic = Picture24(20, 10);
    TIOParamsVals p = CodecParams();
    p.TIFF_Compression = ioTIFF_LZW;
    p.TIFF_XPos = 3;
    p.TIFF_PageNumber = 2;
    p.TIFF_PageCount = 5;
    p.TIFF_PageName = "abc";
    auto f = Write(pic, p);
    EXPECT_EQ(Tag(f, 317), 2u) << "predictor with differenced RGB data";
    EXPECT_EQ(Tag(f, 262), 2u);
    // XPosition 30000/10000.
    const uint32_t at = Tag(f, 286);
    EXPECT_EQ(f[at] | f[at + 1] << 8 | f[at + 2] << 16, 30000);
    // Values that fit in four bytes stand inside the entry.
    uint32_t count = 0;
    EXPECT_EQ(Tag(f, 297, &count), 2u | 5u << 16);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(Tag(f, 285), uint32_t('a' | 'b' << 8 | 'c' << 16));

    // LZW with no compress hook writes uncompressed data without a predictor.
    p.TIFF_LZWCompFunc = nullptr;
    f = Write(pic, p);
    EXPECT_EQ(Tag(f, 259), 1u);
    EXPECT_EQ(Tag(f, 317), 0xFFFFFFFFu);
    TIOParamsVals q = CodecParams();
    EXPECT_TRUE(SamePixels(pic, Read(f, q)));

    // Bilevel fax output is WhiteIsZero.
    dib::Dib bw = Picture1(40, 8);
    p.BitsPerSample = p.SamplesPerPixel = 1;
    p.TIFF_Compression = ioTIFF_G4FAX;
    f = Write(bw, p);
    EXPECT_EQ(Tag(f, 262), 0u);
    p.TIFF_Compression = ioTIFF_UNCOMPRESSED;
    f = Write(bw, p);
    EXPECT_EQ(Tag(f, 262), 1u);
}

TEST(TiffWriter, CmykAndPackBitsRows)
{
    dib::Dib black;
    black.Create(2, 1, 24);
    TIOParamsVals p = CodecParams();
    p.TIFF_PhotometInterpret = ioTIFF_CMYK;
    auto f = Write(black, p);
    const uint32_t strip = Tag(f, 273);
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + strip, f.begin() + strip + 4), (std::vector<uint8_t>{255, 255, 255, 254}));
    TIOParamsVals q = CodecParams();
    EXPECT_TRUE(SamePixels(black, Read(f, q)));

    std::vector<uint8_t> out;
    const uint8_t three[] = {7, 7, 7, 1};
    PackBitsRow(three, 4, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{3, 7, 7, 7, 1}));
    out.clear();
    const uint8_t four[] = {7, 7, 7, 7};
    PackBitsRow(four, 4, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{uint8_t(-3), 7}));
    // Unpacking never runs past either buffer.
    const uint8_t bad[] = {100, 1, 2, uint8_t(-100)};
    uint8_t row[8] = {};
    EXPECT_EQ(UnpackBitsRow(bad, 4, row, 8), 4u);
}

TEST(TiffPages, AppendInsertsAtTheIndexAndDeleteRemoves)
{
    TIOParamsVals p = CodecParams();
    std::vector<dib::Dib> pages{Picture24(10, 4, 1), Picture24(12, 5, 2), Picture24(14, 6, 3)};
    TMemoryStream s;
    Progress pr;
    ASSERT_EQ(TIFFWriteStream(s, false, pages[0], p, pr.rec), 1);
    s.Seek(0);
    p.TIFF_ImageIndex = 5; // beyond the end: appended last
    ASSERT_EQ(TIFFWriteStream(s, true, pages[1], p, pr.rec), 2);
    s.Seek(0);
    p.TIFF_ImageIndex = 0; // becomes the first page
    ASSERT_EQ(TIFFWriteStream(s, true, pages[2], p, pr.rec), 3);
    s.Seek(0);
    EXPECT_EQ(_EnumTIFFImStream(s), 3);
    const int order[] = {2, 0, 1};
    for (int i = 0; i < 3; ++i) {
        TIOParamsVals q = CodecParams();
        q.TIFF_ImageIndex = i;
        int count = 0;
        EXPECT_TRUE(SamePixels(Read(s.CopyOfData(), q, &count), pages[size_t(order[i])])) << i;
        EXPECT_EQ(count, 3);
    }
    EXPECT_EQ(_DeleteTIFFImStream(s, 1), 3);
    EXPECT_EQ(_EnumTIFFImStream(s), 2);
    TIOParamsVals q = CodecParams();
    q.TIFF_ImageIndex = 1;
    EXPECT_TRUE(SamePixels(Read(s.CopyOfData(), q), pages[1]));

    // Appending needs a little-endian TIFF.
    TMemoryStream junk(std::vector<uint8_t>{'M', 'M', 0, 42, 0, 0, 0, 0});
    Progress pr2;
    EXPECT_EQ(TIFFWriteStream(junk, true, pages[0], p, pr2.rec), 0);
    EXPECT_TRUE(pr2.abort);
    EXPECT_EQ(junk.Data().size(), 8u);
}

// A tiny hand-made file: 5×1 palette picture of 2 bits in either byte order.
std::vector<uint8_t> HandMade(bool big, uint16_t widthType)
{
    std::vector<uint8_t> f;
    auto p16 = [&](uint32_t v) {
        if (big) { f.push_back(uint8_t(v >> 8)); f.push_back(uint8_t(v)); }
        else { f.push_back(uint8_t(v)); f.push_back(uint8_t(v >> 8)); }
    };
    auto p32 = [&](uint32_t v) {
        if (big) { p16(v >> 16); p16(v & 0xFFFF); }
        else { p16(v & 0xFFFF); p16(v >> 16); }
    };
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        p16(tag); p16(type); p32(count);
        if (type == 3 && count == 1) { p16(value); p16(0); }
        else p32(value);
    };
    f.push_back(big ? 'M' : 'I');
    f.push_back(big ? 'M' : 'I');
    p16(42);
    p32(8);
    const int n = 9;
    const uint32_t data = 8 + 2 + n * 12 + 4;
    const uint32_t map = data + 2;
    p16(n);
    entry(256, widthType, 1, 5);
    entry(257, 3, 1, 1);
    entry(258, 3, 1, 2);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 3);
    entry(273, 4, 1, data);
    entry(282, 5, 1, map + 24); // 118/1 per centimetre
    entry(296, 3, 1, 3);
    entry(320, 3, 12, map);
    p32(0);
    f.push_back(0b00011011); // indexes 0 1 2 3
    f.push_back(0b10000000); // index 2
    for (int i = 0; i < 12; ++i)
        p16(uint32_t(i * 0x1500));
    p32(118);
    p32(1);
    return f;
}

TEST(TiffReader, HandMadeFilesInBothByteOrders)
{
    TIOParamsVals a = CodecParams(), b = CodecParams();
    dib::Dib little = Read(HandMade(false, 3), a);
    dib::Dib big = Read(HandMade(true, 3), b);
    ASSERT_EQ(little.Width(), 5);
    EXPECT_TRUE(SamePixels(little, big));
    EXPECT_EQ(a.DpiX, 299);
    EXPECT_EQ(a.ColorMapCount, 4);
    // Entry i takes the high byte of red, green, blue values i, 4 + i, 8 + i.
    const TRGB c = PixelRGB(little, 1, 0);
    EXPECT_EQ(c.r, 0x15);
    EXPECT_EQ(c.g, 0x69);
    EXPECT_EQ(c.b, 0xBD);
    EXPECT_TRUE(PixelRGB(little, 4, 0) == PixelRGB(little, 2, 0));
    TIOParamsVals d = CodecParams();
    EXPECT_TRUE(SamePixels(Read(HandMade(true, 4), d), big)) << "LONG width reads the same";
}

TEST(TiffReader, HostileFilesFailCleanly)
{
    // Wrong byte order mark.
    TIOParamsVals p = CodecParams();
    bool aborted = false;
    std::vector<uint8_t> notTiff{'X', 'X', 42, 0, 8, 0, 0, 0, 0, 0};
    Read(notTiff, p, nullptr, &aborted);
    EXPECT_TRUE(aborted);

    // An IFD chain that points back at itself ends.
    dib::Dib pic = Picture24(4, 4);
    auto f = Write(pic, p);
    const uint32_t ifd = f[4] | f[5] << 8 | f[6] << 16 | uint32_t(f[7]) << 24;
    const uint16_t n = uint16_t(f[ifd] | f[ifd + 1] << 8);
    std::memcpy(&f[ifd + 2 + n * 12], &f[4], 4);
    TMemoryStream loop(f);
    EXPECT_EQ(_EnumTIFFImStream(loop), 1);

    // LZW without a decoder hook is refused.
    TIOParamsVals noHook;
    p.TIFF_Compression = ioTIFF_LZW;
    f = Write(pic, p);
    Read(f, noHook, nullptr, &aborted);
    EXPECT_TRUE(aborted);

    // A wanted page beyond the last leaves the bitmap alone without an abort.
    TIOParamsVals far = CodecParams();
    far.TIFF_ImageIndex = 4;
    int count = 0;
    dib::Dib untouched = Read(f, far, &count, &aborted);
    EXPECT_FALSE(aborted);
    EXPECT_TRUE(untouched.Empty());
    EXPECT_EQ(count, 1);

    // Every truncation of a valid file reads without touching memory outside it.
    for (size_t cut = 0; cut < f.size(); cut += 3) {
        TIOParamsVals q = CodecParams();
        std::vector<uint8_t> part(f.begin(), f.begin() + ptrdiff_t(cut));
        Read(part, q, nullptr, &aborted);
    }
}

} // namespace

namespace {

// Files made by ImageMagick and tiffcp, kept as fixtures (also the fuzzers' seeds).
TEST(TiffReader, Fixtures)
{
    struct F {
        const char* name;
        int width, height, pages, bits;
    };
    const F files[] = {{"rgb_lzw_predictor.tif", 24, 8, 1, 24}, {"rgb_packbits_be.tif", 24, 8, 1, 24},
                       {"bw_g3_2d_fill.tif", 40, 6, 1, 1},     {"bw_g4_lsb.tif", 40, 6, 1, 1},
                       {"bw_g3_1d.tif", 40, 6, 1, 1},          {"two_pages.tif", 24, 8, 2, 24},
                       {"rgb8.tif", 7, 5, 1, 24},               {"planar-rgb.tif", 7, 5, 1, 24},
                       {"grey16-zip.tif", 7, 5, 1, 24}};
    for (const auto& f : files) {
        TFileStream s;
        ASSERT_TRUE(s.Open(std::string(TEST_DATA_DIR) + "/" + f.name, TFileStream::Mode::Read)) << f.name;
        TIOParamsVals p = CodecParams();
        dib::Dib pic;
        Progress pr;
        int count = 0;
        TIFFReadStream(pic, s, count, &p, pr.rec, false);
        EXPECT_FALSE(pr.abort) << f.name << ": " << pr.error;
        EXPECT_EQ(pic.Width(), f.width) << f.name;
        EXPECT_EQ(pic.Height(), f.height) << f.name;
        EXPECT_EQ(pic.Bits(), f.bits) << f.name;
        EXPECT_EQ(count, f.pages) << f.name;
    }
    // The three fax forms of one bilevel picture decode alike.
    auto read = [](const char* name) {
        TFileStream s;
        s.Open(std::string(TEST_DATA_DIR) + "/" + name, TFileStream::Mode::Read);
        TIOParamsVals p = CodecParams();
        dib::Dib pic;
        Progress pr;
        int count = 0;
        TIFFReadStream(pic, s, count, &p, pr.rec, false);
        return pic;
    };
    EXPECT_TRUE(SamePixels(read("bw_g3_2d_fill.tif"), read("bw_g4_lsb.tif")));
    EXPECT_TRUE(SamePixels(read("bw_g3_1d.tif"), read("bw_g4_lsb.tif")));
    // Separate planes (three strips each, as tiffcp -p separate writes them)
    // give the picture of the same pixels stored chunky.
    EXPECT_TRUE(SamePixels(read("planar-rgb.tif"), read("rgb8.tif")));
    // Deflate, with and without differencing, and 16-bit samples made from
    // 8-bit ones (ImageMagick's -depth 16) in every compression that has them.
    for (const char* name : {"rgb8-zip.tif", "rgb16.tif", "rgb16-zip.tif", "rgb16-lzw.tif", "rgb16-packbits-be.tif"})
        EXPECT_TRUE(SamePixels(read(name), read("rgb8.tif"))) << name;
    EXPECT_TRUE(SamePixels(read("grey16-zip.tif"), read("grey8.tif")));
}

} // namespace

namespace {

// A little-endian TIFF of one image: its layout and its strips, each strip
// of `rowsPerStrip` rows (0: one strip, no RowsPerStrip tag). Offsets given
// in `offsets` replace the strips' own.
struct Layout {
    int w = 2, h = 1, bits = 8, spp = 1, photometric = 1;
    int compression = 1, rowsPerStrip = 0, predictor = 0;
    std::string software;
    std::vector<uint32_t> offsets;
};

std::vector<uint8_t> BuildTiff(const Layout& l, const std::vector<std::vector<uint8_t>>& strips)
{
    std::vector<uint8_t> f{'I', 'I', 42, 0, 0, 0, 0, 0};
    auto p16 = [&](uint32_t v) { f.push_back(uint8_t(v)); f.push_back(uint8_t(v >> 8)); };
    auto p32 = [&](uint32_t v) { p16(v & 0xFFFF); p16(v >> 16); };
    std::vector<uint32_t> offsets, counts;
    for (const auto& strip : strips) {
        offsets.push_back(uint32_t(f.size()));
        counts.push_back(uint32_t(strip.size()));
        f.insert(f.end(), strip.begin(), strip.end());
    }
    if (!l.offsets.empty())
        offsets = l.offsets;
    // Arrays of more than one LONG stand outside their entries.
    auto longs = [&](const std::vector<uint32_t>& v) {
        if (v.size() == 1)
            return v[0];
        const uint32_t at = uint32_t(f.size());
        for (uint32_t x : v)
            p32(x);
        return at;
    };
    const uint32_t offsetsAt = longs(offsets), countsAt = longs(counts);
    uint32_t bitsAt = 0, softAt = 0;
    if (l.spp > 1) {
        bitsAt = uint32_t(f.size());
        for (int i = 0; i < l.spp; ++i)
            p16(uint32_t(l.bits));
    }
    if (!l.software.empty()) {
        softAt = uint32_t(f.size());
        f.insert(f.end(), l.software.begin(), l.software.end());
        f.push_back(0);
    }
    if (f.size() & 1)
        f.push_back(0);
    const uint32_t ifd = uint32_t(f.size());
    for (int k = 0; k < 4; ++k)
        f[4 + size_t(k)] = uint8_t(ifd >> (8 * k));
    struct E { uint16_t tag, type; uint32_t count, value; };
    std::vector<E> e{{256, 3, 1, uint32_t(l.w)}, {257, 3, 1, uint32_t(l.h)},
                     {258, 3, uint32_t(l.spp), l.spp > 1 ? bitsAt : uint32_t(l.bits)},
                     {259, 3, 1, uint32_t(l.compression)}, {262, 3, 1, uint32_t(l.photometric)},
                     {273, 4, uint32_t(offsets.size()), offsetsAt}, {277, 3, 1, uint32_t(l.spp)},
                     {279, 4, uint32_t(counts.size()), countsAt}};
    if (l.rowsPerStrip)
        e.push_back({278, 3, 1, uint32_t(l.rowsPerStrip)});
    if (!l.software.empty())
        e.push_back({305, 2, uint32_t(l.software.size() + 1), softAt});
    if (l.predictor)
        e.push_back({317, 3, 1, uint32_t(l.predictor)});
    std::sort(e.begin(), e.end(), [](const E& a, const E& b) { return a.tag < b.tag; });
    p16(uint32_t(e.size()));
    for (const auto& x : e) {
        p16(x.tag);
        p16(x.type);
        p32(x.count);
        p32(x.value);
    }
    p32(0);
    return f;
}

std::vector<uint8_t> Build(int w, int h, int bits, int spp, int photometric, const std::vector<uint8_t>& strip,
                           const std::string& software = "")
{
    Layout l;
    l.w = w;
    l.h = h;
    l.bits = bits;
    l.spp = spp;
    l.photometric = photometric;
    l.software = software;
    return BuildTiff(l, {strip});
}

TEST(TiffReader, PixelLayouts)
{
    struct L {
        const char* name;
        int bits, spp, photometric;
        std::vector<uint8_t> strip;
        std::string software;
        std::vector<std::array<int, 3>> expect; // two pixels, r g b
    };
    const L cases[] = {
        {"grey8_black_is_zero", 8, 1, 1, {10, 200}, "", {{10, 10, 10}, {200, 200, 200}}},
        {"grey8_white_is_zero", 8, 1, 0, {10, 200}, "", {{245, 245, 245}, {55, 55, 55}}},
        {"grey4", 4, 1, 1, {0x3F}, "", {{48, 48, 48}, {240, 240, 240}}},
        {"grey16", 16, 1, 1, {0x00, 0x12, 0xFF, 0xFF}, "", {{0x12, 0x12, 0x12}, {255, 255, 255}}},
        {"grey16_look_molli", 16, 1, 1, {0x10, 0x01, 0x00, 0x0F}, "Look@Molli v1.1 x", {{17, 17, 17}, {240, 240, 240}}},
        {"rgba", 8, 4, 2, {1, 2, 3, 99, 4, 5, 6, 99}, "", {{1, 2, 3}, {4, 5, 6}}},
        {"rgb555", 16, 1, 2, {0x1F, 0x7C, 0xE0, 0x03}, "", {{248, 0, 248}, {0, 248, 0}}},
        {"cmyk_black_cyan", 8, 4, 5, {0, 0, 0, 255, 255, 0, 0, 0}, "", {{0, 0, 0}, {0, 255, 255}}},
    };
    for (const auto& c : cases) {
        TIOParamsVals p = CodecParams();
        dib::Dib pic = Read(Build(2, 1, c.bits, c.spp, c.photometric, c.strip, c.software), p);
        ASSERT_EQ(pic.Width(), 2) << c.name;
        for (int x = 0; x < 2; ++x) {
            const TRGB got = PixelRGB(pic, x, 0);
            const auto& want = c.expect[size_t(x)];
            EXPECT_TRUE(got.r == want[0] && got.g == want[1] && got.b == want[2])
                << c.name << " pixel " << x << ": " << int(got.r) << "," << int(got.g) << "," << int(got.b);
        }
    }
}

// Coded strips are read a piece at a time: strips far larger than one piece,
// with packets and deflate blocks across every boundary, decode whole, and a
// strip cut short keeps the rows it has.
TEST(TiffReader, StripsLargerThanTheReadBufferDecodeWhole)
{
    dib::Dib pic = Picture24(401, 300, 7);
    TIOParamsVals p = CodecParams();
    p.TIFF_Compression = ioTIFF_PACKBITS;
    auto packbits = Write(pic, p);
    ASSERT_GT(packbits.size(), 4u * 65536);
    TIOParamsVals q = CodecParams();
    EXPECT_TRUE(SamePixels(pic, Read(packbits, q)));

    std::vector<uint8_t> raw;
    for (int y = 0; y < pic.Height(); ++y)
        for (int x = 0; x < pic.Width(); ++x) {
            const TRGB c = PixelRGB(pic, x, y);
            raw.insert(raw.end(), {c.r, c.g, c.b});
        }
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> deflated(size);
    ASSERT_EQ(compress2(deflated.data(), &size, raw.data(), uLong(raw.size()), 1), Z_OK);
    deflated.resize(size);
    ASSERT_GT(deflated.size(), 65536u);
    Layout l;
    l.w = pic.Width();
    l.h = pic.Height();
    l.spp = 3;
    l.photometric = 2;
    l.compression = 8;
    q = CodecParams();
    EXPECT_TRUE(SamePixels(pic, Read(BuildTiff(l, {deflated}), q)));

    // Cut inside the third piece: the rows before the cut are all there.
    l.compression = 32773;
    const size_t at = Tag(packbits, 273), stripBytes = Tag(packbits, 279);
    ASSERT_LE(at + stripBytes, packbits.size());
    std::vector<uint8_t> cut(packbits.begin() + ptrdiff_t(at), packbits.begin() + ptrdiff_t(at + stripBytes));
    cut.resize(3 * 65536 - 100);
    q = CodecParams();
    bool aborted = false;
    std::string warning;
    dib::Dib part = Read(BuildTiff(l, {cut}), q, nullptr, &aborted, &warning);
    ASSERT_FALSE(aborted);
    const int whole = int(cut.size() * 9 / 10 / (size_t(pic.Width()) * 3 + 8));
    ASSERT_GT(whole, 100);
    for (int y = 0; y < whole; ++y)
        for (int x = 0; x < pic.Width(); ++x)
            ASSERT_EQ(PixelRGB(part, x, y), PixelRGB(pic, x, y)) << x << "," << y;
    EXPECT_EQ(PixelRGB(part, 0, pic.Height() - 1), (TRGB{0, 0, 0}));
}

} // namespace

namespace {

// Deflate strips of `l`'s picture made from `pic` (with `extra` samples of
// 0 behind each pixel's three), differenced when l.predictor is 2.
std::vector<uint8_t> DeflateTiff(const dib::Dib& pic, Layout l, int extra = 0)
{
    l.w = pic.Width();
    l.h = pic.Height();
    l.spp = 3 + extra;
    l.photometric = 2;
    l.compression = 8;
    const int rows = l.rowsPerStrip ? l.rowsPerStrip : l.h;
    std::vector<std::vector<uint8_t>> strips;
    for (int first = 0; first < l.h; first += rows) {
        std::vector<uint8_t> raw;
        for (int y = first; y < std::min(l.h, first + rows); ++y) {
            std::vector<uint8_t> row;
            for (int x = 0; x < l.w; ++x) {
                const TRGB c = PixelRGB(pic, x, y);
                row.insert(row.end(), {c.r, c.g, c.b});
                row.insert(row.end(), size_t(extra), 0);
            }
            if (l.predictor == 2)
                PredictorEncode(row.data(), size_t(l.w), l.spp);
            raw.insert(raw.end(), row.begin(), row.end());
        }
        uLongf size = compressBound(uLong(raw.size()));
        std::vector<uint8_t> deflated(size);
        EXPECT_EQ(compress2(deflated.data(), &size, raw.data(), uLong(raw.size()), 6), Z_OK);
        deflated.resize(size);
        strips.push_back(std::move(deflated));
    }
    return BuildTiff(l, strips);
}

// Deflate rows are inflated many at a time and differencing is undone on
// the way into the picture: every width around the sixteen-pixel steps,
// strips of one row, of a few and of all, rows longer than a whole block,
// read where the stream keeps its bytes and through the reader's buffer.
TEST(TiffReader, DeflateStripsDecodeInEveryShape)
{
    struct C {
        int w, h, rowsPerStrip, predictor, extra;
    };
    const C cases[] = {{1, 3, 0, 2, 0},     {5, 40, 7, 2, 0},   {17, 9, 0, 2, 0},    {18, 9, 4, 2, 0},
                       {19, 9, 1, 2, 0},    {33, 100, 0, 1, 0}, {34, 50, 3, 2, 0},   {401, 300, 0, 2, 0},
                       {4000, 30, 0, 2, 0}, {5461, 40, 0, 2, 0}, {60000, 3, 0, 2, 2}, {300, 200, 0, 2, 1}};
    for (const auto& c : cases) {
        const dib::Dib pic = Picture24(c.w, c.h, uint32_t(c.w));
        Layout l;
        l.rowsPerStrip = c.rowsPerStrip;
        l.predictor = c.predictor;
        const std::vector<uint8_t> file = DeflateTiff(pic, l, c.extra);
        for (bool mapped : {true, false}) {
            std::unique_ptr<TMemoryStream> s = mapped ? std::make_unique<TMemoryStream>(file)
                                                      : std::make_unique<ReadOnlyStream>(file);
            TIOParamsVals p = CodecParams();
            dib::Dib out;
            Progress pr;
            int n = 0;
            TIFFReadStream(out, *s, n, &p, pr.rec, false);
            EXPECT_FALSE(pr.abort) << pr.error;
            EXPECT_TRUE(SamePixels(pic, out)) << c.w << "x" << c.h << " mapped " << mapped;
        }
    }
}

// A Deflate strip that breaks off keeps the rows before the break (the
// rest cleared, with a warning); one whose data is damaged is refused.
TEST(TiffReader, DeflateStripsCutOrDamaged)
{
    const dib::Dib pic = Picture24(401, 300, 3);
    Layout l;
    l.predictor = 2;
    const std::vector<uint8_t> file = DeflateTiff(pic, l);
    const size_t at = Tag(file, 273), bytes = Tag(file, 279);
    const std::vector<uint8_t> strip(file.begin() + ptrdiff_t(at), file.begin() + ptrdiff_t(at + bytes));

    std::vector<uint8_t> cut = strip;
    cut.resize(cut.size() / 2);
    TIOParamsVals p = CodecParams();
    bool aborted = false;
    std::string warning;
    l.w = pic.Width();
    l.h = pic.Height();
    l.spp = 3;
    l.photometric = 2;
    l.compression = 8;
    const dib::Dib part = Read(BuildTiff(l, {cut}), p, nullptr, &aborted, &warning);
    ASSERT_FALSE(aborted);
    EXPECT_FALSE(warning.empty());
    int whole = 0;
    while (whole < pic.Height() && PixelRGB(part, 200, whole) == PixelRGB(pic, 200, whole)
           && PixelRGB(part, 400, whole) == PixelRGB(pic, 400, whole))
        ++whole;
    EXPECT_GT(whole, 100);
    EXPECT_LT(whole, pic.Height());
    for (int y = 0; y < whole; ++y)
        for (int x = 0; x < pic.Width(); ++x)
            ASSERT_EQ(PixelRGB(part, x, y), PixelRGB(pic, x, y)) << x << "," << y;
    EXPECT_EQ(PixelRGB(part, 0, pic.Height() - 1), (TRGB{0, 0, 0}));

    std::vector<uint8_t> damaged = strip;
    std::fill(damaged.begin() + ptrdiff_t(damaged.size() / 3), damaged.end(), 0xFF);
    p = CodecParams();
    Progress pr;
    TMemoryStream s(BuildTiff(l, {damaged}));
    dib::Dib out;
    int n = 0;
    TIFFReadStream(out, s, n, &p, pr.rec, false);
    EXPECT_TRUE(pr.abort);
    EXPECT_NE(pr.error.find("Deflate"), std::string::npos) << pr.error;
}

// Differencing undone straight into blue-first order matches the plain
// loop followed by the swap, at every width around the sixteen-pixel steps
// and every alignment of the target, with and without streaming stores.
TEST(TiffPredictor, UndoneIntoBlueFirstOrderAsByTheRowLoop)
{
    std::mt19937 rng(5);
    for (size_t pixels : {size_t(0), size_t(1), size_t(2), size_t(15), size_t(16), size_t(17), size_t(18),
                          size_t(19), size_t(33), size_t(34), size_t(35), size_t(50), size_t(64), size_t(4001)}) {
        std::vector<uint8_t> src(pixels * 3);
        for (auto& b : src)
            b = uint8_t(rng());
        std::vector<uint8_t> want = src;
        PredictorDecode(want.data(), pixels, 3);
        for (size_t i = 0; i < pixels; ++i)
            std::swap(want[3 * i], want[3 * i + 2]);
        for (size_t offset = 0; offset < 16; ++offset)
            for (bool streaming : {false, true}) {
                // Guard bytes on both sides must stay as they are.
                std::vector<uint8_t> out(pixels * 3 + 32, 0xA5);
                PredictorDecodeToBgr(src.data(), out.data() + offset, pixels, streaming);
                ASSERT_TRUE(std::equal(want.begin(), want.end(), out.begin() + ptrdiff_t(offset)))
                    << pixels << " pixels, offset " << offset << ", streaming " << streaming;
                for (size_t i = 0; i < out.size(); ++i)
                    if (i < offset || i >= offset + pixels * 3)
                        ASSERT_EQ(out[i], 0xA5) << pixels << " pixels, offset " << offset << ", byte " << i;
            }
    }
}

// Uncompressed colour rows are stored straight into a memory stream's own
// bytes: the file is the one written row by row through a stream that lends
// no memory, also as a page appended behind another.
TEST(TiffWriter, UncompressedRowsWrittenInPlaceAsThroughWrite)
{
    class WriteOnlyStream : public TMemoryStream {
    public:
        uint8_t* WriteRoom(size_t) override { return nullptr; }
    };
    for (auto [w, h] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{17, 9}, std::pair{401, 300}}) {
        dib::Dib pic = Picture24(w, h, uint32_t(w + h));
        std::vector<uint8_t> files[2];
        for (int lend = 0; lend < 2; ++lend) {
            std::unique_ptr<TMemoryStream> s = lend ? std::make_unique<TMemoryStream>()
                                                    : std::make_unique<WriteOnlyStream>();
            TIOParamsVals p = CodecParams();
            Progress pr;
            ASSERT_EQ(TIFFWriteStream(*s, false, pic, p, pr.rec), 1);
            s->Seek(0);
            ASSERT_EQ(TIFFWriteStream(*s, true, pic, p, pr.rec), 2);
            files[lend] = s->CopyOfData();
        }
        EXPECT_EQ(files[0], files[1]) << w << "x" << h;
        for (int page : {0, 1}) {
            TIOParamsVals q = CodecParams();
            q.TIFF_ImageIndex = page;
            EXPECT_TRUE(SamePixels(pic, Read(files[1], q))) << w << "x" << h << " page " << page;
        }
    }
}

// A picture past the caches goes out and comes in with streaming stores:
// on every vector path the file is the one the plain loops write, and it
// reads back to the picture (odd width: rows end off every alignment).
TEST(TiffWriter, UncompressedPicturePastTheCachesOnEveryPath)
{
    dib::Dib pic = Picture24(4001, 1400, 11);
    std::vector<uint8_t> plain;
    for (const IEVectors path : iotest::kVectorPaths) {
        SCOPED_TRACE(iotest::PathName(path));
        const iotest::OnePath only(path);
        TIOParamsVals p = CodecParams();
        const std::vector<uint8_t> file = Write(pic, p);
        if (plain.empty())
            plain = file;
        else
            EXPECT_TRUE(file == plain);
        TIOParamsVals q = CodecParams();
        EXPECT_TRUE(SamePixels(pic, Read(file, q)));
    }
}

// Strips whose offsets lie outside the file, or nowhere, are missing rows.
TEST(TiffReader, StripsOutsideTheFileAreMissingRows)
{
    for (uint32_t offset : {0xFFFFFF00u, 0u}) {
        Layout l;
        l.h = 2;
        l.rowsPerStrip = 1;
        l.offsets = {8, offset};
        TIOParamsVals p = CodecParams();
        std::string warning;
        const dib::Dib pic = Read(BuildTiff(l, {{10, 200}, {30, 40}}), p, nullptr, nullptr, &warning);
        EXPECT_FALSE(warning.empty());
        ASSERT_EQ(pic.Height(), 2);
        EXPECT_EQ(PixelRGB(pic, 1, 0), (TRGB{200, 200, 200}));
    }
    // Strips cut by the end of the file, in every compression the writer
    // makes: what is there, and a warning.
    for (uint8_t compression : {ioTIFF_UNCOMPRESSED, ioTIFF_LZW, ioTIFF_PACKBITS}) {
        dib::Dib picture = Picture24(40, 30);
        TIOParamsVals w = CodecParams();
        w.TIFF_Compression = compression;
        std::vector<uint8_t> f = Write(picture, w);
        // Move the directory in front of the strip by pointing the header at
        // a copy of it placed before the data, then cut the data.
        const uint32_t ifd = f[4] | f[5] << 8 | f[6] << 16 | uint32_t(f[7]) << 24;
        const std::vector<uint8_t> dir(f.begin() + ifd, f.end());
        std::vector<uint8_t> front(f.begin(), f.begin() + 8);
        front.insert(front.end(), dir.begin(), dir.end());
        const uint32_t shift = uint32_t(dir.size());
        std::vector<uint8_t> rest(f.begin() + 8, f.begin() + ifd);
        front.insert(front.end(), rest.begin(), rest.end());
        front[4] = 8;
        front[5] = front[6] = front[7] = 0;
        // Offsets out of line (and the strip's) move by the directory's size.
        const size_t n = front[8] | front[9] << 8;
        for (size_t e = 10; e < 10 + n * 12; e += 12) {
            const uint16_t type = uint16_t(front[e + 2] | front[e + 3] << 8);
            const uint32_t count = front[e + 4] | front[e + 5] << 8 | front[e + 6] << 16 | uint32_t(front[e + 7]) << 24;
            const int size = type == 3 ? 2 : type == 5 ? 8 : type == 2 ? 1 : 4;
            const uint16_t tag = uint16_t(front[e] | front[e + 1] << 8);
            if (uint64_t(count) * size > 4 || tag == 273) {
                uint32_t value = front[e + 8] | front[e + 9] << 8 | front[e + 10] << 16 | uint32_t(front[e + 11]) << 24;
                value = value >= ifd ? value - ifd + 8 : value + shift;
                for (int k = 0; k < 4; ++k)
                    front[e + 8 + size_t(k)] = uint8_t(value >> (8 * k));
            }
        }
        TIOParamsVals whole = CodecParams();
        EXPECT_TRUE(SamePixels(Read(front, whole), picture)) << int(compression);
        front.resize(front.size() * 7 / 10);
        TIOParamsVals p = CodecParams();
        std::string warning;
        const dib::Dib pic = Read(front, p, nullptr, nullptr, &warning);
        EXPECT_FALSE(warning.empty()) << int(compression);
        EXPECT_EQ(pic.Height(), 30);
    }
}

// A compression this reader does not decode is refused by name, before the
// picture that is open is touched.
TEST(TiffReader, CompressionsItCannotDecodeAreRefusedByName)
{
    struct C {
        int compression;
        const char* name;
    };
    const C cases[] = {{6, "old-style JPEG"}, {7, "JPEG"}, {34712, "JPEG 2000"}, {34925, "LZMA"},
                       {50000, "Zstandard"}, {50001, "WebP"}, {12345, "12345"}};
    for (const C& c : cases) {
        Layout l;
        l.compression = c.compression;
        TMemoryStream s(BuildTiff(l, {{10, 200}}));
        dib::Dib pic = Picture24(3, 2);
        const dib::Dib before = pic;
        TIOParamsVals p = CodecParams();
        Progress pr;
        int count = 0;
        TIFFReadStream(pic, s, count, &p, pr.rec, false);
        EXPECT_TRUE(pr.abort) << c.name;
        EXPECT_NE(pr.error.find(c.name), std::string::npos) << pr.error;
        EXPECT_TRUE(SamePixels(pic, before)) << c.name;
    }
    TFileStream f;
    ASSERT_TRUE(f.Open(std::string(TEST_DATA_DIR) + "/rgb8-jpeg.tif", TFileStream::Mode::Read));
    dib::Dib pic;
    TIOParamsVals p = CodecParams();
    Progress pr;
    int count = 0;
    TIFFReadStream(pic, f, count, &p, pr.rec, false);
    EXPECT_TRUE(pr.abort);
    EXPECT_NE(pr.error.find("JPEG"), std::string::npos) << pr.error;
    EXPECT_TRUE(pic.Empty());
}

} // namespace

TEST(TiffWriter, AnUncompressedPictureStoppedHalfWayLeavesNoStaleBytesInTheStream)
{
    // The stream's memory held other bytes before: the rows not yet written
    // when the writer stops must not show them.
    dib::Dib pic;
    pic.Create(64, 40, 24);
    for (int y = 0; y < pic.Height(); ++y)
        std::memset(pic.Row(y), 0x11, size_t(pic.Width()) * 3);
    TMemoryStream s;
    s.Data().assign(64 * 1024, 0xEE);
    s.Clear();
    TIOParamsVals p;
    p.TIFF_Compression = ioTIFF_UNCOMPRESSED;
    Progress pr;
    pr.rec.OnProgress = [&](TImageIO*, int percent) {
        if (percent >= 50)
            pr.abort = true;
    };
    EXPECT_EQ(TIFFWriteStream(s, false, pic, p, pr.rec), 0);
    ASSERT_TRUE(pr.abort);
    ASSERT_GT(s.Size(), 64 * 40 * 3);
    EXPECT_EQ(std::count(s.Data().begin(), s.Data().end(), 0xEE), 0);
    EXPECT_GT(std::count(s.Data().begin(), s.Data().end(), 0x11), 64 * 3 * 10);
}
