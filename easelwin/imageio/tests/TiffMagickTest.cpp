// TIFF files checked against ImageMagick (libtiff underneath): what we write
// it reads right, and what it writes we read right.
#include "Tiffilt.h"
#include "TiffTestUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace imageio;
using namespace codectest;

namespace {

// Passes pictures between the codec and command-line tools as files, then compares both decodings
// as flat r, g, b vectors. Spit and WritePpm make the inputs, Shell runs the tools, and MagickRgb
// and OurRgb give the two sides of the comparison. The TiffMagick fixture skips the tests without
// convert and removes the files whose names came from Temp. A file has to be closed before a tool
// opens it.
bool Shell(const std::string& cmd)
{
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> Slurp(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Spit(const std::string& name, const std::vector<uint8_t>& data)
{
    // The stream is a temporary, closed at the end of this statement, so the data is on disk
    // before a tool is started on it.
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// ImageMagick's own decoding of image `index` as r, g, b bytes.
std::vector<uint8_t> MagickRgb(const std::string& file, int index = 0)
{
    // This file is not registered with the fixture, so it is removed below once its bytes are in
    // memory.
    const std::string out = file + ".rgb";
    // The number in brackets picks the page, from 0. A failed conversion returns no bytes, which
    // then fails the comparison with a real picture.
    if (!Shell("convert '" + file + "[" + std::to_string(index) + "]' -depth 8 rgb:'" + out + "'"))
        return {};
    auto v = Slurp(out);
    std::remove(out.c_str());
    return v;
}

// Top row first and three bytes a pixel without padding, the layout of ImageMagick's rgb: output,
// so whole vectors can be compared.
std::vector<uint8_t> OurRgb(const dib::Dib& d)
{
    std::vector<uint8_t> v;
    for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x) {
            const TRGB c = PixelRGB(d, x, y);
            v.insert(v.end(), {c.r, c.g, c.b});
        }
    return v;
}

// A binary PPM (or, for a 1-bit picture, PBM) for ImageMagick to start from.
void WritePpm(const std::string& name, const dib::Dib& d)
{
    const bool pbm = d.Bits() == 1;
    // PBM has no line for the largest value, so "255" goes into the PPM header only.
    std::string head = std::string(pbm ? "P4\n" : "P6\n") + std::to_string(d.Width()) + " "
                       + std::to_string(d.Height()) + (pbm ? "\n" : "\n255\n");
    std::vector<uint8_t> data(head.begin(), head.end());
    if (pbm) {
        // Rows are whole bytes: 700 pixels take (700 + 7) / 8 = 88, the last of them half used.
        for (int y = 0; y < d.Height(); ++y)
            for (int i = 0; i < (d.Width() + 7) / 8; ++i)
                data.push_back(uint8_t(~d.ViewRow(y)[i])); // PBM: 1 is black
    } else {
        auto rgb = OurRgb(d);
        data.insert(data.end(), rgb.begin(), rgb.end());
    }
    Spit(name, data);
}

// A picture of exactly `colours` colours in bands.
dib::Dib FewColours(int w, int h, int colours)
{
    dib::Dib d;
    d.Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Bands are 5 pixels wide and shift by one colour every 3 rows. The picture must be
            // large enough for k to reach all its values.
            const int k = (x / 5 + y / 3) % colours;
            uint8_t* p = d.ViewRow(y) + x * 3;
            // Keeps the colours apart: k * 19 stays below 256 up to k = 13. The third byte may
            // wrap, as 7 * 37 = 259 becomes 3, without making two colours equal.
            p[0] = uint8_t(k * 19);
            p[1] = uint8_t(255 - k * 11);
            p[2] = uint8_t(k * 37);
        }
    return d;
}

// A skip in SetUp keeps the test body from running, but TearDown still runs, then with an empty
// list.
class TiffMagick : public testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveTool("convert"))
            GTEST_SKIP() << "ImageMagick's convert is not installed; TIFF cross-checks skipped";
    }
    void TearDown() override
    {
        for (const auto& f : files_)
            std::remove(f.c_str());
    }
    std::string Temp(const std::string& name)
    {
        // Registered before the file exists, so a test that stops halfway is cleaned up too;
        // removing a name that was never created does no harm.
        files_.push_back(TempPath(name));
        return files_.back();
    }
    std::vector<std::string> files_;
};

