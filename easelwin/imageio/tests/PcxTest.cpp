// PCX reader and writer: round trips per depth and coding, run-length edge
// cases, hostile headers, and files made or read by netpbm and ImageMagick.
#include "Ieutils.h"
#include "Imageio.h"
#include "Pcxfilter.h"
#include "PnmTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace imageio;
using namespace iotest;

namespace {

// Drives ReadPcxStream and WritePcxStream with test pictures, hand-built headers and damaged
// bytes, and checks pixels, parameters and exact file bytes. Read and Write run the two over a
// memory stream with a Job, which carries the parameters in and the abort flag, error and warning
// out, so success is judged by the Job and not by what is returned. Header makes files for the
// reader alone, while the round trips join Write to Read. The last tests go through TImageIO and,
// where they are installed, netpbm and ImageMagick. Colours are given as blue, green, red.
const std::vector<TRGB> kSixteen = {
    {0, 0, 0},     {255, 255, 255}, {0, 0, 255},   {0, 255, 0},   {255, 0, 0},   {0, 255, 255},
    {255, 0, 255}, {255, 255, 0},   {128, 0, 0},   {0, 128, 0},   {0, 0, 128},   {128, 128, 0},
    {0, 128, 128}, {128, 0, 128},   {64, 192, 64}, {192, 64, 192}};

// A PCX header with the fields the tests vary.
Bytes Header(int bits, int planes, int width, int height, int bpl, int encoding = 1, int dpiX = 72, int dpiY = 72)
{
    Bytes b;
    b.u8(10).u8(5).u8(unsigned(encoding)).u8(unsigned(bits));
    // The window starts at (0, 0) and its far corner is inclusive, so a width of 8 is stored as
    // xmax 7.
    b.u16(0).u16(0).u16(unsigned(width - 1)).u16(unsigned(height - 1)).u16(unsigned(dpiX)).u16(unsigned(dpiY));
    // Entry i is red i * 16, green i * 8 and blue 255 - i * 16, so the 16 entries all differ and a
    // pixel's colour tells which index was decoded. The 48 bytes fill offsets 16 to 63.
    for (int i = 0; i < 16; ++i)
        b.u8(unsigned(i * 16)).u8(unsigned(i * 8)).u8(unsigned(255 - i * 16));
    // Puts the plane count at offset 65 and the bytes per line of one plane at 66, low byte first.
    b.u8(0).u8(unsigned(planes)).u16(unsigned(bpl)).u16(1);
    // Image data starts at byte 128, so the header is filled up with zeros before a test appends
    // its own data.
    b.v.resize(128, 0);
    return b;
}

// Returns the picture even when the read failed, so a caller has to look at job.abort before it
// relies on the pixels.
dib::Dib Read(const std::vector<uint8_t>& data, Job& job)
{
    TMemoryStream s(data);
    dib::Dib d;
    ReadPcxStream(s, d, int64_t(data.size()), false, job.params, job.progress);
    return d;
}

std::vector<uint8_t> Write(const dib::Dib& picture, Job& job)
{
    TMemoryStream s;
    // The writer gets a copy, so that the caller's const picture is still there to compare with
    // what is read back.
    dib::Dib copy = picture;
    WritePcxStream(s, copy, job.params, job.progress);
    return s.CopyOfData();
}

// One form of file to write. A colors value above 0 takes that many entries from the start of
// kSixteen, so it must not exceed 16, and 2 gives plain black and white.
struct Variant {
    int bits, samples;
    uint8_t compression;
    int colors; // of the test picture; 0 = gradient
};

} // namespace

