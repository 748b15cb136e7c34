/*
 * Pins down the memory layout of a picture and the clipping of block copies. The layout tests
 * cover stride, refused sizes, row order, and which bytes are zeroed or kept when a picture is
 * created, resized or filled; the blit tests cover clipping, depth mismatch and overlap. Several
 * of them dirty the memory through Bits8 first, so that a zero found later proves the clearing
 * happened.
 */
#include "Dib.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>

using dib::Dib;

TEST(DibLayout, StrideAndSizes)
{
    struct Case { int w, h, bits; size_t stride; };
    // The one-bit rows sit on both sides of a word boundary: 9 pixels fit one 32-bit word, 33 need
    // two and so 8 bytes.
    const Case cases[] = {
        {1, 1, 24, 4}, {2, 3, 24, 8}, {3, 2, 24, 12}, {5, 1, 8, 8},
        {4, 1, 8, 4}, {9, 1, 1, 4}, {33, 1, 1, 8}, {1, 1, 32, 4}, {4000, 3000, 24, 12000},
    };
    for (const Case& c : cases) {
        Dib d;
        ASSERT_TRUE(d.Create(c.w, c.h, c.bits)) << c.w << "x" << c.h;
        EXPECT_EQ(d.Stride(), c.stride) << c.w << "x" << c.h << "@" << c.bits;
        EXPECT_EQ(d.ByteSize(), c.stride * c.h);
    }
}

TEST(DibLayout, RejectsImpossibleSizes)
{
    Dib d;
    EXPECT_FALSE(d.Create(0, 5, 24));
    EXPECT_FALSE(d.Create(5, -1, 24));
    EXPECT_FALSE(d.Create(5, 5, 7));
    EXPECT_FALSE(d.Create(65535, 65535, 32)); // more than 2 GiB
    // Create empties the picture before it validates, so the failed calls leave nothing behind.
    EXPECT_TRUE(d.Empty());
}

TEST(DibLayout, ViewRowsCountFromTheTop)
{
    // An asymmetric picture: each memory row holds its own number.
    Dib d;
    ASSERT_TRUE(d.Create(3, 4, 8));
    for (int r = 0; r < 4; ++r)
        d.Row(r)[0] = uint8_t(r);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(d.ViewRow(y)[0], d.MaxY() - y);
}

TEST(DibLayout, ResizeKeepsPointerWhenItFits)
{
    Dib d;
    ASSERT_TRUE(d.Create(100, 100, 24));
    const uint8_t* before = d.Bits8();
    // Rows of 50 pixels take 150 bytes, padded to 152; 80 of them need 12,160 bytes, well within
    // the 30,000 already held.
    ASSERT_TRUE(d.Resize(50, 80));
    EXPECT_EQ(d.Bits8(), before);
    EXPECT_EQ(d.Width(), 50);
    EXPECT_EQ(d.Stride(), 152u);
}

TEST(DibLayout, EveryNewOrResizedPictureIsZero)
{
    // Fresh blocks are trusted to come zeroed; a reused or grown one is not.
    auto allZero = [](const Dib& d) {
        return std::all_of(d.Bits8(), d.Bits8() + d.ByteSize(), [](uint8_t b) { return b == 0; });
    };
    Dib d;
    ASSERT_TRUE(d.Create(64, 64, 24));
    EXPECT_TRUE(allZero(d));
    // Shrinks, grows past the block, then fits inside the larger one again, each time over bytes
    // dirtied with 0x5A.
    for (const auto& [w, h] : {std::pair{32, 16}, {200, 150}, {64, 64}}) {
        std::fill(d.Bits8(), d.Bits8() + d.ByteSize(), uint8_t(0x5A));
        ASSERT_TRUE(d.Resize(w, h));
        EXPECT_TRUE(allZero(d)) << w << "x" << h;
    }
    std::fill(d.Bits8(), d.Bits8() + d.ByteSize(), uint8_t(0x5A));
    ASSERT_TRUE(d.Create(300, 10, 8));
    EXPECT_TRUE(allZero(d));
}

TEST(DibLayout, FillWritesEveryPixelButNotThePadding)
{
    Dib d;
    ASSERT_TRUE(d.Create(3, 2, 24));
    d.Fill(1, 2, 3);
    for (int r = 0; r < 2; ++r) {
        const uint8_t* p = d.Row(r);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ((std::array<int, 3>{p[x * 3], p[x * 3 + 1], p[x * 3 + 2]}), (std::array<int, 3>{1, 2, 3}));
        // Three pixels end at byte 8 of a 12-byte row, so byte 9 is the first of the padding that
        // Create zeroed.
        EXPECT_EQ(p[9], 0);
    }
}

