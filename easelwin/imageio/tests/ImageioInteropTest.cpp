// Cross-checks with tools nobody here wrote: pictures that ImageMagick and
// netpbm write decode to the pixels ImageMagick decodes, and pictures we
// write are read right by ImageMagick and netpbm and pass pngcheck.
#include "Imageio.h"
#include "ImageioTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace imageio;
namespace fs = std::filesystem;
using iotest::Capture;
using iotest::FindTool;


namespace {

// Quotes a path for the shell, so that spaces in it do not split the argument. The path itself
// must hold no single quote.
std::string Q(const fs::path& p)
{
    return "'" + p.string() + "'";
}

// Reads a binary PPM (P6, maxval 255) into a 24-bit picture.
bool ReadPPM(const std::vector<uint8_t>& data, dib::Dib& out)
{
    // The tokeniser and the pixel loop share this position. After the fourth token it stands on
    // the first byte of the first pixel.
    size_t pos = 0;
    auto token = [&]() -> std::string {
        std::string t;
        while (pos < data.size()) {
            const char c = char(data[pos]);
            if (c == '#') {
                while (pos < data.size() && data[pos] != '\n')
                    ++pos;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos;
                // Exactly one whitespace byte is consumed after a token. Skipping more would eat
                // pixel data, since a first sample of 10 or 32 looks like whitespace too.
                if (!t.empty())
                    return t;
            } else {
                t += c;
                ++pos;
            }
        }
        return t;
    };
    if (token() != "P6")
        return false;
    // The three declarators are evaluated from left to right, so width, height and maximum are
    // taken in the order the header gives them.
    const int w = std::stoi(token()), h = std::stoi(token()), max = std::stoi(token());
    // The length is checked before any pixel is read, as the loop below indexes without checks. A
    // 45 by 30 picture needs 4050 bytes after the header.
    if (max != 255 || data.size() < pos + size_t(w) * h * 3 || !out.Create(w, h, 24))
        return false;
    // PPM stores red, green, blue from the top row down, while TRGB is filled blue first, so the
    // three bytes are taken in reverse.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, pos += 3)
            iotest::SetPixel(out, x, y, TRGB{data[pos + 2], data[pos + 1], data[pos]});
    return true;
}

// The counterpart of ReadPPM. The line break after 255 is the single whitespace byte that ends the
// header, and the samples follow it at once.
void WritePPM(const dib::Dib& picture, const fs::path& file)
{
    std::string head = "P6\n" + std::to_string(picture.Width()) + " " + std::to_string(picture.Height()) + "\n255\n";
    std::vector<uint8_t> data(head.begin(), head.end());
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const TRGB c = iotest::GetPixel(picture, x, y);
            data.insert(data.end(), {c.r, c.g, c.b});
        }
    iotest::WriteFile(file, data);
}

class Interop : public ::testing::Test {
protected:
    // A skip in SetUp returns from here and keeps the test body from running, so the tests can
    // rely on a usable convert_ and an existing dir_.
    void SetUp() override
    {
        convert_ = FindTool("convert-im6.q16");
        if (convert_.empty())
            convert_ = FindTool("magick");
        if (convert_.empty())
            convert_ = FindTool("convert");
        if (convert_.empty())
            GTEST_SKIP() << "ImageMagick is not installed: interoperability not checked";
        dir_ = iotest::TempDir() / "interop";
        fs::create_directories(dir_);
    }

    // The pixels ImageMagick decodes from `file`.
    bool MagickPixels(const fs::path& file, dib::Dib& out)
    {
        // Every call uses the same scratch file. Removing it first keeps a failed conversion from
        // leaving the previous picture to be compared in its place.
        const fs::path ppm = dir_ / "magick.ppm";
        fs::remove(ppm);
        // The depth of 8 gives the maximum value of 255 that ReadPPM insists on, whatever the
        // depth of the source file.
        if (iotest::Run(convert_ + " " + Q(file) + " -depth 8 -type TrueColor ppm:" + Q(ppm)) != 0)
            return false;
        return ReadPPM(iotest::ReadFile(ppm), out);
    }

    // The pixels our reader decodes from `file`.
    bool OurPixels(const fs::path& file, dib::Dib& out, TImageIO& io)
    {
        // The caller supplies the I/O object so that it can still print LastError after a failure.
        // The picture must stay alive as long as that object uses it.
        io.SetAttachedBitmap(&out);
        io.LoadFromFile(file.string());
        return !io.Aborting;
    }

