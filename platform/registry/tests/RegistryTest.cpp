/*
 * Tests the INI store and the typed key on top of it through their public functions. Tests that
 * save or load work in a TempDir, which is deleted when it goes out of scope; the others feed text
 * to Parse and need no file. Round trips are read back through a second object, so the values
 * checked come from the saved file or text and not from the writer's memory.
 */
#include "Registry.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The process id and the running test's name form the folder name, so tests run in parallel
// processes do not share one. Create it inside a test body, because current_test_info() returns
// null when no test is running.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("regtest-" + std::to_string(getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};
} // namespace

TEST(Registry, ValuesSurviveSaveAndLoad)
{
    TempDir dir;
    {
        registry::Key key("Software\\Quillomat_24", dir.path);
        // This value holds an '=', which also separates names from values, and a backslash and a
        // newline, which have to be escaped to stay on one line.
        key.WriteString("Colors", "Name", "a=b\\c\nd");
        key.WriteInteger("Globals", "Size", -42);
        key.WriteBool("View", "Rulers", true);
        key.WriteBinary("Codec Configuration", "mjpeg", {0, 1, 0xAB, 0xFF});
        ASSERT_TRUE(key.Save());
    }
    EXPECT_TRUE(fs::exists(dir.path / "Software/Quillomat_24.ini"));
    registry::Key key("Software\\Quillomat_24", dir.path);
    ASSERT_TRUE(key.Load());
    // Looked up in another case than it was written in, so folding must also work on names read
    // from disk.
    EXPECT_EQ(key.ReadString("colors", "name", ""), "a=b\\c\nd");
    EXPECT_EQ(key.ReadInteger("Globals", "Size", 0), -42);
    EXPECT_TRUE(key.ReadBool("View", "Rulers", false));
    EXPECT_EQ(key.ReadBinary("Codec Configuration", "mjpeg"), (std::vector<uint8_t>{0, 1, 0xAB, 0xFF}));
}

TEST(Registry, MissingOrMalformedValuesGiveTheDefault)
{
    TempDir dir;
    registry::Key key("Software\\Test", dir.path);
    EXPECT_TRUE(key.Load()); // no file yet
    const struct { const char* stored; int64_t want; } cases[] = {
        {"12", 12}, {"+7", 7}, {"-3", -3}, {"", 99}, {"12a", 99}, {"0x10", 99}, {" 5", 99}, {"99999999999999999999", 99},
    };
    // Each pass overwrites the same value. 99 is the default passed in, so a row that wants 99
    // expects its text to be refused.
    for (const auto& c : cases) {
        key.WriteString("S", "v", c.stored);
        EXPECT_EQ(key.ReadInteger("S", "v", 99), c.want) << '"' << c.stored << '"';
    }
    EXPECT_EQ(key.ReadInteger("S", "absent", 5), 5);
    key.WriteString("S", "b", "yes");
    EXPECT_FALSE(key.ReadBool("S", "b", false));
    // Three digits cannot form whole bytes.
    key.WriteString("S", "bin", "abc");
    EXPECT_FALSE(key.ReadBinary("S", "bin").has_value());
}

TEST(Registry, KeyPathStaysInsideTheFolder)
{
    TempDir dir;
    registry::Key key("..\\..\\evil", dir.path);
    EXPECT_EQ(key.Path(), dir.path / "evil.ini");
}

TEST(Registry, FailedSaveLeavesTheOldFile)
{
    TempDir dir;
    registry::IniFile ini(dir.path / "a.ini");
    ini.Write("S", "v", "1");
    ASSERT_TRUE(ini.Save());
    // A folder in the way of the temporary file makes the write fail, even for root.
    fs::create_directory(dir.path / ("a.ini.tmp" + std::to_string(getpid())));
    ini.Write("S", "v", "2");
    EXPECT_FALSE(ini.Save());
    // A fresh object shows what is on disk, since `ini` itself already holds "2" in memory.
    registry::IniFile back(dir.path / "a.ini");
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.Read("S", "v"), "1");
}

