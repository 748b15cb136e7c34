/*
 * Tests how a finished drawing is averaged down to the target's size and blended with the original
 * picture. ComputeMixWeights is checked first on its own, as a pair of shares for original and
 * effect at one position; AAMixBlit is then checked on small pictures whose results can be worked
 * out by hand. The last test covers the type names and the random choice of settings. Pixels are
 * reached directly as three bytes, blue first and red last.
 */
#include "FilterThread.h"
#include "Log.h"
#include "Mixer.h"
#include "TestSupport.h"

#include <cmath>

namespace {

// Does no range check; x and y must lie inside the picture.
uint8_t* Px(CDADC& p, int x, int y)
{
    return p.Dib().ViewRow(y) + x * 3;
}

void Fill(CDADC& p, int v)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            Px(p, x, y)[0] = Px(p, x, y)[1] = Px(p, x, y)[2] = uint8_t(v);
}

MixParams Mix(int type, int percent, int sharpness = 50)
{
    MixParams m;
    m.m_iMixType = type;
    m.m_iPercentOrig = percent;
    m.m_iMixSharpness = sharpness;
    return m;
}

} // namespace

TEST(Mixer, WeightsAddUpToOneForEveryType)
{
    const SIZE s{40, 30};
    // Half the diagonal, which the weights take as their distance scale: for 40 by 30 it is 50 / 2
    // = 25.
    const double D = std::sqrt(40.0 * 40 + 30 * 30) / 2;
    for (int type = 0; type < kMixTypeCount; ++type)
        for (int sharp : {1, 30, 50, 99})
            for (int y = 0; y < 30; y += 7)
                for (int x = 0; x < 40; x += 9) {
                    // Starting values outside 0 to 1 make a type that leaves its outputs unset
                    // fail.
                    double o = -1, e = -1;
                    ComputeMixWeights(o, e, Mix(type, 60, sharp), x, y, s, D, nullptr);
                    EXPECT_NEAR(o + e, 1.0, 1e-12);
                    EXPECT_GE(o, -1e-12);
                    EXPECT_LE(o, 1 + 1e-12);
                }
}

TEST(Mixer, PositionTypesBandsAndRings)
{
    const SIZE s{100, 100};
    const double D = std::sqrt(2.0) * 50;
    struct Case {
        int type, percent, x, y;
        double orig;
    };
    // Type 2 at percent 50: p = 0.25, q = 0.75 on w = 1 − x / W.
    const Case cases[] = {
        {1, 30, 3, 3, 0.30},   {2, 50, 80, 10, 1.0},  {2, 50, 75, 10, 1.0}, {2, 50, 20, 10, 0.0},
        {2, 50, 50, 10, 0.5},  {3, 50, 20, 10, 1.0},  {4, 50, 5, 85, 1.0},  {5, 50, 5, 85, 0.0},
        {9, 80, 50, 50, 1.0},  {9, 80, 0, 0, 0.0},    {9, 80, 50, 0, 0.5},  {8, 80, 50, 50, 0.0},
        {10, 50, 50, 50, 0.0}, {11, 50, 50, 50, 1.0}, {6, 50, 50, 50, 0.0}, {7, 50, 0, 0, 0.0},
    };
    // For type 2, x = 80 gives w = 0.2, below p, so the original shows fully; x = 20 gives 0.8,
    // above q, so none of it does; x = 50 gives (0.75 - 0.5) / 0.5 = 0.5. Type 3 is its mirror
    // image, and 4 and 5 are likewise opposites at the point tested.
    for (const Case& c : cases) {
        double o = 0, e = 0;
        ComputeMixWeights(o, e, Mix(c.type, c.percent), c.x, c.y, s, D, nullptr);
        EXPECT_NEAR(o, c.orig, 1e-9) << "type " << c.type << " at " << c.x << "," << c.y;
    }
    // Type 9 as the wizard's vignette: p = 0.4, q = 0.6, a narrow ring at e = 1.
    double o = 0, e = 0;
    // Between p and q the share falls linearly: (0.6 - 0.45) / 0.2 = 0.75. At w = 0.4, the lower
    // limit, it reaches 1.
    ComputeMixWeights(o, e, Mix(9, 80), 50, 5, s, D, nullptr); // e = 0.9, w = 0.45
    EXPECT_NEAR(o, 0.75, 1e-9);
    ComputeMixWeights(o, e, Mix(9, 80), 50, 10, s, D, nullptr); // e = 0.8, w = 0.4
    EXPECT_NEAR(o, 1.0, 1e-9);
}

TEST(Mixer, AveragesDownAtLevelsOneTwoAndFour)
{
    for (int level : {1, 2, 4}) {
        CDADC target(3, 2), drawing(3 * level, 2 * level);
        for (int y = 0; y < drawing.Height(); ++y)
            for (int x = 0; x < drawing.Width(); ++x) {
                uint8_t* p = Px(drawing, x, y);
                // Each channel follows its own pattern and stays within a byte even at 12 by 8, so
                // swapped channels or a shifted block would show.
                p[0] = uint8_t(x * 17 + y * 3), p[1] = uint8_t(255 - x * 5), p[2] = uint8_t((x * y) % 251);
            }
        ASSERT_TRUE(AAMixBlit(&target, &drawing, nullptr, nullptr, nullptr)) << level;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < level; ++dy)
                        for (int dx = 0; dx < level; ++dx)
                            sum += Px(drawing, x * level + dx, y * level + dy)[c];
                    // The mean is cut off, not rounded: a sum of 7 over four pixels gives 1.
                    EXPECT_EQ(Px(target, x, y)[c], sum / (level * level)) << level << " " << x << "," << y;
                }
    }
}

