/*
 * Sends generated pictures through the GIF writer and back through the reader, then edits a
 * multi-image file on disk and feeds the reader damaged streams and stored fixtures. Results come
 * back by two routes: pixels in a bitmap, and header fields in the parameter object that was
 * handed to the reader. The tests therefore write with one parameter object and mostly read into a
 * fresh one, so that a compared value must have come from the file. The codec also takes its hooks
 * from those parameters, and without them both directions abort.
 */
#include "Giffilter.h"
#include "TiffTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace imageio;
using namespace codectest;

namespace {

// A picture of exactly `colours` colours.
dib::Dib Colours(int w, int h, int colours)
{
    dib::Dib d;
    d.Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The index changes after 3 pixels across and after 2 rows down. Pixel (7, 4) gives 7
            // / 3 + 4 / 2 * 5 = 2 + 10 = 12, reduced modulo the number of colours.
            const int k = (x / 3 + y / 2 * 5) % colours;
            uint8_t* p = d.ViewRow(y) + x * 3;
            // As 7 is odd, k * 7 modulo 256 differs for any two indexes below 256, so two indexes
            // never share a colour even where the other channels wrap.
            p[0] = uint8_t(k * 7);
            p[1] = uint8_t(250 - k * 3);
            p[2] = uint8_t(k * 13 % 256);
        }
    return d;
}

// Without the aborted pointer a failed write fails the test; with it the caller judges the outcome
// and still gets the bytes written so far.
std::vector<uint8_t> Write(dib::Dib& pic, TIOParamsVals& p, bool* aborted = nullptr)
{
    TMemoryStream s;
    Progress pr;
    WriteGifStream(s, pic, p, pr.rec);
    if (aborted)
        *aborted = pr.abort;
    else
        EXPECT_FALSE(pr.abort) << pr.error;
    return s.CopyOfData();
}

// The file's header values land in p, while the bitmap is returned and stays empty if no picture
// was decoded. The aborted pointer works as in Write.
dib::Dib Read(const std::vector<uint8_t>& file, TIOParamsVals& p, int* count = nullptr, bool* aborted = nullptr,
              bool paramsOnly = false)
{
    TMemoryStream s(file);
    dib::Dib out;
    Progress pr;
    int n = 0;
    ReadGifStream(s, out, n, p, pr.rec, paramsOnly);
    if (count)
        *count = n;
    if (aborted)
        *aborted = pr.abort;
    else
        EXPECT_FALSE(pr.abort) << pr.error;
    return out;
}

TEST(Gif, RoundTripsInEveryForm)
{
    struct Case {
        const char* name;
        int bits, colours;
        bool interlaced;
        const char* version;
    };
    // The colours asked for fit in 2^bits in these rows (200 in 256, 16 in 16, 4 in 4, 2 in 2). No
    // colour has to be merged, and the pixels can be compared exactly.
    const Case cases[] = {{"8bit", 8, 200, false, "GIF89a"}, {"4bit_interlaced", 4, 16, true, "GIF89a"},
                          {"2bit_87a", 2, 4, false, "GIF87a"}, {"1bit_two_colours", 1, 2, true, "GIF89a"}};
    for (const auto& c : cases) {
        dib::Dib pic = Colours(45, 23, c.colours);
        TIOParamsVals p = CodecParams();
        p.BitsPerSample = c.bits;
        p.GIF_Interlaced = c.interlaced;
        p.GIF_Version = c.version;
        p.GIF_XPos = 3;
        p.GIF_DelayTime = 250;
        auto f = Write(pic, p);
        EXPECT_EQ(std::string(f.begin(), f.begin() + 6), c.version);
        TIOParamsVals q = CodecParams();
        int count = 0;
        dib::Dib back = Read(f, q, &count);
        EXPECT_EQ(count, 1);
        EXPECT_TRUE(SamePixels(pic, back)) << c.name;
        EXPECT_EQ(q.GIF_Interlaced, c.interlaced);
        EXPECT_EQ(q.GIF_Version, c.version);
        EXPECT_EQ(q.GIF_XPos, 3);
        // This holds for the GIF87a row too, so the delay must survive under the older signature.
        EXPECT_EQ(q.GIF_DelayTime, 250);
        EXPECT_EQ(q.BitsPerSample, c.bits);
        // The table is counted in full, not by the colours used: 8 bits give 256 entries although
        // the picture was asked for 200.
        EXPECT_EQ(q.ColorMapCount, 1 << c.bits);
    }
    // A picture of 256 colours or fewer keeps them exactly, even colours
    // a quantizer would take for one (all 256 greys).
    dib::Dib greys;
    greys.Create(256, 3, 24);
    // Since 7 is odd, a row of 256 pixels holds each grey once, in scrambled order and shifted by
    // y. Pixel (37, 0) gets 259 & 255 = 3.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 256; ++x)
            std::memset(greys.ViewRow(y) + x * 3, (x * 7 + y) & 255, 3);
    TIOParamsVals p = CodecParams(), q = CodecParams();
    EXPECT_TRUE(SamePixels(greys, Read(Write(greys, p), q)));
}

