// PNG reader and writer: every colour type and depth read, the forms the
// writer makes, background and resolution chunks, interlacing, progress,
// memory streams without headers, and broken files.
#include "Imageio.h"
#include "ImageioTestUtil.h"
#include "Pngfilt.h"
#include "Pngfiltw.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace imageio;
using iotest::GetPixel;

namespace {

// Runs ReadPNGStream and WritePNGStream over memory streams and checks pixels, parameters,
// progress and errors. MakePng turns a PngSpec into a file through libpng itself, so reader tests
// do not depend on the writer under test. Read gathers what one read yields into a Result, and
// Write gives back the file's bytes, which the round trips pass on to Read. Expected colours are
// in blue, green, red order, while libpng's samples and palettes run red, green, blue, so many
// checks swap the two ends.
struct PngSpec {
    int colorType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    int width = 5, height = 4;
    bool interlace = false;
    const png_color_16* background = nullptr;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    png_uint_32 ppm = 0;
    // Sample value of channel c at (x, y), in the file's depth.
    std::function<unsigned(int x, int y, int c)> sample;
};

// Called by libpng for each piece of output. The pointer it fetches is the vector that MakePng
// registered with png_set_write_fn, and the pieces are appended in order.
void Collect(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Writes a PNG of any type through libpng itself, as a fixture.
std::vector<uint8_t> MakePng(const PngSpec& spec)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Grey and palette files both have one channel, the latter holding an index.
    const int channels = spec.colorType == PNG_COLOR_TYPE_RGB ? 3 : spec.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : spec.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    // Rounds up to whole bytes: 5 pixels of one bit take 1 byte, and 5 RGBA pixels of 16 bits take
    // 40.
    const size_t rowBytes = (size_t(spec.width) * channels * spec.depth + 7) / 8;
    std::vector<std::vector<uint8_t>> rows(size_t(spec.height), std::vector<uint8_t>(rowBytes, 0));
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x)
            for (int c = 0; c < channels; ++c) {
                const unsigned v = spec.sample(x, y, c);
                // The sample's distance in bits from the start of the row, which serves packed and
                // whole-byte depths alike.
                const size_t bit = (size_t(x) * channels + size_t(c)) * spec.depth;
                if (spec.depth == 16) {
                    // PNG stores 16-bit samples high byte first.
                    rows[size_t(y)][bit / 8] = uint8_t(v >> 8);
                    rows[size_t(y)][bit / 8 + 1] = uint8_t(v);
                } else if (spec.depth == 8) {
                    rows[size_t(y)][bit / 8] = uint8_t(v);
                } else {
                    // Packed samples fill a byte from its high end: at depth 2, pixel 1 starts at
                    // bit 2 and is shifted left by 8 - 2 - 2 = 4. The sample must fit the depth,
                    // or it would run into its neighbour, and the row must start as zeros because
                    // the bits are only ORed in.
                    rows[size_t(y)][bit / 8] |= uint8_t(v << (8 - spec.depth - bit % 8));
                }
            }
    // libpng jumps back here on an error in the calls below. The empty result is how a test learns
    // that its fixture could not be made.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, Collect, nullptr);
    // IHDR is set before the palette, transparency and background, which libpng interprets by the
    // colour type and depth given here.
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.depth, spec.colorType,
                 spec.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), int(spec.paletteAlpha.size()), nullptr);
    if (spec.background)
        png_set_bKGD(png, info, spec.background);
    if (spec.ppm)
        png_set_pHYs(png, info, spec.ppm, spec.ppm, PNG_RESOLUTION_METER);
    // png_set_rows keeps these pointers and does not copy the rows, so both the list and the rows
    // have to live until png_write_png is done.
    std::vector<png_bytep> pointers;
    for (auto& r : rows)
        pointers.push_back(r.data());
    png_set_rows(png, info, pointers.data());
    // The identity transform writes the rows as they are, which is why the samples had to be
    // packed and ordered by hand above.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What one read leaves behind. The progress list holds the percentages in the order they were
