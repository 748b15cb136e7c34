/*
 * These tests drive the pixelwise add, scale, XOR and copy operations through real images and
 * compare single pixels with values worked out by hand or from a clone taken beforehand. Regions
 * are plain structs on the stack that an image only points to, so a test can change one between
 * calls. Failures are reported through the error status, which keeps its value until it is reset,
 * so the fixture and the refusal test set it back to OK before provoking the next one.
 */
#include "IplTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ipltest;

namespace {
struct IplArith : ::testing::Test {
    void SetUp() override { iplSetErrStatus(IPL_StsOk); }
    void TearDown() override { iplSetErrStatus(IPL_StsOk); }
};
} // namespace

TEST_F(IplArith, ConstantOperationsSaturate)
{
    // A row reads: apply `value` to a pixel of `in`, expect `out`. In "scale half" 255 * 127 / 255
    // gives 127, and in "scale round" 128 * 128 / 255 = 64.25 gives 64. "scale over" shows that
    // the factor is not clamped to 255 first, which would leave 200. "add huge" would overflow a
    // 32-bit sum, and "xor low byte" uses just 0x01 of 0x101.
    struct Case { const char* name; void (*op)(const IplImage*, IplImage*, int); int value, in, out; };
    const Case cases[] = {
        {"add", [](const IplImage* s, IplImage* d, int v) { iplAddS(s, d, v); }, 100, 200, 255},
        {"add", [](const IplImage* s, IplImage* d, int v) { iplAddS(s, d, v); }, 100, 100, 200},
        {"subtract", [](const IplImage* s, IplImage* d, int v) { iplAddS(s, d, v); }, -50, 30, 0},
        {"add huge", [](const IplImage* s, IplImage* d, int v) { iplAddS(s, d, v); }, 2147483647, 1, 255},
        {"scale 255", [](const IplImage* s, IplImage* d, int v) { iplMultiplySScale(s, d, v); }, 255, 173, 173},
        {"scale 0", [](const IplImage* s, IplImage* d, int v) { iplMultiplySScale(s, d, v); }, 0, 173, 0},
        {"scale half", [](const IplImage* s, IplImage* d, int v) { iplMultiplySScale(s, d, v); }, 127, 255, 127},
        {"scale round", [](const IplImage* s, IplImage* d, int v) { iplMultiplySScale(s, d, v); }, 128, 128, 64},
        {"scale over", [](const IplImage* s, IplImage* d, int v) { iplMultiplySScale(s, d, v); }, 1000, 200, 255},
        {"xor", [](const IplImage* s, IplImage* d, int v) { iplXorS(s, d, unsigned(v)); }, 255, 0x0F, 0xF0},
        {"xor low byte", [](const IplImage* s, IplImage* d, int v) { iplXorS(s, d, unsigned(v)); }, 0x101, 0x10, 0x11},
    };
    for (const Case& c : cases) {
        // The 9 in the destination is none of the expected results, so an operation that writes
        // nothing is caught.
        IplImagePtr src = Gray(3, 2, c.in), dst = Gray(3, 2, 9);
        c.op(src.get(), dst.get(), c.value);
        EXPECT_EQ(*At(dst.get(), 2, 1), c.out) << c.name << " " << c.value << " on " << c.in;
        // This has to follow the two-image call, because it overwrites the source that call reads.
        c.op(src.get(), src.get(), c.value); // in place
        EXPECT_EQ(*At(src.get(), 0, 0), c.out) << c.name << " in place";
    }
    EXPECT_EQ(iplGetErrStatus(), IPL_StsOk);
}

TEST_F(IplArith, XorS255InvertsOnlyTheRegion)
{
    IplImagePtr mask = Gray(4, 3);
    Pattern(mask.get());
    IplImagePtr before = iplCloneImage(mask.get());
    // Clipping cuts the 5 x 5 region to columns 2 and 3 of rows 1 and 2.
    IplROI r{0, 2, 1, 5, 5}; // over the right and top edges
    mask->roi = &r;
    iplXorS(mask.get(), mask.get(), 255);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(*At(mask.get(), x, y), (x >= 2 && y >= 1) ? 255 - *At(before.get(), x, y) : *At(before.get(), x, y));
}

