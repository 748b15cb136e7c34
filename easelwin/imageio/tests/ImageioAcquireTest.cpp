// Scanning into the I/O object through SANE's own "test" backend, enabled by
// a private configuration folder so that no real hardware is probed.
#include "Imageio.h"

#include <dlfcn.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace imageio;

namespace {

// The set-up runs once, before the first test, so the SANE configuration folder is already in
// place when a test first calls Acquire.
class ImageioAcquireTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // mkdtemp overwrites the six X's in tmpl itself, so the string must be writable, and dir
        // points into it. setenv copies the path, so it outlives both.
        std::string tmpl = (std::filesystem::temp_directory_path() / "sane-io-XXXXXX").string();
        const char* dir = mkdtemp(tmpl.data());
        ASSERT_NE(dir, nullptr);
        // Each temporary stream closes at the end of its statement, so both files are complete
        // before SANE reads them. Two devices are needed because the source test picks the second
        // one.
        std::ofstream(std::filesystem::path(dir) / "dll.conf") << "test\n";
        std::ofstream(std::filesystem::path(dir) / "test.conf") << "number_of_devices 2\n";
        setenv("SANE_CONFIG_DIR", dir, 1);
        // See the scanner stand-in's tests: keeps the backend's frames named
        // for the leak checker's suppression of its cancelled-scan buffer.
        for (const char* path : {"/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1",
                                 "/usr/lib/aarch64-linux-gnu/sane/libsane-test.so.1", "/usr/lib/sane/libsane-test.so.1"})
            if (dlopen(path, RTLD_NOW | RTLD_NODELETE))
                break;
    }
};

} // namespace

TEST_F(ImageioAcquireTest, ScansIntoTheBitmapWithItsResolution)
{
    TImageIO io;
    // Without an attached bitmap there is nowhere to scan to, and Acquire returns false.
    EXPECT_FALSE(io.Acquire());
    dib::Dib picture;
    io.SetAttachedBitmap(&picture);
    io.TWainParams.Dpi = 25;
    int updates = 0;
    io.OnBitmapModified = [&] { ++updates; };
    ASSERT_TRUE(io.Acquire()) << io.LastError;
    EXPECT_FALSE(io.Aborting);
    EXPECT_EQ(picture.Bits(), 24);
    EXPECT_GT(picture.Width(), 50);
    EXPECT_EQ(io.Params.Width, picture.Width());
    EXPECT_EQ(io.Params.DpiX, 25);
    // The whole scan reports one modification, not one per strip or row.
    EXPECT_EQ(updates, 1);
}

TEST_F(ImageioAcquireTest, StopFromTheProgressEventFailsTheScan)
{
    dib::Dib picture;
    TImageIO io;
    io.SetAttachedBitmap(&picture);
    io.TWainParams.Dpi = 100;
    // The handler only sets the flag. Acquire must notice it, return false and leave no partial
    // picture behind.
    io.OnProgress = [&io](TImageIO*, int) { io.Aborting = true; };
    EXPECT_FALSE(io.Acquire());
    EXPECT_TRUE(io.Aborting);
    EXPECT_TRUE(picture.Empty());
}

TEST_F(ImageioAcquireTest, SelectAcquireSourceKeepsTheChoice)
{
    TImageIO io;
    EXPECT_FALSE(io.SelectAcquireSource()); // no chooser
    std::vector<std::string> shown;
    io.OnSelectAcquireSource = [&](const std::vector<std::string>& names) {
        shown = names;
        // The answer is a zero-based index into the names: 1 picks the second device, "test:1".
        return 1;
    };
    ASSERT_TRUE(io.SelectAcquireSource());
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(io.TWainParams.SelectedSource, "test:1");
    // A negative index means no choice was made: the call fails and the earlier selection stays.
    io.OnSelectAcquireSource = [](const std::vector<std::string>&) { return -1; };
    EXPECT_FALSE(io.SelectAcquireSource());
    EXPECT_EQ(io.TWainParams.SelectedSource, "test:1");
}
