// The imaging kit on tiny pictures whose answers are worked out by hand.
#include "ImagingKit.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

// A 24-bit (or `bits`) picture from rows of 0xRRGGBB, top row first.
dib::Dib Picture(std::initializer_list<std::initializer_list<uint32_t>> rows, int bits = 24)
{
    dib::Dib d;
    d.Create(int(rows.begin()->size()), int(rows.size()), bits);
    int y = 0;
    for (const auto& row : rows) {
        uint8_t* p = d.ViewRow(y++);
        for (uint32_t c : row) {
            p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
            p += bits / 8;
        }
    }
    return d;
}

uint32_t At(const dib::Dib& d, int x, int y)
{
    const uint8_t* p = d.ViewRow(y) + x * (d.Bits() / 8);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

} // namespace

TEST(ImagingKit, DepthChangesThroughThePalette)
{
    dib::Dib eight;
    eight.Create(3, 1, 8);
    eight.Palette() = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}}; // red, green, blue (b,g,r,x)
    eight.Row(0)[0] = 2, eight.Row(0)[1] = 0, eight.Row(0)[2] = 1;
    const dib::Dib full = kit::To24(eight);
    ASSERT_EQ(full.Bits(), 24);
    EXPECT_EQ(At(full, 0, 0), 0x0000FFu);
    EXPECT_EQ(At(full, 1, 0), 0xFF0000u);
    EXPECT_EQ(At(full, 2, 0), 0x00FF00u);

    // Back to 8 bits: each pixel takes the nearest entry.
    const dib::Dib near = kit::To8(Picture({{0xF01010, 0x10E010, 0x2020D0}}), eight.Palette());
    ASSERT_EQ(near.Bits(), 8);
    EXPECT_EQ(near.Row(0)[0], 0);
    EXPECT_EQ(near.Row(0)[1], 1);
    EXPECT_EQ(near.Row(0)[2], 2);
    EXPECT_TRUE(kit::To8(full, {}).Empty());
}

TEST(ImagingKit, PlainAndSmoothResampling)
{
    // Frames are grabbed at 24 or 32 bits; each keeps its depth.
    for (int bits : {24, 32}) {
        const dib::Dib two = Picture({{0x000000, 0xFFFFFF}, {0x0000FF, 0xFF0000}}, bits);
        const dib::Dib plain = kit::Resize(two, 4, 4, false);
        ASSERT_EQ(plain.Width(), 4);
        EXPECT_EQ(plain.Bits(), bits);
        EXPECT_EQ(At(plain, 1, 1), 0x000000u) << bits;
        EXPECT_EQ(At(plain, 2, 1), 0xFFFFFFu) << bits;
        EXPECT_EQ(At(plain, 0, 3), 0x0000FFu) << bits;
        EXPECT_EQ(At(plain, 3, 2), 0xFF0000u) << bits;

        // 0 and 255 across four pixels: centres at -0.25, 0.25, 0.75, 1.25.
        const dib::Dib smooth = kit::Resize(Picture({{0x000000, 0xFFFFFF}}, bits), 4, 1, true);
        const uint32_t expected[] = {0x000000, 0x404040, 0xBFBFBF, 0xFFFFFF};
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(smooth, x, 0), expected[x]) << bits << " " << x;
        EXPECT_TRUE(kit::Resize(two, 0, 4, true).Empty());
    }
}

TEST(ImagingKit, RectangleAndTransparentCopies)
{
    const dib::Dib src = Picture({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    const dib::Dib part = kit::CopyRect(src, 1, 1, 5, 5); // clipped to 2 × 2
    ASSERT_EQ(part.Width(), 2);
    ASSERT_EQ(part.Height(), 2);
    EXPECT_EQ(At(part, 0, 0), 5u);
    EXPECT_EQ(At(part, 1, 1), 9u);

    dib::Dib target = Picture({{0xAAAAAA, 0xAAAAAA, 0xAAAAAA}});
    // 0x00FF00 as the settings keep it (0x00BBGGRR) is green either way; magenta tells the order apart.
    kit::CopyTransparent(target, 1, 0, Picture({{0x0000FF, 0x123456, 0x0000FF}}), 0xFF0000);
    EXPECT_EQ(At(target, 0, 0), 0xAAAAAAu);
    EXPECT_EQ(At(target, 1, 0), 0xAAAAAAu); // blue in the source: left out
    EXPECT_EQ(At(target, 2, 0), 0x123456u);
}

TEST(ImagingKit, EmbossIsGreyWhereFlat)
{
    dib::Dib flat = Picture({{0x808080, 0x808080}, {0x808080, 0x808080}});
    kit::Emboss(flat, 2, 100);
    EXPECT_EQ(At(flat, 0, 0), 0x808080u);
    // A step from black to white lit from the east: brighter than flat at the step.
    dib::Dib step = Picture({{0x000000, 0xFFFFFF}});
    kit::Emboss(step, 2, 50);
    EXPECT_EQ(At(step, 0, 0), 0xFFFFFFu); // 128 + 255 / 2, clamped
}

TEST(ImagingKit, MaskRegionMergesRowRuns)
{
    const uint32_t W = 0xFFFFFF, B = 0;
    // An L: two rows of the stem, then a full foot.
    const dib::Dib mask = Picture({{B, W, W}, {B, W, W}, {B, B, B}});
    const auto rects = kit::MaskRegion(mask, 0xFFFFFF);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], (kit::KitRect{0, 0, 1, 2}));
    EXPECT_EQ(rects[1], (kit::KitRect{0, 2, 3, 3}));
}

TEST(ImagingKit, PictureFilesLoadAsBottomUpBgr)
{
    const fs::path dir = fs::temp_directory_path() / ("kit-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, 0xFF0000);
    image.setPixel(1, 0, 0x00FF00);
    image.setPixel(0, 1, 0x0000FF);
    image.setPixel(1, 1, 0xFFFFFF);
    const std::string png = (dir / "p.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(png)));

    const auto info = kit::ReadPictureInfo(png);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 2);
    dib::Dib d;
    std::string error;
    ASSERT_TRUE(kit::LoadPicture(png, d, error)) << error;
    EXPECT_EQ(At(d, 0, 0), 0xFF0000u);
    EXPECT_EQ(At(d, 1, 1), 0xFFFFFFu);
    EXPECT_EQ(d.Row(0)[0], 0xFF); // bottom-left is blue, first in memory

    const std::string broken = (dir / "broken.png").string();
    std::ofstream(broken) << "\x89PNG\r\n\x1a\n garbage";
    dib::Dib kept = d;
    EXPECT_FALSE(kit::LoadPicture(broken, kept, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(kept.Width(), 2);
    fs::remove_all(dir);
}
