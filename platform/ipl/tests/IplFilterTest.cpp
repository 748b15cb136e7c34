// Neighbourhood operations beyond what the ImageMagick table shows: regions
// of interest that read real neighbours, work in place, refused arguments,
// and sums of kernels typed in or read from files that exceed 32 bits.
#include "IplTestUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

using namespace ipltest;

namespace {

// The library's error status outlives a single call and several tests end by expecting IPL_StsOk,
// so it is cleared on both sides of each test. Otherwise an error provoked on purpose in one test
// would fail the next.
struct IplFilters : ::testing::Test {
    void SetUp() override { iplSetErrStatus(IPL_StsOk); }
    void TearDown() override { iplSetErrStatus(IPL_StsOk); }
};

using Op = std::function<void(const IplImage*, IplImage*)>;

// Runs a single kernel through iplConvolve2D, which takes an array of kernels and a count. The
// array only borrows the pointer; k owns the kernel until the function returns. v has to hold cols
// * rows weights, row by row, because its length is not passed on.
void Convolve(const IplImage* s, IplImage* d, int cols, int rows, int ax, int ay, const std::vector<int>& v, int shift)
{
    IplConvKernelPtr k = iplCreateConvKernel(cols, rows, ax, ay, v.data(), shift);
    const IplConvKernel* ks[] = {k.get()};
    iplConvolve2D(s, d, ks, 1, IPL_SUM);
}

// Repeats -2, -1, 0, 1, 2. Over the 49 weights of a 7x7 kernel each row starts two steps further
// along the cycle than the one before, so neighbouring rows differ and a shifted or transposed
// kernel would give other sums. The weights add up to -2.
std::vector<int> Ramp(int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(i % 5 - 2);
    return v;
}

// The pixels of `im` in the rectangle, row by row.
std::vector<std::uint8_t> Crop(IplImage* im, int x, int y, int w, int h)
{
    // Only pixel bytes are collected, channel by channel, without whatever padding ends a row.
    // That lets a small result be compared with a piece of a larger picture whose rows have
    // another stride. The rectangle is not clipped here, so it must lie inside the image.
    std::vector<std::uint8_t> out;
    for (int r = y; r < y + h; ++r)
        for (int c = x; c < x + w; ++c)
            for (int ch = 0; ch < im->nChannels; ++ch)
                out.push_back(*At(im, c, r, ch));
    return out;
}

} // namespace

