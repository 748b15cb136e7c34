// Damaged files as users meet them: files far too short for the picture
// they claim are refused before the picture is allocated, files cut short
// open in part with a warning.
#include "ImageioTestUtil.h"
#include "PeakAllocation.h"
#include "TiffTestUtil.h"

#include <gtest/gtest.h>

using namespace imageio;
using namespace codectest;

namespace {

std::string Fixture(const char* name)
{
    return std::string(TEST_DATA_DIR) + "/" + name;
}

// Each file is a few dozen bytes whose header claims 16000 × 16000 pixels
// or more (a picture of that size takes about 768 MB), or 60000 × 4000
// pixels of run-length data that skips whole rows.
TEST_F(InstalledCodecs, TinyFilesClaimingHugePicturesAreRefusedCheaply)
{
    if (!testsupport::PeakAllocation::Available())
        GTEST_SKIP() << "peak allocations are measured through the sanitizer allocator";
    for (const char* name : {"bomb-rle.pcx", "bomb.gif", "bomb-rle.tga", "bomb-rle8.bmp", "bomb-rle8-wide.bmp",
                             "bomb-text.png", "bomb-size.png", "bomb.tif", "bomb.jpg"}) {
        dib::Dib bitmap;
        TImageIO io;
        io.SetAttachedBitmap(&bitmap);
        const size_t peak = testsupport::PeakAllocation::During([&] { io.LoadFromFile(Fixture(name)); });
        EXPECT_TRUE(io.Aborting) << name;
        EXPECT_FALSE(io.LastError.empty()) << name;
        EXPECT_LT(peak, size_t(8) << 20) << name << ": " << io.LastError;
    }
}

} // namespace

namespace {

// A file cut short opens with the part that is there, and the I/O object
// says so; the whole file opens without a word. (A TIFF cut short has lost
// its directory, which our writer puts last: see the TIFF reader's tests.)
TEST_F(InstalledCodecs, CutFilesOpenInPartAndSaySo)
{
    for (const char* ext : {".jpg", ".gif", ".tga", ".bmp", ".pcx", ".png"}) {
        SCOPED_TRACE(ext);
        dib::Dib picture = Picture24(64, 48), back;
        TImageIO io;
        io.SetAttachedBitmap(&picture);
        const std::string whole = Temp(std::string("whole") + ext), cut = Temp(std::string("cut") + ext);
        TImageIO in;
        in.SetAttachedBitmap(&back);
        ASSERT_NO_FATAL_FAILURE(iotest::SaveThenLoad(io, whole, in));
        EXPECT_TRUE(in.LastWarning.empty()) << in.LastWarning;

        std::vector<uint8_t> bytes = iotest::ReadFile(whole);
        bytes.resize(bytes.size() * 6 / 10);
        iotest::WriteFile(cut, bytes);
        in.LoadFromFile(cut);
        EXPECT_FALSE(in.Aborting) << in.LastError;
        EXPECT_FALSE(in.LastWarning.empty());
        EXPECT_EQ(back.Width(), 64);
        EXPECT_EQ(back.Height(), 48);
    }
}

} // namespace
