#include "Dadc.h"
#include "ImageLoad.h"
#include "Log.h"
#include "TestSupport.h"

#include <cstdlib>
#include <fstream>

namespace {
const std::string kData = TEST_DATA_DIR;

void Paint(CDADC& p)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) {
            uint8_t* px = p.Dib().ViewRow(y) + x * 3;
            px[0] = uint8_t(x * 7), px[1] = uint8_t(y * 13), px[2] = uint8_t(x + y);
        }
}
} // namespace

TEST(Dadc, RowBytesAndReduceFactor)
{
    EXPECT_EQ(CDADC(1, 1).RowBytes(), 4);
    EXPECT_EQ(CDADC(5, 2).RowBytes(), 16);
    EXPECT_EQ(CDADC(5, 2).ImageBytes(), 32u);
    const int widths[] = {64, 65, 129, 130, 640};
    const int factors[] = {1, 2, 2, 3, 10};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(CDADC(widths[i], 1).GetReduceFactor(), factors[i]) << widths[i];
    RecordedBoxes rec;
    CDADC bad(0, 5);
    EXPECT_FALSE(bad.Ok());
    EXPECT_TRUE(TheLog().HasPendingError());
    TheLog().ShowPendingError();
    auto thumb = MakeThumbnail(0.01, CDADC(50, 20));
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->Width(), 1);
    EXPECT_EQ(thumb->Height(), 1);
}

TEST(Dadc, PictureSizeLimitsSayWhichIsBroken)
{
    const struct {
        int64_t w, h;
        const char* why;
    } cases[] = {
        {6000, 4000, ""},
        {12000, 8000, ""},
        {24000, 16000, "more than the 268 million pixels a picture may hold"},
        {65535, 4096, ""},
        {65536, 1, "wider than the 65535 pixels a picture may be"},
        {1, 65536, "taller than the 65535 pixels a picture may be"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureSizeLimit(c.w, c.h), c.why) << c.w << " x " << c.h;
}

TEST(Dadc, WrittenBmpIsReadByUsAndImageMagick)
{
    TempDir dir;
    CDADC p(7, 5);
    Paint(p);
    ASSERT_TRUE(p.WriteBmpFile(dir / "a.TMP"));
    std::ifstream in(dir / "a.TMP", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 54u + 5 * 24);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 54 + 120);
    EXPECT_EQ(bytes[10], 54);
    EXPECT_EQ(bytes[14], 40);
    EXPECT_EQ(bytes[28], 24);
    EXPECT_TRUE(std::equal(p.Bits(), p.Bits() + p.ImageBytes(), bytes.begin() + 54));

    CDADC same(7, 5);
    ASSERT_TRUE(same.ReadCacheFile(dir / "a.TMP"));
    EXPECT_TRUE(std::equal(p.Bits(), p.Bits() + p.ImageBytes(), same.Bits()));

    RecordedBoxes rec;
    CDADC taller(7, 6);
    taller.Dib().Fill(1, 2, 3);
    EXPECT_FALSE(taller.ReadCacheFile(dir / "a.TMP"));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text.rfind("***ERROR*** RTCF:\ny mismatch 5 != 6", 0), 0u);
    EXPECT_EQ(taller.Bits()[0], 1);

    if (std::system("identify -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string cmd = "convert 'bmp:" + (dir / "a.TMP") + "' -format '%w %h %[pixel:p{3,1}]' info: > '" +
                            (dir / "out.txt") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string w, h, pixel;
    std::ifstream(dir / "out.txt") >> w >> h >> pixel;
    EXPECT_EQ(w, "7");
    EXPECT_EQ(h, "5");
    // x 3, y 1 from the top: blue 21, green 13, red 4.
    EXPECT_EQ(pixel, "srgb(4,13,21)");
}

TEST(ImageLoad, TypesByExtension)
{
    RecordedBoxes rec;
    EXPECT_EQ(GetImageFileType("a.PnG"), IMAGE_PNG);
    EXPECT_EQ(GetImageFileType("x.y/a.jpg"), IMAGE_JPEG);
    EXPECT_EQ(GetImageFileType("a.gif"), -1);
    EXPECT_EQ(GetImageFileType("a.JPEG"), IMAGE_JPEG);
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_EQ(GetImageFileType("a.tiff"), 0);
    EXPECT_EQ(GetImageFileType("noext"), 0);
    EXPECT_FALSE(LoadImageFileOfType("a.tiff", IMAGE_BY_EXT));
    const auto texts = rec.Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "File name has bad extension:\n'a.tiff'");
    EXPECT_EQ(texts[1], "Missing extension from filename:\n'noext'");
    EXPECT_EQ(texts[2], texts[0]);
    EXPECT_EQ(texts[3], "VLIF: bad image type: 0");
    EXPECT_TRUE(IsImageExtension("photo.Jpg"));
    EXPECT_TRUE(IsImageExtension("photo.jpeg"));
    EXPECT_FALSE(IsImageExtension("photo.gif"));
}

TEST(ImageLoad, FilesOpenAndBrokenFilesReport)
{
    RecordedBoxes rec;
    for (const char* name : {"picture.bmp", "picture.png", "picture.jpg", "picture.tga", "picture.pcx"}) {
        SCOPED_TRACE(name);
        const auto packed = LoadImageFile(kData + "/" + name);
        ASSERT_TRUE(packed.has_value());
        auto p = CreateDADCFromDib(*packed);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Width(), 24);
        EXPECT_EQ(p->Height(), 16);
    }
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_FALSE(LoadImageFile(kData + "/broken.png"));
    EXPECT_FALSE(LoadImageFile(kData + "/picture.gif"));
    const auto texts = rec.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].find("loadpng error: 2\n(PNG: "), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], "Could not open imagefile:\n<" + kData + "/broken.png>");
    EXPECT_EQ(texts[2], "Could not open imagefile:\n<" + kData + "/picture.gif>");
}
