// The shared row helpers of the codecs.
#include "Ieutils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace imageio;

// Rows of every length around the vector steps, swapped into another buffer
// and in place, and with streaming stores at every alignment of the target,
// against the plain byte-by-byte swap.
TEST(Ieutils, SwapRedBlueMatchesTheByteSwapAtEveryLength)
{
    for (size_t pixels : {size_t(0), size_t(1), size_t(5), size_t(16), size_t(17), size_t(18), size_t(19),
                          size_t(31), size_t(32), size_t(33), size_t(34), size_t(35), size_t(63), size_t(64),
                          size_t(65), size_t(100), size_t(4001)}) {
        SCOPED_TRACE(pixels);
        std::vector<uint8_t> row(pixels * 3), expected(pixels * 3);
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(i * 7 + 3);
        for (size_t p = 0; p < pixels; ++p) {
            expected[3 * p] = row[3 * p + 2];
            expected[3 * p + 1] = row[3 * p + 1];
            expected[3 * p + 2] = row[3 * p];
        }
        // Guard bytes after the row show a write past its end.
        std::vector<uint8_t> copy(row.size() + 16, 0xA5);
        IESwapRedBlue(row.data(), copy.data(), pixels);
        EXPECT_EQ(std::vector<uint8_t>(copy.begin(), copy.begin() + long(row.size())), expected);
        EXPECT_EQ(std::vector<uint8_t>(copy.begin() + long(row.size()), copy.end()), std::vector<uint8_t>(16, 0xA5));
        for (size_t offset = 0; offset < 32; ++offset) {
            // Guard bytes on both sides of the target.
            std::vector<uint8_t> streamed(row.size() + 64, 0xA5);
            IESwapRedBlueStreaming(row.data(), streamed.data() + offset, pixels);
            for (size_t i = 0; i < streamed.size(); ++i) {
                const bool inside = i >= offset && i < offset + row.size();
                ASSERT_EQ(streamed[i], inside ? expected[i - offset] : 0xA5) << "offset " << offset << " byte " << i;
            }
        }
        IESwapRedBlue(row.data(), row.data(), pixels);
        EXPECT_EQ(row, expected);
    }
}

// The streaming swap without its fence stores the same bytes, at every
// alignment of the target, and nothing outside the row; the caller's one
// fence makes them all visible.
TEST(Ieutils, UnfencedStreamingSwapMatchesTheByteSwap)
{
    for (size_t pixels : {size_t(1), size_t(15), size_t(16), size_t(17), size_t(48), size_t(4001)}) {
        SCOPED_TRACE(pixels);
        std::vector<uint8_t> row(pixels * 3), expected(pixels * 3);
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(i * 13 + 1);
        IESwapRedBlue(row.data(), expected.data(), pixels);
        for (size_t offset = 0; offset < 16; ++offset) {
            std::vector<uint8_t> streamed(row.size() + 32, 0x5A);
            IESwapRedBlueStreamingUnfenced(row.data(), streamed.data() + offset, pixels);
            IEStreamedStoresDone();
            for (size_t i = 0; i < streamed.size(); ++i) {
                const bool inside = i >= offset && i < offset + row.size();
                ASSERT_EQ(streamed[i], inside ? expected[i - offset] : 0x5A) << "offset " << offset << " byte " << i;
            }
        }
    }
}