    std::string convert_;
    fs::path dir_;
};

// The width of 45 leaves partly filled row ends: 135 bytes at 24 bits, 22 and a half at 4 bits, 5
// bits over at 1 bit. The lower half is made of blocks 5 wide and 3 high, giving short runs for
// the RLE variants. For example, x=7, y=16 gives 1 + 5 = 6, an even sum, so that pixel gets the
// second colour.
dib::Dib Reference()
{
    // Photo-like top half, a few flat colours below, an odd width.
    dib::Dib d = iotest::Gradient(45, 30);
    for (int y = 15; y < 30; ++y)
        for (int x = 0; x < 45; ++x)
            iotest::SetPixel(d, x, y, (x / 5 + y / 3) % 2 ? TRGB{255, 255, 255} : TRGB{10, 200, 30});
    return d;
}

} // namespace

TEST_F(Interop, FilesOthersWriteDecodeAsImageMagickDecodesThem)
{
    const dib::Dib reference = Reference();
    const fs::path ppm = dir_ / "reference.ppm";
    WritePPM(reference, ppm);
    const bool netpbm = !FindTool("ppmtobmp").empty() && !FindTool("pnmtopng").empty();
    if (!netpbm)
        std::printf("netpbm is not installed: its variants are not checked\n");

    // The output path depends on the name, so a command carries the placeholder %o, which the loop
    // below fills in.
    struct Variant {
        const char* name;
        std::string command; // makes `out` from `in`
        bool needsNetpbm;
    };
    const std::string in = Q(ppm);
    auto im = [&](const std::string& args, const std::string& out) { return convert_ + " " + in + " " + args + " " + out; };
    // The list crosses header versions, bit depths, palettes, RLE, bit fields and interlacing, so
    // that one picture reaches many decoding paths. Rows marked true run only when netpbm was
    // found.
    std::vector<Variant> variants = {
        {"im.bmp", im("", "BMP:%o"), false},
        {"im3.bmp", im("", "BMP3:%o"), false},
        {"im2.bmp", im("", "BMP2:%o"), false},
        {"im8.bmp", im("-colors 200 -type Palette", "BMP3:%o"), false},
        {"imrle8.bmp", im("-colors 200 -type Palette -compress RLE", "BMP3:%o"), false},
        {"im4.bmp", im("-colors 16 -type Palette", "BMP3:%o"), false},
        {"im1.bmp", im("-threshold 50% -type Bilevel", "BMP3:%o"), false},
        {"im565.bmp", im("-define bmp:subtype=RGB565", "BMP:%o"), false},
        {"im24.png", im("", "PNG24:%o"), false},
        {"im48.png", im("-depth 16", "PNG48:%o"), false},
        {"im8.png", im("-colors 200", "PNG8:%o"), false},
        {"grey1.png", im("-colorspace Gray -threshold 50% -depth 1", "PNG:%o"), false},
        {"grey2.png", im("-colorspace Gray -depth 2", "PNG:%o"), false},
        {"grey4.png", im("-colorspace Gray -depth 4", "PNG:%o"), false},
        {"grey8.png", im("-colorspace Gray -depth 8", "PNG:%o"), false},
        {"grey16.png", im("-colorspace Gray -depth 16", "PNG:%o"), false},
        {"imlace.png", im("-interlace PNG", "PNG24:%o"), false},
        {"os2.bmp", "ppmtobmp -os2 " + in + " > %o", true},
        {"win.bmp", "ppmtobmp -windows " + in + " > %o", true},
        {"win8.bmp", "pnmquant 100 " + in + " | ppmtobmp -windows -bpp 8 > %o", true},
        {"win4.bmp", "pnmquant 16 " + in + " | ppmtobmp -windows -bpp 4 > %o", true},
        {"os2_1.bmp", "ppmtopgm " + in + " | pgmtopbm | ppmtobmp -os2 -bpp 1 > %o", true},
        {"pnm.png", "pnmtopng " + in + " > %o", true},
        {"pnmlace.png", "pnmtopng -interlace " + in + " > %o", true},
        {"pnmpal.png", "pnmquant 50 " + in + " | pnmtopng -palette=/dev/null > %o 2>/dev/null || pnmquant 50 " + in + " | pnmtopng > %o", true},
        {"pnmgrey.png", "ppmtopgm " + in + " | pnmtopng > %o", true},
    };
    for (const Variant& v : variants) {
        if (v.needsNetpbm && !netpbm)
            continue;
        SCOPED_TRACE(v.name);
        const fs::path out = dir_ / v.name;
        std::string command = v.command;
        // Every %o is replaced, because the pnmpal.png command names its output twice. The search
        // restarts at the beginning each time, so it ends only if the path itself contains no %o.
        // A prefix such as BMP3: joins the quoted path into one shell argument.
        for (size_t at; (at = command.find("%o")) != std::string::npos;)
            command.replace(at, 2, Q(out));
        // An installed tool may lack an option, which skips that variant and not the test. The
        // exit status alone is not enough: a pipeline reports its last stage, and the redirection
        // creates the file even when nothing is written to it.
        if (iotest::Run(command) != 0 || !fs::exists(out) || fs::file_size(out) == 0) {
            std::printf("could not make %s; skipped\n", v.name);
            continue;
        }
        dib::Dib theirs, ours;
        // From here on the file exists, so a failure to decode it is a real one and ends the whole
        // test, not just this variant.
        ASSERT_TRUE(MagickPixels(out, theirs));
        TImageIO io;
        ASSERT_TRUE(OurPixels(out, ours, io)) << io.LastError;
        // 16-bit samples are cut to their high byte; ImageMagick divides by
        // 257, which can differ by one.
        const bool sixteen = std::string(v.name).find("16") != std::string::npos;
        // Only grey16.png has 16 in its name and gets the tolerance. A sample of 511 shows why:
        // its high byte is 1, but 511 / 257 is nearly 2. The 48-bit file needs none, since samples
        // widened from 8 bits are multiples of 257 and both methods agree.
        EXPECT_TRUE(iotest::SamePixels(ours, theirs, sixteen ? 1 : 0)) << iotest::FirstDifference(ours, theirs);
    }
}