TEST(Gif, TransparencyAndTheGraphicControlExtension)
{
    dib::Dib pic = Colours(10, 10, 4);
    TIOParamsVals p = CodecParams();
    p.BitsPerSample = 2;
    auto f = Write(pic, p);
    // Header 13, palette 12, then the extension with packed byte 0x08.
    ASSERT_GT(f.size(), 33u);
    EXPECT_EQ((std::vector<uint8_t>(f.begin() + 25, f.begin() + 29)), (std::vector<uint8_t>{0x21, 0xF9, 4, 0x08}));

    p.GIF_Transparent = true;
    // Pixel (3, 0) has index 1, so its bytes are 7, 247 and 13. TRGB takes them in the order in
    // which the bitmap stores them.
    const uint8_t* px = pic.ViewRow(0) + 3 * 3; // the colour of pixel (3, 0)
    p.GIF_TranspColor = TRGB{px[0], px[1], px[2]};
    f = Write(pic, p);
    // Bit 0 of the packed byte is the transparency flag, so 0x08 becomes 0x09 and the disposal
    // bits stay.
    EXPECT_EQ(f[28], 0x09);
    TIOParamsVals q = CodecParams();
    Read(f, q);
    EXPECT_TRUE(q.GIF_Transparent);
    EXPECT_TRUE(q.GIF_TranspColor == p.GIF_TranspColor);
}

TEST(Gif, TwoColourTablesAndOneBitOutput)
{
    // Black then white opens 1-bit; white then black opens 24-bit.
    dib::Dib bw = Picture1(30, 9);
    TIOParamsVals p = CodecParams();
    p.BitsPerSample = 1;
    auto f = Write(bw, p);
    TIOParamsVals q = CodecParams();
    EXPECT_EQ(Read(f, q).Bits(), 1);
    // Exchanges the two 3-byte palette entries behind the 13-byte header. The pixel indexes stay
    // as they are, so black and white trade places in the decoded picture.
    std::swap_ranges(f.begin() + 13, f.begin() + 16, f.begin() + 16);
    dib::Dib swapped = Read(f, q);
    EXPECT_EQ(swapped.Bits(), 24);
    EXPECT_TRUE(PixelRGB(swapped, 0, 0) == (Bit(bw, 0, 0) ? TRGB{0, 0, 0} : TRGB{255, 255, 255}));

    // Exactly two colours keep their split; three colours are dithered to black and white.
    dib::Dib two = Colours(20, 6, 2), three = Colours(20, 6, 3);
    // p still asks for 1 bit. The two colours are (0, 250, 0) and (7, 247, 13), so an exact match
    // shows that the file carries them rather than black and white.
    dib::Dib back = Read(Write(two, p), q);
    EXPECT_TRUE(SamePixels(two, back));
    back = Read(Write(three, p), q);
    EXPECT_EQ(q.ColorMapCount, 2);
    EXPECT_TRUE(q.ColorMap[0] == (TRGB{0, 0, 0}) && q.ColorMap[1] == (TRGB{255, 255, 255}));
}

