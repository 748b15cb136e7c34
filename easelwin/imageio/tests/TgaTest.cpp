// TGA reader and writer: round trips per depth and coding, row order and
// mirroring, packets that overrun a row, the extension area, hostile files,
// and files made or read by netpbm and ImageMagick.
#include "Ieutils.h"
#include "Ietgafil.h"
#include "Imageio.h"
#include "PnmTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace imageio;
using namespace iotest;

namespace {

// Runs the TGA codec on byte vectors in memory: Read and Write wrap the stream functions, and a
// Job passed by the test carries the parameters in and brings the parameters found, the abort
// flag, the error and the warning back. Files come from Write, from the external tools, or from
// Header plus hand-coded pixel bytes. Tests check a Job's abort flag before they trust its
// picture. Round trips take the first n entries of this table, so black and white must stay in
// front for the 1-bit case.
const std::vector<TRGB> kColors = {{0, 0, 0},   {255, 255, 255}, {0, 0, 255},   {0, 255, 0},
                                   {255, 0, 0}, {0, 255, 255},   {255, 0, 255}, {40, 80, 120}};

// Lays down the 18 fixed header bytes: ID length, map type, image type, three colour map fields, x
// and y origin, width, height, depth and descriptor. The map fields stay zero, so a file with a
// colour map has to be spelled out by hand. Callers append pixels to the result or patch its
// bytes.
Bytes Header(int type, int depth, int width, int height, int descriptor, int idLength = 0)
{
    Bytes b;
    b.u8(unsigned(idLength)).u8(0).u8(unsigned(type)).u16(0).u16(0).u8(0);
    b.u16(0).u16(0).u16(unsigned(width)).u16(unsigned(height)).u8(unsigned(depth)).u8(unsigned(descriptor));
    return b;
}

// Returns whatever picture the reader left behind, even after a failure; only the job tells the
// two apart. The parameters the reader found in the file also end up in the job.
dib::Dib Read(const std::vector<uint8_t>& data, Job& job)
{
    TMemoryStream s(data);
    dib::Dib d;
    ReadTGAStream(s, d, 0, false, job.params, job.progress);
    return d;
}

std::vector<uint8_t> Write(const dib::Dib& picture, Job& job)
{
    TMemoryStream s;
    // The writer works on its own Dib object, so the caller's const picture stays the reference
    // for the comparison.
    dib::Dib copy = picture;
    WriteTGAStream(s, copy, job.params, job.progress);
    return s.CopyOfData();
}

// Integer weights with the remainder cut off, compared exactly with what comes back. Red 120,
// green 80, blue 40 gives (2520 + 5680 + 280) / 100 = 84. The weights add up to 99, so white
// becomes 252 and not 255.
TRGB Grey(TRGB c)
{
    const uint8_t g = uint8_t((21 * c.r + 71 * c.g + 7 * c.b) / 100);
    return TRGB{g, g, g};
}

struct Variant {
    int bits;
    bool compressed, grey;
    // Also the number of entries taken from the front of kColors; it must fit the depth, or the
    // round trip could not be exact.
    int colors; // 0 = gradient
    // Expected in header byte 2: 1 is colour-mapped, 2 true colour, 3 grey, and 9, 10 and 11 are
    // the same three run-length coded.
    int type;   // written image type
};

} // namespace