TEST_F(Interop, FilesWeWriteAreReadRightByOthers)
{
    const dib::Dib reference = Reference();
    const bool netpbm = !FindTool("bmptopnm").empty() && !FindTool("ppmtoppm").empty();
    const std::string pngcheck = FindTool("pngcheck");
    if (pngcheck.empty())
        std::printf("pngcheck is not installed: our PNG files are not checked by it\n");

    // The pixel depth is bits times samples: 8 and 3 make 24-bit colour, while one sample of 8, 4
    // or 1 bits makes a palette picture. The PNG rows put zero in the BMP fields.
    struct Variant {
        const char* name;
        int bits, samples;
        uint8_t bmpVersion, bmpCompression;
        bool interlaced;
    };
    const Variant variants[] = {
        {"we24.bmp", 8, 3, ioBMP_BM3, ioBMP_UNCOMPRESSED, false},
        {"we8.bmp", 8, 1, ioBMP_BM3, ioBMP_UNCOMPRESSED, false},
        {"we4.bmp", 4, 1, ioBMP_BM3, ioBMP_UNCOMPRESSED, false},
        {"we1.bmp", 1, 1, ioBMP_BM3, ioBMP_UNCOMPRESSED, false},
        {"werle8.bmp", 8, 1, ioBMP_BM3, ioBMP_RLE, false},
        {"werle4.bmp", 4, 1, ioBMP_BM3, ioBMP_RLE, false},
        {"weos2.bmp", 8, 3, ioBMP_BMOS2V1, ioBMP_UNCOMPRESSED, false},
        {"weos2_8.bmp", 8, 1, ioBMP_BMOS2V1, ioBMP_UNCOMPRESSED, false},
        {"weos2v2.bmp", 8, 3, ioBMP_BMOS2V2, ioBMP_UNCOMPRESSED, false},
        {"we24.png", 8, 3, 0, 0, false},
        {"welace.png", 8, 3, 0, 0, true},
        {"wepal.png", 8, 1, 0, 0, false},
        {"we1.png", 1, 1, 0, 0, true},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        // Each variant starts from a fresh copy and a fresh I/O object, so neither reduced colours
        // nor parameters carry over from the one before.
        dib::Dib picture = reference;
        TImageIO io;
        io.SetAttachedBitmap(&picture);
        io.Params.BitsPerSample = v.bits;
        io.Params.SamplesPerPixel = v.samples;
        io.Params.BMP_Version = v.bmpVersion;
        io.Params.BMP_Compression = v.bmpCompression;
        io.Params.PNG_Interlaced = v.interlaced;
        io.Params.PNG_Background = {255, 255, 255};
        const fs::path out = dir_ / v.name;
        io.SaveToFile(out.string());
        // The object reports failure through Aborting, not by a return value, so it is checked
        // before the file is used.
        ASSERT_FALSE(io.Aborting) << io.LastError;

        dib::Dib ours, theirs;
        TImageIO reader;
        ASSERT_TRUE(OurPixels(out, ours, reader)) << reader.LastError;
        ASSERT_TRUE(MagickPixels(out, theirs));
        // The two decoders are compared with each other and not with the reference, because saving
        // with a palette of 256, 16 or 2 colours may change the pixels.
        EXPECT_TRUE(iotest::SamePixels(ours, theirs)) << iotest::FirstDifference(ours, theirs);
        const bool bmp = std::string(v.name).ends_with(".bmp");
        // bmptopnm does not read 64-byte OS/2 2.x headers (it finds height 0),
        // whoever wrote them; ImageMagick above does.
        if (bmp && netpbm && v.bmpCompression == ioBMP_UNCOMPRESSED && v.bmpVersion != ioBMP_BMOS2V2) {
            const fs::path ppm = dir_ / "netpbm.ppm";
            // bmptopnm can produce a bitmap or grey format for simple palettes. ppmtoppm turns
            // those into the P6 form, the only one ReadPPM accepts.
            ASSERT_EQ(iotest::Run("bmptopnm " + Q(out) + " | ppmtoppm > " + Q(ppm)), 0);
            dib::Dib viaNetpbm;
            ASSERT_TRUE(ReadPPM(iotest::ReadFile(ppm), viaNetpbm));
            EXPECT_TRUE(iotest::SamePixels(ours, viaNetpbm)) << iotest::FirstDifference(ours, viaNetpbm);
        }
        if (!bmp && !pngcheck.empty()) {
            // The second run, without the quiet option, happens only when the check fails, to put
            // the full report into the message.
            EXPECT_EQ(iotest::Run(pngcheck + " -q " + Q(out)), 0) << Capture(pngcheck + " " + Q(out));
        }
    }
}