// A stroke filters its rectangle of the work picture into a result of the
// rectangle's size; that must be what filtering the whole picture gives
// there, with the real pixels around the rectangle as neighbours. Filtering
// in place must give the same as filtering into another image.
TEST_F(IplFilters, RegionsAndInPlaceAgreeWithTheWholePicture)
{
    // The signs alternate and the elements sum to 5. With divisor -3 and bias 40, a flat area of
    // 12 gives 60 / -3 + 40 = 20.
    const int three[9] = {1, -2, 3, -4, 5, -6, 7, -8, 9};
    // Most windows here have an anchor away from their centre, so they reach unequally far to
    // either side and mixing up the two directions changes the result. The blur is 15 columns wide
    // on a picture of 11, so its window leaves the picture at every pixel. The 3x3 rule captures
    // the element array by reference, which therefore has to outlive this table.
    const std::pair<const char*, Op> ops[] = {
        {"Gauss 5x5", [](const IplImage* s, IplImage* d) { iplFixedFilter(s, d, IPL_GAUSSIAN_5x5); }},
        {"7x7 off-centre", [](const IplImage* s, IplImage* d) { Convolve(s, d, 7, 7, 1, 5, Ramp(49), 2); }},
        {"3x3 rule", [&](const IplImage* s, IplImage* d) { iplFilter3x3(s, d, three, -3, 40); }},
        {"median 3x3", [](const IplImage* s, IplImage* d) { iplMedianFilter(s, d, 3, 3, 0, 2); }},
        {"median 4x4", [](const IplImage* s, IplImage* d) { iplMedianFilter(s, d, 4, 4, 1, 2); }},
        {"blur 15x4", [](const IplImage* s, IplImage* d) { iplBlur(s, d, 15, 4, 14, 0); }},
        {"max 3x5", [](const IplImage* s, IplImage* d) { iplMaxFilter(s, d, 3, 5, 2, 1); }},
        {"erode 3", [](const IplImage* s, IplImage* d) { iplErode(s, d, 3); }},
        {"open 2", [](const IplImage* s, IplImage* d) { iplOpen(s, d, 2); }},
        {"close 1", [](const IplImage* s, IplImage* d) { iplClose(s, d, 1); }},
    };
    struct Rect { int x, y, w, h; };
    // The first rectangle touches the left edge, the second fills the corner at columns 6 to 10
    // and rows 4 to 6, and the third is a single inner pixel whose neighbours all lie outside the
    // region but inside the picture.
    const Rect rects[] = {{0, 1, 5, 4}, {6, 4, 5, 3}, {3, 3, 1, 1}};
    for (const int border : {IPL_BORDER_CONSTANT, IPL_BORDER_WRAP, IPL_BORDER_REPLICATE}) {
        for (const auto& [name, op] : ops) {
            const std::string what = std::string(name) + " border " + std::to_string(border);
            IplImagePtr src = Rgb(11, 7);
            Pattern(src.get(), 5);
            // The value 30 matters only to the constant border; wrapping and replicating take
            // their outside pixels from the picture.
            iplSetBorderMode(src.get(), border, IPL_SIDE_ALL, 30);
            IplImagePtr whole = Rgb(11, 7);
            // No region is set yet, so this result is the reference for every comparison below.
            op(src.get(), whole.get());

            IplImagePtr inPlace = iplCloneImage(src.get());
            // With source and destination the same, a filter that wrote a row before its lower or
            // upper neighbours had been read would feed filtered values back into the window, and
            // the comparison would fail.
            op(inPlace.get(), inPlace.get());
            EXPECT_EQ(Crop(inPlace.get(), 0, 0, 11, 7), Crop(whole.get(), 0, 0, 11, 7)) << what << " in place";

            for (const Rect& r : rects) {
                // Channel of interest 0 means all channels. The region is a local that the images
                // merely point at.
                IplROI roi{0, r.x, r.y, r.w, r.h};
                src->roi = &roi;
                IplImagePtr result = Rgb(r.w, r.h);
                op(src.get(), result.get());
                EXPECT_EQ(Crop(result.get(), 0, 0, r.w, r.h), Crop(whole.get(), r.x, r.y, r.w, r.h))
                    << what << " region at " << r.x << "," << r.y;

                // The same region filtered in place leaves the rest alone.
                IplImagePtr same = iplCloneImage(src.get());
                same->roi = &roi;
                op(same.get(), same.get());
                // Both images let go of the local region before it goes out of scope, and src is
                // whole again for the next rectangle.
                same->roi = nullptr;
                src->roi = nullptr;
                for (int y = 0; y < 7; ++y)
                    for (int x = 0; x < 11; ++x) {
                        const bool in = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                        // Inside the rectangle the pixel must equal the filtered whole, outside it
                        // the untouched source. For the region at 6,4 that means pixel 6,4 is
                        // compared with the filtered picture and pixel 5,4 with the original. The
                        // assertion ends the test at the first mismatch instead of reporting up to
                        // 77 pixels.
                        ASSERT_EQ(Crop(same.get(), x, y, 1, 1), Crop(in ? whole.get() : src.get(), x, y, 1, 1))
                            << what << " in place, region at " << r.x << "," << r.y << ", pixel " << x << "," << y;
                    }
            }
        }
    }
    EXPECT_EQ(iplGetErrStatus(), IPL_StsOk);
}