TEST(PcxTest, WriterReaderRoundTripEveryDepthAndCoding)
{
    // The one-sample variants use no more colours than their depth can index, so that nothing is
    // lost. The gradient is kept for three samples, which need no palette.
    const Variant variants[] = {
        {1, 1, ioPCX_RLE, 2},  {1, 1, ioPCX_UNCOMPRESSED, 2}, {4, 1, ioPCX_RLE, 16},
        {4, 1, ioPCX_UNCOMPRESSED, 16}, {8, 1, ioPCX_RLE, 16}, {8, 1, ioPCX_UNCOMPRESSED, 16},
        {8, 3, ioPCX_RLE, 0},  {8, 3, ioPCX_UNCOMPRESSED, 0},
    };
    for (const Variant& v : variants) {
        // Odd widths leave lines that end inside a byte at the low depths: 33 pixels take 4 bytes
        // and 1 bit at one bit each, and 16 and a half bytes at four.
        for (int width : {1, 7, 33}) {
            SCOPED_TRACE(testing::Message() << v.bits << "x" << v.samples << " rle " << int(v.compression)
                                            << " width " << width);
            const dib::Dib picture =
                v.colors ? FewColors(width, 9, std::vector<TRGB>(kSixteen.begin(), kSixteen.begin() + v.colors))
                         : Gradient(width, 9);
            Job w;
            w.params.BitsPerSample = v.bits;
            w.params.SamplesPerPixel = v.samples;
            w.params.PCX_Compression = v.compression;
            // The two resolutions differ so that a swap of X and Y would show.
            w.params.DpiX = 150;
            w.params.DpiY = 300;
            const std::vector<uint8_t> file = Write(picture, w);
            ASSERT_FALSE(w.abort) << w.error;
            Job r;
            const dib::Dib back = Read(file, r);
            ASSERT_FALSE(r.abort) << r.error;
            // The picture is 24-bit for anything deeper than one bit, while the parameters below
            // still report the depth and samples of the file.
            EXPECT_EQ(back.Bits(), v.bits == 1 ? 1 : 24);
            EXPECT_EQ(r.params.DpiX, 150);
            EXPECT_EQ(r.params.DpiY, 300);
            EXPECT_EQ(r.params.BitsPerSample, v.bits);
            EXPECT_EQ(r.params.SamplesPerPixel, v.samples);
            EXPECT_TRUE(SamePixels(picture, back));
        }
    }
}

// Lines coded straight into a memory stream's own bytes make the file that
// goes through Write, also behind other bytes, and stay inside the room
// they ask for; written over a longer file's start, the rest of the old
// file stays as it was.
TEST(PcxTest, LinesCodedInPlaceMakeTheFileWrittenThroughWrite)
{
    const Variant variants[] = {{1, 1, ioPCX_RLE, 2}, {8, 1, ioPCX_RLE, 16}, {8, 3, ioPCX_RLE, 0}};
    // The lead puts the file at an odd offset. The old bytes are far more than any file made here:
    // the largest picture, 401 × 5 in three planes, has about 6,000 bytes before coding, and a
    // code at worst doubles that.
    const std::vector<uint8_t> lead = {1, 2, 3}, old(300000, 0xC3);
    for (const Variant& v : variants)
        for (int width : {1, 33, 130, 401})
            for (const std::vector<uint8_t>* before : {&lead, &old}) {
                SCOPED_TRACE(testing::Message() << v.bits << "x" << v.samples << " width " << width << " behind "
                                                << before->size() << " bytes");
                const dib::Dib picture = v.colors ? FewColors(width, 5, std::vector<TRGB>(kSixteen.begin(),
                                                                                        kSixteen.begin() + v.colors))
                                                  : Gradient(width, 5);
                // The lambda writes one whole file into whichever stream it is handed, with fresh
                // parameters and a fresh copy, so that no stream sees what an earlier write
                // changed.
                const auto files = FilesInEachStream(*before, before == &old, [&](TMemoryStream& s) {
                    Job w;
                    w.params.BitsPerSample = v.bits;
                    w.params.SamplesPerPixel = v.samples;
                    w.params.PCX_Compression = ioPCX_RLE;
                    dib::Dib copy = picture;
                    WritePcxStream(s, copy, w.params, w.progress);
                    ASSERT_FALSE(w.abort) << w.error;
                });
                // The three results must agree byte for byte, surrounding bytes included, so a
                // write outside the file's own range shows here too.
                EXPECT_EQ(files[0], files[1]);
                EXPECT_EQ(files[0], files[2]);
                if (before == &lead) {
                    ASSERT_TRUE(std::equal(lead.begin(), lead.end(), files[1].begin()));
                    Job r;
                    // The three lead bytes are cut off first, because Read takes the header from
                    // the start of its data.
                    EXPECT_TRUE(SamePixels(picture, Read({files[1].begin() + 3, files[1].end()}, r)));
                } else {
                    // The new file is shorter than the old one, so an equal size means the stream
                    // was neither cut at the new end nor extended.
                    EXPECT_EQ(files[1].size(), old.size());
                }
            }
}

