// ICO and CUR readers: picture choice by index, masks over the background,
// sizes from the picture header, hot spots, hostile directories, and icons
// made by icoutils and ImageMagick.
#include "Icofilt.h"
#include "Ieutils.h"
#include "Imageio.h"
#include "PnmTestUtil.h"

#include <functional>
#include <gtest/gtest.h>

using namespace imageio;
using namespace iotest;

namespace {

// Describes one picture to MakeIcon. The directory entry can be given another size than the
// picture header, so that a test can make the two disagree.
struct Entry {
    int width, height, bits;
    // At 24 bits the result is not stored as an index but turned into a colour by PaletteColor.
    std::function<int(int x, int y)> index; // palette index, y from the top
    std::function<bool(int x, int y)> masked;
    int entryWidth = -1, entryHeight = -1; // -1: same as the picture (256 is written as 0)
    int hotX = 0, hotY = 0;
};

// The order is blue, green, red. The first two channels wrap from i = 16 on, but i * 7 modulo 256
// still keeps any two indexes below 256 apart.
TRGB PaletteColor(int i) { return TRGB{uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 7)}; }

// Lays out the file header, then the directory, then the pictures one after another. Type 1 makes
// an icon and type 2 a cursor.
std::vector<uint8_t> MakeIcon(const std::vector<Entry>& entries, int type)
{
    Bytes b;
    b.u16(0).u16(unsigned(type)).u16(unsigned(entries.size()));
    // Remembers where each entry keeps its picture's offset. Offset and size are unknown while the
    // directory is written, so zeros hold their places, with the size in the 4 bytes before the
    // offset.
    std::vector<size_t> offsetAt;
    for (const Entry& e : entries) {
        const int ew = e.entryWidth < 0 ? e.width : e.entryWidth, eh = e.entryHeight < 0 ? e.height : e.entryHeight;
        // These fields are single bytes, so a width of 256 and a count of 256 colours both become
        // 0. A 4-bit picture stores 16.
        b.u8(unsigned(ew & 255)).u8(unsigned(eh & 255)).u8(e.bits <= 8 ? unsigned((1 << e.bits) & 255) : 0).u8(0);
        // A cursor keeps its hot spot in the two fields where an icon has planes and bit depth.
        if (type == 2)
            b.u16(unsigned(e.hotX)).u16(unsigned(e.hotY));
        else
            b.u16(1).u16(unsigned(e.bits));
        b.u32(0);
        offsetAt.push_back(b.v.size());
        b.u32(0);
    }
    for (size_t k = 0; k < entries.size(); ++k) {
        const Entry& e = entries[k];
        const size_t start = b.v.size();
        b.put32(offsetAt[k], uint32_t(start));
        // The header's height covers the colour rows and the mask rows together, so a picture 16
        // high is stored as 32.
        b.u32(40).u32(uint32_t(e.width)).u32(uint32_t(e.height * 2)).u16(1).u16(unsigned(e.bits));
        b.u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
        if (e.bits <= 8)
            for (int i = 0; i < (1 << e.bits); ++i) {
                const TRGB c = PaletteColor(i);
                b.u8(c.b).u8(c.g).u8(c.r).u8(0);
            }
        // Rows are padded to 4 bytes: 16 pixels of 4 bits take 8 bytes, and their mask row takes 4
        // although 2 would hold its bits.
        const int xorRow = (e.width * e.bits + 31) / 32 * 4, andRow = (e.width + 31) / 32 * 4;
        for (int r = 0; r < e.height; ++r) {
            std::vector<uint8_t> row(size_t(xorRow), 0);
            // Rows are stored from the bottom up, while index and masked count y from the top.
            const int y = e.height - 1 - r;
            for (int x = 0; x < e.width; ++x) {
                const int v = e.index(x, y);
                if (e.bits == 24) {
                    const TRGB c = PaletteColor(v);
                    row[size_t(x) * 3] = c.b;
                    row[size_t(x) * 3 + 1] = c.g;
                    row[size_t(x) * 3 + 2] = c.r;
                } else {
                    const int perByte = 8 / e.bits;
                    // The leftmost pixel takes the highest bits. At 4 bits x = 0 is shifted by 4
                    // and x = 1 by 0; at 1 bit x = 0 is shifted by 7.
                    row[size_t(x / perByte)] |= uint8_t(v << (8 - e.bits * (x % perByte + 1)));
                }
            }
            b.v.insert(b.v.end(), row.begin(), row.end());
        }
        for (int r = 0; r < e.height; ++r) {
            std::vector<uint8_t> row(size_t(andRow), 0);
            const int y = e.height - 1 - r;
            for (int x = 0; x < e.width; ++x)
                if (e.masked(x, y))
                    row[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
            b.v.insert(b.v.end(), row.begin(), row.end());
        }
        b.put32(offsetAt[k] - 4, uint32_t(b.v.size() - start));
    }
    return b.v;
}

// Failures are reported only through job, so a caller has to look at job.abort before using the
// bitmap.
dib::Dib Read(const std::vector<uint8_t>& data, Job& job, bool cursor = false)
{
    TMemoryStream s(data);
    dib::Dib d;
    if (cursor)
        CURReadStream(s, d, 0, false, job.params, job.progress);
    else
        ICOReadStream(s, d, 0, false, job.params, job.progress);
    return d;
}

const auto kNoMask = [](int, int) { return false; };
const auto kDiagonalMask = [](int x, int y) { return x == y; };

} // namespace

