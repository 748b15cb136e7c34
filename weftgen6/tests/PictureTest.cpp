/*
 * Checks the in-memory picture and the ways it is filled from files: row layout, size limits, the
 * BMP written and read back, the loaders by extension, and the memory a load takes. Pixels painted
 * by a known formula, or a BMP built byte by byte, let the expected values be worked out by hand.
 * Error boxes are caught by a recorder that must exist before the failing call, and the tests then
 * compare the number, order and wording of the texts.
 */
#include "Dadc.h"
#include "ImageLoad.h"
#include "Log.h"
#include "PeakAllocation.h"
#include "TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {
const std::string kData = TEST_DATA_DIR;

// Each channel follows its own formula, so swapped channels or flipped rows change the values.
// Bytes are stored blue, green, red, and ViewRow counts from the top.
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
    // Rows are padded to a multiple of four bytes: one pixel takes 3 and becomes 4, five take 15
    // and become 16, and two such rows make 32.
    EXPECT_EQ(CDADC(1, 1).RowBytes(), 4);
    EXPECT_EQ(CDADC(5, 2).RowBytes(), 16);
    EXPECT_EQ(CDADC(5, 2).ImageBytes(), 32u);
    const int widths[] = {64, 65, 129, 130, 640};
    // The factors fit width / 65 + 1 in whole numbers: 64 gives 1, 129 still gives 2, 130 gives 3
    // and 640 gives 10.
    const int factors[] = {1, 2, 2, 3, 10};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(CDADC(widths[i], 1).GetReduceFactor(), factors[i]) << widths[i];
    RecordedBoxes rec;
    CDADC bad(0, 5);
    EXPECT_FALSE(bad.Ok());
    EXPECT_TRUE(TheLog().HasPendingError());
    TheLog().ShowPendingError();
    // Scaling gives 0.5 by 0.2 pixels, and each side is held to at least 1.
    auto thumb = MakeThumbnail(0.01, CDADC(50, 20));
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->Width(), 1);
    EXPECT_EQ(thumb->Height(), 1);
}

TEST(Dadc, PictureSizeLimitsSayWhichIsBroken)
{
    // An empty text means the size is allowed. A megapixel is a million here: 16000 x 8000 is
    // exactly 128000000 and passes, while one more row fails. 65535 x 1953 is 127989855, so the
    // widest picture passes just below the area limit.
    const struct {
        int64_t w, h;
        const char* why;
    } cases[] = {
        {6000, 4000, ""},
        {12000, 8000, ""},
        {24000, 16000, "more than the 128 megapixels a picture may hold"},
        {16000, 8000, ""},
        {16000, 8001, "more than the 128 megapixels a picture may hold"},
        {65535, 1953, ""},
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
    // Seven pixels take 21 bytes, padded to 24 a row, after 54 bytes of headers. The checks below
    // read the file size (174), the pixel offset, the info header's size and the bits per pixel,
    // low byte first.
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
    // One row more than the file holds. The read must fail with a single box and leave the first
    // byte at the 1 that Fill put there.
    CDADC taller(7, 6);
    taller.Dib().Fill(1, 2, 3);
    EXPECT_FALSE(taller.ReadCacheFile(dir / "a.TMP"));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text.rfind("***ERROR*** RTCF:\ny mismatch 5 != 6", 0), 0u);
    EXPECT_EQ(taller.Bits()[0], 1);

    if (std::system("identify -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    // The bmp: prefix names the format, which the .TMP extension does not tell ImageMagick.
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
    // A GIF gives -1 with no box, whereas an unknown or missing extension gives 0 and a box.
    EXPECT_EQ(GetImageFileType("a.gif"), -1);
    EXPECT_EQ(GetImageFileType("a.JPEG"), IMAGE_JPEG);
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_EQ(GetImageFileType("a.tiff"), 0);
    EXPECT_EQ(GetImageFileType("noext"), 0);
    // This one call adds two boxes, the extension's and then the one for type 0, which makes four
    // in all.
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
    // The broken PNG leaves two boxes, the decoder's and then the general one; the GIF adds only
    // the general one.
    EXPECT_FALSE(LoadImageFile(kData + "/broken.png"));
    EXPECT_FALSE(LoadImageFile(kData + "/picture.gif"));
    const auto texts = rec.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].find("loadpng error: 2\n(PNG: "), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], "Could not open imagefile:\n<" + kData + "/broken.png>");
    EXPECT_EQ(texts[2], "Could not open imagefile:\n<" + kData + "/picture.gif>");
}

