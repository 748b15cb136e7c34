// JPEG reader and writer: round trips per colour space and coding option,
// density, scaled decoding, damaged data (the library's error exit), and
// files made or read by libjpeg-turbo's tools and ImageMagick.
#include "Ieutils.h"
#include "Imageio.h"
#include "Jpegfilt.h"
#include "PnmTestUtil.h"

#include <gtest/gtest.h>

using namespace imageio;
using namespace iotest;

namespace {

// Lossy comparisons: quality 90 on smooth pictures stays well above this.
constexpr double kMinPSNR = 30.0;

// Decodes from memory with the settings in the job. The picture is returned even after a failure,
// so callers look at job.abort before they rely on it; with paramsOnly set, the result to look at
// is job.params.
dib::Dib Read(const std::vector<uint8_t>& data, Job& job, bool paramsOnly = false)
{
    TMemoryStream s(data);
    dib::Dib d;
    ReadJPegStream(s, d, 0, paramsOnly, job.params, job.progress);
    return d;
}

std::vector<uint8_t> Write(const dib::Dib& picture, Job& job)
{
    TMemoryStream s;
    // The writer takes its picture by non-const reference; the copy keeps the caller's picture
    // unchanged for the later comparison.
    dib::Dib copy = picture;
    WriteJPegStream(s, copy, job.params, job.progress);
    return s.CopyOfData();
}

dib::Dib Smooth(int w, int h)
{
    dib::Dib d;
    d.Create(w, h, 24);
    // Gentle slopes lose little in JPEG coding. At 67x45 blue runs only from 117 to 144; from x -
    // y = 512 on it would wrap past 255, which does not matter in ScaledDecoding, where only sizes
    // are compared.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            SetPixel(d, x, y, TRGB{uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t(128 + (x - y) / 4)});
    return d;
}

dib::Dib GreyOf(const dib::Dib& d)
{
    dib::Dib g = d;
    for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x) {
            const TRGB c = GetPixel(d, x, y);
            // The weights are thousandths that add up to 1000, and 500 rounds to nearest: pure red
            // gives (76245 + 500) / 1000 = 76, and white gives exactly 255, so the cast cannot
            // overflow.
            const uint8_t v = uint8_t((299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000);
            SetPixel(g, x, y, TRGB{v, v, v});
        }
    return g;
}

std::string DjpegTrace(const std::filesystem::path& file)
{
    // The order of the redirections matters: stderr is first joined to the pipe, then stdout is
    // dropped, which leaves the trace without the picture. The exit status is not looked at, so
    // the trace of a file that djpeg cannot convert is still returned.
    return Capture(FindTool("djpeg") + " -verbose -verbose " + file.string() + " 2>&1 >/dev/null");
}

} // namespace