TEST(Registry, ParsesHandWrittenFiles)
{
    registry::IniFile ini;
    // Mixes CRLF and LF line ends, a line without '=' and a second [A], whose values join the
    // first. Spaces around '=' are kept, so the name is "y " and the value " 2".
    ini.Parse("; comment\r\n[A]\r\nx=1\r\nnoequals\r\n[b]\ny = 2\n[A]\nz=3\n");
    EXPECT_EQ(ini.Read("a", "X"), "1");
    EXPECT_EQ(ini.Read("B", "y "), " 2");
    EXPECT_EQ(ini.Read("A", "z"), "3");
    EXPECT_EQ(ini.Sections().size(), 2u);
}

TEST(Registry, DeletingAndErasingKeepsTheOtherNamesFound)
{
    registry::IniFile ini;
    ini.Parse("[A]\na=1\nB=2\nc=3\n[b]\nx=4\n[C]\ny=5\n");
    // Removing the first value moves B from place 1 to 0 and c from 2 to 1; with stale positions
    // the reads below would go wrong.
    EXPECT_TRUE(ini.DeleteValue("a", "A"));
    EXPECT_FALSE(ini.DeleteValue("a", "a"));
    EXPECT_EQ(ini.Read("A", "b"), "2");
    EXPECT_EQ(ini.Read("A", "C"), "3");
    // The same check for sections: [C] moves from place 2 to 1 and must still be found.
    EXPECT_TRUE(ini.EraseSection("B"));
    EXPECT_EQ(ini.Read("c", "Y"), "5");
    ini.Write("a", "NEW", "6");
    EXPECT_EQ(ini.ValueNames("A"), (std::vector<std::string>{"B", "c", "NEW"}));
    EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"A", "C"}));
}

namespace {

// Processor time spent by the calling thread.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace

// A settings file grown by a careless tool (or made to stall the program)
// still loads at once: reading takes time in proportion to its size.
TEST(Registry, LargeFilesParseInLinearTime)
{
    const int n = 80000;
    std::string manyValues = "[S]\n", manySections;
    for (int i = 0; i < n; ++i) {
        manyValues += "Name" + std::to_string(i) + "=" + std::to_string(i) + "\n";
        manySections += "[Section" + std::to_string(i) + "]\nv=" + std::to_string(i) + "\n";
    }
    // The first text grows the value index of one section, the second the index of sections, so a
    // slow lookup in either would show.
    for (const std::string* text : {&manyValues, &manySections}) {
        registry::IniFile ini;
        const double start = ThreadCpuSeconds();
        ini.Parse(*text);
        // Linear parsing takes well under a second even with the sanitizers;
        // the quadratic kind took minutes. The bound only tells the two
        // apart; it counts this thread's own processor time, which a machine
        // busy with other work does not stretch.
        EXPECT_LT(ThreadCpuSeconds() - start, 60.0);
    }
    registry::IniFile ini;
    ini.Parse(manyValues);
    EXPECT_EQ(ini.Read("s", "name79999"), "79999");
    EXPECT_EQ(ini.ValueNames("S").size(), size_t(n));
}

TEST(Registry, NamesThatLookLikeCommentsOrSectionsReadBack)
{
    registry::IniFile ini;
    // The first three names are written with a leading backslash, as in "\;a=;a", which Parse
    // removes again. The values need none because they do not start a line.
    for (const char* name : {";a", "#b", "[c]", "d"})
        ini.Write("S", name, name);
    registry::IniFile back;
    back.Parse(ini.Text());
    for (const char* name : {";a", "#b", "[c]", "d"})
        EXPECT_EQ(back.Read("S", name), name);
    EXPECT_EQ(back.Sections(), (std::vector<std::string>{"S"}));
}
