/*
 * These tests pin down the image headers, the regions of interest and the error status. Headers
 * are created without pixels, which are then allocated, borrowed from a DIB or shared with another
 * header, so the release flags decide what is freed. The region tests compare each pixel with a
 * simple per-pixel rule, often inside guarded memory, to show that clipping neither misses a pixel
 * nor writes outside. The error status belongs to the thread and survives successful calls, so a
 * test that expects a particular error must know what was set before.
 */
#include "Dib.h"
#include "IplTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace ipltest;

namespace {
// One fixture serves three suite names through the aliases below. It resets the status on both
// sides of a test, so that an error provoked on purpose does not reach the next test.
struct StatusReset : ::testing::Test {
    void SetUp() override { iplSetErrStatus(IPL_StsOk); }
    void TearDown() override { iplSetErrStatus(IPL_StsOk); }
};
using IplHeaders = StatusReset;
using IplRegions = StatusReset;
using IplErrors = StatusReset;
} // namespace

TEST_F(IplHeaders, RowLayout)
{
    struct Case { int channels, depth, w, h, step; };
    // The step is the row's bytes rounded up to a multiple of four: 5 pixels of 3 bytes make 15,
    // so 16, and 5 grey pixels make 8. Three floats already fill 12 bytes.
    const Case cases[] = {
        {3, IPL_DEPTH_8U, 1, 1, 4},  {3, IPL_DEPTH_8U, 5, 2, 16}, {3, IPL_DEPTH_8U, 4, 3, 12},
        {1, IPL_DEPTH_8U, 5, 1, 8},  {1, IPL_DEPTH_8U, 4, 2, 4},  {1, IPL_DEPTH_32F, 3, 2, 12},
        {3, IPL_DEPTH_8U, 4000, 3000, 12000},
    };
    for (const Case& c : cases) {
        IplImagePtr im = iplCreateImageHeader(c.channels, 0, c.depth, "X", "X", IPL_DATA_ORDER_PIXEL,
                                              IPL_ORIGIN_BL, IPL_ALIGN_4BYTES, c.w, c.h);
        ASSERT_TRUE(im) << c.w;
        EXPECT_EQ(im->widthStep, c.step) << c.channels << "x" << c.w;
        EXPECT_EQ(im->imageSize, std::size_t(c.step) * c.h);
        // Creating a header allocates no pixels; that is a separate step.
        EXPECT_EQ(im->imageData, nullptr);
        // The row layout is the DIB's, so a header can lie over a DIB.
        if (c.depth == IPL_DEPTH_8U) {
            EXPECT_EQ(std::size_t(c.step), dib::RowStride(c.w, 8 * c.channels));
        }
    }
    EXPECT_EQ(iplGetErrStatus(), IPL_StsOk);
}

TEST_F(IplHeaders, RejectsWhatItCannotHold)
{
    struct Case { int channels, depth, align, w, h; };
    // These are, in turn, two unsupported channel counts, a three-channel float image, an unknown
    // depth, an alignment of 3, a zero width, a negative height and a size too large. The last
    // needs 196608 bytes a row times 65535 rows, far more than 32 bits can count.
    const Case cases[] = {
        {2, IPL_DEPTH_8U, 4, 3, 3},  {4, IPL_DEPTH_8U, 4, 3, 3},  {3, IPL_DEPTH_32F, 4, 3, 3},
        {1, 16, 4, 3, 3},            {1, IPL_DEPTH_8U, 3, 3, 3},  {1, IPL_DEPTH_8U, 4, 0, 3},
        {1, IPL_DEPTH_8U, 4, 3, -1}, {3, IPL_DEPTH_8U, 4, 65535, 65535},
    };
    for (const Case& c : cases) {
        // The reset makes each case raise its own error instead of passing on the one before.
        iplSetErrStatus(IPL_StsOk);
        EXPECT_FALSE(iplCreateImageHeader(c.channels, 0, c.depth, "X", "X", IPL_DATA_ORDER_PIXEL,
                                          IPL_ORIGIN_BL, c.align, c.w, c.h))
            << c.channels << " " << c.depth << " " << c.w << "x" << c.h;
        EXPECT_EQ(iplGetErrStatus(), IPL_StsBadArg);
    }
}