TEST_F(TiffMagick, ReadsEveryCompressionWeWrite)
{
    struct W {
        const char* name;
        TIOTIFFCompression c;
        bool oneBit;
        TIOTIFFPhotometInterpret ph;
    };
    // The strings double as file names, so each has to be unique within the table.
    const W cases[] = {{"none", ioTIFF_UNCOMPRESSED, false, ioTIFF_RGB}, {"lzw", ioTIFF_LZW, false, ioTIFF_RGB},
                       {"packbits", ioTIFF_PACKBITS, false, ioTIFF_RGB}, {"cmyk_lzw", ioTIFF_LZW, false, ioTIFF_CMYK},
                       {"bw_none", ioTIFF_UNCOMPRESSED, true, ioTIFF_RGB}, {"bw_lzw", ioTIFF_LZW, true, ioTIFF_RGB},
                       {"bw_packbits", ioTIFF_PACKBITS, true, ioTIFF_RGB}, {"mh", ioTIFF_CCITT1D, true, ioTIFF_RGB},
                       {"g3", ioTIFF_G3FAX1D, true, ioTIFF_RGB}, {"g32d", ioTIFF_G3FAX2D, true, ioTIFF_RGB},
                       {"g4", ioTIFF_G4FAX, true, ioTIFF_RGB}};
    for (const auto& c : cases) {
        dib::Dib pic = c.oneBit ? Picture1(1000, 23) : Picture24(61, 19);
        TIOParamsVals p = CodecParams();
        p.TIFF_Compression = c.c;
        p.TIFF_PhotometInterpret = c.ph;
        p.BitsPerSample = c.oneBit ? 1 : 8;
        p.SamplesPerPixel = c.oneBit ? 1 : 3;
        const std::string name = Temp(std::string(c.name) + ".tif");
        TFileStream f;
        ASSERT_TRUE(f.Open(name, TFileStream::Mode::Create));
        Progress pr;
        TIFFWriteStream(f, false, pic, p, pr.rec);
        // Closed here because convert opens the file by name on the next line.
        f.Close();
        auto theirs = MagickRgb(name);
        // Tells a file convert could not read from one it read differently.
        ASSERT_FALSE(theirs.empty()) << c.name;
        if (c.ph == ioTIFF_CMYK) {
            // CMYK goes through ImageMagick's own conversion: near, not equal.
            auto ours = OurRgb(pic);
            ASSERT_EQ(theirs.size(), ours.size());
            int worst = 0;
            for (size_t i = 0; i < ours.size(); ++i)
                worst = std::max(worst, std::abs(int(ours[i]) - int(theirs[i])));
            EXPECT_LE(worst, 2) << c.name;
        } else {
            EXPECT_EQ(theirs, OurRgb(pic)) << c.name;
        }
    }
}