TEST(IcoTest, ImageIndexChoosesThePicture)
{
    // The pictures differ in both size and colour, so a wrong choice shows in either check.
    const auto file = MakeIcon({{16, 16, 4, [](int, int) { return 1; }, kNoMask},
                                {32, 32, 4, [](int, int) { return 2; }, kNoMask}},
                               1);
    Job r;
    r.params.ICO_ImageIndex = 1;
    dib::Dib d = Read(file, r);
    ASSERT_FALSE(r.abort) << r.error;
    EXPECT_EQ(d.Width(), 32);
    EXPECT_EQ(GetPixel(d, 5, 5), PaletteColor(2));
    EXPECT_EQ(r.params.ColorMapCount, 16);
    // Out of range: nothing changes.
    TMemoryStream s(file);
    // d and r.params still hold the result of the read above, and index 2 is one past the last
    // picture. Both must keep their values, and abort must stay false.
    r.params.ICO_ImageIndex = 2;
    ICOReadStream(s, d, 0, false, r.params, r.progress);
    EXPECT_FALSE(r.abort);
    EXPECT_EQ(d.Width(), 32);
    EXPECT_EQ(r.params.Width, 32);
}

TEST(IcoTest, MaskShowsTheBackgroundAtEveryDepth)
{
    // On the diagonal x + y is even, so masked pixels have index 0. Pixel (3, 3) must show the
    // white default background, while (4, 3) is unmasked with index 1.
    const auto index = [](int x, int y) { return (x + y) % 2; };
    for (int bits : {4, 8}) {
        SCOPED_TRACE(bits);
        Job r;
        const dib::Dib d = Read(MakeIcon({{32, 32, bits, index, kDiagonalMask}}, 1), r);
        ASSERT_FALSE(r.abort) << r.error;
        EXPECT_EQ(GetPixel(d, 3, 3), (TRGB{255, 255, 255}));
        EXPECT_EQ(GetPixel(d, 4, 3), PaletteColor(1));
        EXPECT_EQ(r.params.BitsPerSample, bits);
    }
    // 1 bit: on a white background a masked pixel is inverted; on black it stays.
    const auto file = MakeIcon({{8, 8, 1, [](int x, int) { return x < 4 ? 0 : 1; }, kDiagonalMask}}, 1);
    Job white;
    // The palette of this file holds (0, 255, 0) and (16, 239, 7), yet black and white are
    // expected: at 1 bit the result depends on the index and the mask, not on the palette's
    // colours.
    const dib::Dib w = Read(file, white);
    ASSERT_EQ(w.Bits(), 1);
    EXPECT_EQ(GetPixel(w, 1, 1), (TRGB{255, 255, 255})); // colour 0, masked
    EXPECT_EQ(GetPixel(w, 5, 5), (TRGB{0, 0, 0}));       // colour 1, masked: inverts
    EXPECT_EQ(GetPixel(w, 1, 2), (TRGB{0, 0, 0}));
    Job black;
    // With black as background the mask has no effect: index 0 stays black at (1, 1) and index 1
    // stays white at (5, 5).
    black.params.ICO_Background = TRGB{0, 0, 0};
    const dib::Dib b = Read(file, black);
    EXPECT_EQ(GetPixel(b, 1, 1), (TRGB{0, 0, 0}));
    EXPECT_EQ(GetPixel(b, 5, 5), (TRGB{255, 255, 255}));
}