TEST(JpegTest, WriterReaderRoundTripEveryColourSpaceAndOption)
{
    struct Variant {
        uint8_t space;
        bool progressive, optimal;
        uint8_t dct;
        int smooth;
    };
    // The rows are a selection, not every combination: each colour space occurs at least once,
    // each DCT method at least once, and smoothing only in one row.
    const Variant variants[] = {
        {ioJPEG_YCbCr, false, false, ioJPEG_ISLOW, 0}, {ioJPEG_YCbCr, true, true, ioJPEG_IFAST, 0},
        {ioJPEG_RGB, false, true, ioJPEG_FLOAT, 0},    {ioJPEG_RGB, true, false, ioJPEG_ISLOW, 20},
        {ioJPEG_GRAYLEV, false, false, ioJPEG_ISLOW, 0}, {ioJPEG_GRAYLEV, true, true, ioJPEG_ISLOW, 0},
        {ioJPEG_CMYK, false, false, ioJPEG_ISLOW, 0},  {ioJPEG_YCbCrK, true, false, ioJPEG_ISLOW, 0},
    };
    // Neither side is a multiple of 8 (67 = 8 * 8 + 3, 45 = 5 * 8 + 5), so the partly filled
    // blocks at the right and bottom edges are covered too.
    const dib::Dib picture = Smooth(67, 45);
    for (const Variant& v : variants) {
        SCOPED_TRACE(testing::Message() << "space " << int(v.space) << " progressive " << v.progressive
                                        << " optimal " << v.optimal << " dct " << int(v.dct));
        Job w;
        w.params.JPEG_ColorSpace = v.space;
        w.params.JPEG_Progressive = v.progressive;
        w.params.JPEG_OptimalHuffman = v.optimal;
        w.params.JPEG_DCTMethod = v.dct;
        w.params.JPEG_Smooth = v.smooth;
        w.params.JPEG_Quality = 90;
        const std::vector<uint8_t> file = Write(picture, w);
        ASSERT_FALSE(w.abort) << w.error;
        Job r;
        // A value that no variant uses, so the check below passes only if the reader sets the
        // field from the file.
        r.params.JPEG_ColorSpace = 99;
        // A JPEG file does not record the DCT method, so the reader has to be told it.
        r.params.JPEG_DCTMethod = v.dct;
        const dib::Dib back = Read(file, r);
        ASSERT_FALSE(r.abort) << r.error;
        EXPECT_EQ(r.params.JPEG_ColorSpace, v.space);
        EXPECT_EQ(r.params.JPEG_Progressive, v.progressive);
        EXPECT_EQ(r.params.Width, 67);
        // Grey and ink files are also reported as 8 bits by 3 samples, because the reader delivers
        // them as colour pixels.
        EXPECT_EQ(r.params.BitsPerSample, 8);
        EXPECT_EQ(r.params.SamplesPerPixel, 3);
        ASSERT_EQ(back.Width(), 67);
        ASSERT_EQ(back.Height(), 45);
        // A grey file has lost its colours, so it is measured against the grey version; the other
        // spaces, inks included, must come back close to the original colours.
        EXPECT_GT(PSNR(v.space == ioJPEG_GRAYLEV ? GreyOf(picture) : picture, back), kMinPSNR);
    }
}

TEST(JpegTest, ContentTestAndRefusals)
{
    // The third byte decides: after the two-byte start marker another marker must begin with 0xFF,
    // and here 0xFE stands in its place.
    TMemoryStream comment(std::vector<uint8_t>{0xFF, 0xD8, 0xFE, 0x00});
    EXPECT_FALSE(JpegTryStream(comment));
    TMemoryStream yes(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0});
    EXPECT_TRUE(JpegTryStream(yes));
    // The test must leave the position where it was, so that a reader can start from the same
    // place.
    EXPECT_EQ(yes.Position(), 0);
    Job r;
    Read({0xFF, 0xD8, 0xFE, 0x00}, r);
    EXPECT_TRUE(r.abort);
}

TEST(JpegTest, DensityFromTheJfifHeader)
{
    Job w;
    w.params.DpiX = 150;
    w.params.DpiY = 300;
    std::vector<uint8_t> file = Write(Smooth(16, 16), w);
    // The fixed offsets used below hold only if the JFIF segment comes first: its name is at byte
    // 6, the density unit at 13, and the two densities at 14 and 16, high byte first.
    ASSERT_EQ(std::string(file.begin() + 6, file.begin() + 10), "JFIF");
    Job r;
    Read(file, r, true);
    EXPECT_EQ(r.params.DpiX, 150);
    EXPECT_EQ(r.params.DpiY, 300);
    // Dots per centimetre: 28 gives 71 DPI.
    file[13] = 2;
    file[14] = 0;
    file[15] = 28;
    // 300 was stored as 1 and 44; with the high byte left at 1, the 28 below would read as 256 +
    // 28 = 284.
    file[16] = 0;
    file[17] = 28;
    Read(file, r, true);
    // 28 * 2.54 is 71.12. The job is reused, so the 150 and 300 of the previous read must be
    // overwritten.
    EXPECT_EQ(r.params.DpiX, 71);
    EXPECT_EQ(r.params.DpiY, 71);
    EXPECT_TRUE(r.params.DpiKnown);
    // Units 0 give only the aspect ratio (cjpeg writes 1:1): no resolution,
    // the screen's stands in, and a picture written from it has none.
    file[13] = 0;
    file[15] = 1;
    file[17] = 1;
    Read(file, r, true);
    EXPECT_EQ(r.params.DpiX, gSystemDPIX);
    EXPECT_EQ(r.params.DpiY, gSystemDPIY);
    EXPECT_FALSE(r.params.DpiKnown);
    // The job now holds the screen's resolution in DpiX and DpiY, so the writer has to go by
    // DpiKnown to leave it out of the file.
    const std::vector<uint8_t> again = Write(Smooth(16, 16), r);
    EXPECT_EQ(again[13], 0) << "units";
    EXPECT_EQ(again[15], 1) << "aspect 1:1";
    EXPECT_EQ(again[17], 1);
}