TEST(TgaTest, WriterReaderRoundTripEveryDepthAndCoding)
{
    // The last two rows ask for compression but expect types 1 and 3: at 4 and 1 bits the writer
    // stores plain rows.
    const Variant variants[] = {
        {24, true, false, 0, 10}, {24, false, false, 0, 2}, {8, true, false, 8, 9}, {8, false, false, 8, 1},
        {8, true, true, 8, 11},   {8, false, true, 8, 3},   {4, true, false, 8, 1}, {1, true, false, 2, 3},
    };
    for (const Variant& v : variants) {
        // 130 is over the 128 pixels one packet can hold; 5 and 130 also leave a partly used last
        // byte at 1 bit per pixel.
        for (int width : {1, 5, 130}) {
            SCOPED_TRACE(testing::Message() << v.bits << " rle " << v.compressed << " grey " << v.grey << " width "
                                            << width);
            const dib::Dib picture = v.colors ? FewColors(width, 6, std::vector<TRGB>(kColors.begin(),
                                                                                       kColors.begin() + v.colors))
                                              : Gradient(width, 6);
            Job w;
            w.params.BitsPerSample = v.bits;
            w.params.SamplesPerPixel = v.bits == 24 ? 3 : 1;
            w.params.TGA_Compressed = v.compressed;
            w.params.TGA_GrayLevel = v.grey;
            const std::vector<uint8_t> file = Write(picture, w);
            ASSERT_FALSE(w.abort) << w.error;
            // Guards the two header bytes indexed below.
            ASSERT_GT(file.size(), 18u);
            EXPECT_EQ(file[2], v.type);
            EXPECT_EQ(file[16], v.bits);
            Job r;
            const dib::Dib back = Read(file, r);
            ASSERT_FALSE(r.abort) << r.error;
            // Files of 4 and 8 bits come back as 24-bit pictures, so the comparison is by pixel
            // colour and not by palette index.
            EXPECT_EQ(back.Bits(), v.bits == 1 ? 1 : 24);
            // Grey loses the colours, so the result is held against Grey of the source, along row
            // 3 only.
            if (v.grey) {
                EXPECT_TRUE(r.params.TGA_GrayLevel);
                for (int x = 0; x < width; ++x)
                    EXPECT_EQ(GetPixel(back, x, 3), Grey(GetPixel(picture, x, 3)));
            } else {
                EXPECT_TRUE(SamePixels(picture, back));
            }
        }
    }
}

TEST(TgaTest, ContentTest)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        bool expected;
    };
    // Type 10 doubles as the line feed after "P5". Without the netpbm check these bytes would pass
    // for run-length true colour with an ID of 80 bytes, 'P' being 80.
    Bytes pgmLike = Header(10, 8, 2, 2, 0);
    pgmLike.v[0] = 'P';
    pgmLike.v[1] = '5';
    Bytes letter = pgmLike;
    letter.v[2] = 'x';
    // The one accepted case is a bare header with no pixels, so the decision rests on the header
    // alone. 17 bytes is one short of a header.
    const Case cases[] = {{"true colour 24", Header(2, 24, 1, 1, 0).v, true},
                          {"depth 12", Header(2, 12, 1, 1, 0).v, false},
                          {"image type 4", Header(4, 24, 1, 1, 0).v, false},
                          {"a netpbm header P5 and line feed", pgmLike.v, false},
                          {"P5 and a letter", letter.v, false},
                          {"17 bytes", std::vector<uint8_t>(17, 2), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream s(c.data);
        s.Seek(0);
        EXPECT_EQ(TryTGA(s), c.expected);
        // The probe has to leave the stream where it found it, whatever its answer, so that a
        // reader can start from the same place.
        EXPECT_EQ(s.Position(), 0);
    }
}

TEST(TgaTest, RowOrderAndMirroring)
{
    // 2 × 2, 24 bits: rows as stored are (A B) then (C D).
    const TRGB A{1, 2, 3}, B{4, 5, 6}, C{7, 8, 9}, D{10, 11, 12};
    // The flag topFirst must agree with bit 0x20 of the descriptor. With both, or with neither,
    // the picture shown is A B above C D.
    auto file = [&](int descriptor, bool topFirst) {
        Bytes b = Header(2, 24, 2, 2, descriptor);
        const TRGB first[2] = {topFirst ? A : C, topFirst ? B : D};
        const TRGB second[2] = {topFirst ? C : A, topFirst ? D : B};
        for (const TRGB& c : first)
            b.u8(c.b).u8(c.g).u8(c.r);
        for (const TRGB& c : second)
            b.u8(c.b).u8(c.g).u8(c.r);
        return b.v;
    };
    Job r1, r2, r3;
    const dib::Dib bottomUp = Read(file(0, false), r1);
    const dib::Dib topDown = Read(file(0x20, true), r2);
    // Bit 0x10 stores columns right to left. The rows are still bottom first, so only left and
    // right change places: B lands at (0, 0) and C at (1, 1).
    const dib::Dib mirrored = Read(file(0x10, false), r3);
    EXPECT_EQ(GetPixel(bottomUp, 0, 0), A);
    EXPECT_EQ(GetPixel(bottomUp, 1, 1), D);
    EXPECT_TRUE(SamePixels(bottomUp, topDown));
    EXPECT_EQ(GetPixel(mirrored, 0, 0), B);
    EXPECT_EQ(GetPixel(mirrored, 1, 1), C);
}