TEST(PcxTest, RunCodingSplitsLongRunsAndEscapesHighBytes)
{
    std::vector<uint8_t> out;
    const std::vector<uint8_t> run(200, 5);
    PcxEncodeLine(run.data(), run.size(), 1, out);
    // A code holds at most 63 repeats, written as 192 + 63 = 255. So 200 = 3 * 63 + 11 gives three
    // full codes and one of 11, and the even length needs no pad byte.
    EXPECT_EQ(out, (std::vector<uint8_t>{255, 5, 255, 5, 255, 5, 192 + 11, 5}));
    out.clear();
    // Taken as a literal, 200 would read as a code for 8 repeats, since 200 - 192 = 8. It is
    // therefore written as a run of one, 193 and 200, and the odd line length of 1 adds the zero.
    const uint8_t high = 200;
    PcxEncodeLine(&high, 1, 1, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{193, 200, 0}));
}

TEST(PcxTest, TrueColourOddWidthLinesEndInAZeroByte)
{
    Job w;
    w.params.BitsPerSample = 8;
    w.params.SamplesPerPixel = 3;
    // With one colour, each plane of a line is a single run. The first value in the file is the
    // red sample 3, because the planes are stored red, green, blue.
    const dib::Dib picture = FewColors(101, 2, {{1, 2, 3}});
    const std::vector<uint8_t> file = Write(picture, w);
    // Bytes per line are rounded up to an even number, from 101 to 102, which is why a pad byte is
    // needed.
    EXPECT_EQ(file[66] | (file[67] << 8), 102);
    EXPECT_EQ(file[65], 3);
    // Each line: 63 + 38 repeats of one byte, then the pad byte.
    const std::vector<uint8_t> line = {255, 3, 192 + 38, 3, 0};
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 128, file.begin() + 133), line);
    // Two rows of three planes at 5 bytes each make 30 bytes after the header, and no palette
    // follows a true-colour picture.
    EXPECT_EQ(file.size(), 128u + 2 * 3 * 5);
}

// A read stopped half way keeps the rows it finished, from the top, and
// clears every row below them, whatever the depth, coding and vector path.
TEST(PcxTest, StoppedReadKeepsFinishedRowsAndClearsTheRest)
{
    const int width = 300, height = 40;
    dib::Dib picture;
    picture.Create(width, height, 24);
    Random rnd{3};
    // The three samples code differently: blue is random, green mostly rises by one along a line,
    // and red has four values and so makes short runs.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) // never black, so that a cleared pixel shows
            SetPixel(picture, x, y,
                     TRGB{uint8_t(1 + rnd.Next(255)), uint8_t(1 + (x + y) % 200), uint8_t(1 + rnd.Next(4))});
    const Variant variants[] = {{8, 3, ioPCX_RLE, 0}, {8, 3, ioPCX_UNCOMPRESSED, 0}, {8, 1, ioPCX_RLE, 16}};
    for (const Variant& v : variants) {
        // The palette starts at entry 1 to leave out black, for the same reason as in the
        // true-colour picture.
        const dib::Dib source = v.colors ? FewColors(width, height, std::vector<TRGB>(kSixteen.begin() + 1,
                                                                                     kSixteen.begin() + v.colors))
                                         : picture;
        Job w;
        w.params.BitsPerSample = v.bits;
        w.params.SamplesPerPixel = v.samples;
        w.params.PCX_Compression = v.compression;
        // Written once, outside the loop over the vector paths, so that each path reads the same
        // bytes.
        const std::vector<uint8_t> file = Write(source, w);
        ASSERT_FALSE(w.abort) << w.error;
        for (const IEVectors path : kVectorPaths) {
            const OnePath only(path);
            SCOPED_TRACE(testing::Message() << PathName(path) << ", " << v.samples << " planes, rle "
                                            << int(v.compression));
            Job r;
            // Asks for the stop from within the progress call, at the first report of half or
            // more, and leaves the flag set.
            r.progress.OnProgress = [&](TImageIO*, int percent) {
                if (percent >= 50)
                    r.abort = true;
            };
            const dib::Dib back = Read(file, r);
            // A stopped read still hands back a picture of full height, which is what lets the
            // rows below be checked at all.
            ASSERT_EQ(back.Height(), height);
            // Compares one row with the colour that want gives for each x. Both the source rows
            // and the cleared rows are tested through it.
            auto rowIs = [&](int y, auto want) {
                for (int x = 0; x < width; ++x)
                    if (!(GetPixel(back, x, y) == want(x)))
                        return false;
                return true;
            };
            int kept = 0;
            // Counts matching rows from the top. The inner lambda captures kept by reference, so
            // it compares with the source row of the current count.
            while (kept < height && rowIs(kept, [&](int x) { return GetPixel(source, x, kept); }))
                ++kept;
            // Half of 40 rows is 20, and the count may fall up to two short of that, so 18 to 20
            // rows pass.
            EXPECT_GE(kept, height / 2 - 2);
            EXPECT_LE(kept, height / 2);
            // A row that was only partly decoded would neither match the source nor be black, so
            // it would end the count above and fail here.
            for (int y = kept; y < height; ++y)
                EXPECT_TRUE(rowIs(y, [](int) { return TRGB{0, 0, 0}; })) << "row " << y;
        }
    }
}

