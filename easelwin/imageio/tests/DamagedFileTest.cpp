// Damaged files as users meet them: files far too short for the picture
// they claim are refused before the picture is allocated.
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
// or more; a picture of that size takes about 768 MB.
TEST_F(InstalledCodecs, TinyFilesClaimingHugePicturesAreRefusedCheaply)
{
    if (!testsupport::PeakAllocation::Available())
        GTEST_SKIP() << "peak allocations are measured through the sanitizer allocator";
    for (const char* name : {"bomb-rle.pcx", "bomb.gif", "bomb-rle.tga", "bomb-rle8.bmp", "bomb-text.png",
                             "bomb-size.png", "bomb.tif", "bomb.jpg"}) {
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