TEST(TgaTest, PacketsOverrunningARowContinueOnTheNextRow)
{
    // Older writers code runs and raw packets across row ends: a run of 128
    // in a 100-pixel row gives its last 28 pixels to the next row, and a raw
    // packet of 4 started 2 pixels before the end puts 2 on the row after.
    Bytes b = Header(11, 8, 100, 3, 0x20);
    // 0xFF is a run of 0x7F + 1 = 128 pixels: all 100 of row 0 and x 0 to 27 of row 1.
    b.u8(0xFF).u8(9);
    // A run of 70, from x 28 to 97 of row 1.
    b.u8(0x80 + 69).u8(200);
    // A raw packet of 3 + 1 pixels: x 98 and 99 of row 1, then x 0 and 1 of row 2.
    b.u8(3).u8(1).u8(2).u8(3).u8(4);
    // A run of 98 fills row 2 from x 2. The packets add up to 128 + 70 + 4 + 98 = 300 pixels,
    // exactly 100 × 3, so no warning is due either.
    b.u8(0x80 + 97).u8(50);
    Job r;
    const dib::Dib d = Read(b.v, r);
    ASSERT_FALSE(r.abort) << r.error;
    EXPECT_TRUE(r.warning.empty()) << r.warning;
    EXPECT_EQ(GetPixel(d, 99, 0), (TRGB{9, 9, 9}));
    EXPECT_EQ(GetPixel(d, 27, 1), (TRGB{9, 9, 9}));
    EXPECT_EQ(GetPixel(d, 28, 1), (TRGB{200, 200, 200}));
    EXPECT_EQ(GetPixel(d, 97, 1), (TRGB{200, 200, 200}));
    EXPECT_EQ(GetPixel(d, 98, 1), (TRGB{1, 1, 1}));
    EXPECT_EQ(GetPixel(d, 99, 1), (TRGB{2, 2, 2}));
    EXPECT_EQ(GetPixel(d, 0, 2), (TRGB{3, 3, 3}));
    EXPECT_EQ(GetPixel(d, 1, 2), (TRGB{4, 4, 4}));
    EXPECT_EQ(GetPixel(d, 99, 2), (TRGB{50, 50, 50}));
    EXPECT_TRUE(r.params.TGA_GrayLevel);
    EXPECT_EQ(r.params.BitsPerSample, 8);
    EXPECT_EQ(r.params.SamplesPerPixel, 1);
}

TEST(TgaTest, SixteenBitPixelsAndColourMaps)
{
    Bytes b = Header(2, 16, 1, 1, 0);
    // All three channels hold 31, which widens to 248 + 7 = 255.
    b.u16(0x7FFF);
    Job r;
    // Five bits widen to eight by repeating their high bits: white is 255.
    EXPECT_EQ(GetPixel(Read(b.v, r), 0, 0), (TRGB{255, 255, 255}));
    // Set by the Read inside the check above, so these lines have to follow it. The value is bits
    // per channel, not per pixel.
    EXPECT_EQ(r.params.BitsPerSample, 5);
    EXPECT_EQ(r.params.SamplesPerPixel, 3);

    // A 16-bit colour map starting at index 2; indexes below it keep the 3-3-2 cube.
    Bytes m;
    // Map present, image type 1, first index 2, one entry of 16 bits, then a picture of 2 × 1 with
    // 8-bit indexes, top row first.
    m.u8(0).u8(1).u8(1).u16(2).u16(1).u8(16).u16(0).u16(0).u16(2).u16(1).u8(8).u8(0x20);
    m.u16(0x001F); // blue
    // The first pixel uses the one entry the file defines, the second an index below it.
    m.u8(2).u8(0);
    Job r2;
    const dib::Dib d = Read(m.v, r2);
    ASSERT_FALSE(r2.abort) << r2.error;
    // Low five bits are blue in a 16-bit entry, so this line also shows that the first member of
    // TRGB is blue.
    EXPECT_EQ(GetPixel(d, 0, 0), (TRGB{255, 0, 0}));
    EXPECT_EQ(GetPixel(d, 1, 0), (TRGB{60, 28, 28}));
    EXPECT_FALSE(r2.params.TGA_GrayLevel);
}

