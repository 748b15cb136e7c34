/*
 * Pins down what the logger writes, which messages open a box, and how an old log file is set
 * aside. In these tests level 0 is written and shown at once, level 1 is written and kept for
 * ShowPendingError, and level 2 is only written. A RecordedBoxes object stands ready before any
 * call that may open a box, and its texts are compared in the order they came.
 */
#include "Log.h"
#include "TestSupport.h"

#include <fstream>
#include <sstream>
#include <thread>

namespace {
std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text with every "dd-mm-yyyy hh:mm" stamp replaced by "T".
std::string WithoutStamps(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t dash = text.find('-', i);
        if (dash == std::string::npos || dash < 1) {
            out += text.substr(i);
            break;
        }
        // Walks back over the day's digits, but not past i, since text before i is already in the
        // output.
        size_t start = dash;
        while (start > i && std::isdigit(static_cast<unsigned char>(text[start - 1])))
            --start;
        // This comes to dash + 14. For a two-digit day with its dash at index 3, start is 1 and
        // end is 17. The size check must precede the fixed offsets below, which would otherwise
        // read past the text.
        const size_t end = start + (dash - start) + 14; // "-mm-yyyy hh:mm"
        if (dash > start && end <= text.size() && text[dash + 3] == '-' && text[dash + 8] == ' ' &&
            text[dash + 11] == ':') {
            out += text.substr(i, start - i) + "T";
            i = end;
        } else {
            // Some other dash, such as one in a folder name: copy up to and including it, so each
            // round moves forward.
            out += text.substr(i, dash + 1 - i);
            i = dash + 1;
        }
    }
    return out;
}
} // namespace

TEST(Log, LevelsFileLinesAndBoxes)
{
    TempDir dir;
    RecordedBoxes rec;
    CLogger log;
    log.Log(1, "before the file"); // kept as pending, nothing written
    log.SetToFile((dir / "MutLog.Txt").c_str());
    log.Log(2, "trace %d", 1);
    log.Log(2, "ends in a line feed\n");
    log.Log(2, "%s", "");
    log.Log(0, "shown 100%%");
    log.Log(1, "first later");
    log.Log(1, "second later");
    // A second file is refused with a box, and logging stays with the first.
    log.SetToFile((dir / "other.Txt").c_str());
    const std::string text = Read(dir / "MutLog.Txt");
    const std::string want = "CLogger::SetToFile (" + (dir / "MutLog.Txt") +
                             ") on Date: T.\n[T]:trace 1\n[T]:ends in a line feed\n[T]:\n\nERROR:\n[T]:shown 100%\n"
                             "\nERROR:\n[T]:first later\n\nERROR:\n[T]:second later\n";
    EXPECT_EQ(WithoutStamps(text), want);
    EXPECT_FALSE(FileExists(dir / "other.Txt"));

    log.ShowPendingError();
    // The first call used up the pending error, so this one adds no box. Only the latest level-1
    // message is kept: "second later" has replaced the two before it.
    log.ShowPendingError();
    const auto boxes = rec.Texts();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "shown 100%");
    EXPECT_EQ(boxes[1].rfind("SetToFile, but <", 0), 0u);
    EXPECT_EQ(boxes[2], "There was an error:\nsecond later");
}

TEST(Log, UnwritableFileIsReportedOnce)
{
    TempDir dir;
    RecordedBoxes rec;
    CLogger log;
    log.SetToFile((dir / "no-such-folder/MutLog.Txt").c_str());
    log.Log(2, "one");
    log.Log(2, "two");
    log.Log(1, "kept");
    const auto boxes = rec.Texts();
    // One box for the failed opening and one for the first failed entry; the second entry fails
    // silently.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rfind("Non riesco ad aprire il file\n<", 0), 0u);
    EXPECT_EQ(boxes[1].rfind("ERROR: Could not log to file:\n<", 0), 0u);
    EXPECT_TRUE(log.HasPendingError());
}

TEST(Log, EntriesFromTwoThreadsStayWhole)
{
    TempDir dir;
    CLogger log;
    log.SetToFile((dir / "MutLog.Txt").c_str());
    auto writer = [&log](char c) {
        const std::string line(300, c);
        for (int i = 0; i < 200; ++i)
            log.Log(2, "%s", line.c_str());
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    std::ifstream in(dir / "MutLog.Txt");
    std::string line;
    std::getline(in, line); // the opening line
    int count = 0;
    while (std::getline(in, line)) {
        const size_t colon = line.find("]:");
        ASSERT_NE(colon, std::string::npos);
        // Entries mixed together would give a body of both letters or of the wrong length; the
        // count after the loop catches lost ones.
        const std::string body = line.substr(colon + 2);
        EXPECT_TRUE(body == std::string(300, 'a') || body == std::string(300, 'b'));
        ++count;
    }
    EXPECT_EQ(count, 400);
}

TEST(Log, PreviousLogIsKeptAsOld)
{
    TempDir dir;
    RecordedBoxes rec;
    EXPECT_EQ(RotateLogFiles(dir.path.string()), dir / "MutLog.Txt"); // nothing to keep yet
    std::ofstream(dir / "MutLog.Txt") << "run 2";
    std::ofstream(dir / "MutLogOld.Txt") << "run 1";
    EXPECT_EQ(RotateLogFiles(dir.path.string()), dir / "MutLog.Txt");
    EXPECT_FALSE(FileExists(dir / "MutLog.Txt"));
    // The previous old log, "run 1", is overwritten: just one earlier run is kept.
    EXPECT_EQ(Read(dir / "MutLogOld.Txt"), "run 2");
    EXPECT_TRUE(rec.boxes.empty());
}