TEST(PcxTest, RunSpillsIntoTheNextLine)
{
    // Width 3, 8 bits, one plane: a literal, then a run of 5 that fills the
    // last two bytes of line 1 and all three of line 2.
    Bytes b = Header(8, 1, 3, 2, 3);
    b.raw({1, 0xC5, 7});
    // In an 8-bit PCX the byte 12 announces the 256-colour palette that follows the image data. A
    // grey ramp makes each pixel's colour equal to its index.
    b.u8(12);
    for (int i = 0; i < 256; ++i)
        b.u8(unsigned(i)).u8(unsigned(i)).u8(unsigned(i));
    Job r;
    const dib::Dib d = Read(b.v, r);
    ASSERT_FALSE(r.abort) << r.error;
    EXPECT_EQ(GetPixel(d, 0, 0), (TRGB{1, 1, 1}));
    for (int x = 1; x < 3; ++x)
        EXPECT_EQ(GetPixel(d, x, 0), (TRGB{7, 7, 7}));
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(GetPixel(d, x, 1), (TRGB{7, 7, 7}));
}

TEST(PcxTest, PlanesAndDepthsGiveTheirPictureKind)
{
    {
        // Four planes of one bit: index bits from planes 1..4.
        Bytes b = Header(1, 4, 8, 1, 2, 0);
        // A plane has two bytes per line, so each pair is one plane, and 0x80 sets the leftmost
        // pixel's bit in it.
        b.raw({0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0}); // pixel 0 has index 15
        Job r;
        const dib::Dib d = Read(b.v, r);
        ASSERT_FALSE(r.abort) << r.error;
        EXPECT_EQ(d.Bits(), 24);
        // Four planes of one bit are reported as one sample of four bits, since together they form
        // a single palette index.
        EXPECT_EQ(r.params.BitsPerSample, 4);
        EXPECT_EQ(r.params.SamplesPerPixel, 1);
        EXPECT_EQ(r.params.ColorMapCount, 16);
        // Entry 15 is blue 255 - 240 = 15, green 120 and red 240. Pixel 1 has no bit set in any
        // plane and so takes entry 0, which is pure blue.
        EXPECT_EQ(GetPixel(d, 0, 0), (TRGB{255 - 15 * 16, 15 * 8, 15 * 16}));
        EXPECT_EQ(GetPixel(d, 1, 0), (TRGB{255, 0, 0}));
    }
    {
        Bytes b = Header(1, 1, 8, 1, 2, 0, 300, 0);
        b.raw({0xA5, 0});
        Job r;
        const dib::Dib d = Read(b.v, r);
        ASSERT_FALSE(r.abort) << r.error;
        EXPECT_EQ(d.Bits(), 1);
        // The bits arrive in the picture as they stand in the file, without inversion.
        EXPECT_EQ(d.ViewRow(0)[0], 0xA5);
        // One DPI missing: both take the screen's.
        EXPECT_EQ(r.params.DpiX, gSystemDPIX);
        EXPECT_EQ(r.params.DpiY, gSystemDPIY);
    }
}