// reported.
struct Result {
    dib::Dib bitmap;
    TIOParamsVals params;
    bool aborted = false;
    std::string error;
    std::string warning;
    std::vector<int> progress;
};

Result Read(const std::vector<uint8_t>& data, bool paramsOnly = false, TRGB background = {})
{
    Result r;
    // The background goes in as the caller's choice and may come out replaced by the one in the
    // file, so tests look at it after the read as well.
    r.params.PNG_Background = background;
    TMemoryStream s(data);
    // The record only points into r, so the flag and texts can be read from the result once the
    // call returns.
    TProgressRec p;
    p.AbortFlag = &r.aborted;
    p.ErrorText = &r.error;
    p.WarningText = &r.warning;
    p.OnProgress = [&r](TImageIO*, int percent) { r.progress.push_back(percent); };
    ReadPNGStream(s, r.bitmap, r.params, p, paramsOnly);
    return r;
}

// Without the failed pointer an abort counts as a test failure. With it, the caller gets the flag
// and decides for itself.
std::vector<uint8_t> Write(dib::Dib& bitmap, TIOParamsVals& params, bool* failed = nullptr)
{
    TMemoryStream s;
    bool aborted = false;
    std::string error;
    TProgressRec p;
    p.AbortFlag = &aborted;
    p.ErrorText = &error;
    WritePNGStream(s, bitmap, params, p);
    if (failed)
        *failed = aborted;
    else
        EXPECT_FALSE(aborted) << error;
    return s.CopyOfData();
}

} // namespace

// A file form and the SamplesPerPixel the reader should report for it: 1 for a palette index, 2
// for grey with alpha.
struct ReadCase {
    int colorType, depth;
    int samples;
};

class PngReadTypes : public ::testing::TestWithParam<ReadCase> {};

// Every colour type and depth decodes to the same colours as its samples say.
TEST_P(PngReadTypes, DecodesToTwentyFourBits)
{
    const ReadCase c = GetParam();
    // The largest sample of the depth: 3 at two bits, 65535 at sixteen.
    const unsigned max = (1u << c.depth) - 1;
    PngSpec spec;
    spec.colorType = c.colorType;
    spec.depth = c.depth;
    // The palette has an entry for each possible index, so no sample can point past its end. At
    // higher indices the products wrap to 8 bits, which still gives a fixed colour for each entry.
    if (c.colorType == PNG_COLOR_TYPE_PALETTE)
        for (unsigned i = 0; i <= max; ++i)
            spec.palette.push_back(png_color{uint8_t(i * 40), uint8_t(255 - i * 30), uint8_t(i * 5)});
    // Alpha is fully opaque here; compositing has its own test.
    spec.sample = [&](int x, int y, int ch) -> unsigned {
        const bool alpha = (c.colorType == PNG_COLOR_TYPE_RGB_ALPHA && ch == 3) ||
                           (c.colorType == PNG_COLOR_TYPE_GRAY_ALPHA && ch == 1);
        // The pattern varies with column, row and channel and is cut to the depth. At two bits,
        // pixel (1, 1) gives (3 + 7) % 4 = 2.
        return alpha ? max : unsigned(x * 3 + y * 7 + ch * 11) % (max + 1);
    };
    const std::vector<uint8_t> file = MakePng(spec);
    ASSERT_FALSE(file.empty());
    Result r = Read(file);
    ASSERT_FALSE(r.aborted) << r.error;
    EXPECT_EQ(r.params.BitsPerSample, c.depth);
    EXPECT_EQ(r.params.SamplesPerPixel, c.samples);
    EXPECT_EQ(r.params.DpiX, gSystemDPIX); // no pHYs
    // One-bit files stay one-bit pictures, and the other depths are widened to 24.
    EXPECT_EQ(r.bitmap.Bits(), c.depth == 1 ? 1 : 24);
    // Sixteen-bit samples keep their high byte, and the others are stretched over 0 to 255, so
    // that 2 of 3 becomes 2 * 255 / 3 = 170.
    auto to8 = [&](unsigned v) { return c.depth == 16 ? uint8_t(v >> 8) : uint8_t(v * 255 / max); };
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x) {
            TRGB want;
            if (c.colorType == PNG_COLOR_TYPE_PALETTE && c.depth == 1) {
                // Bilevel: the lighter colour (entry 0 here) shows white.
                want = spec.sample(x, y, 0) == 1 ? TRGB{0, 0, 0} : TRGB{255, 255, 255};
            } else if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
                const png_color& p = spec.palette[spec.sample(x, y, 0)];
                want = TRGB{p.blue, p.green, p.red};
            } else if (c.colorType == PNG_COLOR_TYPE_GRAY || c.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
                const uint8_t g = to8(spec.sample(x, y, 0));
                want = TRGB{g, g, g};
            } else {
                want = TRGB{to8(spec.sample(x, y, 2)), to8(spec.sample(x, y, 1)), to8(spec.sample(x, y, 0))};
            }
            ASSERT_EQ(GetPixel(r.bitmap, x, y), want) << x << "," << y;
        }
    if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
        // The count is that of the file's palette, although the picture itself no longer has one.
        EXPECT_EQ(r.params.ColorMapCount, int(max + 1));
    }
}

