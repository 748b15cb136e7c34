// The TIFF and GIF codecs reached through the I/O object, as the editor
// reaches them once start-up has installed the codecs and the LZW coders.
#include "ImageioTestUtil.h"
#include "TiffTestUtil.h"

#include <gtest/gtest.h>

using namespace imageio;
using namespace codectest;

namespace {

// Saves a picture through one TImageIO and loads it through a second, whose Params then show what
// was found in the file. Each test goes on to insert a second image into the same file and checks
// the count returned, so the insert depends on the save before it. The InstalledCodecs fixture has
// to be in place first.
TEST_F(InstalledCodecs, TiffSavesLoadsAndAddsPages)
{
    dib::Dib pic = Picture24(31, 17), back, page;
    TImageIO io;
    io.SetAttachedBitmap(&pic);
    io.Params.TIFF_Compression = ioTIFF_LZW;
    const std::string name = Temp("io.tif");
    TImageIO in;
    in.SetAttachedBitmap(&back);
    ASSERT_NO_FATAL_FAILURE(iotest::SaveThenLoad(io, name, in));
    EXPECT_TRUE(SamePixels(pic, back));
    EXPECT_EQ(in.Params.TIFF_Compression, ioTIFF_LZW);
    EXPECT_EQ(in.Params.FileType, ioTIFF);

    dib::Dib second = Picture24(8, 8, 9);
    io.SetAttachedBitmap(&second);
    // Indexes start at 0: 1 puts the new page behind the only one, and both calls return 2, the
    // total.
    io.Params.TIFF_ImageIndex = 1;
    EXPECT_EQ(io.InsertToFileTIFF(name), 2);
    in.SetAttachedBitmap(&page);
    in.Params.TIFF_ImageIndex = 1;
    EXPECT_EQ(in.LoadFromFileTIFF(name), 2);
    EXPECT_TRUE(SamePixels(second, page));
}

TEST_F(InstalledCodecs, GifSavesLoadsAndAnimates)
{
    dib::Dib pic = Picture1(40, 12), back;
    TImageIO io;
    io.SetAttachedBitmap(&pic);
    io.Params.BitsPerSample = 1;
    io.Params.GIF_Interlaced = true;
    const std::string name = Temp("io.gif");
    TImageIO in;
    in.SetAttachedBitmap(&back);
    ASSERT_NO_FATAL_FAILURE(iotest::SaveThenLoad(io, name, in));
    EXPECT_TRUE(SamePixels(pic, back));
    EXPECT_TRUE(in.Params.GIF_Interlaced);

    dib::Dib more = Picture24(50, 20, 3);
    io.SetAttachedBitmap(&more);
    io.Params.BitsPerSample = 8;
    io.Params.GIF_ImageIndex = 1;
    EXPECT_EQ(io.InsertToFileGif(name), 2);
    EXPECT_TRUE(_CheckGifAnimate(name));
    in.Params.GIF_ImageIndex = 0;
    EXPECT_EQ(in.LoadFromFileGif(name), 2);
    // The first image is 40 wide and the inserted one 50: the screen has grown to hold the wider.
    EXPECT_EQ(in.Params.GIF_ScreenWidth, 50);
}

} // namespace