TEST_F(TiffMagick, ReadsWhatImageMagickWrites)
{
    const std::string rgb = Temp("src.ppm"), few = Temp("few.ppm"), bw = Temp("bw.pbm");
    WritePpm(rgb, Picture24(83, 29));
    // 13 colours fit the 16 entries of the 4-bit palette case.
    WritePpm(few, FewColours(83, 29, 13));
    WritePpm(bw, Picture1(700, 29));
    struct R {
        const char* name;
        const char* options;
    };
    const R cases[] = {
        {"none", "-compress None"},
        {"lzw", "-compress LZW"},
        {"lzw_predictor", "-compress LZW -define tiff:predictor=2"},
        {"packbits", "-compress RLE"},
        {"big_endian", "-compress LZW -endian MSB"},
        {"strips", "-compress None -define tiff:rows-per-strip=4"},
        {"grey", "-colorspace Gray -compress None"},
        {"grey_lzw", "-colorspace Gray -compress LZW -define tiff:predictor=2"},
        {"zip", "-compress Zip"},
        {"zip_predictor", "-compress Zip -define tiff:predictor=2"},
        {"sixteen_bits", "-depth 16 -compress None"},
        {"sixteen_bits_lzw", "-depth 16 -compress LZW -define tiff:predictor=2"},
        {"sixteen_bits_zip_big", "-depth 16 -compress Zip -endian MSB"},
        {"grey_sixteen_bits", "-colorspace Gray -depth 8 -depth 16 -compress RLE"},
        {"palette", "-type Palette -compress RLE"},
        {"palette_4bit", "-type Palette -depth 4 -compress None"},
        {"bilevel", "-compress None"},
        {"bilevel_packbits", "-compress RLE"},
        {"g3", "-compress Fax"},
        {"g3_2d", "-compress Fax -define tiff:group3-options=1"},
        {"g3_fill", "-compress Fax -define tiff:group3-options=4"},
        {"g4", "-compress Group4"},
        {"g4_msb", "-compress Group4 -define tiff:fill-order=msb"},
        {"g4_big", "-compress Group4 -endian MSB"},
    };
    for (const auto& c : cases) {
        const std::string name = Temp(std::string(c.name) + ".tif");
        const std::string opts = c.options;
        // The name takes part in the choice: a prefix "palette" selects the few-colour source and
        // "bilevel" the 1-bit one. Fax and Group 4 code black and white only, so their options
        // select the 1-bit source as well. Renaming a case can change what it tests.
        const std::string& src = std::string(c.name).rfind("palette", 0) == 0 ? few
                                 : opts.find("Fax") != std::string::npos || opts.find("Group4") != std::string::npos
                                         || std::string(c.name).rfind("bilevel", 0) == 0
                                     ? bw
                                     : rgb;
        ASSERT_TRUE(Shell("convert '" + src + "' " + opts + " '" + name + "'")) << c.name;
        TIOParamsVals p = CodecParams();
        TFileStream f;
        ASSERT_TRUE(f.Open(name, TFileStream::Mode::Read));
        dib::Dib ours;
        Progress pr;
        int count = 0;
        TIFFReadStream(ours, f, count, &p, pr.rec, false);
        EXPECT_FALSE(pr.abort) << c.name << ": " << pr.error;
        // Compared with ImageMagick's decoding of the same TIFF and not with the source, since
        // options such as the grey ones change the pixels.
        EXPECT_EQ(OurRgb(ours), MagickRgb(name)) << c.name;
    }
}

