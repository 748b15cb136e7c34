// The watermark: where the picture lands in the frame, how it is laid over
// (leaving out the transparent colour) or under the frame, and the take's
// refusal when the file cannot be read.
#include "Recorder.h"
#include "RecorderSettings.h"
#include "Watermark.h"
#include "WatermarkOverlay.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace flickwell;

namespace {

struct Placement {
    int left, top, right, bottom;
    bool operator==(const Placement&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Placement& p)
{
    return o << "(" << p.left << ", " << p.top << ", " << p.right << ", " << p.bottom << ")";
}

Placement PlaceOf(CWatermarkSpec spec, int pictureW, int pictureH, int frameW, int frameH)
{
    CWatermarkOverlay w(std::move(spec));
    w.SetPictureSize(pictureW, pictureH);
    w.Place(frameW, frameH);
    return {w.Left(), w.Top(), w.Right(), w.Bottom()};
}

// A 24-bit BMP of `rows` (top row first, 0x00BBGGRR colours).
void WriteBmp(const std::filesystem::path& path, const std::vector<std::vector<uint32_t>>& rows)
{
    const int h = int(rows.size()), w = int(rows[0].size());
    const int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> b(54 + size_t(stride) * size_t(h));
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + size_t(k)] = uint8_t(v >> (8 * k));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    b[26] = 1, b[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.data() + 54 + size_t(h - 1 - y) * size_t(stride) + size_t(x) * 3;
            const uint32_t c = rows[size_t(y)][size_t(x)];
            p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
        }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

uint32_t RefAt(const dib::Dib& frame, int x, int y)
{
    const uint8_t* p = frame.ViewRow(y) + x * (frame.Bits() / 8);
    return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
}

dib::Dib Filled(int w, int h, int bits, uint8_t level)
{
    dib::Dib d;
    d.Create(w, h, bits);
    for (int y = 0; y < h; ++y)
        std::fill_n(d.ViewRow(y), size_t(w) * size_t(bits / 8), level);
    return d;
}

class TempDir {
public:
    TempDir() : path_(std::filesystem::temp_directory_path() / ("fw-watermark-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::filesystem::path operator/(const char* name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace

TEST(Watermark, ThePictureIsScaledAndPlacedInTheGridWithItsOffsets)
{
    CWatermarkSpec spec; // bottom right, offsets 10 / 10, keeping proportions
    spec.ImageScale = 33;
    EXPECT_EQ(PlaceOf(spec, 100, 50, 640, 480), (Placement{365, 327, 576, 432}));

    // Stretched to the frame's proportions whatever the picture's shape.
    spec.WatermarkKeepAspectRatio = 0;
    spec.ImageScale = 25;
    spec.Position = 0;
    spec.HorizontalOffset = spec.VerticalOffset = 0;
    EXPECT_EQ(PlaceOf(spec, 7, 300, 640, 480), (Placement{0, 0, 160, 120}));

    // The centre moves right and down by its offsets; bottom right moves
    // left and up.
    spec.Position = 4;
    spec.HorizontalOffset = spec.VerticalOffset = 10;
    EXPECT_EQ(PlaceOf(spec, 7, 300, 640, 480), (Placement{304, 228, 464, 348}));
    spec.Position = 8;
    EXPECT_EQ(PlaceOf(spec, 7, 300, 640, 480), (Placement{416, 312, 576, 432}));

    // A scale of 0 counts as 1 %; a position off the grid gives the corner
    // without offsets.
    spec.ImageScale = 0;
    EXPECT_EQ(PlaceOf(spec, 7, 300, 1000, 500), (Placement{890, 445, 900, 450}));
    spec.Position = 9;
    EXPECT_EQ(PlaceOf(spec, 7, 300, 1000, 500), (Placement{0, 0, 10, 5}));
}

TEST(Watermark, AnOverlayLeavesOutItsTransparentColourAnUnderlayShowsThrough)
{
    TempDir dir;
    const auto path = dir / "mark.bmp";
    // Left half white, right half red; 2 × 1 pixels.
    WriteBmp(path, {{0xFFFFFF, 0x0000FF}});

    CWatermarkSpec spec;
    spec.IncludeWatermark = 1;
    spec.WatermarkOverlay = 1;
    spec.WatermarkPath = path.string();
    spec.ImageScale = 100;
    spec.Position = 0;
    spec.HorizontalOffset = spec.VerticalOffset = 0;
    spec.WatermarkSmoothScale = 0;

    for (int bits : {24, 32}) {
        for (int transparent : {0, 1}) {
            spec.UseTransparentColor = transparent;
            auto mark = MakeWatermark(spec);
            ASSERT_TRUE(mark->LoadImage(40, 20));
            dib::Dib frame = Filled(40, 20, bits, 0x10);
            mark->Apply(dib::ViewOf(frame));
            // The picture fills the frame: 40 × 20 from 2 × 1.
            EXPECT_EQ(RefAt(frame, 5, 10), transparent ? 0x101010u : 0xFFFFFFu) << bits << "/" << transparent;
            EXPECT_EQ(RefAt(frame, 35, 3), 0x0000FFu) << bits << "/" << transparent;
        }
    }
    // A transparent colour the picture lacks changes nothing of the copy.
    spec.UseTransparentColor = 1;
    spec.TransparentColor = 0x00FF00;
    auto mark = MakeWatermark(spec);
    ASSERT_TRUE(mark->LoadImage(40, 20));
    dib::Dib frame = Filled(40, 20, 24, 0x10);
    mark->Apply(dib::ViewOf(frame));
    EXPECT_EQ(RefAt(frame, 5, 10), 0xFFFFFFu);

    // Underlay without emboss: middle grey leaves the frame alone, lighter
    // parts lighten it, only inside the placement.
    WriteBmp(path, {{0x808080, 0xA0A0A0}});
    spec.WatermarkOverlay = 0;
    spec.WatermarkEmboss = 0;
    spec.ImageScale = 50;
    auto under = MakeWatermark(spec);
    ASSERT_TRUE(under->LoadImage(40, 20));
    frame = Filled(40, 20, 32, 0x30);
    under->Apply(dib::ViewOf(frame));
    EXPECT_EQ(RefAt(frame, 2, 2), 0x303030u);
    EXPECT_EQ(RefAt(frame, 15, 2), 0x505050u);
    EXPECT_EQ(RefAt(frame, 25, 2), 0x303030u);
}

TEST(Watermark, ATakeWithAnUnreadablePictureDoesNotStart)
{
    TempDir dir;
    RecorderSetup setup;
    std::string error;
    EXPECT_FALSE(PrepareWatermarkOverlay(setup, error));
    EXPECT_TRUE(error.empty());
    setup.watermark.IncludeWatermark = 1;
    setup.watermark.WatermarkPath = (dir / "missing.gif").string();
    EXPECT_FALSE(PrepareWatermarkOverlay(setup, error));
    EXPECT_EQ(error, "Could not open the watermark file named \"" + setup.watermark.WatermarkPath +
                         "\".\nPlease change the current watermark file path or disable the watermark.");
    // Not a picture at all.
    std::ofstream(dir / "junk.bmp") << "BM not really";
    setup.watermark.WatermarkPath = (dir / "junk.bmp").string();
    error.clear();
    EXPECT_FALSE(PrepareWatermarkOverlay(setup, error));
    EXPECT_FALSE(error.empty());
}

// A fresh profile names the watermark shipped beside the program: a take
// with the watermark switched on starts and stamps it, laid over or under.
TEST(Watermark, TheDefaultPictureLiesBesideTheProgramAndStampsTheFrames)
{
    const std::string program = std::filesystem::path(FLICKWELL_EXE).parent_path().string() + "/";
    CRecorderSettings st(program);
    ASSERT_EQ(st.Watermark.WatermarkPath, program + "watermark.gif");
    for (const int overlay : {1, 0}) {
        st.Watermark.IncludeWatermark = 1;
        st.Watermark.WatermarkOverlay = overlay;
        const RecorderSetup setup = RecorderSetup::FromSettings(st);
        std::string error;
        const auto wm = PrepareWatermarkOverlay(setup, error);
        ASSERT_TRUE(wm) << error;
        EXPECT_TRUE(error.empty());
        dib::Dib frame;
        ASSERT_TRUE(frame.Create(320, 240, 24));
        for (int y = 0; y < 240; ++y)
            std::fill_n(frame.ViewRow(y), 320 * 3, uint8_t(0x80));
        OverlayFrame f;
        f.area = RegionRect{0, 0, 320, 240};
        wm->Draw(dib::ViewOf(frame), f);
        // The default place: the bottom right corner, 10 % in from the edges.
        int changed = 0, changedTopLeft = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint8_t* p = frame.ViewRow(y) + x * 3;
                const bool differs = p[0] != 0x80 || p[1] != 0x80 || p[2] != 0x80;
                changed += differs;
                changedTopLeft += differs && x < 160 && y < 120;
            }
        // Laid over, the picture (48 × 16 here) covers its place; embossed
        // under the frame, its edges show.
        EXPECT_GT(changed, overlay ? 600 : 100) << "overlay " << overlay;
        EXPECT_EQ(changedTopLeft, 0) << "overlay " << overlay;
    }
}