TEST(TgaTest, ExtensionAreaRoundTripAndDefaults)
{
    Job w;
    w.params.TGA_AspectRatio = 1.5;
    w.params.TGA_Gamma = 2.2;
    w.params.TGA_Author = "A. Painter";
    // Longer than the field can hold: it comes back cut to 40 characters.
    w.params.TGA_JobName = std::string(60, 'j');
    w.params.TGA_Background = TRGB{1, 2, 3};
    w.params.TGA_Date = 45000.5; // 15 March 2023, noon
    w.params.TGA_ImageID = "";
    const std::vector<uint8_t> file = Write(Gradient(4, 3), w);
    // The header announces one byte of image ID, and that byte, straight after the 18 header
    // bytes, is zero.
    EXPECT_EQ(file[0], 1);
    EXPECT_EQ(file[18], 0);
    Job r;
    Read(file, r);
    ASSERT_FALSE(r.abort) << r.error;
    EXPECT_DOUBLE_EQ(r.params.TGA_AspectRatio, 1.5);
    // The extension area keeps gamma and aspect ratio as quotients of two 16-bit integers; 2.2 and
    // 1.5 both have an exact one, such as 22 / 10 and 3 / 2.
    EXPECT_DOUBLE_EQ(r.params.TGA_Gamma, 2.2);
    EXPECT_EQ(r.params.TGA_Author, "A. Painter");
    EXPECT_EQ(r.params.TGA_JobName, std::string(40, 'j'));
    EXPECT_EQ(r.params.TGA_Background, (TRGB{1, 2, 3}));
    EXPECT_DOUBLE_EQ(r.params.TGA_Date, 45000.5);

    // 21 bytes in all, too few for the 26-byte footer that would lead to an extension area.
    Bytes plain = Header(2, 24, 1, 1, 0);
    plain.u8(1).u8(2).u8(3);
    Job d;
    // A leftover from an earlier read: the reader must replace it with the default rather than
    // keep it.
    d.params.TGA_Author = "old";
    Read(plain.v, d);
    EXPECT_EQ(d.params.TGA_Author, "");
    EXPECT_DOUBLE_EQ(d.params.TGA_AspectRatio, 1.0);
    EXPECT_DOUBLE_EQ(d.params.TGA_Gamma, 2.2);
    EXPECT_GT(d.params.TGA_Date, 45000.0);
}

TEST(TgaTest, RunLengthEncoding)
{
    std::vector<uint8_t> out;
    const std::vector<uint8_t> row = {'A', 'A', 'A', 'B', 'C', 'C'};
    TGAEncodeRow(row.data(), 6, 1, out);
    // A run packet is 0x80 + length - 1, so AAA gives 0x82 and CC 0x81. The lone B is a raw packet
    // of one, length byte 0.
    EXPECT_EQ(out, (std::vector<uint8_t>{0x82, 'A', 0x00, 'B', 0x81, 'C'}));
    std::vector<uint8_t> distinct(129);
    for (size_t i = 0; i < distinct.size(); ++i)
        distinct[i] = uint8_t(i);
    out.clear();
    TGAEncodeRow(distinct.data(), 129, 1, out);
    // A raw packet holds at most 128 pixels. The 129 distinct ones become length byte 127 with 128
    // values, then length byte 0 at index 129 with the last value.
    ASSERT_EQ(out.size(), 1u + 128 + 1 + 1);
    EXPECT_EQ(out[0], 127);
    EXPECT_EQ(out[129], 0);
    EXPECT_EQ(out[130], 128);
}

