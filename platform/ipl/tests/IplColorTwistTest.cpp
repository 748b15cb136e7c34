/*
 * Each colour twist here is built from sixteen integers and a shift, then applied to a pixel or an
 * image region. `Scaled` turns real weights into those integers and `Twist` sends one pixel
 * through a 1 x 1 image in place, so a table row can be checked by hand. The multiplier given to
 * `Scaled` and the shift given to `Twist` must belong together: a multiplier near 2^31 with 31,
 * 2^23 with 23, or 1 with 0.
 */
#include "IplTestUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace ipltest;

namespace {

struct IplColorTwistT : ::testing::Test {
    void SetUp() override { iplSetErrStatus(IPL_StsOk); }
    void TearDown() override { iplSetErrStatus(IPL_StsOk); }
};

// A matrix of reals scaled as the colour twist page scales them.
std::array<int, 16> Scaled(const std::array<double, 16>& m, double multiplier)
{
    std::array<int, 16> t{};
    // Truncation is toward zero, so with a multiplier of 1 a weight of 1.1 becomes 1, which is why
    // the unscaled lighten case changes nothing.
    for (int i = 0; i < 16; ++i)
        t[i] = int(std::trunc(m[i] * multiplier));
    return t;
}

// A weight of 1 becomes 2147483645, which fits an int, while 2^31 itself would not. Weights beyond
// 1 in size need the smaller unit: -255 * 2^23 = -2139095040 still fits.
constexpr double kUnit31 = 2147483645.8525164; // 2^31 * 0.999999999
constexpr double kUnit23 = 8388608.0;

std::array<std::uint8_t, 3> Twist(const std::array<int, 16>& m, int scale, std::array<std::uint8_t, 3> bgr)
{
    IplImagePtr im = Rgb(1, 1);
    iplPutPixel(im.get(), 0, 0, bgr.data());
    IplColorTwistPtr t = iplCreateColorTwist(m.data(), scale);
    iplApplyColorTwist(im.get(), im.get(), t.get(), 0);
    std::array<std::uint8_t, 3> out{};
    iplGetPixel(im.get(), 0, 0, out.data());
    return out;
}

} // namespace

TEST_F(IplColorTwistT, Matrices)
{
    using P = std::array<std::uint8_t, 3>;
    // Each of the first three matrix rows makes one output channel: three weights for the input
    // channels, then an offset in pixel values.
    struct Case { const char* name; std::array<double, 16> m; double mult; int scale; P in, out; };
    // Results are rounded and then clamped. Average blue sums 0.3333333 * (30 + 60 + 90) =
    // 59.999994 and expects 60. Black and white gives 100 + 100 + 50 - 255 = -5, hence 0, and 200
    // + 100 + 50 - 255 = 95. In the cast row, 1.4 * 255 - 64 = 293 becomes 255.
    const Case cases[] = {
        // Near-one weights must not lose the top value to rounding.
        {"identity [-1,1]", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, kUnit31, 31, {255, 128, 1}, {255, 128, 1}},
        {"average blue", {0.3333333, 0.3333333, 0.3333333, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, kUnit31, 31,
         {30, 60, 90}, {60, 60, 90}},
        {"lighten saturates", {1.1, 0, 0, 0, 0, 1.1, 0, 0, 0, 0, 1.1, 0, 0, 0, 0, 1}, kUnit23, 23, {250, 100, 0}, {255, 110, 0}},
        {"lighten unscaled is identity", {1.1, 0, 0, 0, 0, 1.1, 0, 0, 0, 0, 1.1, 0, 0, 0, 0, 1}, 1, 0, {250, 100, 3}, {250, 100, 3}},
        {"black and white", {1, 1, 1, -255, 1, 1, 1, -255, 1, 1, 1, -255, 1, 1, 1, 1}, kUnit23, 23, {100, 100, 50}, {0, 0, 0}},
        {"black and white", {1, 1, 1, -255, 1, 1, 1, -255, 1, 1, 1, -255, 1, 1, 1, 1}, kUnit23, 23, {200, 100, 50}, {95, 95, 95}},
        {"rotate colours", {-2, 1, 1, 0, 1, -2, 1, 0, 1, 1, -2, 0, 0, 0, 0, 1}, kUnit23, 23, {10, 20, 60}, {60, 30, 0}},
        {"cast", {1.4, 0, 0, -64, 0, 1.4, 0, -64, 0, 0, 1.4, -64, 0, 0, 0, 1}, kUnit23, 23, {100, 40, 255}, {76, 0, 255}},
        // Sums of weights near 2^31 times three bytes need 64 bits.
        {"grey 0.33", {0.33, 0.33, 0.33, 0, 0.33, 0.33, 0.33, 0, 0.33, 0.33, 0.33, 0, 0, 0, 0, 1}, kUnit31, 31,
         {255, 255, 255}, {252, 252, 252}},
        {"grey 1.0", {1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1}, kUnit31, 31, {100, 50, 60}, {210, 210, 210}},
        {"grey 1.0 saturates", {1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1}, kUnit31, 31, {255, 255, 255}, {255, 255, 255}},
        {"negative weights", {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}, kUnit31, 31, {255, 255, 255}, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Twist(Scaled(c.m, c.mult), c.scale, c.in), c.out) << c.name;
    EXPECT_EQ(iplGetErrStatus(), IPL_StsOk);
}

TEST_F(IplColorTwistT, RegionsAndSeparateImages)
{
    const auto swap = Scaled({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}, 1); // B <-> R
    IplColorTwistPtr t = iplCreateColorTwist(swap.data(), 0);
    IplImagePtr src = Rgb(4, 3), dst = Rgb(4, 3, 9);
    Pattern(src.get());
    // Clipping leaves 3 x 3 pixels in the source and 4 x 2 in the destination, so 3 x 2 are
    // written, from source (1, 0) to destination (0, 1) onwards.
    IplROI sr{2, 1, 0, 9, 9}, dr{0, 0, 1, 9, 9}; // the channel of interest is ignored
    src->roi = &sr;
    dst->roi = &dr;
    iplApplyColorTwist(src.get(), dst.get(), t.get(), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Column 3 of the destination keeps its 9, since its partner would be source column 4,
            // which does not exist.
            const bool in = x + 1 < 4 && y >= 1;
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_EQ(*At(dst.get(), x, y, ch), in ? *At(src.get(), x + 1, y - 1, 2 - ch) : 9) << x << "," << y;
        }
}

TEST_F(IplColorTwistT, BadArguments)
{
    // With a zero matrix an applied twist would turn pixels to 0, so the 5 still found below
    // proves that the call with 3 as its last argument did nothing.
    const int m[16] = {};
    EXPECT_FALSE(iplCreateColorTwist(m, -1));
    EXPECT_FALSE(iplCreateColorTwist(m, 63));
    EXPECT_EQ(iplGetErrStatus(), IPL_StsBadArg);
    iplSetErrStatus(IPL_StsOk);

    IplColorTwistPtr t = iplCreateColorTwist(m, 0);
    IplImagePtr g = Gray(2, 2, 5), rgb = Rgb(2, 2, 5);
    iplApplyColorTwist(g.get(), g.get(), t.get(), 0);
    EXPECT_EQ(iplGetErrStatus(), IPL_StsBadArg);
    iplApplyColorTwist(rgb.get(), rgb.get(), t.get(), 3);
    EXPECT_EQ(*At(rgb.get(), 0, 0), 5);
    // Deleting also clears the caller's handle, as the next check shows.
    iplDeleteColorTwist(t);
    EXPECT_FALSE(t);
}