TEST(JpegTest, ScaledDecoding)
{
    Job w;
    const std::vector<uint8_t> file = Write(Smooth(1000, 800), w);
    struct Case {
        uint8_t scale;
        int width, height, expectWidth;
    };
    // With automatic scaling, no target gives full size and 250x200 is exactly a quarter. For
    // 520x400 the half size is taken although its 500 columns fall short of 520, so the result may
    // be a little smaller than the target.
    const Case cases[] = {{ioJPEG_AUTOCALC, 0, 0, 1000}, {ioJPEG_AUTOCALC, 250, 200, 250},
                          {ioJPEG_AUTOCALC, 520, 400, 500}, {ioJPEG_HALF, 0, 0, 500},
                          {ioJPEG_QUARTER, 0, 0, 250},   {ioJPEG_EIGHTH, 0, 0, 125}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << int(c.scale) << " target " << c.width);
        Job r;
        r.params.JPEG_Scale = c.scale;
        // Width and Height work both ways: they carry the wanted size into the read and the
        // decoded size out of it.
        r.params.Width = c.width;
        r.params.Height = c.height;
        const dib::Dib d = Read(file, r);
        ASSERT_FALSE(r.abort) << r.error;
        EXPECT_EQ(d.Width(), c.expectWidth);
        EXPECT_EQ(r.params.Width, c.expectWidth);
        // The source is 1000x800, so the height is four fifths of the width at each scale, such as
        // 100 for 125.
        EXPECT_EQ(d.Height(), c.expectWidth * 4 / 5);
    }
}

TEST(JpegTest, QualityHundredKeepsBaselineTables)
{
    Job w;
    w.params.JPEG_Quality = 100;
    const std::vector<uint8_t> file = Write(Smooth(16, 16), w);
    int tables = 0;
    // 0xFF 0xDB starts a table segment; two length bytes follow, so the precision is in the high
    // half of byte i + 4, which the loop bound keeps inside the file. Coded picture data cannot
    // imitate the marker, since a 0xFF there is followed by a zero byte.
    for (size_t i = 0; i + 4 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDB) {
            // Precision nibble 0: 8-bit values, so every value lies in 1..255.
            EXPECT_EQ(file[i + 4] >> 4, 0);
            ++tables;
        }
    // Without a table found, the loop would have checked nothing and passed.
    EXPECT_GE(tables, 1);
}

TEST(JpegTest, OneBitPictureIsWrittenBlackAndWhite)
{
    dib::Dib mono;
    ASSERT_TRUE(mono.Create(32, 16, 1));
    mono.Palette() = {dib::RGBQuad{0, 0, 0, 0}, dib::RGBQuad{255, 255, 255, 0}};
    // A row of 32 one-bit pixels takes four bytes; only the first two are set, so the black right
    // half relies on the zeros that Create leaves.
    for (int y = 0; y < 16; ++y)
        for (int i = 0; i < 2; ++i)
            mono.ViewRow(y)[i] = 0xFF; // left half white
    Job w;
    w.params.JPEG_Quality = 95;
    w.params.JPEG_ColorSpace = ioJPEG_GRAYLEV;
    const std::vector<uint8_t> file = Write(mono, w);
    ASSERT_FALSE(w.abort) << w.error;
    Job r;
    const dib::Dib back = Read(file, r);
    // Both points lie well away from the edge at x = 16, and the limits 240 and 15 leave room for
    // coding loss.
    EXPECT_GT(GetPixel(back, 2, 8).g, 240);
    EXPECT_LT(GetPixel(back, 29, 8).g, 15);
}