TEST(Gif, ImageIndexCountsAndMissingHooks)
{
    dib::Dib pic = Colours(8, 8, 5);
    TIOParamsVals p = CodecParams();
    auto f = Write(pic, p);
    TIOParamsVals far = CodecParams();
    // The file has one image, so index 3 lies past its end. That is no error: the count and the
    // screen size are still reported, and only the bitmap is left alone.
    far.GIF_ImageIndex = 3;
    int count = 0;
    bool aborted = true;
    dib::Dib untouched = Read(f, far, &count, &aborted);
    EXPECT_FALSE(aborted);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(untouched.Empty());
    EXPECT_EQ(far.GIF_ScreenWidth, 8);

    TIOParamsVals none; // no hooks and no defaults
    Read(f, none, nullptr, &aborted);
    EXPECT_TRUE(aborted);
    auto partial = Write(pic, none, &aborted);
    EXPECT_TRUE(aborted);
    EXPECT_NE(partial.back(), 0x3B) << "no trailer after a failed write";

    // Parameters only: the bitmap stays as it was.
    TIOParamsVals q = CodecParams();
    dib::Dib nothing = Read(f, q, &count, nullptr, true);
    EXPECT_TRUE(nothing.Empty());
    EXPECT_EQ(q.Width, 8);
}

TEST(Gif, MultiImageOperations)
{
    const std::string name = TempPath("multi.gif");
    dib::Dib a = Colours(12, 7, 6), b = Colours(9, 11, 3), c = Colours(5, 5, 2);
    TIOParamsVals p = CodecParams();
    Progress pr;
    WriteGif(name, a, p, pr.rec);
    p.GIF_ImageIndex = 7; // beyond the end: goes last
    EXPECT_EQ(_InsertGifIm(name, b, p, pr.rec), 2);
    p.GIF_ImageIndex = 0;
    EXPECT_EQ(_InsertGifIm(name, c, p, pr.rec), 3);
    EXPECT_FALSE(pr.abort) << pr.error;
    // Index -1 with false removes nothing and serves to count the images.
    EXPECT_EQ(_DeleteGifIm(name, -1, false), 3);
    // b went behind a, then c was put in front of both.
    const dib::Dib* order[] = {&c, &a, &b};
    for (int i = 0; i < 3; ++i) {
        TIOParamsVals q = CodecParams();
        q.GIF_ImageIndex = i;
        int count = 0;
        dib::Dib got;
        TFileStream f;
        ASSERT_TRUE(f.Open(name, TFileStream::Mode::Read));
        ReadGifStream(f, got, count, q, pr.rec, false);
        EXPECT_EQ(count, 3);
        EXPECT_TRUE(SamePixels(got, *order[i])) << i;
    }
    EXPECT_FALSE(_CheckGifAnimate(name));
    EXPECT_TRUE(_GifMakeAnimate(name, 0, 40, 30));
    EXPECT_TRUE(_CheckGifAnimate(name));
    EXPECT_TRUE(_GifMakeAnimate(name, 5, 40, 30)); // replaces, does not stack
    // Takes out a, which leaves c and b, so index 1 below must decode to b. The animation mark has
    // to survive the removal.
    EXPECT_EQ(_DeleteGifIm(name, 1, true), 2);
    TIOParamsVals q = CodecParams();
    q.GIF_ImageIndex = 1;
    TFileStream f;
    ASSERT_TRUE(f.Open(name, TFileStream::Mode::Read));
    dib::Dib got;
    int count = 0;
    ReadGifStream(f, got, count, q, pr.rec, false);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(q.GIF_ScreenWidth, 40);
    EXPECT_TRUE(SamePixels(got, b));
    EXPECT_TRUE(_CheckGifAnimate(name));
    std::remove(name.c_str());

    // Not a GIF: nothing changes.
    TMemoryStream junk(std::vector<uint8_t>{'N', 'O', 'P', 'E'});
    EXPECT_EQ(_InsertGifImStream(junk, a, p, pr.rec), 0);
    EXPECT_EQ(junk.Data().size(), 4u);
}

