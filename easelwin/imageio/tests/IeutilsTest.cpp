// The shared row helpers of the codecs.
#include "Ieutils.h"
#include "ImageioTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace imageio;
using namespace iotest;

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

// The streaming swaps on every vector path, against the byte swap: every
// alignment of the source and of the target (the wide path works in aligned
// target blocks with loads reaching two bytes to either side of them),
// lengths around the block sizes, and rows of odd widths stored one after
// another as in a picture, with nothing written around them.
TEST(Ieutils, StreamingSwapOnEveryPathMatchesTheByteSwap)
{
    const auto byteSwap = [](const uint8_t* from, uint8_t* to, size_t pixels) {
        for (size_t p = 0; p < pixels; ++p) {
            to[3 * p] = from[3 * p + 2];
            to[3 * p + 1] = from[3 * p + 1];
            to[3 * p + 2] = from[3 * p];
        }
    };
    Random random{7};
    for (const IEVectors path : kVectorPaths) {
        SCOPED_TRACE(PathName(path));
        const OnePath only(path);
        for (size_t pixels : {size_t(10), size_t(11), size_t(21), size_t(22), size_t(23), size_t(42), size_t(43),
                              size_t(63), size_t(64), size_t(65), size_t(127), size_t(128), size_t(129),
                              size_t(191), size_t(192), size_t(193), size_t(1001)}) {
            SCOPED_TRACE(pixels);
            std::vector<uint8_t> source(pixels * 3 + 64 + 64);
            for (auto& b : source)
                b = uint8_t(random.Next(256));
            for (size_t from = 0; from < 64; from += (pixels > 200 ? 7 : 1)) {
                const uint8_t* row = source.data() + from;
                std::vector<uint8_t> expected(pixels * 3);
                byteSwap(row, expected.data(), pixels);
                for (size_t offset = 0; offset < 64; offset += (pixels > 200 ? 5 : 1)) {
                    std::vector<uint8_t> streamed(pixels * 3 + 128, 0xA5);
                    if ((from + offset) % 2)
                        IESwapRedBlueStreaming(row, streamed.data() + offset, pixels);
                    else {
                        IESwapRedBlueStreamingUnfenced(row, streamed.data() + offset, pixels);
                        IEStreamedStoresDone();
                    }
                    std::vector<uint8_t> want(streamed.size(), 0xA5);
                    std::copy(expected.begin(), expected.end(), want.begin() + long(offset));
                    ASSERT_EQ(streamed, want) << "source at " << from << ", target at " << offset;
                }
            }
        }
        // Rows of an odd width packed to 4 bytes, written from the last up.
        for (const int width : {333, 4001}) {
            const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3), height = 5;
            std::vector<uint8_t> picture(stride * height + 64, 0x5A), expected(picture);
            std::vector<uint8_t> rows(size_t(width) * 3 * height + 1);
            for (auto& b : rows)
                b = uint8_t(random.Next(256));
            for (size_t y = 0; y < height; ++y) {
                const uint8_t* row = rows.data() + 1 + size_t(width) * 3 * y;
                byteSwap(row, expected.data() + 16 + stride * (height - 1 - y), size_t(width));
                IESwapRedBlueStreamingUnfenced(row, picture.data() + 16 + stride * (height - 1 - y), size_t(width));
            }
            IEStreamedStoresDone();
            EXPECT_EQ(picture, expected) << "width " << width;
        }
    }
}