TEST(IcoTest, SizeFromThePictureHeaderWhenTheEntrySaysZero)
{
    Entry e{256, 256, 1, [](int x, int) { return x & 1; }, kNoMask};
    // The directory has only the value 0 for 256, so the size must come from the picture header,
    // where the height of 512 has to be halved.
    e.entryWidth = 0;
    e.entryHeight = 0;
    Job r;
    const dib::Dib d = Read(MakeIcon({e}, 1), r);
    ASSERT_FALSE(r.abort) << r.error;
    EXPECT_EQ(d.Width(), 256);
    EXPECT_EQ(d.Height(), 256);
}

TEST(IcoTest, CursorGivesItsHotSpot)
{
    Entry e{16, 16, 4, [](int x, int) { return x % 16; }, kDiagonalMask};
    e.hotX = 5;
    e.hotY = 7;
    Job r;
    // Cursors have a background setting of their own. This unusual colour cannot be confused with
    // the white default or a palette colour.
    r.params.CUR_Background = TRGB{1, 2, 3};
    const dib::Dib d = Read(MakeIcon({e}, 2), r, true);
    ASSERT_FALSE(r.abort) << r.error;
    EXPECT_EQ(r.params.CUR_XHotSpot, 5);
    EXPECT_EQ(r.params.CUR_YHotSpot, 7);
    EXPECT_EQ(GetPixel(d, 2, 2), (TRGB{1, 2, 3}));
    EXPECT_EQ(GetPixel(d, 3, 2), PaletteColor(3));
    TMemoryStream cur(MakeIcon({e}, 2)), ico(MakeIcon({e}, 1));
    // The same stream goes through several probes without a rewind in between, so a probe must not
    // spoil it for the next one. The two files differ in their type and in the entry fields that
    // depend on it.
    EXPECT_TRUE(CURTryStream(cur));
    EXPECT_FALSE(ICOTryStream(cur));
    EXPECT_TRUE(ICOTryStream(ico));
    EXPECT_EQ(FindStreamFormat(cur), ioCUR);
    EXPECT_EQ(FindStreamFormat(ico), ioICO);
}

TEST(IcoTest, BitmapThroughTheIconReaderAndShortStreams)
{
    // A tiny BMP: 1 × 1, 24 bits.
    Bytes bmp;
    bmp.text("BM").u32(58).u32(0).u32(54).u32(40).u32(1).u32(1).u16(1).u16(24).u32(0).u32(4).u32(0).u32(0).u32(0).u32(0);
    // The pixel's 3 bytes are padded to a row of 4, which makes the file 54 + 4 = 58 bytes long.
    bmp.raw({10, 20, 30, 0});
    Job r;
    const dib::Dib d = Read(bmp.v, r);
    ASSERT_FALSE(r.abort) << r.error;
    EXPECT_EQ(GetPixel(d, 0, 0), (TRGB{10, 20, 30}));

    std::vector<uint8_t> small = MakeIcon({{1, 1, 1, [](int, int) { return 0; }, kNoMask}}, 1);
    // Keeps the 6-byte header and the one 16-byte directory entry but nothing of the picture,
    // which is too little to count as an icon.
    small.resize(22);
    TMemoryStream s(small);
    EXPECT_FALSE(ICOTryStream(s));
}

