/*
 * Checks the shared helpers: random numbers, message boxes, file names and strings, colour
 * arithmetic, the histogram threshold and file deletion. The random generator keeps its state per
 * thread, so a test seeds it and then compares the draws with fixed numbers or with a second run
 * from the same seed. Where a test needs one particular raw draw, SeedGiving works backwards to a
 * seed for it. RecordedBoxes collects the boxes raised while it lives, so it is made before the
 * calls whose boxes are read.
 */
#include "TestSupport.h"
#include "Utils.h"

#include <fstream>
#include <thread>

TEST(Random, SequenceFromSeedOneIsTheRuntimeOne)
{
    // The state after one step is 1 × 214013 + 2531011 = 2745024, and its bits from 16 up give 41,
    // the first number expected.
    SeedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int e : expected)
        EXPECT_EQ(RandomRaw(), e);
}

TEST(Random, EveryThreadStartsAtOneAndKeepsItsOwnState)
{
    // Moves this thread away from the starting state, so a worker that shared it could not begin
    // with 41.
    SeedRandom(12345);
    RandomRaw();
    int first = -1, second = -1;
    std::thread t([&] {
        first = RandomRaw();
        second = RandomRaw();
    });
    // The join also makes the worker's writes to `first` and `second` visible here; reading them
    // earlier would be a data race.
    t.join();
    EXPECT_EQ(first, 41);
    EXPECT_EQ(second, 18467);
    // The worker's draws did not move this thread's sequence.
    SeedRandom(12345);
    // Drawn only to get to the second number, `b`, which is the one compared after the worker has
    // run.
    const int a = RandomRaw();
    const int b = RandomRaw();
    SeedRandom(12345);
    RandomRaw();
    std::thread([] { RandomRaw(); RandomRaw(); }).join();
    EXPECT_EQ(RandomRaw(), b);
    EXPECT_NE(a, -1);
}

namespace {
// A seed whose first draw is `r`: the state after it has r in bits 16-30.
uint32_t SeedGiving(int r)
{
    for (uint32_t low = 0; low < 65536; ++low) {
        const uint32_t after = (uint32_t(r) << 16) | low;
        // Invert state' = state × 214013 + 2531011 with the multiplier's inverse mod 2^32.
        const uint32_t inverse = 0xB9B33155u;
        // Unsigned arithmetic wraps modulo 2^32, which the inverse depends on. As the multiplier
        // is odd it has an inverse, and the first `low` already passes the test below.
        const uint32_t seed = (after - 2531011u) * inverse;
        if (seed * 214013u + 2531011u == after)
            return seed;
    }
    return 0;
}
} // namespace

TEST(Random, IntegerRangeEdges)
{
    struct Case {
        int r, a, b, want;
    };
    // The wanted values fit r × (b − a + 1) / 32767, cut to a whole number: 32639 × 256 / 32767 is
    // just under 255 and gives 254, while 32640 gives 255. For r = 32767 this would be 256, so the
    // top is held at b. The last case spans 2^32 values, more than an int can count.
    const Case cases[] = {
        {32639, 0, 255, 254}, {32640, 0, 255, 255}, {32767, 0, 255, 255}, {16383, 0, 1, 0},
        {16384, 0, 1, 1},     {32767, 0, 1, 1},     {0, 5, 5, 5},         {32767, 5, 5, 5},
        {32767, 0, 0, 0},     {32767, -10, 10, 10}, {0, -10, 10, -10},    {32766, INT32_MIN, INT32_MAX, 2147352571},
    };
    for (const Case& c : cases) {
        SeedRandom(SeedGiving(c.r));
        EXPECT_EQ(RandomInt(c.a, c.b), c.want) << "r=" << c.r << " [" << c.a << "," << c.b << "]";
    }
    SeedRandom(SeedGiving(0));
    EXPECT_EQ(RandomReal(0, 1), 0.0);
    SeedRandom(SeedGiving(32767));
    // Both ends can be reached: the largest draw gives exactly 1, not a value just below it.
    EXPECT_EQ(RandomReal(0, 1), 1.0);
    SeedRandom(SeedGiving(32767));
    EXPECT_EQ(RandomRaw(), 32767);
    SeedRandom(7);
    for (int i = 0; i < 20000; ++i) {
        const int v = RandomInt(0, 255);
        ASSERT_TRUE(v >= 0 && v <= 255);
        const double d = RandomReal(-2, 3);
        ASSERT_TRUE(d >= -2 && d <= 3);
    }
}

TEST(Random, ColourDrawsRedGreenBlueInOrder)
{
    SeedRandom(1);
    // Separate declarators are evaluated from left to right; draws written as arguments of one
    // call would have no fixed order.
    const int r = RandomInt(0, 255), g = RandomInt(0, 255), b = RandomInt(0, 255);
    SeedRandom(1);
    EXPECT_EQ(RandomColor(), RGB(r, g, b));
}

