// Remapping, the quadrangle warps and alpha compositing: identity maps and
// quadrangles leave pictures as they are, known maps move known pixels,
// refused arguments write nothing.
#include "IplComposite.h"
#include "IplGeometry.h"
#include "IplTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using ipltest::At;
using ipltest::Rgb;
using ipltest::Gray;

// Makes a one-channel float image to hold one source coordinate per destination pixel. The zero
// passed as the fill flag leaves the memory unfilled, so callers must write every entry before its
// value matters.
IplImagePtr Map(int w, int h)
{
    IplImagePtr im = iplCreateImageHeader(1, 0, IPL_DEPTH_32F, "GRAY", "GRAY", IPL_DATA_ORDER_PIXEL,
                                          IPL_ORIGIN_BL, IPL_ALIGN_4BYTES, w, h);
    iplAllocateImageFP(im.get(), 0, 0.0f);
    return im;
}

// widthStep counts bytes, so the row offset is added to the byte pointer before the cast to float;
// x then counts whole floats.
float& MapAt(IplImage* m, int x, int y)
{
    return reinterpret_cast<float*>(m->imageData + std::size_t(y) * m->widthStep)[x];
}

// Takes width * nChannels bytes from each row and leaves out the padding, whose content says
// nothing about the picture. It suits images with one byte per channel only.
std::vector<std::uint8_t> Pixels(const IplImage* im)
{
    std::vector<std::uint8_t> out;
    for (int y = 0; y < im->height; ++y)
        out.insert(out.end(), im->imageData + std::size_t(y) * im->widthStep,
                   im->imageData + std::size_t(y) * im->widthStep + std::size_t(im->width) * im->nChannels);
    return out;
}