// These are the fifteen pairs of colour type and depth that PNG allows. Palettes stop at 8 bits,
// while colour and alpha types exist only at 8 and 16.
INSTANTIATE_TEST_SUITE_P(
    ColourTypes, PngReadTypes,
    ::testing::Values(ReadCase{PNG_COLOR_TYPE_GRAY, 1, 1}, ReadCase{PNG_COLOR_TYPE_GRAY, 2, 1},
                      ReadCase{PNG_COLOR_TYPE_GRAY, 4, 1}, ReadCase{PNG_COLOR_TYPE_GRAY, 8, 1},
                      ReadCase{PNG_COLOR_TYPE_GRAY, 16, 1}, ReadCase{PNG_COLOR_TYPE_PALETTE, 1, 1},
                      ReadCase{PNG_COLOR_TYPE_PALETTE, 2, 1}, ReadCase{PNG_COLOR_TYPE_PALETTE, 4, 1},
                      ReadCase{PNG_COLOR_TYPE_PALETTE, 8, 1}, ReadCase{PNG_COLOR_TYPE_RGB, 8, 3},
                      ReadCase{PNG_COLOR_TYPE_RGB, 16, 3}, ReadCase{PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2},
                      ReadCase{PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2}, ReadCase{PNG_COLOR_TYPE_RGB_ALPHA, 8, 4},
                      ReadCase{PNG_COLOR_TYPE_RGB_ALPHA, 16, 4}));

