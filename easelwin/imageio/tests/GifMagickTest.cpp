// GIF files checked against ImageMagick: what we write it reads right, and
// what it writes (2 to 256 colours, interlaced, transparent, animated) we
// read right.
#include "Giffilter.h"
#include "TiffTestUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace imageio;
using namespace codectest;

namespace {

// True only when the shell ran the command and it exited with 0. Both output streams are thrown
// away, so callers that need text use Capture instead.
bool Shell(const std::string& cmd)
{
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

// Collects standard output only and ignores the exit status. If the pipe can't be opened the
// result is an empty string, which then fails the comparisons made on it.
std::string Capture(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        // fgets keeps the newline and splits lines longer than the buffer, so appending the pieces
        // restores the output exactly, final newline included.
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

// A file that can't be opened gives an empty vector, not an error.
std::vector<uint8_t> Slurp(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Has ImageMagick turn one frame into bare RGB bytes, three to a pixel with no header, in the same
// row order as OurRgb. The alpha channel is switched off so that transparent pixels still count by
// their colour. A failed conversion returns nothing, which can't equal the bytes of a real
// picture, so the comparison fails.
std::vector<uint8_t> MagickRgb(const std::string& file, int index = 0)
{
    const std::string out = file + ".rgb";
    if (!Shell("convert '" + file + "[" + std::to_string(index) + "]' -alpha off -depth 8 rgb:'" + out + "'"))
        return {};
    auto v = Slurp(out);
    std::remove(out.c_str());
    return v;
}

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

// Draws blocks 4 pixels wide and 3 high, each with a number k below colours: pixel (9, 4) gets 2 +
// 7 = 9 before the modulo. The middle byte, 255 - k, differs for each k up to 255, so the picture
// never has more than colours different colours and fits a palette of that size without loss.
dib::Dib Colours(int w, int h, int colours)
{
    dib::Dib d;
    d.Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int k = (x / 4 + y / 3 * 7) % colours;
            uint8_t* p = d.ViewRow(y) + x * 3;
            p[0] = uint8_t(k * 5);
            p[1] = uint8_t(255 - k);
            p[2] = uint8_t(k * 29 % 256);
        }
    return d;
}

class GifMagick : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so no test has to check for the tools
        // itself.
        if (!HaveTool("convert") || !HaveTool("identify"))
            GTEST_SKIP() << "ImageMagick is not installed; GIF cross-checks skipped";
    }
    void TearDown() override
    {
        for (const auto& f : files_)
            std::remove(f.c_str());
    }
    // The name is noted before the file exists, so TearDown also removes it when an assertion ends
    // the test early. Removing a file that was never made does no harm.
    std::string Temp(const std::string& name)
    {
        files_.push_back(TempPath(name));
        return files_.back();
    }
    std::vector<std::string> files_;
};

TEST_F(GifMagick, ReadsWhatWeWrite)
{
    struct Case {
        const char* name;
        int bits, colours;
        bool interlaced, transparent;
    };
    // In each case colours is 2 to the power of bits, so no colour has to be approximated and the
    // pixels can be compared exactly.
    const Case cases[] = {{"8bit", 8, 256, false, false}, {"5bit_interlaced", 5, 32, true, false},
                          {"2bit_transparent", 2, 4, false, true}, {"1bit", 1, 2, true, false}};
    for (const auto& c : cases) {
        dib::Dib pic = Colours(131, 37, c.colours);
        TIOParamsVals p = CodecParams();
        p.BitsPerSample = c.bits;
        p.GIF_Interlaced = c.interlaced;
        p.GIF_Transparent = c.transparent;
        // Pixel (0, 0) has k = 0 and so the bytes 0, 255, 0, which make the same colour in either
        // channel order.
        const uint8_t* px = pic.ViewRow(0);
        p.GIF_TranspColor = TRGB{px[0], px[1], px[2]};
        const std::string name = Temp(std::string(c.name) + ".gif");
        Progress pr;
        WriteGif(name, pic, p, pr.rec);
        ASSERT_FALSE(pr.abort) << pr.error;
        EXPECT_EQ(MagickRgb(name), OurRgb(pic)) << c.name;
        const std::string info = Capture("identify -verbose '" + name + "' 2>/dev/null");
        EXPECT_EQ(info.find("Interlace: GIF") != std::string::npos, c.interlaced) << c.name;
        EXPECT_EQ(info.find("Alpha") != std::string::npos || info.find("alpha") != std::string::npos,
                  c.transparent)
            << c.name;
    }
    // The run-only encoder's data decodes with ImageMagick too.
    dib::Dib pic = Colours(300, 40, 200);
    TIOParamsVals p = CodecParams();
    p.GIF_LZWCompFunc = GIFNONLZWCompress;
    const std::string name = Temp("runs.gif");
    Progress pr;
    WriteGif(name, pic, p, pr.rec);
    EXPECT_EQ(MagickRgb(name), OurRgb(pic));
}

TEST_F(GifMagick, ReadsWhatImageMagickWrites)
{
    const std::string src = Temp("src.ppm");
    std::string corner;
    {
        dib::Dib pic = Picture24(97, 41);
        const TRGB c = PixelRGB(pic, 0, 0);
        corner = "'rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")'";
        std::string head = "P6\n97 41\n255\n";
        std::vector<uint8_t> data(head.begin(), head.end());
        auto rgb = OurRgb(pic);
        data.insert(data.end(), rgb.begin(), rgb.end());
        // The stream is a temporary, closed at the end of this statement, so the whole file is on
        // disk before convert reads it.
        std::ofstream(src, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    struct Case {
        const char* name;
        const char* options;
    };
    const Case cases[] = {
        {"2", "-dither None -colors 2"},
        {"16", "-dither None -colors 16"},
        {"256", "-dither None -colors 256"},
        {"interlaced", "-dither None -colors 64 -interlace GIF"},
        {"transparent", "-dither None -colors 32 -fuzz 10% -transparent CORNER"},
        {"gif87a", "-dither None -colors 8"},
    };
    // Reducing the colours changes the picture, so the result is compared with ImageMagick's own
    // reading of the same GIF, not with the source.
    for (const auto& c : cases) {
        const std::string name = Temp(std::string(c.name) + ".gif");
        const std::string out = std::string(c.name) == "gif87a" ? "gif87:'" + name + "'" : "'" + name + "'";
        std::string options = c.options;
        if (const size_t at = options.find("CORNER"); at != std::string::npos)
            options.replace(at, 6, corner);
        ASSERT_TRUE(Shell("convert '" + src + "' " + options + " " + out)) << c.name;
        // Fresh parameters for each file, so the flags checked below can't be left over from an
        // earlier case.
        TIOParamsVals p = CodecParams();
        dib::Dib ours;
        Progress pr;
        int count = 0;
        TFileStream f;
        ASSERT_TRUE(f.Open(name, TFileStream::Mode::Read));
        ReadGifStream(f, ours, count, p, pr.rec, false);
        EXPECT_FALSE(pr.abort) << c.name << ": " << pr.error;
        EXPECT_EQ(OurRgb(ours), MagickRgb(name)) << c.name;
        const std::string n = c.name;
        if (n == "interlaced") {
            EXPECT_TRUE(p.GIF_Interlaced);
        } else if (n == "transparent") {
            EXPECT_TRUE(p.GIF_Transparent);
        } else if (n == "gif87a") {
            EXPECT_EQ(p.GIF_Version, "GIF87a");
        }
    }
}

TEST_F(GifMagick, AnimatedFiles)
{
    const std::string a = Temp("a.gif"), b = Temp("b.gif"), anim = Temp("anim.gif");
    TIOParamsVals p = CodecParams();
    Progress pr;
    // The frames differ in size as well as content, so a mix-up of the two can't pass.
    dib::Dib pa = Colours(20, 10, 7), pb = Colours(14, 9, 3);
    WriteGif(a, pa, p, pr.rec);
    WriteGif(b, pb, p, pr.rec);
    ASSERT_TRUE(Shell("convert -delay 20 '" + a + "' '" + b + "' -loop 0 '" + anim + "'"));
    for (int i = 0; i < 2; ++i) {
        TIOParamsVals q = CodecParams();
        q.GIF_ImageIndex = i;
        dib::Dib ours;
        int count = 0;
        TFileStream f;
        ASSERT_TRUE(f.Open(anim, TFileStream::Mode::Read));
        ReadGifStream(f, ours, count, q, pr.rec, false);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(q.GIF_DelayTime, 20);
        EXPECT_TRUE(SamePixels(ours, i ? pb : pa)) << i;
    }
    // ImageMagick puts its loop extension behind a graphic control extension,
    // where the check does not look.
    EXPECT_FALSE(_CheckGifAnimate(anim));
    // Our insertion and deletion, as ImageMagick sees them.
    p.GIF_ImageIndex = 1;
    dib::Dib pc = Colours(8, 8, 5);
    // Traced by frame: pa, pb becomes pa, pc, pb after inserting at index 1, then pc, pb once
    // frame 0 is deleted. Both calls return the new number of frames.
    EXPECT_EQ(_InsertGifIm(anim, pc, p, pr.rec), 3);
    // identify prints one line per frame, so the line count is the frame count.
    EXPECT_EQ(Capture("identify '" + anim + "' 2>/dev/null | wc -l"), "3\n");
    EXPECT_EQ(MagickRgb(anim, 1), OurRgb(pc));
    EXPECT_EQ(_DeleteGifIm(anim, 0, true), 2);
    EXPECT_EQ(MagickRgb(anim, 0), OurRgb(pc));
    EXPECT_EQ(MagickRgb(anim, 1), OurRgb(pb));
}

} // namespace
