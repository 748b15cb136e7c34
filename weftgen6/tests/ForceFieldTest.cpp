/*
 * Checks the making and reworking of a force field, a map with one byte per pixel derived from a
 * picture. The source value is the grey level when no colour is given, the closeness to a selected
 * colour, or the strength of edges, and the result is stretched to 0..255. Further tests cover
 * smoothing, threshold levels, shrinking and the preview drawn from the map. Pictures are tiny so
 * that the expected bytes can be worked out by hand; smoothing is also compared with a plain box
 * mean over random fields.
 */
#include "FilterThread.h"
#include "ForceField.h"
#include "TestSupport.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

void SetPixel(CDADC& p, int x, int y, int r, int g, int b)
{
    uint8_t* px = p.Dib().ViewRow(y) + x * 3;
    // Pixels are stored blue first, three bytes each.
    px[0] = uint8_t(b), px[1] = uint8_t(g), px[2] = uint8_t(r);
}

void Fill(CDADC& p, int r, int g, int b)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            SetPixel(p, x, y, r, g, b);
}

std::vector<int> Values(const ForceField& f, SIZE s)
{
    // The field holds cx × cy bytes row by row with no padding. Widening them to int makes a
    // failed comparison print numbers, not characters.
    return std::vector<int>(f.get(), f.get() + s.cx * s.cy);
}

} // namespace

TEST(ForceField, UniformPicturesStayUniform)
{
    // (v × 255) keeps only its low byte: 0 stays 0, v becomes 256 − v.
    const int greys[] = {0, 1, 128, 200, 255};
    const int expected[] = {0, 255, 128, 56, 1};
    for (int i = 0; i < 5; ++i) {
        CDADC p(5, 3);
        Fill(p, greys[i], greys[i], greys[i]);
        // A uniform picture has no range to stretch, so the values are multiplied by 255 and cut
        // to a byte: 200 × 255 = 51000, whose low byte is 56.
        ForceField f = CreateForceField(&p, nullptr);
        ASSERT_TRUE(f);
        for (int v : Values(f, {5, 3}))
            EXPECT_EQ(v, expected[i]) << "grey " << greys[i];
    }
}

TEST(ForceField, TwoGreysStretchToBlackAndWhite)
{
    CDADC p(4, 2);
    Fill(p, 90, 90, 90);
    SetPixel(p, 1, 0, 120, 150, 180); // grey level 150
    SetPixel(p, 3, 1, 120, 150, 180);
    ForceField f = CreateForceField(&p, nullptr);
    ASSERT_TRUE(f);
    // Grey 90 is the lowest level and becomes 0, 150 the highest and becomes 255. Pixel (1, 0) is
    // index 1 and pixel (3, 1) is index 1 × 4 + 3 = 7.
    EXPECT_EQ(Values(f, {4, 2}), (std::vector<int>{0, 255, 0, 0, 0, 0, 0, 255}));
    EXPECT_EQ(CreateForceField(nullptr, nullptr), nullptr);
}

TEST(ForceField, ClosenessToSelectionColour)
{
    CDADC p(3, 1);
    SetPixel(p, 0, 0, 255, 0, 0);
    SetPixel(p, 1, 0, 0, 255, 255);
    SetPixel(p, 2, 0, 128, 0, 128);
    CHsv red(0, 1, 1);
    // Raw squared closeness: 255 for red, 0 for cyan, (765 − 255) / 3 = 170 → 113.
    ForceField f = CreateForceField(&p, &red);
    ASSERT_TRUE(f);
    EXPECT_EQ(Values(f, {3, 1}), (std::vector<int>{255, 0, 113}));
    red.SetInvert(true);
    f = CreateForceField(&p, &red);
    ASSERT_TRUE(f);
    // Inversion comes before squaring: 255 − 170 = 85 and 85² / 255 = 28. Inverting the finished
    // 113 would give 142 instead.
    EXPECT_EQ(Values(f, {3, 1}), (std::vector<int>{0, 255, 28})); // 85 → 28 squared
}

