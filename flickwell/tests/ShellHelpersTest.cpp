/*
 * Checks three unrelated helpers: the maker of unique temporary files, the link label with its
 * error texts, and the search for a live output device by name. The tests share no state. Those
 * that need files build a folder of their own under a temporary path, hand that path to the helper
 * and remove the folder at the end, so the machine's real devices play no part.
 */
#include "HyperLink.h"
#include "ShellHelpers.h"
#include "Shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

using namespace flickwell;
namespace fs = std::filesystem;

TEST(ShellHelpers, UniqueTempFilesNeverCollide)
{
    // The process id keeps two runs at the same time out of each other's folder, which the last
    // line removes whole.
    const fs::path dir = fs::path(shell::UserTempFolder()) / ("unique-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::set<std::string> names;
    // Many in the same millisecond: each takes the next free number.
    for (int i = 0; i < 20; ++i) {
        std::string path;
        ASSERT_TRUE(UniqueTempFile(dir.string() + "/", "take_capture", ".avi", path));
        EXPECT_TRUE(names.insert(path).second);
        EXPECT_TRUE(fs::exists(path));
        EXPECT_EQ(fs::file_size(path), 0u);
        const std::string name = fs::path(path).filename().string();
        EXPECT_EQ(name.rfind("take_capture", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".avi");
        // 12 is the length of "take_capture". From there the first character that is no lower-case
        // hex digit must be the dot of ".avi", four from the end.
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 12), name.size() - 4) << "lower-case hex";
    }
    // A folder without a trailing slash gets one; never two.
    std::string path;
    ASSERT_TRUE(UniqueTempFile(dir.string(), "x", ".wav", path));
    EXPECT_EQ(fs::path(path).parent_path(), dir);
    EXPECT_EQ(path.find("//"), std::string::npos);

    // `path` still holds the name from the call before, so the next check proves that a failure
    // clears it.
    EXPECT_FALSE(UniqueTempFile((dir / "missing").string(), "x", ".wav", path));
    EXPECT_TRUE(path.empty());
    fs::remove_all(dir);
}

TEST(ShellHelpers, HyperLinkShowsItsAddressAndColours)
{
    CHyperLink empty;
    empty.SetAddress("https://example.org/");
    EXPECT_EQ(empty.text(), "https://example.org/");
    EXPECT_EQ(empty.toolTip(), "https://example.org/");
    EXPECT_EQ(empty.CurrentColor(), 0xFF0000u);

    CHyperLink textOnly("mailto:help@example.org");
    EXPECT_EQ(textOnly.Address(), "mailto:help@example.org");
    EXPECT_EQ(CHyperLink::ErrorText(2), "The specified file was not found.");
    EXPECT_EQ(CHyperLink::ErrorText(99), "Unknown Error (99) occurred.");
}

TEST(ShellHelpers, LiveDeviceIsFoundByItsName)
{
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char t[] = "/tmp/fw-v4l-XXXXXX";
    const std::filesystem::path root = mkdtemp(t);
    // Lays out a device as a folder holding a `name` file. The text ends in a newline, which the
    // search has to cope with.
    auto device = [&](const char* folder, const char* name) {
        std::filesystem::create_directories(root / folder);
        std::ofstream(root / folder / "name") << name << "\n";
    };
    EXPECT_FALSE(LiveOutputDeviceInstalled(root.string()));
    device("video0", "Integrated Camera");
    EXPECT_FALSE(LiveOutputDeviceInstalled(root.string()));
    device("video3", "VIDLORE Video Capture Device");
    EXPECT_TRUE(LiveOutputDeviceInstalled(root.string()));
    EXPECT_FALSE(LiveOutputDeviceInstalled((root / "missing").string()));
    std::filesystem::remove_all(root);
}