TEST_F(IplHeaders, HeaderOverADibAddressesMemoryRows)
{
    // Row y of the header is memory row y of the DIB (bottom-up: the bottom
    // row of the picture), whatever the view shows at the top.
    dib::Dib d;
    ASSERT_TRUE(d.Create(3, 4, 24));
    IplImagePtr im = iplCreateImageHeader(3, 0, IPL_DEPTH_8U, "RGB", "BGR", IPL_DATA_ORDER_PIXEL,
                                          IPL_ORIGIN_BL, IPL_ALIGN_4BYTES, 3, 4);
    // The header borrows the DIB's pixels here, so it must be released without freeing them.
    im->imageData = im->imageDataOrigin = d.Bits8();
    const std::uint8_t px[3] = {10, 20, 30};
    iplPutPixel(im.get(), 2, 1, px);
    EXPECT_EQ(d.Pixel24(2, 1)[0], 10);
    EXPECT_EQ(d.Pixel24(2, 1)[2], 30);
    // Memory row 1 counts from the bottom, so in the view it is the row just above the last. Byte
    // 6 is the first channel of column 2, at three bytes a pixel.
    EXPECT_EQ(d.ViewRow(d.MaxY() - 1)[6], 10);
    std::uint8_t back[3] = {};
    iplGetPixel(im.get(), 2, 1, back);
    EXPECT_EQ(std::memcmp(back, px, 3), 0);
    iplDeallocate(im, IPL_IMAGE_HEADER); // memory stays the DIB's
    EXPECT_FALSE(im);
    EXPECT_EQ(d.Pixel24(2, 1)[1], 20);
}

TEST_F(IplHeaders, AllocateCloneAndRelease)
{
    IplImagePtr g = Gray(5, 3, 300); // fill saturates
    EXPECT_EQ(*At(g.get(), 4, 2), 255);
    // A row of 5 grey pixels takes 8 bytes, so index 7 is the last padding byte of row 0.
    EXPECT_EQ(g->imageData[7], 255); // padding filled too: the block is the image's

    IplImagePtr f = iplCreateImageHeader(1, 0, IPL_DEPTH_32F, "GRAY", "GRAY", IPL_DATA_ORDER_PIXEL,
                                         IPL_ORIGIN_BL, IPL_ALIGN_4BYTES, 3, 2);
    iplAllocateImageFP(f.get(), 1, 2.5f);
    float v = 0;
    iplGetPixel(f.get(), 2, 1, &v);
    EXPECT_EQ(v, 2.5f);
    // A float header takes its pixels from the FP allocator only; the integer one refuses it.
    iplAllocateImage(f.get(), 1, 0); // wrong depth
    EXPECT_EQ(iplGetErrStatus(), IPL_StsBadArg);

    IplImagePtr rgb = Rgb(5, 3);
    Pattern(rgb.get());
    // Only the left and top sides get the constant 9, so the clone can be checked for a side that
    // was set and one that was not.
    iplSetBorderMode(rgb.get(), IPL_BORDER_CONSTANT, IPL_SIDE_LEFT | IPL_SIDE_TOP, 9);
    IplROIPtr roi = iplCreateROI(2, 1, 1, 2, 2);
    rgb->roi = roi.get();
    IplImagePtr copy = iplCloneImage(rgb.get());
    ASSERT_TRUE(copy);
    // The clone owns separate pixels. Borders and channel order come along, but the region does
    // not, since it belongs to whoever made it.
    EXPECT_NE(copy->imageData, rgb->imageData);
    EXPECT_EQ(Bytes(copy.get()), Bytes(rgb.get()));
    EXPECT_EQ(copy->widthStep, rgb->widthStep);
    EXPECT_STREQ(copy->channelSeq, "BGR");
    EXPECT_EQ(copy->BorderConst[IPL_SIDE_LEFT_INDEX], 9);
    EXPECT_EQ(copy->BorderConst[IPL_SIDE_RIGHT_INDEX], 0);
    EXPECT_EQ(copy->roi, nullptr);

    // This flag only detaches the region from the image.
    iplDeallocate(rgb, IPL_IMAGE_ROI);
    EXPECT_EQ(rgb->roi, nullptr);
    EXPECT_EQ(roi->coi, 2); // the region stays its owner's
    // The pixels go but the header stays usable, so `iplSet` below can be tried on an image
    // without data.
    iplDeallocate(rgb, IPL_IMAGE_DATA);
    EXPECT_EQ(rgb->imageData, nullptr);
    iplSet(rgb.get(), 1); // no pixels: refused, not a crash
    // The status still held the bad argument from the wrong allocator, so a later error replaces
    // an earlier one.
    EXPECT_EQ(iplGetErrStatus(), IPL_StsNullPtr);
    iplDeallocate(copy, IPL_IMAGE_ALL);
    EXPECT_FALSE(copy);
    iplDeleteROI(roi);
    EXPECT_FALSE(roi);
}