TEST(PngReader, AlphaIsCompositedOverTheBackground)
{
    // 16-bit RGBA with a white bKGD: transparent pixels become white.
    png_color_16 white{};
    // Background samples are in the file's depth, so white is 65535 here and not 255.
    white.red = white.green = white.blue = 65535;
    PngSpec spec;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    spec.depth = 16;
    spec.background = &white;
    // The colour samples are all black and only column 0 is transparent, so (0, 0) must show the
    // background alone and (1, 0) the pixel alone.
    spec.sample = [](int x, int, int ch) -> unsigned { return ch == 3 ? (x == 0 ? 0 : 65535) : 0; };
    Result r = Read(MakePng(spec));
    ASSERT_FALSE(r.aborted) << r.error;
    EXPECT_EQ(GetPixel(r.bitmap, 0, 0), (TRGB{255, 255, 255}));
    EXPECT_EQ(GetPixel(r.bitmap, 1, 0), (TRGB{0, 0, 0}));
    // The file's background is reported back in eight bits, in place of the one passed in.
    EXPECT_EQ(r.params.PNG_Background, (TRGB{255, 255, 255}));
    // Depth and samples describe the file, alpha included, and not the composited picture.
    EXPECT_EQ(r.params.BitsPerSample, 16);
    EXPECT_EQ(r.params.SamplesPerPixel, 4);

    // Without bKGD the caller's background is used, for grey and colour files.
    for (int type : {PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB_ALPHA}) {
        PngSpec plain;
        plain.colorType = type;
        plain.sample = [type](int x, int, int ch) -> unsigned {
            const bool alpha = ch == (type == PNG_COLOR_TYPE_GRAY_ALPHA ? 1 : 3);
            return alpha ? (x == 0 ? 0 : 255) : 0;
        };
        Result q = Read(MakePng(plain), false, TRGB{30, 60, 90});
        ASSERT_FALSE(q.aborted) << q.error;
        EXPECT_EQ(GetPixel(q.bitmap, 0, 0), (TRGB{30, 60, 90})) << type;
        EXPECT_EQ(GetPixel(q.bitmap, 1, 0), (TRGB{0, 0, 0}));
    }

    // Palette transparency is composited too.
    PngSpec pal;
    pal.colorType = PNG_COLOR_TYPE_PALETTE;
    // Entry 0 is red and fully transparent, entry 1 blue and opaque. If the transparency were
    // ignored, pixel 0 would come out red and not in the green background.
    pal.palette = {png_color{255, 0, 0}, png_color{0, 0, 255}};
    pal.paletteAlpha = {0, 255};
    pal.sample = [](int x, int, int) -> unsigned { return x == 0 ? 0 : 1; };
    Result t = Read(MakePng(pal), false, TRGB{0, 255, 0});
    ASSERT_FALSE(t.aborted) << t.error;
    EXPECT_EQ(GetPixel(t.bitmap, 0, 0), (TRGB{0, 255, 0}));
    EXPECT_EQ(GetPixel(t.bitmap, 1, 0), (TRGB{255, 0, 0}));
}

TEST(PngReader, BackgroundOfOtherDepthsAndResolution)
{
    png_color_16 grey{};
    // Scaled to eight bits this is 2 * 255 / 3 = 170, the grey expected below.
    grey.gray = 2; // of 0..3 at two bits
    PngSpec spec;
    spec.colorType = PNG_COLOR_TYPE_GRAY;
    spec.depth = 2;
    spec.background = &grey;
    // 2835 pixels per metre times 0.0254 is 72.009, which rounds to 72 DPI.
    spec.ppm = 2835;
    spec.sample = [](int, int, int) -> unsigned { return 1; };
    Result r = Read(MakePng(spec), true);
    ASSERT_FALSE(r.aborted) << r.error;
    EXPECT_EQ(r.params.PNG_Background, (TRGB{170, 170, 170}));
    EXPECT_EQ(r.params.DpiX, 72);
    EXPECT_EQ(r.params.DpiY, 72);
    EXPECT_TRUE(r.bitmap.Empty()); // parameters only
}

TEST(PngReader, InterlacedFilesReportEveryPass)
{
    PngSpec spec;
    spec.interlace = true;
    spec.width = 9;
    spec.height = 10;
    // The largest sample is 160 + 27 + 2 = 189, so none is beyond 8 bits.
    spec.sample = [](int x, int y, int ch) -> unsigned { return unsigned(x * 20 + y * 3 + ch); };
    Result r = Read(MakePng(spec));
    ASSERT_FALSE(r.aborted) << r.error;
    EXPECT_TRUE(r.params.PNG_Interlaced);
    // Each pass reports each row, also rows for which the pass holds no pixels.
    EXPECT_EQ(r.progress.size(), 70u); // 7 passes × 10 rows
    // The percentages run over the whole read and do not start again with each pass.
    EXPECT_TRUE(std::is_sorted(r.progress.begin(), r.progress.end()));
    EXPECT_EQ(r.progress.back(), 100);
    // Odd rows are filled only by the last of the seven passes, so this corner pixel is right only
    // if the passes ran to the end. Red is 187, green 188 and blue 189.
    EXPECT_EQ(GetPixel(r.bitmap, 8, 9), (TRGB{uint8_t(8 * 20 + 27 + 2), uint8_t(8 * 20 + 27 + 1), uint8_t(8 * 20 + 27)}));
}