// Forms ImageMagick does not write (two-dimensional group 3, fill order 2,
// fill bits, BlackIsZero fax data) made by libtiff's tiffcp.
TEST_F(TiffMagick, ReadsWhatTiffcpWrites)
{
    if (!HaveTool("tiffcp"))
        GTEST_SKIP() << "libtiff's tiffcp is not installed; those cross-checks skipped";
    const std::string bw = Temp("bw.pbm"), bwTif = Temp("bw.tif"), rgb = Temp("rgb.ppm"), rgbTif = Temp("rgb.tif");
    WritePpm(bw, Picture1(900, 31));
    WritePpm(rgb, Picture24(70, 20));
    // tiffcp takes only TIFF as input, so both sources are first turned into uncompressed TIFF
    // files.
    ASSERT_TRUE(Shell("convert '" + bw + "' -compress None '" + bwTif + "'"));
    ASSERT_TRUE(Shell("convert '" + rgb + "' -compress None '" + rgbTif + "'"));
    struct R {
        const char* name;
        const char* options;
        bool bilevel;
    };
    // Strip heights of 5 on 31 rows and 3 on 20 rows leave a short last strip, of 1 and 2 rows.
    const R cases[] = {
        {"g3_1d", "-c g3:1d", true},         {"g3_2d", "-c g3:2d", true},
        {"g3_2d_fill", "-c g3:2d:fill", true}, {"g3_1d_fill", "-c g3:1d:fill", true},
        {"g4_lsb", "-f lsb2msb -c g4", true}, {"g3_2d_lsb", "-f lsb2msb -c g3:2d", true},
        {"g4_big", "-B -c g4", true},         {"g4_strips", "-r 5 -c g4", true},
        {"packbits_bilevel", "-c packbits", true},
        {"lzw_predictor", "-c lzw:2", false}, {"lzw_big_strips", "-B -r 3 -c lzw", false},
        {"packbits", "-c packbits", false},
        {"zip_predictor", "-c zip:2", false}, {"planar", "-p separate -r 4", false},
        {"planar_lzw_predictor", "-p separate -c lzw:2", false},
    };
    for (const auto& c : cases) {
        const std::string name = Temp(std::string(c.name) + ".tif");
        ASSERT_TRUE(Shell(std::string("tiffcp ") + c.options + " '" + (c.bilevel ? bwTif : rgbTif) + "' '" + name + "'"))
            << c.name;
        TIOParamsVals p = CodecParams();
        TFileStream f;
        ASSERT_TRUE(f.Open(name, TFileStream::Mode::Read));
        dib::Dib ours;
        Progress pr;
        int count = 0;
        TIFFReadStream(ours, f, count, &p, pr.rec, false);
        EXPECT_FALSE(pr.abort) << c.name << ": " << pr.error;
        EXPECT_EQ(OurRgb(ours), MagickRgb(name)) << c.name;
    }
}

TEST_F(TiffMagick, MultiPageFiles)
{
    const std::string a = Temp("a.ppm"), b = Temp("b.ppm"), multi = Temp("multi.tif");
    WritePpm(a, Picture24(20, 10, 4));
    WritePpm(b, Picture24(30, 12, 5));
    ASSERT_TRUE(Shell("convert '" + a + "' '" + b + "' -compress LZW '" + multi + "'"));
    for (int i = 0; i < 2; ++i) {
        TIOParamsVals p = CodecParams();
        p.TIFF_ImageIndex = i;
        TFileStream f;
        ASSERT_TRUE(f.Open(multi, TFileStream::Mode::Read));
        dib::Dib ours;
        Progress pr;
        int count = 0;
        TIFFReadStream(ours, f, count, &p, pr.rec, false);
        // The total number of pages in the file, whichever page was asked for.
        EXPECT_EQ(count, 2);
        EXPECT_EQ(OurRgb(ours), MagickRgb(multi, i)) << i;
    }
    // A page we add, and a page we delete, as ImageMagick sees them.
    TIOParamsVals p = CodecParams();
    p.TIFF_ImageIndex = 1;
    p.TIFF_Compression = ioTIFF_PACKBITS;
    dib::Dib added = Picture24(9, 7, 6);
    Progress pr;
    // Goes in front of the page now at index 1, giving a, added, b; the result is the new total.
    EXPECT_EQ(_InsertTIFFIm(multi, added, p, pr.rec), 3);
    EXPECT_EQ(MagickRgb(multi, 1), OurRgb(added));
    // The result is the count before the deletion. What is left is added, b, so the added page
    // moves to index 0.
    EXPECT_EQ(_DeleteTIFFIm(multi, 0), 3);
    EXPECT_EQ(MagickRgb(multi, 0), OurRgb(added));
    std::vector<uint8_t> last = MagickRgb(multi, 1);
    // The size is enough to recognise page b, 30 × 12: the added page, 9 × 7, would give 189
    // bytes.
    EXPECT_EQ(last.size(), size_t(30 * 12 * 3));
}

} // namespace