TEST_F(IplHeaders, PixelsOutsideTheImage)
{
    IplImagePtr im = Rgb(3, 2, 77);
    Guarded mem(im.get());
    std::uint8_t px[3] = {1, 2, 3};
    // The four points lie one step past the left, right, bottom and top edges of a 3 x 2 image.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
        iplPutPixel(im.get(), x, y, px);
        std::uint8_t back[3] = {5, 5, 5};
        iplGetPixel(im.get(), x, y, back);
        // The buffer starts at 5, so the zeros show that a read outside the image clears the
        // caller's pixel instead of leaving it alone.
        EXPECT_EQ(back[0] | back[1] | back[2], 0) << x << "," << y;
    }
    EXPECT_TRUE(mem.GuardsIntact());
    // The 77 went with the memory that the guard replaced. The new block starts at zero, so zeros
    // throughout mean that no write landed, not even in the padding.
    EXPECT_EQ(Bytes(im.get()), std::vector<std::uint8_t>(im->imageSize, 0));
}

// Pixels (x, y) of an image W x H that a region (x0, y0, w, h) covers.
static bool InRegion(int x, int y, int x0, int y0, int w, int h) { return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h; }

TEST_F(IplRegions, SetIsClippedAtEveryEdge)
{
    struct Case { const char* name; int x, y, w, h; };
    // "negative x" covers columns -2 to 1, so only 0 and 1 are set: the part outside is cut off,
    // not shifted in. Empty and negative sizes set nothing and, as the final status check shows,
    // are no error.
    const Case cases[] = {
        {"inside", 1, 1, 2, 2},        {"over right", 3, 0, 9, 2},   {"over top", 0, 2, 2, 9},
        {"negative x", -2, 1, 4, 1},   {"negative y", 1, -3, 2, 5},  {"all round", -5, -5, 20, 20},
        {"right of it", 5, 0, 3, 3},   {"above it", 0, 4, 3, 3},     {"empty", 1, 1, 0, 2},
        {"negative size", 1, 1, -3, 2},
    };
    for (const Case& c : cases) {
        for (int channels : {1, 3}) {
            // Five pixels leave 3 padding bytes in a grey row (5 of 8) and 1 in a colour row (15
            // of 16).
            IplImagePtr im = channels == 1 ? Gray(5, 4) : Rgb(5, 4); // both with row padding
            Guarded mem(im.get());
            IplROIPtr roi = iplCreateROI(0, c.x, c.y, c.w, c.h);
            im->roi = roi.get();
            iplSet(im.get(), 200);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x)
                    for (int ch = 0; ch < channels; ++ch)
                        ASSERT_EQ(*At(im.get(), x, y, ch), InRegion(x, y, c.x, c.y, c.w, c.h) ? 200 : 0)
                            << c.name << " " << channels << " at " << x << "," << y;
            for (int y = 0; y < 4; ++y) // row padding untouched
                for (int i = 5 * channels; i < im->widthStep; ++i)
                    ASSERT_EQ(im->imageData[y * im->widthStep + i], 0) << c.name;
            EXPECT_TRUE(mem.GuardsIntact()) << c.name;
        }
    }
    EXPECT_EQ(iplGetErrStatus(), IPL_StsOk);
}