TEST_F(IplFilters, OneChannelOfInterest)
{
    // Only the chosen channel changes; a grey destination takes it.
    IplImagePtr src = Rgb(6, 5);
    Pattern(src.get());
    IplImagePtr whole = Rgb(6, 5);
    // The reference is filtered without any region, so its channel 1 shows what the restricted
    // calls below must produce.
    iplMedianFilter(src.get(), whole.get(), 3, 3, 1, 1);
    IplImagePtr dst = iplCloneImage(src.get());
    // Channels of interest count from 1, so 2 selects the byte at index 1 of each pixel. The
    // rectangle covers the whole picture, which leaves the channel as the only restriction.
    IplROI green{2, 0, 0, 6, 5};
    dst->roi = &green;
    src->roi = &green;
    iplMedianFilter(src.get(), dst.get(), 3, 3, 1, 1);
    IplImagePtr grey = Gray(6, 5);
    iplMedianFilter(src.get(), grey.get(), 3, 3, 1, 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(*At(dst.get(), x, y, 0), *At(src.get(), x, y, 0));
            EXPECT_EQ(*At(dst.get(), x, y, 1), *At(whole.get(), x, y, 1));
            EXPECT_EQ(*At(dst.get(), x, y, 2), *At(src.get(), x, y, 2));
            EXPECT_EQ(*At(grey.get(), x, y), *At(whole.get(), x, y, 1));
        }
    EXPECT_EQ(iplGetErrStatus(), IPL_StsOk);
}

TEST_F(IplFilters, RefusedArgumentsChangeNothing)
{
    const int nine[9] = {};
    const std::vector<int> ones(9, 1);
    IplConvKernelPtr k3 = iplCreateConvKernel(3, 3, 1, 1, ones.data(), 0);
    // The sum-of-squares case passes this array with a count of 1, so it is the combining mode
    // that gets refused there, not the number of kernels.
    const IplConvKernel* two[] = {k3.get(), k3.get()};
    IplImagePtr floats = iplCreateImageHeader(1, 0, IPL_DEPTH_32F, "GRAY", "GRAY", IPL_DATA_ORDER_PIXEL,
                                              IPL_ORIGIN_BL, IPL_ALIGN_4BYTES, 4, 4);
    iplAllocateImageFP(floats.get(), 1, 2.0f);
    struct Case { const char* name; Op op; int status; };
    // Several cases sit right at a limit: anchors count from 0, so 3 is one past the last column
    // of a window of 3. A float source with a byte destination is a bad argument, whereas float on
    // both sides is unsupported.
    const Case cases[] = {
        {"blur without columns", [](const IplImage* s, IplImage* d) { iplBlur(s, d, 0, 3, 0, 1); }, IPL_StsBadArg},
        {"blur anchor past the window", [](const IplImage* s, IplImage* d) { iplBlur(s, d, 3, 3, 3, 1); }, IPL_StsBadArg},
        {"median without rows", [](const IplImage* s, IplImage* d) { iplMedianFilter(s, d, 3, 0, 1, 0); }, IPL_StsBadArg},
        {"median negative anchor", [](const IplImage* s, IplImage* d) { iplMedianFilter(s, d, 3, 3, -1, 1); }, IPL_StsBadArg},
        {"max window too wide", [](const IplImage* s, IplImage* d) { iplMaxFilter(s, d, 256, 3, 1, 1); }, IPL_StsBadArg},
        {"erode -1", [](const IplImage* s, IplImage* d) { iplErode(s, d, -1); }, IPL_StsBadArg},
        {"close 128", [](const IplImage* s, IplImage* d) { iplClose(s, d, 128); }, IPL_StsBadArg},
        {"fixed filter 11", [](const IplImage* s, IplImage* d) { iplFixedFilter(s, d, 11); }, IPL_StsBadArg},
        {"fixed filter -1", [](const IplImage* s, IplImage* d) { iplFixedFilter(s, d, -1); }, IPL_StsBadArg},
        {"two kernels", [&](const IplImage* s, IplImage* d) { iplConvolve2D(s, d, two, 2, IPL_SUM); }, IPL_StsUnsupported},
        {"sum of squares", [&](const IplImage* s, IplImage* d) { iplConvolve2D(s, d, two, 1, IPL_SUMSQ); }, IPL_StsUnsupported},
        {"no kernel", [](const IplImage* s, IplImage* d) { iplConvolve2D(s, d, nullptr, 1, IPL_SUM); }, IPL_StsNullPtr},
        {"no elements", [](const IplImage* s, IplImage* d) { iplFilter3x3(s, d, nullptr, 1, 0); }, IPL_StsNullPtr},
        {"float source", [&](const IplImage*, IplImage* d) { iplFilter3x3(floats.get(), d, nine, 1, 0); }, IPL_StsBadArg},
        {"float image", [&](const IplImage*, IplImage*) { iplMedianFilter(floats.get(), floats.get(), 3, 3, 1, 1); },
         IPL_StsUnsupported},
        {"grey into colour", [](const IplImage*, IplImage* d) {
             IplImagePtr g = Gray(6, 5, 9);
             iplBlur(g.get(), d, 3, 3, 1, 1);
         }, IPL_StsBadArg},
    };
    for (const Case& c : cases) {
        // Cleared for every case, so that the status left by the previous refusal cannot satisfy
        // this one.
        iplSetErrStatus(IPL_StsOk);
        IplImagePtr src = Rgb(6, 5);
        Pattern(src.get());
        IplImagePtr dst = Rgb(6, 5, 42);
        const auto before = Bytes(dst.get());
        c.op(src.get(), dst.get());
        EXPECT_EQ(iplGetErrStatus(), c.status) << c.name;
        EXPECT_EQ(Bytes(dst.get()), before) << c.name;
    }

    struct Kernel { int cols, rows, ax, ay, shift; bool values; };
    // The weights array holds nine values, so the 256x1 kernel has to be refused before its
    // weights are read. A shift of 63 is too large, while the saturation test below relies on 37
    // being accepted.
    const Kernel kernels[] = {{0, 3, 0, 1, 0, true}, {3, 3, 3, 1, 0, true}, {3, 3, 1, -1, 0, true},
                              {256, 1, 0, 0, 0, true}, {3, 3, 1, 1, 63, true}, {3, 3, 1, 1, -1, true},
                              {3, 3, 1, 1, 0, false}};
    for (const Kernel& k : kernels) {
        EXPECT_FALSE(iplCreateConvKernel(k.cols, k.rows, k.ax, k.ay, k.values ? ones.data() : nullptr, k.shift))
            << k.cols << "x" << k.rows << " anchor " << k.ax << "," << k.ay << " shift " << k.shift;
    }
}