// The first three values are what the caller asks for, and the last two what the file should hold,
// which is not always the same.
struct WriteCase {
    int bitsPerSample, samples;
    bool interlaced;
    int expectDepth, expectSamples;
};

class PngRoundTrip : public ::testing::TestWithParam<WriteCase> {};

TEST_P(PngRoundTrip, WrittenFilesReadBack)
{
    const WriteCase c = GetParam();
    // A one-bit file can hold only black and white here. The other forms get five colours, few
    // enough for a palette to keep them exactly.
    const std::vector<TRGB> colors = c.expectDepth == 1 ? std::vector<TRGB>{{0, 0, 0}, {255, 255, 255}}
                                                         : std::vector<TRGB>{{0, 0, 0}, {255, 255, 255}, {1, 2, 3}, {250, 0, 9}, {8, 160, 70}};
    dib::Dib picture = iotest::FewColors(13, 9, colors);
    TIOParamsVals params;
    params.BitsPerSample = c.bitsPerSample;
    params.SamplesPerPixel = c.samples;
    params.PNG_Interlaced = c.interlaced;
    params.PNG_Background = {255, 255, 255};
    // PNG stores whole pixels per metre, so 72 goes out as 2835 and has to come back as 72.
    params.DpiX = params.DpiY = 72;
    const std::vector<uint8_t> file = Write(picture, params);
    Result r = Read(file);
    ASSERT_FALSE(r.aborted) << r.error;
    EXPECT_TRUE(iotest::SamePixels(r.bitmap, picture));
    EXPECT_EQ(r.params.BitsPerSample, c.expectDepth);
    EXPECT_EQ(r.params.SamplesPerPixel, c.expectSamples);
    EXPECT_EQ(r.params.PNG_Interlaced, c.interlaced);
    EXPECT_EQ(r.params.DpiX, 72);
    EXPECT_EQ(r.params.PNG_Background, (TRGB{255, 255, 255}));
}

// In the last two cases the request and the file differ: one bit per sample gives a one-bit file
// even when three samples are asked for, and 16 bits with four samples is written as 8-bit RGB.
INSTANTIATE_TEST_SUITE_P(Forms, PngRoundTrip,
                         ::testing::Values(WriteCase{8, 3, false, 8, 3}, WriteCase{8, 3, true, 8, 3},
                                           WriteCase{8, 1, false, 8, 1}, WriteCase{8, 1, true, 8, 1},
                                           WriteCase{1, 1, false, 1, 1}, WriteCase{1, 3, true, 1, 1},
                                           WriteCase{16, 4, false, 8, 3}));

TEST(PngWriter, ChunksCarryResolutionBackgroundAndLevel)
{
    dib::Dib picture = iotest::Gradient(40, 30);
    TIOParamsVals params;
    params.DpiX = params.DpiY = 72;
    params.PNG_Background = {10, 20, 30};
    // Level 0 stores without compressing, so the file must be larger than the 40 * 30 * 3 = 3600
    // bytes of pixels. Level 9 has to come out below that file.
    params.PNG_Compression = 0;
    const std::vector<uint8_t> stored = Write(picture, params);
    params.PNG_Compression = 9;
    const std::vector<uint8_t> packed = Write(picture, params);
    EXPECT_GT(stored.size(), size_t(40 * 30 * 3));
    EXPECT_LT(packed.size(), stored.size());

    // Read the chunks back through libpng's own view of the file.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A read position over the packed bytes. It has to outlive the libpng calls, which reach it
    // through the io pointer.
    struct Src { const std::vector<uint8_t>* d; size_t pos; } src{&packed, 0};
    // Copies what libpng asks for and moves on without checking for the end, which relies on the
    // data being a complete file.
    png_set_read_fn(png, &src, [](png_structp p, png_bytep out, png_size_t n) {
        auto* s = static_cast<Src*>(png_get_io_ptr(p));
        std::memcpy(out, s->d->data() + s->pos, n);
        s->pos += n;
    });
    png_read_info(png, info);
    // 72 DPI divided by 0.0254 is 2834.6 pixels per metre, rounded to 2835.
    EXPECT_EQ(png_get_x_pixels_per_meter(png, info), 2835u);
    png_color_16p bg = nullptr;
    ASSERT_TRUE(png_get_bKGD(png, info, &bg));
    EXPECT_EQ(bg->red, 30); // eight-bit samples, not scaled by 256
    EXPECT_EQ(bg->blue, 10);
    png_destroy_read_struct(&png, &info, nullptr);

    // After a palette picture was read, a 256-entry palette is written.
    params.SamplesPerPixel = 1;
    // Reading the parameters alone is enough here, since the palette's size is known before any
    // row is decoded.
    Result r = Read(Write(picture, params), true);
    EXPECT_EQ(r.params.ColorMapCount, 256);
}