// Run-length rows coded straight into a memory stream's own bytes make the
// file that goes through Write, also behind other bytes, and stay inside
// the room they ask for; written over a longer file's start, the rest of
// the old file stays as it was.
TEST(TgaTest, RowsCodedInPlaceMakeTheFileWrittenThroughWrite)
{
    // Behind `lead` the new file is appended; `old` is overwritten from its start. Its size is far
    // above the largest picture here, 1000 × 7 × 3 = 21000 bytes of pixels.
    const std::vector<uint8_t> lead = {1, 2, 3}, old(200000, 0xC3);
    for (int width : {1, 33, 130, 401, 1000})
        for (const bool cells : {false, true})
            for (const std::vector<uint8_t>* before : {&lead, &old}) {
                SCOPED_TRACE(testing::Message() << "width " << width << (cells ? ", cells" : ", gradient")
                                                << ", behind " << before->size() << " bytes");
                const dib::Dib picture = cells ? FewColors(width, 7, kColors) : Gradient(width, 7);
                const auto files = FilesInEachStream(*before, before == &old, [&](TMemoryStream& s) {
                    Job w;
                    w.params.TGA_Compressed = true;
                    dib::Dib copy = picture;
                    WriteTGAStream(s, copy, w.params, w.progress);
                    // ASSERT returns from the lambda only, so the comparisons below run even after
                    // a failure here.
                    ASSERT_FALSE(w.abort) << w.error;
                });
                EXPECT_EQ(files[0], files[1]);
                EXPECT_EQ(files[0], files[2]);
                if (before == &lead) {
                    ASSERT_TRUE(std::equal(lead.begin(), lead.end(), files[1].begin()));
                    Job r;
                    // Skips the three lead bytes, so that the reader sees the TGA header at offset
                    // 0.
                    EXPECT_TRUE(SamePixels(picture, Read({files[1].begin() + 3, files[1].end()}, r)));
                    EXPECT_TRUE(r.params.TGA_Compressed);
                } else {
                    Job w;
                    w.params.TGA_Compressed = true;
                    const std::vector<uint8_t> alone = Write(picture, w);
                    // The writer must not cut the stream at the end of its own data.
                    ASSERT_EQ(files[1].size(), old.size());
                    // Makes sure there is a tail left to check; over an empty range all_of would
                    // pass.
                    ASSERT_LT(alone.size(), old.size());
                    EXPECT_TRUE(std::equal(alone.begin(), alone.end(), files[1].begin()));
                    EXPECT_TRUE(std::all_of(files[1].begin() + std::ptrdiff_t(alone.size()), files[1].end(),
                                            [](uint8_t b) { return b == 0xC3; }));
                }
            }
}

TEST(TgaTest, HostileFiles)
{
    Job bad;
    Read(Header(5, 24, 1, 1, 0).v, bad);
    EXPECT_TRUE(bad.abort);
    Job huge;
    // Would need more than 12 GB of pixels while the file ends after its header.
    Read(Header(2, 24, 65535, 65535, 0).v, huge);
    EXPECT_TRUE(huge.abort);
    Job none;
    Read(Header(2, 24, 0, 7, 0).v, none);
    EXPECT_TRUE(none.abort);

    Job w;
    w.params.BitsPerSample = 8;
    w.params.SamplesPerPixel = 1;
    const std::vector<uint8_t> good = Write(FewColors(13, 7, kColors), w);
    // A fixed seed and unsigned arithmetic, which wraps, give the same 300 damaged files in each
    // run.
    uint32_t seed = 777;
    for (int i = 0; i < 300; ++i) {
        // Starts from the good file again, so damage does not pile up: at most four bytes differ.
        std::vector<uint8_t> damaged = good;
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1103515245u + 12345u;
            damaged[(seed >> 8) % damaged.size()] = uint8_t(seed >> 24);
        }
        Job r;
        // No result is checked: a damaged file may still decode or may abort, and the test asks
        // only that the reader returns.
        Read(damaged, r);
    }
}

TEST(TgaTest, ImageIoLoadsAndSavesTgaByExtension)
{
    dib::Dib picture = Gradient(9, 4);
    TImageIO io;
    io.SetAttachedBitmap(&picture);
    const auto path = TempDir() / "io.tga";
    io.SaveToFile(path.string());
    ASSERT_FALSE(io.Aborting) << io.LastError;
    for (const char* name : {"io.tga", "io.win"}) {
        // The first name is the saved file itself, and copy_file fails when source and target are
        // the same file. The copy differs in extension only and must load as TGA too.
        if (std::string(name) != "io.tga")
            std::filesystem::copy_file(path, TempDir() / name, std::filesystem::copy_options::overwrite_existing);
        dib::Dib back;
        TImageIO reader;
        reader.SetAttachedBitmap(&back);
        reader.LoadFromFile((TempDir() / name).string());
        ASSERT_FALSE(reader.Aborting) << reader.LastError;
        EXPECT_TRUE(SamePixels(picture, back));
    }
}