TEST(ForceField, SmoothingAveragesSquaresClippedAtEdges)
{
    const SIZE s{3, 3};
    ForceField f = CreateBlankForceField(s);
    SetForceFieldValue(f.get(), 0, 0, s, 90);
    // Smoothing n averages a box reaching n − 1 pixels each way, here 3 × 3. At the borders the
    // sum is divided by the pixels actually inside, so the corner divides by 4.
    ASSERT_TRUE(SmoothForceField(f, s, 2));
    // Means: corner (0,0) 90/4 = 22, its edge neighbours 90/6 = 15, the
    // centre 90/9 = 10, the rest 0; stretched from 0..22.
    EXPECT_EQ(GetForceFieldValue(f.get(), 0, 0, s), 255u);
    // The stretch uses whole-number division: 15 × 255 / 22 = 173, and the centre gives 115.
    EXPECT_EQ(GetForceFieldValue(f.get(), 1, 0, s), 15u * 255 / 22);
    EXPECT_EQ(GetForceFieldValue(f.get(), 1, 1, s), 10u * 255 / 22);
    EXPECT_EQ(GetForceFieldValue(f.get(), 2, 2, s), 0u);
    ForceField same = CreateBlankForceField(s);
    const uint8_t* before = same.get();
    EXPECT_TRUE(SmoothForceField(same, s, 1));
    // Smoothing 1 means a box of one pixel, so the field is left alone and even keeps its buffer.
    EXPECT_EQ(same.get(), before);
}

TEST(ForceField, SmoothingMatchesTheBoxMeanAtEverySize)
{
    // Sizes smaller and larger than the box, every smoothing the dialogs
    // offer: each value is the mean of its clipped box before stretching.
    std::mt19937 rng(3);
    // A generator with a fixed seed makes the fields the same on each run. With n = 9 the box is
    // up to 17 pixels wide, larger than three of the four sizes in at least one direction and
    // taller than all of them.
    for (const SIZE s : {SIZE{1, 1}, SIZE{5, 2}, SIZE{17, 11}, SIZE{40, 3}})
        for (int n = 2; n <= 9; ++n) {
            ForceField f = CreateBlankForceField(s);
            for (int i = 0; i < s.cx * s.cy; ++i)
                f[size_t(i)] = uint8_t(rng() & 255);
            std::vector<int> mean;
            for (int y = 0; y < s.cy; ++y)
                for (int x = 0; x < s.cx; ++x) {
                    int sum = 0, count = 0;
                    for (int yy = std::max(0, y - n + 1); yy <= std::min(s.cy - 1, y + n - 1); ++yy)
                        for (int xx = std::max(0, x - n + 1); xx <= std::min(s.cx - 1, x + n - 1); ++xx)
                            sum += int(GetForceFieldValue(f.get(), xx, yy, s)), ++count;
                    // Means are rounded down before the stretch; keeping fractions here would
                    // shift some results by one.
                    mean.push_back(sum / count);
                }
            const auto [low, high] = std::minmax_element(mean.begin(), mean.end());
            // When all means are equal, as in the 1 × 1 field, there is no range to divide by. The
            // range 0..1 then stands in, which gives the same low-byte result as for uniform
            // pictures.
            const bool flat = *low == *high;
            ForceField expected = CreateBlankForceField(s);
            for (size_t i = 0; i < mean.size(); ++i)
                expected[i] = uint8_t(mean[i]);
            NormaliseForceField(expected.get(), s, flat ? 0 : *low, flat ? 1 : *high);
            // This comes last because it changes `f`, from which the expected means were taken.
            ASSERT_TRUE(SmoothForceField(f, s, n));
            EXPECT_TRUE(std::equal(f.get(), f.get() + mean.size(), expected.get())) << s.cx << "x" << s.cy << " n " << n;
        }
}

