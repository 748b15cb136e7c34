// Two-colour pictures keep their colours: a 1-bit file whose palette is not
// black and white (ImageMagick writes red on white that way) reads in its
// colours, shows them once it is 24-bit, and keeps them when it is written
// at 1 bit again.
#include "ImageioTestUtil.h"
#include "Ieutils.h"
#include "PnmTestUtil.h"
#include "TiffTestUtil.h"

#include <gtest/gtest.h>

using namespace imageio;
using namespace iotest;
using codectest::InstalledCodecs;

namespace {

std::string Fixture(const std::string& name)
{
    return std::string(TEST_DATA_DIR) + "/" + name;
}

// The fixtures: 13 × 5, white with a red rectangle from (2, 1) to (6, 3).
// ImageMagick reads a 1-bit PCX as black and white whatever its palette, so
// that file is compared with netpbm's reader, which takes the palette.
struct OneBitFile {
    const char* name;
    const char* tool;
};
const OneBitFile kFiles[] = {{"red-on-white-1bit.png", "convert"},
                             {"red-on-white-1bit.bmp", "convert"},
                             {"red-on-white-1bit.tif", "convert"},
                             {"red-on-white-1bit.pcx", "pcxtoppm"}};

constexpr TRGB kRed{0, 0, 255}, kWhite{255, 255, 255};

dib::Dib Load(const std::string& path, TImageIO& io)
{
    dib::Dib picture;
    io.SetAttachedBitmap(&picture);
    io.LoadFromFile(path);
    io.SetAttachedBitmap(nullptr);
    return picture;
}

std::optional<dib::Dib> Reference(const OneBitFile& f, const std::string& path)
{
    if (std::string(f.tool) == "convert")
        return MagickDecode(path);
    const std::filesystem::path out = TempDir() / (std::string(f.name) + ".ppm");
    if (FindTool("pcxtoppm").empty() || iotest::Run("pcxtoppm '" + path + "' > '" + out.string() + "'") != 0)
        return std::nullopt;
    return ReadPNM(out);
}

void ExpectRedOnWhite(const dib::Dib& picture)
{
    ASSERT_EQ(picture.Width(), 13);
    ASSERT_EQ(picture.Height(), 5);
    EXPECT_EQ(GetPixel(picture, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(picture, 2, 1), kRed);
    EXPECT_EQ(GetPixel(picture, 6, 3), kRed);
    EXPECT_EQ(GetPixel(picture, 7, 3), kWhite);
    EXPECT_EQ(GetPixel(picture, 12, 4), kWhite);
}

TEST_F(InstalledCodecs, OneBitFilesReadInTheirPaletteColours)
{
    for (const OneBitFile& f : kFiles) {
        SCOPED_TRACE(f.name);
        TImageIO io;
        const dib::Dib picture = Load(Fixture(f.name), io);
        ASSERT_FALSE(io.Aborting) << io.LastError;
        EXPECT_EQ(picture.Bits(), 1);
        dib::Dib full;
        ASSERT_TRUE(IECopyTo24(picture, full));
        ExpectRedOnWhite(full);
        const auto reference = Reference(f, Fixture(f.name));
        if (!reference) {
            std::printf("  (%s is not installed: compared with the expected colours only)\n", f.tool);
            continue;
        }
        EXPECT_TRUE(SamePixels(full, *reference)) << FirstDifference(full, *reference);
    }
}

TEST_F(InstalledCodecs, OneBitPicturesWrittenAtOneBitKeepTheirColours)
{
    for (const char* ext : {".png", ".bmp", ".tif", ".pcx", ".gif"}) {
        SCOPED_TRACE(ext);
        TImageIO in;
        dib::Dib picture = Load(Fixture("red-on-white-1bit.png"), in);
        ASSERT_FALSE(in.Aborting) << in.LastError;
        TImageIO out;
        out.Params.Assign(in.Params);
        out.Params.BitsPerSample = 1;
        out.Params.SamplesPerPixel = 1;
        out.SetAttachedBitmap(&picture);
        const std::string path = (TempDir() / (std::string("one-bit") + ext)).string();
        out.SaveToFile(path);
        ASSERT_FALSE(out.Aborting) << out.LastError;

        TImageIO back;
        const dib::Dib read = Load(path, back);
        ASSERT_FALSE(back.Aborting) << back.LastError;
        // A GIF of two colours other than black and white reads as 24 bits.
        EXPECT_EQ(read.Bits(), std::string(ext) == ".gif" ? 24 : 1);
        dib::Dib full;
        ASSERT_TRUE(IECopyTo24(read, full));
        ExpectRedOnWhite(full);
        // Other programs see the colours too (a 1-bit PCX they would not).
        if (std::string(ext) != ".pcx" && !FindTool("convert").empty()) {
            const auto magick = MagickDecode(path);
            ASSERT_TRUE(magick.has_value()) << "ImageMagick cannot read " << path;
            EXPECT_TRUE(SamePixels(full, *magick)) << FirstDifference(full, *magick);
        }
    }
}

// The tool's raw output of a coloured 1-bit picture is in its colours
// (black-and-white pictures stay PBM).
TEST(OneBitColors, ToolWritesTheColoursRaw)
{
    const std::filesystem::path out = TempDir() / "one-bit-raw.ppm";
    ASSERT_EQ(iotest::Run(std::string(IMAGEIO_TOOL) + " raw '" + Fixture("red-on-white-1bit.bmp") + "' '" + out.string() + "'"),
              0);
    const auto raw = ReadPNM(out);
    ASSERT_TRUE(raw.has_value());
    ExpectRedOnWhite(*raw);
}

// A black-and-white file stored white first reads with 0 as black, so that
// the writers' black-and-white forms are unchanged.
TEST(OneBitColors, TwoColoursKeepTheDarkerAtZero)
{
    dib::Dib picture;
    ASSERT_TRUE(picture.Create(8, 1, 1));
    picture.Row(0)[0] = 0x0F;
    IESetTwoColors(picture, kWhite, TRGB{0, 0, 0});
    EXPECT_EQ(picture.Row(0)[0], 0xF0);
    TRGB zero, one;
    IEGetTwoColors(picture, zero, one);
    EXPECT_EQ(zero, (TRGB{0, 0, 0}));
    EXPECT_EQ(one, kWhite);
}

} // namespace