TEST(PngWriter, AbortStopsAndAStreamThatFailsReportsTheError)
{
    dib::Dib picture = iotest::Gradient(10, 50);
    TIOParamsVals params;
    TMemoryStream s;
    bool aborted = false;
    TProgressRec p;
    p.AbortFlag = &aborted;
    // Stops from inside the progress call at the first report of 20 percent or more, so part of
    // the picture is still unwritten.
    p.OnProgress = [&](TImageIO*, int percent) { if (percent >= 20) aborted = true; };
    WritePNGStream(s, picture, params, p);
    Result r = Read(s.CopyOfData());
    EXPECT_TRUE(r.aborted); // no end of file was written

    // A file that cannot take the data: the writer fails with its message.
    struct FullStream : TMemoryStream {
        // Takes data up to 100 bytes in all and then reports 0 bytes written, the way a full disk
        // would. The signature and IHDR need 33 bytes, so the failure comes after the file was
        // begun.
        size_t Write(const void* b, size_t n) override { return Size() + int64_t(n) > 100 ? 0 : TMemoryStream::Write(b, n); }
    } full;
    bool failed = false;
    std::string error;
    TProgressRec q;
    q.AbortFlag = &failed;
    q.ErrorText = &error;
    WritePNGStream(full, picture, params, q);
    EXPECT_TRUE(failed);
    // The caller gets this fixed text, whatever went wrong underneath.
    EXPECT_EQ(error, "Error on creating PNG");
}

TEST(PngReader, BrokenFilesFailCleanly)
{
    dib::Dib picture = iotest::Gradient(20, 20);
    TIOParamsVals params;
    const std::vector<uint8_t> good = Write(picture, params);
    std::vector<std::vector<uint8_t>> bad;
    bad.push_back({});
    bad.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 8));
    // The signature and IHDR end at byte 33, so this file breaks off inside the next chunk's
    // length and type fields.
    bad.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 40));
    bad.push_back(good);
    bad.back()[good.size() / 2] ^= 0x55; // CRC error in the image data
    bad.push_back(good);
    // Eight bytes of signature, four of length and four of type put the width at offset 16, high
    // byte first. The width of 20 thus becomes 2,130,706,452.
    bad.back()[16] = 0x7F; // width beyond any limit (and a CRC error)
    for (size_t i = 0; i < bad.size(); ++i) {
        Result r = Read(bad[i]);
        SCOPED_TRACE(i);
        EXPECT_TRUE(r.aborted) << i;
        EXPECT_FALSE(r.error.empty()) << i;
    }
    TMemoryStream sig(good);
    EXPECT_TRUE(IsPNGStream(sig));
    // The check puts the stream back where it was, so a read can start with the signature.
    EXPECT_EQ(sig.Position(), 0);

    // Image data cut short: the rows that are there, and a warning.
    Result cut = Read(std::vector<uint8_t>(good.begin(), good.end() - 30));
    EXPECT_FALSE(cut.aborted) << cut.error;
    EXPECT_FALSE(cut.warning.empty());
    EXPECT_EQ(cut.bitmap.Height(), 20);
}
