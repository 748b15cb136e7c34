// The memory stream: growth that keeps every written byte, and its room for
// writers that fill its bytes in place and learn only afterwards how many
// they needed: giving back the unused end.
#include "Iestream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

using namespace imageio;

namespace {

std::vector<uint8_t> Ten()
{
    return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}

} // namespace

TEST(MemoryStream, GivingBackARoomsEndLeavesTheStreamAsIfOnlyTheKeptBytesWereWritten)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> before;
        int64_t at;
        size_t room, back;
        int64_t position, size; // afterwards
    };
    const Case cases[] = {
        {"empty stream", {}, 0, 10, 4, 6, 6},
        {"appended", Ten(), 10, 8, 5, 13, 13},
        {"everything given back", Ten(), 10, 8, 8, 10, 10},
        {"more than the room: only the room", Ten(), 10, 8, 50, 10, 10},
        {"room past the end from inside", Ten(), 7, 6, 4, 9, 10},
        {"room past the end, kept part too", Ten(), 7, 6, 1, 12, 12},
        {"room wholly inside", Ten(), 2, 4, 3, 3, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream s(c.before);
        ASSERT_TRUE(s.Seek(c.at));
        uint8_t* room = s.WriteRoom(c.room);
        ASSERT_NE(room, nullptr);
        std::memset(room, 0xEE, c.room);
        s.GiveBack(c.back);
        EXPECT_EQ(s.Position(), c.position);
        EXPECT_EQ(s.Size(), c.size);
        // What follows is written where the kept part ends.
        const uint8_t next = 0x55;
        ASSERT_TRUE(s.WriteExact(&next, 1));
        EXPECT_EQ(s.Data()[size_t(c.position)], next);
        for (int64_t i = 0; i < std::min(c.at, int64_t(c.before.size())); ++i)
            ASSERT_EQ(s.Data()[size_t(i)], c.before[size_t(i)]) << "byte " << i;
        for (int64_t i = c.at; i < c.position; ++i)
            ASSERT_EQ(s.Data()[size_t(i)], 0xEE) << "byte " << i;
    }
}

TEST(MemoryStream, GivingBackDoesNothingOnceTheStreamWasUsedOtherwise)
{
    const std::function<void(TMemoryStream&)> uses[] = {
        [](TMemoryStream& s) { s.WriteU8(7); },
        [](TMemoryStream& s) { s.Seek(3); },
        [](TMemoryStream& s) {
            uint8_t b;
            s.Seek(3);
            s.ReadU8(b);
        },
        [](TMemoryStream& s) { s.GiveBack(1); },
    };
    for (size_t u = 0; u < std::size(uses); ++u) {
        TMemoryStream s(Ten());
        ASSERT_TRUE(s.Seek(10));
        ASSERT_NE(s.WriteRoom(6), nullptr);
        uses[u](s);
        const int64_t position = s.Position(), size = s.Size();
        s.GiveBack(4);
        EXPECT_EQ(s.Position(), position) << "use " << u;
        EXPECT_EQ(s.Size(), size) << "use " << u;
    }
    // And where no room was ever given.
    TMemoryStream fresh(Ten());
    ASSERT_TRUE(fresh.Seek(10));
    fresh.GiveBack(4);
    EXPECT_EQ(fresh.Position(), 10);
    EXPECT_EQ(fresh.Size(), 10);
}

TEST(MemoryStream, GrowingKeepsEveryByteWritten)
{
    // The stream's bytes are not cleared when they grow: each case checks
    // that every byte of the result is one that was written.
    struct Case {
        const char* what;
        int64_t at;
        size_t count;
    };
    const Case cases[] = {
        {"appended", 10, 7},
        {"from inside past the end", 6, 9},
        {"from the start past the end", 0, 25},
        {"wholly inside", 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream s(Ten());
        ASSERT_TRUE(s.Seek(c.at));
        std::vector<uint8_t> bytes(c.count);
        for (size_t i = 0; i < c.count; ++i)
            bytes[i] = uint8_t(0xA0 + i);
        ASSERT_TRUE(s.WriteExact(bytes.data(), bytes.size()));
        std::vector<uint8_t> want = Ten();
        want.resize(std::max(want.size(), size_t(c.at) + c.count));
        std::copy(bytes.begin(), bytes.end(), want.begin() + c.at);
        EXPECT_EQ(s.CopyOfData(), want);
        EXPECT_TRUE(std::equal(s.Data().begin(), s.Data().end(), want.begin(), want.end()));
    }
    // Growth with a value still fills with it.
    TStreamBytes b(3, 7);
    b.resize(5, 9);
    EXPECT_TRUE(std::equal(b.begin(), b.end(), std::vector<uint8_t>{7, 7, 7, 9, 9}.begin()));
}
