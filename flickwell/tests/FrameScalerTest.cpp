// The capture path's scaler against the imaging kit's resampling, which
// computes every pixel in double precision: smooth scaling agrees within one
// step of each channel, plain scaling exactly, in both depths and directions.
#include "FrameScaler.h"
#include "ImagingKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace flickwell;

namespace {

dib::Dib Noise(int w, int h, int bits, unsigned seed)
{
    dib::Dib d;
    d.Create(w, h, bits);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        uint8_t* p = d.ViewRow(y);
        for (int x = 0; x < w * bits / 8; ++x)
            p[x] = uint8_t(rng());
    }
    return d;
}

// The largest difference of a colour channel between two same-sized pictures.
int MaxDifference(const dib::Dib& a, const dib::Dib& b)
{
    int worst = 0;
    const int bpp = a.Bits() / 8;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(a.ViewRow(y)[x * bpp + c] - b.ViewRow(y)[x * bpp + c]));
    return worst;
}

} // namespace

TEST(FrameScaler, AgreesWithTheKitsResamplingInBothDepthsAndDirections)
{
    struct Case {
        int sw, sh, dw, dh;
    };
    const Case cases[] = {
        {40, 30, 120, 90}, // a zoom to 300 %
        {37, 23, 100, 61}, // odd sizes, uneven factors
        {120, 90, 40, 30}, // zooming out
        {64, 48, 64, 96},  // one direction only
        {1, 1, 5, 3},      // a single pixel spreads
        {9, 7, 1, 1},
    };
    CFrameScaler scaler;
    unsigned seed = 1;
    for (int bits : {24, 32})
        for (const Case& c : cases) {
            const dib::Dib src = Noise(c.sw, c.sh, bits, seed++);
            dib::Dib out;
            for (bool smooth : {true, false}) {
                ASSERT_TRUE(scaler.Scale(src, out, c.dw, c.dh, smooth));
                ASSERT_EQ(out.Width(), c.dw);
                ASSERT_EQ(out.Height(), c.dh);
                ASSERT_EQ(out.Bits(), bits);
                const dib::Dib ref = kit::Resize(src, c.dw, c.dh, smooth);
                EXPECT_LE(MaxDifference(out, ref), smooth ? 1 : 0)
                    << bits << " bits " << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " smooth " << smooth;
            }
        }
}

TEST(FrameScaler, ReusesItsTargetAndRefusesImpossibleSizes)
{
    CFrameScaler scaler;
    const dib::Dib src = Noise(16, 12, 32, 9);
    dib::Dib out;
    ASSERT_TRUE(scaler.Scale(src, out, 48, 36, true));
    const uint8_t* memory = out.Bits8();
    // The next frame of the take lands in the same memory, and a changed
    // source (the region moved) is scaled from scratch, not from kept rows.
    const dib::Dib other = Noise(16, 12, 32, 10);
    ASSERT_TRUE(scaler.Scale(other, out, 48, 36, true));
    EXPECT_EQ(out.Bits8(), memory);
    EXPECT_LE(MaxDifference(out, kit::Resize(other, 48, 36, true)), 1);

    EXPECT_FALSE(scaler.Scale(src, out, 0, 36, true));
    EXPECT_FALSE(scaler.Scale(dib::Dib(), out, 10, 10, true));
    dib::Dib eight;
    eight.Create(4, 4, 8);
    EXPECT_FALSE(scaler.Scale(eight, out, 8, 8, true));
}
