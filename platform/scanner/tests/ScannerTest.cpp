// Scanning through SANE's own "test" backend, which a private configuration
// folder enables so that no real hardware is probed.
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