TEST(Gif, HostileFilesFailCleanly)
{
    dib::Dib pic = Colours(33, 17, 40);
    TIOParamsVals p = CodecParams();
    p.GIF_Interlaced = true;
    auto f = Write(pic, p);
    // Every truncation reads without touching memory outside its buffers.
    for (size_t cut = 0; cut < f.size(); ++cut) {
        // The cuts start at 0, an empty stream. The aborted flag is passed only to keep a failure
        // from failing the test: what matters is that reading and deleting both return.
        TIOParamsVals q = CodecParams();
        bool aborted = false;
        Read(std::vector<uint8_t>(f.begin(), f.begin() + ptrdiff_t(cut)), q, nullptr, &aborted);
        int kept = 0;
        GifDeleteImage(std::vector<uint8_t>(f.begin(), f.begin() + ptrdiff_t(cut)), 0, kept);
    }
    // An extension running to the end of the stream ends the walk without error.
    const ptrdiff_t headerAndTable = 13 + 3 * (2 << (f[10] & 7));
    std::vector<uint8_t> ext(f.begin(), f.begin() + headerAndTable);
    // The comment block announces 5 bytes, but only 2 follow.
    ext.insert(ext.end(), {0x21, 0xFE, 5, 'h', 'e'});
    TIOParamsVals q = CodecParams();
    bool aborted = true;
    int count = -1;
    Read(ext, q, &count, &aborted);
    EXPECT_FALSE(aborted);
    EXPECT_EQ(count, 0);
    // An image claiming a size beyond the limit is refused before allocation.
    std::vector<uint8_t> huge(f.begin(), f.begin() + headerAndTable);
    // The image descriptor gives 65535 for both width and height, over 4 billion pixels, followed
    // by an empty data block and the trailer.
    huge.insert(huge.end(), {0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 0, 0x3B});
    Read(huge, q, nullptr, &aborted);
    EXPECT_TRUE(aborted);
}

} // namespace

namespace {

// Files made by ImageMagick, kept as fixtures (also the fuzzer's seeds).
TEST(Gif, Fixtures)
{
    struct F {
        const char* name;
        int images;
        bool interlaced, transparent;
    };
    const F files[] = {{"interlaced.gif", 1, true, false}, {"transparent.gif", 1, false, true},
                       {"animated.gif", 2, false, false}};
    for (const auto& f : files) {
        TFileStream s;
        // TEST_DATA_DIR is a macro that the build must define as the fixture folder.
        ASSERT_TRUE(s.Open(std::string(TEST_DATA_DIR) + "/" + f.name, TFileStream::Mode::Read)) << f.name;
        TIOParamsVals p = CodecParams();
        dib::Dib pic;
        Progress pr;
        int count = 0;
        ReadGifStream(s, pic, count, p, pr.rec, false);
        EXPECT_FALSE(pr.abort) << f.name << ": " << pr.error;
        EXPECT_EQ(pic.Width(), 24) << f.name;
        EXPECT_EQ(pic.Height(), 8) << f.name;
        EXPECT_EQ(count, f.images) << f.name;
        EXPECT_EQ(p.GIF_Interlaced, f.interlaced) << f.name;
        EXPECT_EQ(p.GIF_Transparent, f.transparent) << f.name;
    }
}

} // namespace
