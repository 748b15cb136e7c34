/*
 * Drives a picture cache through real files in a temporary folder, with a clock that moves only
 * when a test moves it. The fixture hands the cache its folder and clock as callbacks, so changing
 * `now` ages the rows without waiting. Each test saves small pictures, then looks at the rows, the
 * files on disk and the recorded message boxes. An empty list of boxes is part of the expected
 * result wherever the cache should work quietly.
 */
#include "Dadc.h"
#include "PicCache.h"
#include "TestSupport.h"

#include <cstring>
#include <filesystem>
#include <algorithm>
#include <cstdio>

namespace {

// `cache` is declared after `dir` and `boxes`, so it is destroyed before them. Its callbacks
// capture `this` and read the fixture's current values at each call.
struct CacheFixture : ::testing::Test {
    TempDir dir;
    RecordedBoxes boxes;
    CPictureCache cache;
    int64_t now = 1000;
    CDADC picture{8, 6};

    CacheFixture()
    {
        cache.SetFolder([this] { return dir.path.string(); });
        cache.SetClock([this] { return now; });
        cache.SetCacheSize(40);
        // The cast keeps the low eight bits: byte 37 is 259, stored as 3. As 7 is odd, no value
        // repeats within 256 bytes, so shifted or swapped data shows up in a comparison.
        for (size_t i = 0; i < picture.ImageBytes(); ++i)
            picture.Bits()[i] = uint8_t(i * 7);
    }
    // Uses EXPECT because ASSERT cannot return from a function that yields a value; after a
    // failure the caller still gets `n`.
    std::string Name(const char* doc, int index, int level = 1)
    {
        std::string n;
        EXPECT_TRUE(cache.MakeCacheFilename(n, doc, index, level));
        return n;
    }
};

TEST_F(CacheFixture, FileNamesAndBadArguments)
{
    // The number after the underscore is the index and the next one is the level.
    EXPECT_EQ(Name("Image2", 3, 2), dir / "Image2_3-2-0-0-0-0.TMP");
    std::string n;
    EXPECT_FALSE(cache.MakeCacheFilename(n, "", 1, 1));
    EXPECT_FALSE(cache.MakeCacheFilename(n, nullptr, 1, 1));
    EXPECT_FALSE(cache.MakeCacheFilename(n, std::string(256, 'a').c_str(), 1, 1));
    EXPECT_FALSE(cache.MakeCacheFilename(n, "a", -1, 1));
    for (int level : {0, 3, 8})
        EXPECT_FALSE(cache.MakeCacheFilename(n, "a", 1, level)) << level;
}

TEST_F(CacheFixture, SaveReadRoundTripAndSaveOnce)
{
    ASSERT_TRUE(cache.SaveCachedImage(picture, "cat", 1, 1));
    EXPECT_FALSE(cache.SaveCachedImage(picture, "cat", 1, 1)); // exists already
    CDADC back(8, 6);
    ASSERT_TRUE(cache.ReadCachedImage(&back, "cat", 1, 1));
    EXPECT_EQ(0, std::memcmp(back.Bits(), picture.Bits(), picture.ImageBytes()));
    EXPECT_FALSE(cache.ReadCachedImage(&back, "cat", 2, 1)); // missing: quietly false
    EXPECT_TRUE(boxes.Texts().empty());
}

// An idea whose cache file went missing is drawn again and saved again; the
// file keeps one row, so closing its document finds nothing missing.
TEST_F(CacheFixture, AFileSavedAgainKeepsItsOneRow)
{
    ASSERT_TRUE(cache.SaveCachedImage(picture, "cat", 1, 1));
    ASSERT_TRUE(cache.SaveCachedImage(picture, "dog", 1, 1));
    // Deletes the file behind the cache's back, so its row is still there when the picture is
    // saved again.
    std::filesystem::remove(Name("cat", 1));
    now += 5;
    ASSERT_TRUE(cache.SaveCachedImage(picture, "cat", 1, 1));
    int rows = 0;
    // Scans every slot up to the capacity of 40, although only two pictures were saved; each match
    // adds 1.
    for (int i = 0; i < cache.CacheSize(); ++i)
        rows += cache.Row(i).fileName == Name("cat", 1);
    EXPECT_EQ(rows, 1);
    cache.RemoveDocCacheImage("cat");
    EXPECT_FALSE(std::filesystem::exists(Name("cat", 1)));
    EXPECT_TRUE(std::filesystem::exists(Name("dog", 1)));
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(CacheFixture, LeastRecentlyUsedGoesFirst)
{
    for (int i = 1; i <= 40; ++i) {
        // Gives each row its own second: entry 1 is saved at 1001 and entry 40 at 1040.
        ++now;
        ASSERT_TRUE(cache.SaveCachedImage(picture, "cat", i, 1));
    }
    // Entry 1 is read again, so entry 2 is now the oldest.
    ++now;
    CDADC back(8, 6);
    // Reading moves entry 1 from 1001 to 1041, which leaves entry 2, at 1002, as the one to go
    // when entry 41 arrives.
    ASSERT_TRUE(cache.ReadCachedImage(&back, "cat", 1, 1));
    ++now;
    ASSERT_TRUE(cache.SaveCachedImage(picture, "cat", 41, 1));
    EXPECT_TRUE(FileExists(Name("cat", 1)));
    EXPECT_FALSE(FileExists(Name("cat", 2)));
    EXPECT_TRUE(FileExists(Name("cat", 3)));
    EXPECT_TRUE(FileExists(Name("cat", 41)));
    ++now;
    ASSERT_TRUE(cache.SaveCachedImage(picture, "cat", 42, 1));
    EXPECT_FALSE(FileExists(Name("cat", 3)));
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(CacheFixture, RowUsedThisSecondIsNeverEvicted)
{
    cache.SetCacheSize(8);
    for (int i = 1; i <= 8; ++i)
        ASSERT_TRUE(cache.SaveCachedImage(picture, "cat", i, 1)); // all at the same second
    // All eight rows carry the current second, so none is older than the clock and there is
    // nothing to evict. The result is not checked; what matters is that the eight files stay and
    // one box appears.
    cache.SaveCachedImage(picture, "cat", 9, 1);
    for (int i = 1; i <= 8; ++i)
        EXPECT_TRUE(FileExists(Name("cat", i))) << i;
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "RemoveLRU: Cache image does not exist:\n<>");
}

TEST_F(CacheFixture, ClosingADocumentRemovesOnlyItsFiles)
{
    cache.SaveCachedImage(picture, "cat", 1, 1);
    cache.SaveCachedImage(picture, "cat", 1, 2);
    // This document's name begins with "cat" too, so matching file names by that prefix alone
    // would delete its file as well.
    cache.SaveCachedImage(picture, "cat-1", 1, 1);
    cache.RemoveDocCacheImage("CAT"); // case ignored
    EXPECT_FALSE(FileExists(Name("cat", 1)));
    EXPECT_FALSE(FileExists(Name("cat", 1, 2)));
    EXPECT_TRUE(FileExists(Name("cat-1", 1)));
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(CacheFixture, FailedWriteSwitchesCachingOff)
{
    // A folder below a plain file cannot be written to, even by root.
    { std::FILE* f = std::fopen((dir / "plain").c_str(), "w"); ASSERT_TRUE(f); std::fclose(f); }
    cache.SetFolder([this] { return dir / "plain"; });
    EXPECT_FALSE(cache.SaveCachedImage(picture, "cat", 1, 1));
    EXPECT_FALSE(cache.Enabled());
    // With caching off this save fails without a second box, which the count of 1 below confirms.
    EXPECT_FALSE(cache.SaveCachedImage(picture, "cat", 2, 1));
    EXPECT_FALSE(FileExists(Name("cat", 2)));
    // Keeping the list in one variable makes begin and end belong to the same object. Counting one
    // text allows for other boxes.
    const auto texts = boxes.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(),
                         "Could not save image.\nIf your disk is full please exit,\nfree some disk space, and restart the program."),
              1);
}

TEST_F(CacheFixture, SizeOutsideRangeIsKept)
{
    // 7 and 101 lie just outside the accepted range and leave the fixture's 40 in place; 8 is
    // accepted.
    cache.SetCacheSize(7);
    cache.SetCacheSize(101);
    EXPECT_EQ(cache.CacheSize(), 40);
    cache.SetCacheSize(8);
    EXPECT_EQ(cache.CacheSize(), 8);
}

} // namespace