TEST(PcxTest, HostileFilesFailAndStayFailed)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    // Uncompressed data for 4 × 4 in three planes needs 48 bytes, and here there are 3.
    Bytes shortData = Header(8, 3, 4, 4, 4, 0);
    shortData.raw({1, 2, 3});
    Bytes narrowLines = Header(8, 1, 40, 2, 2, 0);
    // Two lines of 2 bytes need only 4, so with 200 there is plenty of data and the failure has to
    // come from lines too short for 40 pixels.
    narrowLines.v.resize(128 + 200, 0);
    Bytes badManufacturer = Header(8, 1, 4, 4, 4);
    badManufacturer.v[0] = 11;
    Bytes reversed = Header(8, 1, 4, 4, 4);
    // Offset 4 holds xmin and offset 8 xmax, so the width becomes 0 - 9 + 1 = -8.
    reversed.v[8] = 0; // xmax below xmin
    reversed.v[4] = 9;
    Bytes twoPlanes = Header(8, 2, 4, 4, 4);
    // Fuzz finding: an uncompressed header with no data after it.
    const Bytes headerOnly = Header(8, 3, 4, 4, 4, 0);
    const Case cases[] = {{"data ends early", shortData.v},   {"lines shorter than the width", narrowLines.v},
                          {"not a PCX", badManufacturer.v},  {"negative width", reversed.v},
                          {"two planes of 8 bits", twoPlanes.v},
                          {"header only", headerOnly.v},
                          {"header cut", std::vector<uint8_t>(shortData.v.begin(), shortData.v.begin() + 60)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job r;
        Read(c.data, r);
        EXPECT_TRUE(r.abort);
        EXPECT_FALSE(r.error.empty());
    }
    // Data that ends inside a run: what is there, and a warning.
    Bytes endsInRun = Header(8, 3, 4, 4, 4);
    // A count of 3 with no value after it. Unlike the uncompressed case above, run-length data
    // that stops early is not an error, and the picture keeps its full height.
    endsInRun.raw({0xC3});
    Job r;
    EXPECT_EQ(Read(endsInRun.v, r).Height(), 4);
    EXPECT_FALSE(r.abort) << r.error;
    EXPECT_FALSE(r.warning.empty());
}

TEST(PcxTest, DamagedFilesNeverReadOrWriteOutsideBuffers)
{
    Job w;
    w.params.BitsPerSample = 8;
    w.params.SamplesPerPixel = 1;
    const std::vector<uint8_t> good = Write(FewColors(13, 7, kSixteen), w);
    // A fixed seed gives the same 300 damaged files in each run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> bad = good;
        for (int k = 0; k < 4; ++k) {
            // The unsigned arithmetic wraps by design. The position comes from the bits above the
            // lowest eight and the new value from the top byte.
            seed = seed * 1103515245u + 12345u;
            bad[(seed >> 8) % bad.size()] = uint8_t(seed >> 24);
        }
        seed = seed * 1103515245u + 12345u;
        const size_t cut = (seed >> 8) % 200;
        // The cut of 0 to 199 bytes is held to the file's length, as erasing from before the start
        // would be undefined.
        bad.erase(bad.end() - std::ptrdiff_t(std::min(cut, bad.size())), bad.end());
        Job r;
        // The outcome is not checked, because some damaged files still read and others fail; the
        // test is that the read returns.
        Read(bad, r);
    }
}

TEST(PcxTest, ImageIoLoadsAndSavesPcxByExtension)
{
    const auto path = TempDir() / "io.pcx";
    dib::Dib picture = Gradient(20, 10);
    TImageIO io;
    io.SetAttachedBitmap(&picture);
    // No file type or depth is set here, so the .pcx name and the default parameters decide what
    // is written.
    io.SaveToFile(path.string());
    ASSERT_FALSE(io.Aborting) << io.LastError;
    dib::Dib back;
    TImageIO reader;
    reader.SetAttachedBitmap(&back);
    reader.LoadFromFile(path.string());
    ASSERT_FALSE(reader.Aborting) << reader.LastError;
    EXPECT_EQ(reader.Params.FileType, ioPCX);
    EXPECT_TRUE(SamePixels(picture, back));
}