#ifdef IMAGEIO_TOOL
// Built only when IMAGEIO_TOOL is defined; it holds the command that starts the tool. The test
// goes through the command line, so exit codes and printed names are part of what it holds fixed.
TEST_F(Interop, ToolConvertsWithNamedParametersAndDumpsPixels)
{
    const dib::Dib reference = Reference();
    const fs::path ppm = dir_ / "tool-in.ppm";
    WritePPM(reference, ppm);
    const fs::path png = dir_ / "tool-in.png";
    // The PNG24 prefix fixes the input as full colour, so the palette in the output comes from the
    // tool's own parameters.
    ASSERT_EQ(iotest::Run(convert_ + " " + Q(ppm) + " PNG24:" + Q(png)), 0);
    const std::string tool = IMAGEIO_TOOL;
    const fs::path bmp = dir_ / "tool-out.bmp";
    ASSERT_EQ(iotest::Run(tool + " convert " + Q(png) + " " + Q(bmp) + " SamplesPerPixel=1 BMP_Compression=1"), 0);
    // The values are read back from the saved file by a second process, which shows that they
    // reached the file and not just the parameters in memory.
    const std::string info = Capture(tool + " info " + Q(bmp));
    EXPECT_NE(info.find("BMP_Compression=1"), std::string::npos) << info;
    EXPECT_NE(info.find("BitsPerSample=8"), std::string::npos) << info;
    EXPECT_NE(info.find("Format=Windows Bitmap (BMP) ver.3"), std::string::npos) << info;

    const fs::path raw = dir_ / "tool-raw.ppm";
    ASSERT_EQ(iotest::Run(tool + " raw " + Q(bmp) + " " + Q(raw)), 0);
    dib::Dib dumped, theirs;
    ASSERT_TRUE(ReadPPM(iotest::ReadFile(raw), dumped));
    // ImageMagick decodes the converted BMP, not the PNG it came from, since the single sample per
    // pixel may have changed the colours.
    ASSERT_TRUE(MagickPixels(bmp, theirs));
    EXPECT_TRUE(iotest::SamePixels(dumped, theirs)) << iotest::FirstDifference(dumped, theirs);

    // An unknown parameter name and a missing input must both give a nonzero exit code, so that
    // scripts can notice them.
    EXPECT_NE(iotest::Run(tool + " convert " + Q(png) + " " + Q(dir_ / "x.bmp") + " NoSuchName=1"), 0);
    EXPECT_NE(iotest::Run(tool + " info " + Q(dir_ / "missing.png")), 0);
}
#endif