TEST(Mixer, EvenMixOfTwoGreysAtEachLevel)
{
    for (int level : {1, 2, 4}) {
        CDADC target(4, 4), drawing(4 * level, 4 * level), original(4, 4);
        Fill(drawing, 200);
        Fill(original, 100);
        const MixParams m = Mix(1, 30);
        ASSERT_TRUE(AAMixBlit(&target, &drawing, &original, &m, nullptr));
        // 30 percent of 100 plus 70 percent of 200 is 30 + 140 = 170; flat pictures make this the
        // same at each level.
        EXPECT_EQ(Px(target, 2, 1)[1], 170) << level;
    }
}

TEST(Mixer, SelectionMixFollowsCloseness)
{
    CDADC target(2, 1), drawing(2, 1), original(2, 1);
    Fill(drawing, 0);
    Px(original, 0, 0)[2] = 255; // red: the selection colour
    Px(original, 1, 0)[0] = 255; // blue: far from it
    MixParams m = Mix(12, 50);
    // Hue 0 at full saturation and value is pure red, matching the first pixel exactly.
    m.m_Hsv.SetHsv(0, 1, 1);
    ASSERT_TRUE(AAMixBlit(&target, &drawing, &original, &m, nullptr));
    // Close to the selection the effect shows; far from it the original.
    EXPECT_EQ(Px(target, 0, 0)[2], 0);
    EXPECT_EQ(Px(target, 1, 0)[0], 255);
}

TEST(Mixer, SameSizeWithoutMixIsACopyAndBadSizesWriteNothing)
{
    // odd is three times the target both ways, an unsupported level; wide is doubled across but
    // not down; other does not match the target's width.
    CDADC target(5, 3), drawing(5, 3), original(5, 3), odd(15, 9), wide(10, 3), other(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            Px(drawing, x, y)[1] = uint8_t(x * 40 + y);
    ASSERT_TRUE(AAMixBlit(&target, &drawing, nullptr, nullptr, nullptr));
    EXPECT_EQ(std::vector<uint8_t>(target.Bits(), target.Bits() + target.ImageBytes()),
              std::vector<uint8_t>(drawing.Bits(), drawing.Bits() + drawing.ImageBytes()));
    // A known grey, so that any write by a refused call would be noticed.
    Fill(target, 7);
    RecordedBoxes rec;
    EXPECT_FALSE(AAMixBlit(&target, &odd, nullptr, nullptr, nullptr));
    EXPECT_FALSE(AAMixBlit(&target, &wide, nullptr, nullptr, nullptr));
    const MixParams m = Mix(1, 50);
    EXPECT_FALSE(AAMixBlit(&target, &drawing, &other, &m, nullptr));
    EXPECT_EQ(Px(target, 2, 2)[1], 7);
    // Only the first two refusals open a box; the mismatched original leaves a pending error
    // instead.
    EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"AAMixBlit, Bad aa level (3)", "AAMixBlit, non square pixel error"}));
    EXPECT_TRUE(TheLog().HasPendingError());
    // Clears the shared log so the error does not reach later tests. It comes after the box
    // comparison, which an extra box would upset.
    TheLog().ShowPendingError();
}

TEST(Mixer, TypeNamesAndWizardChoice)
{
    EXPECT_EQ(GetMixTypeDesc(9), "Elliptical Out-In");
    EXPECT_EQ(GetMixTypeFromDesc("hue saturation value."), 12);
    RecordedBoxes rec;
    // Unknown numbers and names both fall back to no mix.
    EXPECT_EQ(GetMixTypeDesc(13), "Off (No Mix)");
    EXPECT_EQ(GetMixTypeFromDesc("Sideways"), 0);
    // The choice is random, so many seeds are tried and only the permitted range is checked. The
    // two arguments allow different sets: 7, 9 and 11 are accepted only for the second.
    for (int seed = 1; seed < 200; ++seed) {
        SeedRandom(seed);
        MixParams m;
        m.AutoChoose(26);
        EXPECT_TRUE(m.m_iMixType >= 0 && m.m_iMixType <= 5 && m.m_iMixType != 1) << m.m_iMixType;
        m.AutoChoose(3);
        EXPECT_TRUE(m.m_iMixType == 0 || m.m_iMixType == 9 || (m.m_iMixType >= 2 && m.m_iMixType <= 5) ||
                    m.m_iMixType == 7 || m.m_iMixType == 11);
        if (m.m_iMixType == 11) {
            EXPECT_EQ(m.m_iMixSharpness, 70);
        }
        if (m.m_iMixType == 9) {
            EXPECT_GE(m.m_iPercentOrig, 80);
        }
    }
}