TEST(PcxTest, NetpbmFilesReadAsImageMagickReadsThem)
{
    std::string why;
    if (!HaveTools({"ppmtopcx", "convert"}, why))
        GTEST_SKIP() << why;
    const auto dir = TempDir();
    const auto ppm16 = dir / "pcx16.ppm", ppmMany = dir / "pcxmany.ppm", ppmMono = dir / "pcxmono.ppm";
    // The sources cover sixteen colours, black and white, and a gradient, because ppmtopcx picks
    // its form from the colours as well as from the options.
    WritePPM(ppm16, FewColors(21, 11, kSixteen));
    WritePPM(ppmMono, FewColors(21, 11, {{0, 0, 0}, {255, 255, 255}}));
    WritePPM(ppmMany, Gradient(23, 12));
    struct Case {
        const char* options;
        std::filesystem::path source;
    };
    const Case cases[] = {{"", ppm16},       {"-packed", ppm16},   {"-8bit", ppm16},
                          {"-24bit", ppmMany}, {"-planes 4", ppm16}, {"", ppmMany},
                          {"", ppmMono}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const auto pcx = dir / "netpbm.pcx";
        ASSERT_EQ(Shell(FindTool("ppmtopcx") + " " + c.options + " " + c.source.string() + " > " + pcx.string()), 0);
        Job r;
        const dib::Dib ours = Read(ReadFile(pcx), r);
        ASSERT_FALSE(r.abort) << r.error;
        // The PPM that ppmtopcx was given is the first reference, and it holds for each case,
        // one-bit files included.
        EXPECT_TRUE(SamePixels(ours, *ReadPNM(c.source)));
        // ImageMagick 6 shows one-plane 1-bit PCX files inverted (bit 0
        // white), netpbm's own as well; the source picture decides those.
        if (ours.Bits() != 1) {
            const auto reference = MagickDecode(pcx);
            ASSERT_TRUE(reference.has_value());
            EXPECT_TRUE(SamePixels(ours, *reference));
        }
    }
}

TEST(PcxTest, FilesWeWriteReadRightByPcxtoppmAndImageMagick)
{
    std::string why;
    if (!HaveTools({"pcxtoppm", "convert"}, why))
        GTEST_SKIP() << why;
    // Between them the two tools cover each form: the one-bit file is judged by pcxtoppm alone,
    // the uncompressed ones by ImageMagick alone, and the rest by both.
    const Variant variants[] = {{1, 1, ioPCX_RLE, 2}, {4, 1, ioPCX_RLE, 16}, {8, 1, ioPCX_UNCOMPRESSED, 16},
                                {8, 3, ioPCX_RLE, 0}, {8, 3, ioPCX_UNCOMPRESSED, 0}};
    for (const Variant& v : variants) {
        SCOPED_TRACE(testing::Message() << v.bits << "x" << v.samples << " rle " << int(v.compression));
        const dib::Dib picture =
            v.colors ? FewColors(19, 8, std::vector<TRGB>(kSixteen.begin(), kSixteen.begin() + v.colors))
                     : Gradient(19, 8);
        Job w;
        w.params.BitsPerSample = v.bits;
        w.params.SamplesPerPixel = v.samples;
        w.params.PCX_Compression = v.compression;
        const auto pcx = TempDir() / "ours.pcx", ppm = TempDir() / "ours.ppm";
        WriteFile(pcx, Write(picture, w));
        // pcxtoppm reads run-length coded files only; ImageMagick 6 shows
        // 1-bit files inverted (netpbm's own too).
        if (v.compression == ioPCX_RLE) {
            ASSERT_EQ(Shell(FindTool("pcxtoppm") + " " + pcx.string() + " > " + ppm.string()), 0);
            const auto netpbm = ReadPNM(ppm);
            ASSERT_TRUE(netpbm.has_value());
            EXPECT_TRUE(SamePixels(picture, *netpbm));
        }
        if (v.bits != 1) {
            const auto magick = MagickDecode(pcx);
            ASSERT_TRUE(magick.has_value());
            EXPECT_TRUE(SamePixels(picture, *magick));
        }
    }
}
