/*
 * Checks the HSV colour class against known RGB triples, then its clamping, its colour distance
 * and its random choice. The table's channel values are compared exactly, so a change in rounding
 * shows here. The random test replays one seed of the shared generator, so the order and number of
 * draws are fixed as well as the results.
 */
#include "Hsv.h"
#include "TestSupport.h"

#include <cmath>

TEST(Hsv, ConversionTable)
{
    struct Case {
        double h, s, v;
        int r, g, b;
    };
    const Case cases[] = {
        {0, 0, 1, 255, 255, 255},   {0, 1, 1, 255, 0, 0},     {60, 1, 1, 255, 255, 0}, {120, 1, 1, 0, 255, 0},
        {180, 1, 1, 0, 255, 255},   {240, 1, 1, 0, 0, 255},   {300, 1, 1, 255, 0, 255}, {30, 1, 1, 255, 127, 0},
        {210, 0.5, 0.5, 63, 95, 127}, {0, 0, 0.5, 127, 127, 127},
    };
    for (const Case& c : cases) {
        CHsv hsv(c.h, c.s, c.v);
        int r = 0, g = 0, b = 0;
        hsv.GetRgbTriple(r, g, b);
        EXPECT_EQ(r, c.r) << c.h;
        EXPECT_EQ(g, c.g) << c.h;
        EXPECT_EQ(b, c.b) << c.h;
        CHsv back;
        back.SetFromRgb(RGB(c.r, c.g, c.b));
        // Greys have no hue to recover. Truncated channels also move it a little: hue 30 gives
        // (255, 127, 0), which reads back as 60 * 127 / 255 = 29.88.
        if (c.s > 0 && c.v == 1) {
            EXPECT_NEAR(back.GetHue(), c.h, 1.0) << c.h;
        }
    }
    double r, g, b;
    HsvToRgb(360 - 1e-9, 1, 1, r, g, b); // sector 5: (v, p, q)
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 0);
    EXPECT_GT(b, 0);
    HsvToRgb(360, 1, 1, r, g, b); // sector 6 acts as 0
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
}

TEST(Hsv, DefaultsClampingAndDistance)
{
    CHsv white;
    EXPECT_TRUE(white.IsDefault());
    EXPECT_EQ(white.GetRgb(), RGB(255, 255, 255));
    white.SetFromRgb(RGB(255, 255, 255));
    EXPECT_TRUE(white.IsDefault());
    white.SetSmoothing(9);
    EXPECT_EQ(white.GetSmoothing(), 8);
    EXPECT_FALSE(white.IsDefault());
    white.SetSmoothing(-5);
    EXPECT_EQ(white.GetSmoothing(), -1);

    // Hue wraps round the circle (-30 + 360 = 330), while saturation and value are clamped to
    // 0..1.
    CHsv c(-30, 2, -1);
    EXPECT_EQ(c.GetHue(), 330);
    EXPECT_EQ(c.GetSaturation(), 1);
    EXPECT_EQ(c.GetValue(), 0);
    EXPECT_EQ(c.GetRgb(), RGB(0, 0, 0));
    CHsv nan(std::nan(""), std::nan(""), 0.5);
    EXPECT_EQ(nan.GetHue(), 0);
    EXPECT_EQ(nan.GetSaturation(), 0);

    CHsv red(0, 1, 1);
    EXPECT_EQ(red.ColorDistance(RGB(255, 0, 0)), 255);
    EXPECT_EQ(red.ColorDistance(RGB(0, 255, 255)), 0);
    // The channels differ by 127 in total, so closeness is 638 / 3 = 212 in integers. Smoothing 0
    // squares it, 212 * 212 / 255 = 176; smoothing 1 below leaves 212.
    EXPECT_EQ(red.ColorDistance(RGB(128, 0, 0)), (765 - 127) / 3 * ((765 - 127) / 3) / 255);
    red.SetSmoothing(1);
    EXPECT_EQ(red.ColorDistance(RGB(128, 0, 0)), (765 - 127) / 3);
    red.SetInvert(true);
    EXPECT_EQ(red.ColorDistance(RGB(0, 255, 255)), 255);
    EXPECT_EQ(red.ColorDistance(RGB(255, 0, 0)), 0);
}

TEST(Hsv, RandomiseDrawsInItsOrder)
{
    SeedRandom(99);
    // Each declarator is finished before the next starts, so hue, saturation and value are drawn
    // in that order.
    const double h = RandomReal(0, 359), s = RandomReal(0, 1), v = RandomReal(0, 1);
    const bool inv = RandomInt(0, 100) < 30;
    const int sm = RandomInt(0, 8);
    SeedRandom(99);
    CHsv c;
    c.Randomise(30, true);
    EXPECT_EQ(c.GetHue(), h);
    EXPECT_EQ(c.GetSaturation(), s);
    EXPECT_EQ(c.GetValue(), v);
    EXPECT_EQ(c.GetInvert(), inv);
    EXPECT_EQ(c.GetSmoothing(), sm);
    SeedRandom(99);
    c.Randomise(30, false);
    EXPECT_EQ(c.GetSmoothing(), 0);
    const int next = RandomRaw(); // without smoothing only four draws were taken
    SeedRandom(99);
    for (int i = 0; i < 4; ++i)
        RandomRaw();
    EXPECT_EQ(RandomRaw(), next);
}