// Kernels come from typed values and user files: any 32-bit weights, sums
// far beyond 32 bits, extreme divisors and biases. Every result saturates.
TEST_F(IplFilters, SumsBeyond32BitsSaturate)
{
    // Each picture is filled with one value, so the wanted result is simply fill times the sum of
    // the weights, then shifted, or divided and biased, then clamped to 0..255.
    struct Case { const char* name; int fill; Op op; int want; };
    auto conv7 = [](int value, int shift) {
        // The parameters are captured by copy because the returned operation is called long after
        // conv7 has returned.
        return [value, shift](const IplImage* s, IplImage* d) { Convolve(s, d, 7, 7, 3, 3, std::vector<int>(49, value), shift); };
    };
    auto rule = [](int element, int divisor, int bias) {
        return [element, divisor, bias](const IplImage* s, IplImage* d) {
            const int e[9] = {element, element, element, element, element, element, element, element, element};
            iplFilter3x3(s, d, e, divisor, bias);
        };
    };
    // Traced by hand: 49 * 20 * 1000 = 980000, and shifting right by 12 gives 239. INT_MIN / -1
    // yields +2^31, which no int can hold, so the division needs a wider type as well; with fill 4
    // the result is 36 * 2^31 and clamps to 255.
    const Case cases[] = {
        {"7x7 of 1000 >> 12", 20, conv7(1000, 12), 239},
        {"7x7 of 2^30 >> 30", 2, conv7(1 << 30, 30), 98},
        {"7x7 of INT_MAX", 1, conv7(INT_MAX, 0), 255},
        {"7x7 of INT_MIN", 255, conv7(INT_MIN, 0), 0},
        {"7x7 of INT_MAX >> 37", 255, conv7(INT_MAX, 37), 195}, // 49 * 255 * (2^31 - 1) >> 37
        {"3x3 of 1000 / 1000", 9, rule(1000, 1000, 0), 81},
        {"3x3 of INT_MAX / INT_MAX", 3, rule(INT_MAX, INT_MAX, 0), 27},
        {"3x3 of INT_MIN / INT_MIN", 4, rule(INT_MIN, INT_MIN, 0), 36},
        {"3x3 of INT_MIN / -1", 4, rule(INT_MIN, -1, 0), 255},
        {"3x3 bias INT_MAX", 200, rule(-1, 1, INT_MAX), 255},
        {"3x3 bias INT_MIN", 200, rule(1, 1, INT_MIN), 0},
        {"3x3 divisor 0 counts as 1", 5, rule(1, 0, 0), 45},
        // Toward zero: -5 / 4 is -1, not -2.
        {"3x3 truncates toward zero", 1, [](const IplImage* s, IplImage* d) {
             // On a flat picture it makes no difference which element is set. The bias is added
             // after the division: -1 + 128 = 127, where rounding down would give 126.
             const int e[9] = {-5, 0, 0, 0, 0, 0, 0, 0, 0};
             iplFilter3x3(s, d, e, 4, 128);
         }, 127},
    };
    for (const Case& c : cases) {
        IplImagePtr src = Rgb(9, 8, c.fill);
        // Replicating continues the flat fill beyond the edges, so all pixels see the same sum.
        // Without it only 6 of the 72 pixels would have a full 7x7 window inside the picture.
        iplSetBorderMode(src.get(), IPL_BORDER_REPLICATE, IPL_SIDE_ALL, 0);
        IplImagePtr dst = Rgb(9, 8);
        c.op(src.get(), dst.get());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(*At(dst.get(), x, y, 1), c.want) << c.name << " at " << x << "," << y;
    }
    EXPECT_EQ(iplGetErrStatus(), IPL_StsOk);
}