TEST(JpegTest, DamagedDataStopsWithTheAbortFlagAndNoLeak)
{
    Job w;
    w.params.JPEG_Progressive = true;
    const std::vector<uint8_t> good = Write(Smooth(64, 48), w);
    {
        // Cut inside the scans: the library ends the data itself; rows stay.
        Job r;
        // Only the size is checked, since the missing half of the data leaves the pixels inexact.
        const dib::Dib d = Read(std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)), r);
        EXPECT_EQ(d.Width(), 64);
    }
    {
        // Cut inside the headers: a fatal error, reported through the flag.
        Job r;
        // The start marker and the JFIF segment take 20 bytes, so a cut at 30 falls inside the
        // segment after them.
        Read(std::vector<uint8_t>(good.begin(), good.begin() + 30), r);
        EXPECT_TRUE(r.abort);
        EXPECT_FALSE(r.error.empty());
    }
    // The fixed seed makes the same 200 damaged files on every run, so a failure can be repeated.
    uint32_t seed = 4242;
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> bad = good;
        for (int k = 0; k < 6; ++k) {
            seed = seed * 1103515245u + 12345u;
            // Damage starts at byte 3, which keeps the opening 0xFF 0xD8 0xFF: the reader gets
            // past the content test into the library. The largest offset is the last byte, as the
            // remainder is at most size - 4.
            bad[3 + (seed >> 8) % (bad.size() - 3)] = uint8_t(seed >> 24);
        }
        Job r;
        // No outcome is asserted, because some damage is fatal and some only spoils pixels; what
        // counts is that each read returns.
        Read(bad, r);
    }
}

TEST(JpegTest, StopFromTheProgressEventEndsTheRead)
{
    Job w;
    const std::vector<uint8_t> file = Write(Smooth(32, 64), w);
    Job r;
    int calls = 0;
    // The event raises the same flag that the reader watches. Exactly three calls show that no
    // further progress is reported once it is set.
    r.progress.OnProgress = [&](TImageIO*, int) {
        if (++calls == 3)
            r.abort = true;
    };
    Read(file, r);
    EXPECT_EQ(calls, 3);
}

TEST(JpegTest, ImageIoLoadsAndSavesJpegByExtension)
{
    dib::Dib picture = Smooth(40, 30);
    TImageIO io;
    io.SetAttachedBitmap(&picture);
    io.Params.JPEG_Quality = 90;
    // The capital extension checks that choosing the writer by file name ignores case.
    const auto path = TempDir() / "io.JPG";
    io.SaveToFile(path.string());
    ASSERT_FALSE(io.Aborting) << io.LastError;
    dib::Dib back;
    TImageIO reader;
    reader.SetAttachedBitmap(&back);
    reader.LoadFromFile(path.string());
    ASSERT_FALSE(reader.Aborting) << reader.LastError;
    EXPECT_EQ(reader.Params.FileType, ioJPEG);
    EXPECT_GT(PSNR(picture, back), kMinPSNR);
    TMemoryStream stream(ReadFile(path));
    // This lookup sees only the bytes, so it finds the format without the help of the file name.
    EXPECT_EQ(FindStreamFormat(stream), ioJPEG);
}