TEST(IplRemap, IdentityAndAShiftByHalfAPixel)
{
    IplImagePtr src = Rgb(7, 5), dst = Rgb(7, 5, 9);
    ipltest::Pattern(src.get());
    IplImagePtr xm = Map(7, 5), ym = Map(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            MapAt(xm.get(), x, y) = float(x), MapAt(ym.get(), x, y) = float(y);
    // The maps hold, for each destination pixel, the position to read in the source, so maps that
    // store x and y themselves must copy the picture.
    iplRemap(src.get(), xm.get(), ym.get(), dst.get(), IPL_INTER_LINEAR);
    EXPECT_EQ(Pixels(dst.get()), Pixels(src.get()));
    // Half a pixel to the right with linear interpolation: the mean of two.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            MapAt(xm.get(), x, y) = float(x) + 0.5f;
    iplRemap(src.get(), xm.get(), ym.get(), dst.get(), IPL_INTER_LINEAR);
    // In the default rounding mode nearbyint takes halves to the even neighbour, so a mean of 2.5
    // counts as 2 and 3.5 as 4. The remap has to round ties the same way.
    const int expected = int(std::nearbyint((*At(src.get(), 2, 3, 1) + *At(src.get(), 3, 3, 1)) / 2.0));
    EXPECT_EQ(*At(dst.get(), 2, 3, 1), expected);
    // A position off the picture leaves its pixel; a map of the wrong size does nothing.
    MapAt(xm.get(), 0, 0) = -3.0f;
    *At(dst.get(), 0, 0) = 77;
    iplRemap(src.get(), xm.get(), ym.get(), dst.get(), IPL_INTER_LINEAR);
    EXPECT_EQ(*At(dst.get(), 0, 0), 77);
    IplImagePtr small = Map(3, 3);
    // The x map is 3x3 against a 7x5 destination. Its entries were never written, so the size has
    // to be refused before any of them is used.
    iplRemap(src.get(), small.get(), ym.get(), dst.get(), IPL_INTER_LINEAR);
    EXPECT_LT(iplGetErrStatus(), 0);
    // These tests have no fixture to clear the status, so each one that provokes an error resets
    // it itself.
    iplSetErrStatus(IPL_StsOk);
}

TEST(IplWarpQ, OntoTheRectangleItselfChangesNothing)
{
    for (int inter : {IPL_INTER_NN, IPL_INTER_LINEAR, IPL_INTER_CUBIC | IPL_SMOOTH_EDGE}) {
        SCOPED_TRACE(inter);
        IplImagePtr src = Rgb(9, 6);
        ipltest::Pattern(src.get(), 3);
        // Corners are pixel centres, not outer edges, so a 9x6 picture spans 0 to 8 and 0 to 5.
        // Using 9 and 6 would stretch it slightly and the copies would no longer be exact, nor
        // would a smoothed edge stay unblended.
        const double quad[4][2] = {{0, 0}, {8, 0}, {8, 5}, {0, 5}};
        IplImagePtr a = Rgb(9, 6, 200), b = Rgb(9, 6, 200);
        iplWarpPerspectiveQ(src.get(), a.get(), quad, IPL_R_TO_Q, inter);
        iplWarpBilinearQ(src.get(), b.get(), quad, IPL_R_TO_Q, inter);
        EXPECT_EQ(iplGetErrStatus(), IPL_StsOk);
        EXPECT_EQ(Pixels(a.get()), Pixels(src.get()));
        EXPECT_EQ(Pixels(b.get()), Pixels(src.get()));
    }
}

TEST(IplWarpQ, ARegionOntoASmallerSquare)
{
    // Columns 0..4 of a picture whose blue is 10 times the column, onto the
    // square (10, 10)-(12, 12): every other source column lands.
    IplImagePtr src = Rgb(5, 5), dst = Rgb(20, 20, 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            *At(src.get(), x, y) = std::uint8_t(10 * x);
    const double quad[4][2] = {{10, 10}, {12, 10}, {12, 12}, {10, 12}};
    // Four column steps land on two, so destination column x reads source column 2 * (x - 10): 11
    // reads column 2, which holds 20, and 12 reads column 4, which holds 40.
    iplWarpPerspectiveQ(src.get(), dst.get(), quad, IPL_R_TO_Q, IPL_INTER_NN);
    EXPECT_EQ(*At(dst.get(), 10, 11), 0);
    EXPECT_EQ(*At(dst.get(), 11, 11), 20);
    EXPECT_EQ(*At(dst.get(), 12, 11), 40);
    EXPECT_EQ(*At(dst.get(), 9, 11), 1) << "outside the square nothing is written";
    EXPECT_EQ(*At(dst.get(), 13, 11), 1);
    // The source's region gives the rectangle.
    IplROIPtr roi = iplCreateROI(0, 2, 0, 3, 5);
    src->roi = roi.get();
    iplWarpBilinearQ(src.get(), dst.get(), quad, IPL_R_TO_Q, IPL_INTER_NN);
    src->roi = nullptr;
    EXPECT_EQ(*At(dst.get(), 10, 11), 20);
    EXPECT_EQ(*At(dst.get(), 12, 11), 40);
}

TEST(IplWarpQ, RefusedQuadranglesWriteNothing)
{
    IplImagePtr src = Rgb(6, 6, 50);
    // The corner (3, 3) lies inside the triangle formed by the other three, which makes the
    // outline concave. The next two enclose no area, and the last has a coordinate that is not a
    // number.
    const double concave[4][2] = {{0, 0}, {10, 0}, {3, 3}, {0, 10}};
    const double flat[4][2] = {{0, 0}, {2, 2}, {4, 4}, {6, 6}};
    const double point[4][2] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    const double nan[4][2] = {{0, 0}, {NAN, 0}, {5, 5}, {0, 5}};
    // Each array decays to a pointer to its rows, so one loop variable fits all four.
    for (const auto* q : {concave, flat, point, nan})
        for (bool bilinear : {false, true}) {
            IplImagePtr dst = Rgb(12, 12, 9);
            iplSetErrStatus(IPL_StsOk);
            bilinear ? iplWarpBilinearQ(src.get(), dst.get(), q, IPL_R_TO_Q, IPL_INTER_LINEAR)
                     : iplWarpPerspectiveQ(src.get(), dst.get(), q, IPL_R_TO_Q, IPL_INTER_LINEAR);
            EXPECT_EQ(iplGetErrStatus(), IPL_StsBadArg);
            EXPECT_EQ(Pixels(dst.get()), Pixels(Rgb(12, 12, 9).get()));
        }
    iplSetErrStatus(IPL_StsOk);
}

TEST(IplAlphaComposite, BlendsByTheAlphaImageInsideTheRegions)
{
    IplImagePtr a = Rgb(3, 2, 200), b = Rgb(6, 4, 100), alpha = Gray(3, 2, 0);
    *At(alpha.get(), 0, 0) = 255;
    *At(alpha.get(), 1, 0) = 128;
    // A's pixels land at (2, 1) of B through B's region.
    IplROIPtr where = iplCreateROI(0, 2, 1, 3, 2);
    b->roi = where.get();
    // B is both the second source and the destination, so its region places the blend for reading
    // and writing alike.
    iplAlphaComposite(a.get(), b.get(), b.get(), IPL_COMPOSITE_PLUS, alpha.get());
    b->roi = nullptr;
    EXPECT_EQ(*At(b.get(), 2, 1), 200);
    // Alpha weighs A by 128 and B by 127 out of 255. Adding 127 before dividing rounds to nearest:
    // 38427 / 255 gives 150.
    EXPECT_EQ(*At(b.get(), 3, 1), (200 * 128 + 100 * 127 + 127) / 255);
    EXPECT_EQ(*At(b.get(), 4, 1), 100);
    EXPECT_EQ(*At(b.get(), 0, 0), 100);
    iplAlphaComposite(a.get(), b.get(), b.get(), 3, alpha.get());
    EXPECT_EQ(iplGetErrStatus(), IPL_StsUnsupported);
    iplSetErrStatus(IPL_StsOk);
}

} // namespace