TEST(ForceField, EdgeMapBrightAlongAnEdgeDarkWhenInverted)
{
    CDADC p(12, 6);
    // Black fills columns 0 to 5 and white 6 to 11, so column 5 touches the edge and column 0 lies
    // well away from it.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            SetPixel(p, x, y, x < 6 ? 0 : 255, x < 6 ? 0 : 255, x < 6 ? 0 : 255);
    for (bool invert : {false, true}) {
        CHsv edges;
        // A smoothing of -1 is what selects the edge map in place of colour closeness.
        edges.SetSmoothing(-1);
        edges.SetInvert(invert);
        ForceField f = CreateForceField(&p, &edges);
        ASSERT_TRUE(f);
        const SIZE s{12, 6};
        const int atEdge = int(GetForceFieldValue(f.get(), 5, 3, s));
        const int far = int(GetForceFieldValue(f.get(), 0, 3, s));
        if (invert)
            EXPECT_LT(atEdge, far);
        else
            EXPECT_GT(atEdge, far);
    }
}

TEST(ForceField, Thresholds)
{
    int32_t counts[256];
    for (int i = 0; i < 256; ++i)
        counts[i] = 10;
    // The threshold falls as the percentage rises: 0 percent gives 255 and 100 percent gives 0.
    // With equal counts at every level, half lies near the middle.
    EXPECT_EQ(ThresholdForPercent(0, counts), 255);
    EXPECT_EQ(ThresholdForPercent(100, counts), 0);
    EXPECT_NEAR(ThresholdForPercent(50, counts), 128, 1);
    const SIZE s{10, 10};
    ForceField f = CreateBlankForceField(s);
    // Half of the 100 cells are now 200 and half stay 0, so the two levels average to 100.
    for (int i = 50; i < 100; ++i)
        f[i] = 200;
    EXPECT_EQ(GetAutoThresholdLevel(30, f.get(), s), 100); // mean of the two crowded levels
    // Without a field the middle level 128 is returned.
    EXPECT_EQ(GetAutoThresholdLevel(30, nullptr, s), 128);
}

TEST(ForceField, ReducedSizeRefusesTwentyThreeAndAcceptsTwentyFour)
{
    const SIZE s{48, 48};
    ForceField f = CreateBlankForceField(s);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            SetForceFieldValue(f.get(), x, y, s, x + y);
    // Either side below 24 is enough for a refusal, and so is a width equal to the source's, as in
    // the third call.
    EXPECT_EQ(CreateReducedSizeForceField(f.get(), s, {23, 30}), nullptr);
    EXPECT_EQ(CreateReducedSizeForceField(f.get(), s, {30, 23}), nullptr);
    EXPECT_EQ(CreateReducedSizeForceField(f.get(), s, {48, 30}), nullptr);
    ForceField r = CreateReducedSizeForceField(f.get(), s, {24, 24});
    ASSERT_TRUE(r);
    // Halving 48 to 24 makes cell (5, 7) read source cell (10, 14), whose stored value is x + y =
    // 24.
    EXPECT_EQ(GetForceFieldValue(r.get(), 5, 7, {24, 24}), 10u + 14u);
}

TEST(ForceField, AbortGivesNothingAndGreyPreview)
{
    CDADC p(8, 8), out(8, 8), small(4, 8);
    Fill(p, 10, 20, 30);
    SetPixel(p, 0, 0, 250, 250, 250);
    // The flag is global and stays set until cleared, so it must go back to 0 before the preview
    // below can succeed.
    AbortFlag() = 1;
    EXPECT_EQ(CreateForceField(&p, nullptr), nullptr);
    AbortFlag() = 0;
    ASSERT_TRUE(ApplyHsvXform(&out, &p, nullptr));
    // The one bright pixel is the highest grey and shows as 255; its neighbour, starting at byte
    // 3, has the lowest and shows as 0.
    EXPECT_EQ(out.Dib().ViewRow(0)[0], 255);
    EXPECT_EQ(out.Dib().ViewRow(0)[3], 0);
    RecordedBoxes rec;
    // Input and output must be equally wide; 4 against 8 is reported in a box and fails.
    EXPECT_FALSE(ApplyHsvXform(&small, &p, nullptr));
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{"AHRF: in-out size x error"});
}