TEST_F(IplRegions, ChannelOfInterest)
{
    IplImagePtr im = Rgb(2, 2, 10);
    // Channels of interest count from 1 and 0 selects all of them, so 2 here means index 1 in the
    // checks below.
    IplROIPtr roi = iplCreateROI(2, 0, 0, 2, 2);
    im->roi = roi.get();
    iplSet(im.get(), 99);
    EXPECT_EQ(*At(im.get(), 1, 1, 0), 10);
    EXPECT_EQ(*At(im.get(), 1, 1, 1), 99);
    EXPECT_EQ(*At(im.get(), 1, 1, 2), 10);

    // One region for a colour and a grey image: the grey one has one channel.
    iplSetROI(roi.get(), 3, 1, 0, 1, 2);
    IplImagePtr g = Gray(2, 2, 10);
    // The region asks for channel 3, but a one-channel image ignores that and only its rectangle
    // counts: column 1 is set and column 0 kept.
    g->roi = roi.get();
    iplSet(g.get(), 50);
    EXPECT_EQ(*At(g.get(), 1, 1), 50);
    EXPECT_EQ(*At(g.get(), 0, 1), 10);

    iplSetROI(roi.get(), 4, 0, 0, 2, 2); // no fourth channel
    iplSet(im.get(), 1);
    EXPECT_EQ(iplGetErrStatus(), IPL_StsBadArg);
    EXPECT_EQ(*At(im.get(), 0, 0, 0), 10);
}

TEST_F(IplRegions, CopyPairsRegionPositions)
{
    // Source 6 x 5 and destination 5 x 4, both patterned; the copy takes
    // position (u, v) of the source region to (u, v) of the destination
    // region wherever both lie inside their images.
    struct Case { const char* name; IplROI s, d; };
    // Clipping one region moves the start in the other. With the source at (-2, -1) and the
    // destination at (1, 1), the first position inside the source is (2, 1), so the first pixel
    // written is (3, 2). Regions of different sizes use the smaller width and height, here 2 x 1.
    const Case cases[] = {
        {"whole images", {0, 0, 0, 6, 5}, {0, 0, 0, 5, 4}},
        {"inner block", {0, 1, 1, 3, 2}, {0, 2, 0, 3, 2}},
        {"dest over right and top", {0, 0, 0, 4, 4}, {0, 3, 2, 4, 4}},
        {"source over right and top", {0, 4, 3, 4, 4}, {0, 0, 0, 4, 4}},
        {"negative source origin", {0, -2, -1, 4, 3}, {0, 1, 1, 4, 3}},
        {"negative dest origin", {0, 1, 1, 4, 3}, {0, -1, -2, 4, 3}},
        {"different sizes", {0, 0, 0, 2, 5}, {0, 1, 0, 4, 1}},
        {"no overlap", {0, 6, 0, 2, 2}, {0, 0, 0, 2, 2}},
    };
    for (const Case& c : cases) {
        IplImagePtr src = Rgb(6, 5), dst = Rgb(5, 4);
        Pattern(src.get(), 0);
        Pattern(dst.get(), 100);
        IplImagePtr before = iplCloneImage(dst.get());
        IplROI sr = c.s, dr = c.d;
        src->roi = &sr;
        dst->roi = &dr;
        Guarded mem(dst.get());
        // The guarded block starts out zeroed, so the destination's pattern is put back before the
        // copy.
        std::memcpy(dst->imageData, before->imageData, before->imageSize);
        iplCopy(src.get(), dst.get());
        EXPECT_TRUE(mem.GuardsIntact()) << c.name;
        const int w = std::min(sr.width, dr.width), h = std::min(sr.height, dr.height);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                const int u = x - dr.xOffset, v = y - dr.yOffset;
                const int sx = sr.xOffset + u, sy = sr.yOffset + v;
                // The loops already keep (x, y) inside the destination, so only the region
                // position and the source pixel need checking.
                const bool copied = u >= 0 && v >= 0 && u < w && v < h && sx >= 0 && sy >= 0 && sx < 6 && sy < 5;
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(*At(dst.get(), x, y, ch), copied ? *At(src.get(), sx, sy, ch) : *At(before.get(), x, y, ch))
                        << c.name << " at " << x << "," << y;
            }
    }
}