TEST_F(IplFilters, WindowOddities)
{
    IplImagePtr src = Rgb(7, 4);
    Pattern(src.get(), 11);
    IplImagePtr a = Rgb(7, 4), b = Rgb(7, 4);
    // The median of two is the upper one.
    iplMedianFilter(src.get(), a.get(), 2, 1, 0, 0);
    // Of two sorted values the upper one is the maximum, so a maximum filter over the same 2x1
    // window serves as the reference.
    iplMaxFilter(src.get(), b.get(), 2, 1, 0, 0);
    EXPECT_EQ(Bytes(a.get()), Bytes(b.get()));
    // A 1x1 window and no iterations pass the picture through.
    iplBlur(src.get(), a.get(), 1, 1, 0, 0);
    EXPECT_EQ(Crop(a.get(), 0, 0, 7, 4), Crop(src.get(), 0, 0, 7, 4));
    iplErode(src.get(), b.get(), 0);
    EXPECT_EQ(Crop(b.get(), 0, 0, 7, 4), Crop(src.get(), 0, 0, 7, 4));
    // The kernel's top row lies over the row above the pixel as seen, which
    // in a bottom-up image is the next image row.
    const std::vector<int> top = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    // The single 1 stands in the middle of the kernel's top row, so each pixel becomes a copy of
    // its neighbour at y + 1.
    Convolve(src.get(), a.get(), 3, 3, 1, 1, top, 0);
    // Rows 0 to 2 of the result are therefore rows 1 to 3 of the source.
    EXPECT_EQ(Crop(a.get(), 0, 0, 7, 3), Crop(src.get(), 0, 1, 7, 3));
    // The last image row has no row above it and reads 0 there, which makes 7 * 3 = 21 zero bytes.
    EXPECT_EQ(Crop(a.get(), 0, 3, 7, 1), std::vector<std::uint8_t>(21, 0));
    EXPECT_EQ(iplGetErrStatus(), IPL_StsOk);
}
