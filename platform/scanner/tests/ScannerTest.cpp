// Scanning through SANE's own "test" backend, which a private configuration
// folder enables so that no real hardware is probed; and pages put together
// from frames made here.
#include "ScanFrames.h"
#include "Scanner.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <dlfcn.h>

namespace {

class ScannerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "sane-test-XXXXXX").string();
        const char* dir = mkdtemp(tmpl.data());
        ASSERT_NE(dir, nullptr);
        std::ofstream(std::filesystem::path(dir) / "dll.conf") << "test\n";
        std::ofstream(std::filesystem::path(dir) / "test.conf") << "number_of_devices 2\n";
        setenv("SANE_CONFIG_DIR", dir, 1);
        // SANE's test backend keeps its read buffer when a scan is cancelled.
        // Held loaded, its frames keep their name for the leak checker's
        // suppression list (scripts/lsan.supp) after SANE lets it go.
        for (const char* path : {"/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1",
                                 "/usr/lib/aarch64-linux-gnu/sane/libsane-test.so.1", "/usr/lib/sane/libsane-test.so.1"})
            if (dlopen(path, RTLD_NOW | RTLD_NODELETE))
                break;
    }
};

} // namespace

TEST_F(ScannerTest, ListsTheTestBackendsSources)
{
    std::string error;
    const auto sources = scanner::ListSources(&error);
    ASSERT_FALSE(sources.empty()) << error;
    EXPECT_EQ(sources.front().name.rfind("test:", 0), 0u);
}

TEST_F(ScannerTest, AcquiresColourAndGreyPages)
{
    for (bool color : {true, false}) {
        SCOPED_TRACE(color ? "colour" : "grey");
        scanner::AcquireOptions options;
        options.color = color;
        options.dpi = 25;
        int calls = 0;
        options.progress = [&](int percent) {
            EXPECT_GE(percent, 0);
            EXPECT_LE(percent, 100);
            ++calls;
            return true;
        };
        dib::Dib page;
        const scanner::AcquireResult r = scanner::Acquire(options, page);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.dpi, 25);
        EXPECT_EQ(page.Bits(), 24);
        // The test device's page is 80 mm wide.
        EXPECT_NEAR(page.Width(), 80 * 25 / 25.4, 2);
        EXPECT_GT(page.Height(), 10);
        EXPECT_GT(calls, 0);
    }
}

TEST_F(ScannerTest, StoppingFromTheProgressCancelsTheScan)
{
    scanner::AcquireOptions options;
    options.dpi = 100;
    options.progress = [](int) { return false; };
    dib::Dib page;
    const scanner::AcquireResult r = scanner::Acquire(options, page);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
}

TEST_F(ScannerTest, UnknownSourceIsAnError)
{
    scanner::AcquireOptions options;
    options.source = "nosuch:0";
    dib::Dib page;
    const scanner::AcquireResult r = scanner::Acquire(options, page);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}

namespace {

scanner::ScanFrame Pass(SANE_Frame format, int width, int bytesPerLine, int lines, uint8_t value, int depth = 8)
{
    scanner::ScanFrame f;
    f.params.format = format;
    f.params.pixels_per_line = width;
    f.params.bytes_per_line = bytesPerLine;
    f.params.lines = lines;
    f.params.depth = depth;
    f.bytes.assign(size_t(bytesPerLine) * size_t(lines), value);
    return f;
}

} // namespace

TEST(ScanFrames, ThreePassFramesMakeOnePicture)
{
    const std::vector<scanner::ScanFrame> frames = {Pass(SANE_FRAME_RED, 5, 8, 3, 10),
                                                    Pass(SANE_FRAME_GREEN, 5, 5, 3, 20),
                                                    Pass(SANE_FRAME_BLUE, 5, 6, 4, 30)};
    dib::Dib page;
    std::string error;
    ASSERT_TRUE(scanner::FramesToPicture(frames, page, error)) << error;
    EXPECT_EQ(page.Width(), 5);
    EXPECT_EQ(page.Height(), 3); // the shortest pass
    const uint8_t* row = page.ViewRow(2);
    EXPECT_EQ(row[12], 30); // blue, green, red
    EXPECT_EQ(row[13], 20);
    EXPECT_EQ(row[14], 10);
}

// Each pass of a three-pass scan brings its own line length, width and depth;
// a later pass that does not fit the first is refused before it is read.
TEST(ScanFrames, EveryPassIsCheckedNotOnlyTheFirst)
{
    const struct {
        const char* what;
        scanner::ScanFrame second;
    } cases[] = {
        {"line shorter than the width", Pass(SANE_FRAME_GREEN, 64, 16, 64, 1)},
        {"wider than the first pass", Pass(SANE_FRAME_GREEN, 128, 128, 64, 1)},
        {"deeper than the first pass", Pass(SANE_FRAME_GREEN, 64, 128, 64, 1, 16)},
        {"no line length", Pass(SANE_FRAME_GREEN, 64, 0, 64, 1)},
        {"a grey frame among colour passes", Pass(SANE_FRAME_GRAY, 64, 64, 64, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<scanner::ScanFrame> frames = {Pass(SANE_FRAME_RED, 64, 64, 64, 1), c.second,
                                                        Pass(SANE_FRAME_BLUE, 64, 64, 64, 1)};
        dib::Dib page;
        std::string error;
        EXPECT_FALSE(scanner::FramesToPicture(frames, page, error));
        EXPECT_FALSE(error.empty());
    }
}