// A picture is loaded into the program's picture once: the decoded pixels
// become it, with no packed copy and no second decoding beside them. A
// 1-bit BMP keeps the file small against the 24-bit picture it becomes.
TEST(ImageLoad, PicturesAreHeldOnceWhileLoading)
{
    if (!testsupport::PeakAllocation::Available())
        GTEST_SKIP() << "peak allocations are measured through the sanitizer allocator";
    const int w = 1024, h = 1024;
    std::vector<uint8_t> bmp;
    // Appends the low n bytes of v, lowest first, as BMP fields are stored.
    auto le = [&bmp](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bmp.push_back(uint8_t(v >> (8 * i)));
    };
    // At one bit a pixel a row is 128 bytes, already a multiple of four, so no padding is needed.
    // The offset is the file header, the info header and two palette entries of four bytes.
    const uint32_t rows = uint32_t(w / 8) * uint32_t(h), offset = 14 + 40 + 8;
    bmp = {'B', 'M'};
    le(offset + rows, 4), le(0, 4), le(offset, 4);
    le(40, 4), le(w, 4), le(h, 4), le(1, 2), le(1, 2), le(0, 4), le(rows, 4), le(0, 4), le(0, 4), le(2, 4), le(0, 4);
    // Palette entries are stored blue, green, red, zero, so 0x000000FF written low byte first is
    // pure blue.
    le(0x000000FF, 4), le(0x00FFFFFF, 4);
    bmp.resize(bmp.size() + rows, 0x0F);
    const std::string path = (std::filesystem::temp_directory_path() / "weftgen6-load-once.bmp").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));

    const size_t picture = size_t(w) * 3 * size_t(h);
    std::unique_ptr<CDADC> loaded;
    const size_t peak = testsupport::PeakAllocation::During([&] { loaded = LoadImagePicture(path); });
    ASSERT_TRUE(loaded);
    // The picture is 3145728 bytes. Half as much again leaves room for the small file and working
    // buffers, but a second full copy would go over.
    EXPECT_LT(peak, picture + picture / 2);
    // The packed road (the clipboard's and the open dialog's) copies once.
    std::unique_ptr<CDADC> viaPacked;
    const size_t packedPeak = testsupport::PeakAllocation::During([&] {
        const auto packed = LoadImageFile(path);
        // A failed ASSERT leaves only the lambda, so viaPacked is checked again outside it.
        ASSERT_TRUE(packed.has_value());
        viaPacked = CreateDADCFromDib(*packed);
    });
    ASSERT_TRUE(viaPacked);
    EXPECT_LT(packedPeak, 2 * picture + picture / 2);
    // Rows of 3072 bytes have no padding, so the comparison covers pixels alone.
    EXPECT_EQ(std::memcmp(loaded->Bits(), viaPacked->Bits(), loaded->ImageBytes()), 0);
    // Pixel 0 of each byte is index 0 (blue), pixel 4 index 1 (white).
    EXPECT_EQ(loaded->Dib().ViewRow(0)[0], 255);
    EXPECT_EQ(loaded->Dib().ViewRow(0)[2], 0);
    // Blue and white share a blue byte of 255, so the red byte tells them apart.
    EXPECT_EQ(loaded->Dib().ViewRow(0)[4 * 3 + 2], 255);
    std::filesystem::remove(path);
}