TEST_F(IplArith, GreyXorIntoEachChannelInTurn)
{
    // The selection highlight: a grey mask XORed into channels 1, 2, 3 of the
    // picture, with the mask's region offset (a piece hanging over the left
    // and bottom edge) and the picture's region running past the right and
    // top edge.
    IplImagePtr pic = Rgb(5, 4);
    Pattern(pic.get());
    IplImagePtr original = iplCloneImage(pic.get());
    IplImagePtr mask = Gray(4, 4);
    Pattern(mask.get(), 50);
    Guarded mem(pic.get());
    // Attaching the guard leaves the picture's pixels zeroed, so the pattern has to be copied back
    // from the clone.
    std::memcpy(pic->imageData, original->imageData, original->imageSize);

    // The mask keeps 3 x 2 pixels of its region and the picture 2 x 2, so 2 x 2 are combined: mask
    // (1, 2) meets picture (3, 2).
    IplROI maskRoi{0, 1, 2, 4, 4};
    IplROI picRoi{0, 3, 2, 4, 4};
    mask->roi = &maskRoi;
    pic->roi = &picRoi;
    for (int coi = 1; coi <= 3; ++coi) {
        // The picture holds a pointer to this region, so changing the struct is enough to select
        // the next channel.
        picRoi.coi = coi;
        iplXor(mask.get(), pic.get(), pic.get());
    }
    ASSERT_EQ(iplGetErrStatus(), IPL_StsOk);
    EXPECT_TRUE(mem.GuardsIntact());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            // (u, v) is the position inside both regions. Picture pixel (4, 3) gives (1, 1) and so
            // mask pixel (2, 3).
            const int u = x - 3, v = y - 2;
            const bool in = u >= 0 && v >= 0 && 1 + u < 4 && 2 + v < 4;
            for (int ch = 0; ch < 3; ++ch) {
                const int m = in ? *At(mask.get(), 1 + u, 2 + v) : 0;
                ASSERT_EQ(*At(pic.get(), x, y, ch), *At(original.get(), x, y, ch) ^ m) << x << "," << y << " c" << ch;
            }
        }

    // Twice is nothing.
    for (int coi = 1; coi <= 3; ++coi) {
        picRoi.coi = coi;
        iplXor(mask.get(), pic.get(), pic.get());
    }
    pic->roi = nullptr;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_EQ(*At(pic.get(), x, y, ch), *At(original.get(), x, y, ch));
}

TEST_F(IplArith, MismatchedOrFloatImagesAreRefused)
{
    IplImagePtr pic = Rgb(2, 2, 7), mask = Gray(2, 2, 255);
    iplXor(mask.get(), pic.get(), pic.get()); // grey with all three channels
    EXPECT_EQ(iplGetErrStatus(), IPL_StsBadArg);
    EXPECT_EQ(*At(pic.get(), 0, 0, 0), 7);

    iplSetErrStatus(IPL_StsOk);
    IplImagePtr f = iplCreateImageHeader(1, 0, IPL_DEPTH_32F, "GRAY", "GRAY", 0, IPL_ORIGIN_BL, 4, 2, 2);
    iplAllocateImageFP(f.get(), 0, 0);
    iplAddS(f.get(), f.get(), 1);
    EXPECT_EQ(iplGetErrStatus(), IPL_StsUnsupported);
    // Without this reset the unsupported status from the float addition would still be there when
    // the copy is checked.
    iplSetErrStatus(IPL_StsOk);
    iplCopy(f.get(), mask.get()); // depths differ
    EXPECT_EQ(iplGetErrStatus(), IPL_StsBadArg);
    EXPECT_EQ(*At(mask.get(), 1, 1), 255);
}