TEST_F(IplRegions, CopyWithinOneImageReadsTheOriginal)
{
    // Overlapping regions of the same pixels, shifted each way.
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 1}, {-1, -2}}) {
        IplImagePtr im = Rgb(6, 5);
        Pattern(im.get());
        // The expected values must come from a clone, because the copy overwrites part of its own
        // source.
        IplImagePtr original = iplCloneImage(im.get());
        IplROI sr{0, 1, 1, 3, 3}, dr{0, 1 + dx, 1 + dy, 3, 3};
        // A second header over the same block.
        IplImagePtr alias = iplCreateImageHeader(3, 0, IPL_DEPTH_8U, "RGB", "BGR", 0, IPL_ORIGIN_BL, 4, 6, 5);
        // Two headers over one block let source and destination have different regions of the same
        // pixels. With a shift of (1, 0), a plain left-to-right copy would overwrite column 2
        // before reading it and smear column 1 across the row.
        alias->imageData = im->imageData;
        alias->roi = &sr;
        im->roi = &dr;
        iplCopy(alias.get(), im.get());
        for (int v = 0; v < 3; ++v)
            for (int u = 0; u < 3; ++u) {
                const int x = 1 + dx + u, y = 1 + dy + v;
                // Only the shift (-1, -2) gets here, with y = 1 - 2 + 0 = -1. The largest shift
                // ends at column 5 and row 4, still inside 6 x 5, so no upper limit is checked.
                if (x < 0 || y < 0)
                    continue; // clipped away
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(*At(im.get(), x, y, ch), *At(original.get(), 1 + u, 1 + v, ch)) << dx << "," << dy;
            }
    }
}

TEST_F(IplRegions, CopyBetweenGreyAndOneChannel)
{
    IplImagePtr rgb = Rgb(3, 2);
    Pattern(rgb.get());
    IplImagePtr gray = Gray(3, 2);
    // Selecting one channel makes the counts agree, one against one, so a colour and a grey image
    // can be paired.
    IplROI first{1, 0, 0, 3, 2};
    rgb->roi = &first; // the first channel of the picture into a grey image
    iplCopy(rgb.get(), gray.get());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(*At(gray.get(), x, y), *At(rgb.get(), x, y, 0));

    IplImagePtr target = Rgb(3, 2, 5);
    IplROI third{3, 0, 0, 3, 2};
    target->roi = &third; // and back into the third channel of another
    iplCopy(gray.get(), target.get());
    EXPECT_EQ(*At(target.get(), 2, 1, 2), *At(rgb.get(), 2, 1, 0));
    EXPECT_EQ(*At(target.get(), 2, 1, 1), 5);

    rgb->roi = nullptr; // three channels into one: refused
    // Zeroing the grey image first means that a refused copy must leave zeros behind.
    iplSet(gray.get(), 0);
    iplCopy(rgb.get(), gray.get());
    EXPECT_EQ(iplGetErrStatus(), IPL_StsBadArg);
    EXPECT_EQ(*At(gray.get(), 1, 1), 0);
}

TEST_F(IplErrors, StatusSticksUntilResetAndIsPerThread)
{
    // The call returns the previous mode, which is expected to be leaf. The last line of the test
    // puts it back for the tests that follow.
    EXPECT_EQ(iplSetErrMode(IPL_ErrModeSilent), IPL_ErrModeLeaf);
    iplSet(nullptr, 0);
    EXPECT_EQ(iplGetErrStatus(), IPL_StsNullPtr);
    IplImagePtr g = Gray(2, 2);
    iplSet(g.get(), 3); // success does not clear it
    EXPECT_EQ(iplGetErrStatus(), IPL_StsNullPtr);
    iplSetErrStatus(IPL_StsOk);

    // 1 is only a starting value that the thread has to replace.
    int other = 1;
    // The join comes before `other` is read, so the two threads never touch it at the same time.
    // Afterwards this thread's status is still OK, although the other one failed.
    std::thread([&] {
        iplSet(nullptr, 0);
        other = iplGetErrStatus();
    }).join();
    EXPECT_EQ(other, IPL_StsNullPtr);
    EXPECT_EQ(iplGetErrStatus(), IPL_StsOk);
    EXPECT_EQ(iplSetErrMode(IPL_ErrModeLeaf), IPL_ErrModeSilent);
}