TEST(Boxes, CaptionIconsAndBadIcon)
{
    RecordedBoxes rec;
    AlertBox("%d%% done", 50);
    WalertBox(8, "message");
    StringTableBox(61220);
    StringTableBox(1);
    // Four calls make six boxes: the bad icon is reported before its message, and the string that
    // cannot be loaded also makes two.
    ASSERT_EQ(rec.boxes.size(), 6u);
    EXPECT_EQ(rec.boxes[0].caption, "Mutagram 7");
    EXPECT_EQ(rec.boxes[0].text, "50% done");
    EXPECT_EQ(rec.boxes[1].text, "Bad icon in WalertBox:8");
    EXPECT_EQ(rec.boxes[2].text, "message");
    EXPECT_EQ(rec.boxes[2].icon, MB_ICONEXCLAMATION);
    EXPECT_EQ(rec.boxes[3].text, "Still creating image:\nWait for completion \nor hit ESC or STOP...");
    EXPECT_EQ(rec.boxes[4].text, "UEB:Could not load string 1");
    // Long texts are not cut at a fixed buffer size.
    AlertBox("%s", std::string(2000, 'x').c_str());
    EXPECT_EQ(rec.boxes.back().text.size(), 2000u);
}

TEST(Helpers, ExtensionsAndStrings)
{
    // Case is ignored, but the whole extension must match, and a name with nothing before the dot
    // has none.
    EXPECT_TRUE(HasExtension("a.BMP", "bmp"));
    EXPECT_FALSE(HasExtension(".BMP", "bmp"));
    EXPECT_FALSE(HasExtension("ab.BMP", "bm"));
    EXPECT_FALSE(HasExtension("abcde.jpeg", "peg"));
    char text[] = " a b\tc\n.d ";
    // The three edits work on one buffer in turn, so each expected length depends on the step
    // before.
    EXPECT_EQ(RemoveWhiteSpaceInPlace(text), 5u);
    EXPECT_STREQ(text, "abc.d");
    EXPECT_EQ(CutAtDot(text), 3u);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(LastChar(text), 'c');
    EXPECT_EQ(LastChar(""), 0);
    EXPECT_EQ(CutAtDot(nullptr), 0u);
}

TEST(Helpers, NumbersAndColours)
{
    RecordedBoxes rec;
    EXPECT_EQ(KeepWithinRange(5, 0, 1), 1);
    EXPECT_EQ(KeepWithinRange(-5, 0, 1), 0);
    // An empty range is reported in a box and the value comes back unchanged. The single box
    // counted below shows that the two calls above were silent.
    EXPECT_EQ(KeepWithinRange(7, 2, 2), 7);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, "KeepWithinRange(double) error: (min= 2.000, max= 2.000)\n");
    EXPECT_EQ(ScaleColor(RGB(100, 200, 10), 1.5), RGB(150, 255, 15));
    EXPECT_EQ(BlendColors(1, RGB(1, 2, 3), RGB(9, 9, 9)), RGB(1, 2, 3));
    EXPECT_EQ(BlendColors(0, RGB(1, 2, 3), RGB(9, 9, 9)), RGB(9, 9, 9));
    uint32_t hist[256] = {};
    int threshold = -1;
    // A single tone cannot be split, so the answer is false and the threshold keeps its old value.
    hist[40] = 100;
    EXPECT_FALSE(BinaryImageThreshold(threshold, hist));
    EXPECT_EQ(threshold, -1);
    hist[201] = 100;
    EXPECT_TRUE(BinaryImageThreshold(threshold, hist));
    // Two equal peaks at 40 and 201 part halfway, at 120.5, cut to 120.
    EXPECT_EQ(threshold, 120);
}

TEST(Helpers, DeleteFilesInDirRemovesOnlyMatchingFiles)
{
    TempDir dir;
    for (const char* name : {"a.TMP", "b.tmp", "keep.txt", "MutLog.Txt"})
        std::ofstream(dir / name) << "x";
    // A directory whose name fits the pattern, to show that only files are deleted.
    std::filesystem::create_directory(dir.path / "sub.TMP");
    EXPECT_TRUE(DeleteFilesInDir(dir.path.string(), "*.TMP"));
    EXPECT_FALSE(FileExists(dir / "a.TMP"));
    EXPECT_FALSE(FileExists(dir / "b.tmp"));
    EXPECT_TRUE(FileExists(dir / "keep.txt"));
    EXPECT_TRUE(IsDirectory(dir / "sub.TMP"));
    std::filesystem::remove(dir.path / "sub.TMP");
    // Nothing matches any more, and the answer is then false.
    EXPECT_FALSE(DeleteFilesInDir(dir.path.string(), "*.TMP"));
}