TEST(JpegTest, CjpegFilesDecodeAsImageMagickDecodesThem)
{
    std::string why;
    if (!HaveTools({"cjpeg", "convert"}, why))
        GTEST_SKIP() << why;
    const auto ppm = TempDir() / "jpeg-source.ppm";
    WritePPM(ppm, Smooth(75, 41));
    struct Case {
        const char* options;
        uint8_t space;
        bool progressive;
    };
    // -optimize changes only the Huffman tables, so that file must report the same colour space
    // and scan type as the plain one.
    const Case cases[] = {{"", ioJPEG_YCbCr, false},
                          {"-grayscale", ioJPEG_GRAYLEV, false},
                          {"-rgb", ioJPEG_RGB, false},
                          {"-progressive", ioJPEG_YCbCr, true},
                          {"-optimize", ioJPEG_YCbCr, false},
                          {"-rgb -progressive -optimize", ioJPEG_RGB, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const auto jpg = TempDir() / "cjpeg.jpg";
        ASSERT_EQ(Shell(FindTool("cjpeg") + " -quality 90 " + c.options + " " + ppm.string() + " > " + jpg.string()),
                  0);
        Job r;
        const dib::Dib ours = Read(ReadFile(jpg), r);
        ASSERT_FALSE(r.abort) << r.error;
        EXPECT_EQ(r.params.JPEG_ColorSpace, c.space);
        EXPECT_EQ(r.params.JPEG_Progressive, c.progressive);
        // Both pictures are decoded from the same file, so the encoder's loss is in both and the
        // limit can be 40 instead of kMinPSNR.
        const auto magick = MagickDecode(jpg);
        ASSERT_TRUE(magick.has_value());
        // Both decode with libjpeg; upsampling and DCT choices may differ slightly.
        EXPECT_GT(PSNR(ours, *magick), 40.0);
    }
    // An Adobe file of inks (ImageMagick stores them as YCCK).
    const auto cmyk = TempDir() / "cmyk.jpg";
    ASSERT_EQ(Shell(FindTool("convert") + " " + ppm.string() + " -colorspace CMYK -quality 95 " + cmyk.string()), 0);
    Job r;
    const dib::Dib ours = Read(ReadFile(cmyk), r);
    ASSERT_FALSE(r.abort) << r.error;
    // Either ink space is accepted, as the choice belongs to the program that made the file.
    EXPECT_TRUE(r.params.JPEG_ColorSpace == ioJPEG_CMYK || r.params.JPEG_ColorSpace == ioJPEG_YCbCrK);
    // This compares with the source picture, so coding loss and the conversion to inks and back
    // both count, hence the lower limit.
    EXPECT_GT(PSNR(ours, *ReadPNM(ppm)), kMinPSNR);
}

TEST(JpegTest, FilesWeWriteReadRightByDjpegAndImageMagick)
{
    std::string why;
    if (!HaveTools({"djpeg", "convert"}, why))
        GTEST_SKIP() << why;
    const dib::Dib picture = Smooth(61, 37);
    struct Case {
        uint8_t space;
        bool progressive;
        const char* traceHas;
    };
    // The texts are pieces of djpeg's trace: frame marker 0xc0 is baseline and 0xc2 progressive,
    // "transform 0" shows that RGB was stored unconverted, and the component count tells grey from
    // inks.
    const Case cases[] = {{ioJPEG_YCbCr, false, "Start Of Frame 0xc0"}, {ioJPEG_YCbCr, true, "Start Of Frame 0xc2"},
                          {ioJPEG_RGB, false, "transform 0"},          {ioJPEG_GRAYLEV, false, "components=1"},
                          {ioJPEG_CMYK, false, "components=4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.traceHas);
        Job w;
        w.params.JPEG_ColorSpace = c.space;
        w.params.JPEG_Progressive = c.progressive;
        w.params.JPEG_Quality = 90;
        w.params.DpiX = 150;
        w.params.DpiY = 300;
        const auto jpg = TempDir() / "ours.jpg", ppm = TempDir() / "ours-jpg.ppm";
        WriteFile(jpg, Write(picture, w));
        const std::string trace = DjpegTrace(jpg);
        EXPECT_NE(trace.find(c.traceHas), std::string::npos) << trace;
        // JFIF covers only grey and YCbCr, so only those files carry a density; the 1 after it is
        // the unit, dots per inch.
        if (c.space == ioJPEG_YCbCr || c.space == ioJPEG_GRAYLEV) {
            EXPECT_NE(trace.find("density 150x300  1"), std::string::npos) << trace;
        }
        if (c.space == ioJPEG_CMYK)
            continue; // djpeg writes no PPM of CMYK data
        ASSERT_EQ(Shell(FindTool("djpeg") + " " + jpg.string() + " > " + ppm.string()), 0);
        const auto djpeg = ReadPNM(ppm);
        ASSERT_TRUE(djpeg.has_value());
        const dib::Dib expected = c.space == ioJPEG_GRAYLEV ? GreyOf(picture) : picture;
        EXPECT_GT(PSNR(expected, *djpeg), kMinPSNR);
        // Each decoder is measured against the original picture, not against the other, so an
        // error common to both would still show.
        const auto magick = MagickDecode(jpg);
        ASSERT_TRUE(magick.has_value());
        EXPECT_GT(PSNR(expected, *magick), kMinPSNR);
    }
}