TEST(DibBlit, ClipsAtEveryEdge)
{
    // Source 4×4 with value 10*row + x, blitted into a 4×4 zero picture at
    // offsets that cross each edge.
    Dib src, dst;
    ASSERT_TRUE(src.Create(4, 4, 8));
    // The added 1 tells the source's first pixel from the zeros of an untouched destination.
    for (int r = 0; r < 4; ++r)
        for (int x = 0; x < 4; ++x)
            src.Row(r)[x] = uint8_t(10 * r + x + 1);
    struct Case { int dx, drow; };
    // The last two offsets miss the destination entirely: Blit copies nothing and still returns
    // true.
    const Case cases[] = {{-2, 0}, {2, 0}, {0, -3}, {0, 3}, {-1, -1}, {3, 3}, {-4, 0}, {0, 5}};
    for (const Case& c : cases) {
        ASSERT_TRUE(dst.Create(4, 4, 8));
        ASSERT_TRUE(dib::Blit(dst, c.dx, c.drow, src, 0, 0, 4, 4));
        for (int r = 0; r < 4; ++r)
            for (int x = 0; x < 4; ++x) {
                const int sx = x - c.dx, sr = r - c.drow;
                const int want = (sx >= 0 && sx < 4 && sr >= 0 && sr < 4) ? 10 * sr + sx + 1 : 0;
                EXPECT_EQ(dst.Row(r)[x], want) << "offset " << c.dx << "," << c.drow << " at " << x << "," << r;
            }
    }
}

TEST(DibBlit, NegativeSourceOffsetAndDepthMismatch)
{
    Dib src, dst, other;
    ASSERT_TRUE(src.Create(2, 2, 24));
    src.Fill(9, 9, 9);
    ASSERT_TRUE(dst.Create(3, 3, 24));
    ASSERT_TRUE(dib::Blit(dst, 0, 0, src, -1, -1, 3, 3));
    // Clipping moves the block one pixel along both axes, so row 0 stays zero; byte 3 of row 1 is
    // column 1, and byte 6 of row 2 is column 2.
    EXPECT_EQ(dst.Row(0)[0], 0);
    EXPECT_EQ(dst.Row(1)[3], 9);
    EXPECT_EQ(dst.Row(2)[6], 9);
    ASSERT_TRUE(other.Create(3, 3, 8));
    EXPECT_FALSE(dib::Blit(other, 0, 0, src, 0, 0, 2, 2));
}

TEST(DibBlit, OverlappingCopyInsideOnePicture)
{
    Dib d;
    ASSERT_TRUE(d.Create(1, 4, 8));
    for (int r = 0; r < 4; ++r)
        d.Row(r)[0] = uint8_t(r + 1);
    // Copying from row 0 on would spread its value to 1, 1, 1, 1; starting with the last row reads
    // each source row before it is overwritten.
    ASSERT_TRUE(dib::Blit(d, 0, 1, d, 0, 0, 1, 3));
    EXPECT_EQ((std::array<int, 4>{d.Row(0)[0], d.Row(1)[0], d.Row(2)[0], d.Row(3)[0]}), (std::array<int, 4>{1, 1, 2, 3}));
}

TEST(DibLayout, CreateForOverwriteClearsOnlyThePadding)
{
    Dib d;
    ASSERT_TRUE(d.Create(3, 2, 24));
    d.Fill(7, 7, 7);
    std::fill(d.Bits8(), d.Bits8() + d.ByteSize(), uint8_t(0xAB));
    ASSERT_TRUE(d.Resize(3, 2));
    EXPECT_EQ(d.Row(1)[0], 0) << "Resize still clears";
    std::fill(d.Bits8(), d.Bits8() + d.ByteSize(), uint8_t(0xAB));
    ASSERT_TRUE(d.CreateForOverwrite(3, 2, 24));
    // Only bytes 9 to 11 are checked, since the pixel bytes hold whatever the memory had.
    for (int r = 0; r < 2; ++r)
        for (size_t k = 9; k < d.Stride(); ++k)
            EXPECT_EQ(d.Row(r)[k], 0);
    Dib copy = d;
    EXPECT_TRUE(copy.SameSize(d));
    EXPECT_EQ(copy.Row(1)[11], 0);
}