TEST(TgaTest, NetpbmFilesReadAsNetpbmReadsThem)
{
    std::string why;
    if (!HaveTools({"ppmtotga", "tgatoppm"}, why))
        GTEST_SKIP() << why;
    const auto dir = TempDir();
    // 131 pixels go past the 128 of one packet and end inside a byte at 1 bit per pixel.
    const auto few = dir / "tgafew.ppm", many = dir / "tgamany.ppm", mono = dir / "tgamono.ppm";
    WritePPM(few, FewColors(131, 5, kColors));
    WritePPM(many, Gradient(131, 5));
    WritePPM(mono, FewColors(131, 5, {{0, 0, 0}, {255, 255, 255}}));
    struct Case {
        const char* options;
        std::filesystem::path source;
    };
    // Each source fits its option, a few colours for the map and black and white for mono, so the
    // TGA loses nothing and can be compared with the source.
    const Case cases[] = {{"-rgb", many}, {"-rgb -norle", many}, {"-cmap", few},
                          {"-cmap -norle", few}, {"-mono", mono}, {"-mono -norle", mono}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const auto tga = dir / "netpbm.tga";
        ASSERT_EQ(Shell(FindTool("ppmtotga") + " " + c.options + " " + c.source.string() + " > " + tga.string()), 0);
        Job r;
        const dib::Dib ours = Read(ReadFile(tga), r);
        ASSERT_FALSE(r.abort) << r.error;
        EXPECT_TRUE(SamePixels(ours, *ReadPNM(c.source)));
        // ImageMagick 6.9 takes every TGA as top row first, so netpbm's
        // bottom-up files are checked against netpbm's own decoder.
        const auto decoded = TempDir() / "netpbm-tga.ppm";
        ASSERT_EQ(Shell(FindTool("tgatoppm") + " " + tga.string() + " > " + decoded.string()), 0);
        EXPECT_TRUE(SamePixels(ours, *ReadPNM(decoded)));
    }
}

TEST(TgaTest, FilesWeWriteReadRightByTgatoppmAndImageMagick)
{
    std::string why;
    if (!HaveTools({"tgatoppm", "convert"}, why))
        GTEST_SKIP() << why;
    const Variant variants[] = {{24, true, false, 0, 10}, {24, false, false, 0, 2}, {8, true, false, 8, 9},
                                {8, false, false, 8, 1}, {8, false, true, 8, 3}};
    for (const Variant& v : variants) {
        SCOPED_TRACE(testing::Message() << v.bits << " rle " << v.compressed << " grey " << v.grey);
        const dib::Dib picture =
            v.colors ? FewColors(70, 9, std::vector<TRGB>(kColors.begin(), kColors.begin() + v.colors))
                     : Gradient(70, 9);
        Job w;
        w.params.BitsPerSample = v.bits;
        w.params.SamplesPerPixel = v.bits == 24 ? 3 : 1;
        w.params.TGA_Compressed = v.compressed;
        w.params.TGA_GrayLevel = v.grey;
        const auto tga = TempDir() / "ours.tga", ppm = TempDir() / "ours-tga.ppm";
        WriteFile(tga, Write(picture, w));
        // Built with the formula the writer must follow, over the whole picture, as the outside
        // decoders see only the greyed pixels.
        dib::Dib expected = picture;
        if (v.grey)
            for (int y = 0; y < expected.Height(); ++y)
                for (int x = 0; x < expected.Width(); ++x)
                    SetPixel(expected, x, y, Grey(GetPixel(picture, x, y)));
        ASSERT_EQ(Shell(FindTool("tgatoppm") + " " + tga.string() + " > " + ppm.string()), 0);
        const auto netpbm = ReadPNM(ppm);
        ASSERT_TRUE(netpbm.has_value());
        EXPECT_TRUE(SamePixels(expected, *netpbm));
        // As ImageMagick 6.9 assumes the top row first, this check also ties the writer to that
        // row order.
        const auto magick = MagickDecode(tga);
        ASSERT_TRUE(magick.has_value());
        EXPECT_TRUE(SamePixels(expected, *magick));
    }
}