TEST(IcoTest, HostileFilesFailWithoutReadingOutside)
{
    const auto good = MakeIcon({{16, 16, 8, [](int x, int) { return x; }, kDiagonalMask}}, 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    std::vector<uint8_t> farOffset = good;
    // The picture offset occupies bytes 18 to 21, low byte first. Setting the first and last of
    // them turns 22 into 0x7F0000FF, over 2 billion.
    farOffset[18] = 0xFF;
    farOffset[21] = 0x7F;
    // The mask takes the last 16 × 4 = 64 bytes, so the cut falls inside it: the colour rows are
    // whole, but only 6 of 16 mask rows are left.
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() - 40));
    std::vector<uint8_t> huge = good;
    huge[0 + 6] = 0; // entry width 0: the header decides
    huge[6 + 16 + 4 + 2] = 0x7F; // header width about 2^31
    // The depth can be learned from three places: the colour count, the entry's bits and the
    // header's bits. With zeros in all of them no fallback remains.
    std::vector<uint8_t> noDepth = good;
    noDepth[6 + 2] = 0;   // colour count 0
    noDepth[6 + 6] = 0;   // entry bits 0
    noDepth[6 + 16 + 14] = 0; // header bits 0
    const Case cases[] = {{"offset outside the file", farOffset},
                          {"pixels cut short", cut},
                          {"absurd width", huge},
                          {"no depth anywhere", noDepth}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job r;
        Read(c.data, r);
        EXPECT_TRUE(r.abort);
    }
    // A fixed seed makes the same 300 files on each run, so a failure can be repeated.
    uint32_t seed = 99;
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> bad = good;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The first 80 bytes hold the file header, the entry, the 40-byte picture header and
            // the start of the palette, so the damage hits sizes and offsets rather than pixels.
            // Some results may still be readable, which is why abort is not checked.
            bad[(seed >> 8) % 80] = uint8_t(seed >> 24);
        }
        Job r;
        Read(bad, r);
        Job c;
        Read(bad, c, true);
    }
}

TEST(IcoTest, IconsMadeByIcoutilsAndImageMagick)
{
    std::string why;
    if (!HaveTools({"icotool", "convert"}, why))
        GTEST_SKIP() << why;
    const auto dir = TempDir();
    const std::vector<TRGB> colors = {{0, 0, 0}, {255, 255, 255}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    const std::vector<TRGB> mono = {{0, 0, 0}, {255, 255, 255}};
    struct Case {
        const char* what;
        std::string command; // makes icon.ico from icon.png
        const std::vector<TRGB>* palette;
    };
    const std::string png = (dir / "icon.png").string(), ico = (dir / "icon.ico").string();
    const std::string icotool = FindTool("icotool") + " -c -o " + ico + " ";
    // The palettes keep to what the depth can hold, two colours at 1 bit and five at 4 and 8 bits.
    // A null palette stands for the gradient, used where colours are stored directly or the tool
    // picks the depth.
    const Case cases[] = {{"icotool 1 bit", icotool + "-b 1 " + png, &mono},
                          {"icotool 4 bits", icotool + "-b 4 " + png, &colors},
                          {"icotool 8 bits", icotool + "-b 8 " + png, &colors},
                          {"icotool 32 bits", icotool + "-b 32 " + png, nullptr},
                          {"icotool PNG inside", icotool + "-r " + png, nullptr},
                          {"ImageMagick", FindTool("convert") + " " + png + " " + ico, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const dib::Dib picture = c.palette ? FewColors(32, 32, *c.palette) : Gradient(32, 32);
        WritePPM(dir / "icon.ppm", picture);
        // The files are overwritten for each case, so a failed command must end the test;
        // otherwise the icon of the previous case would be read.
        ASSERT_EQ(Shell(FindTool("convert") + " " + (dir / "icon.ppm").string() + " " + png), 0);
        ASSERT_EQ(Shell(c.command), 0);
        Job r;
        const dib::Dib ours = Read(ReadFile(ico), r);
        ASSERT_FALSE(r.abort) << r.error;
        EXPECT_TRUE(SamePixels(ours, picture));
        // A second decoder reads the same icon, so our reader is checked against the source
        // picture and against an independent result.
        const auto magick = MagickDecode(ico);
        ASSERT_TRUE(magick.has_value());
        EXPECT_TRUE(SamePixels(ours, *magick));
    }
}
