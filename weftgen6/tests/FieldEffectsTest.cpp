// The effects that colour the picture from its force field, one original
// pixel at a time: Clouds, Mist, Ethnic, Liquid Energy and Wood.
#include "Clouds.h"
#include "DrawHelpers.h"
#include "EffectSupport.h"
#include "Ethnic.h"
#include "LiquidEnergy.h"
#include "Log.h"
#include "Mist.h"
#include "Paint24.h"
#include "TestSupport.h"
#include "Wood.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <set>
#include <vector>

namespace {

using effecttest::At;
using effecttest::Uniform;

// Left half black, right half white: a force field of 0 and 255.
void Halves(CDADC& p)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            gdi::paint24::Set(p.Dib(), x, y, x < p.Width() / 2 ? 0 : 0xFFFFFF);
}

// A smooth picture with some texture, never uniform.
using effecttest::Gradient;

// Every pixel within one step of `c` in each channel: a blend of a colour
// with itself truncates to the colour or one below.
bool NearlyFlat(const CDADC& p, COLORREF c)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) {
            const COLORREF v = At(p, x, y);
            if (std::abs(GetRValue(v) - GetRValue(c)) > 1 || std::abs(GetGValue(v) - GetGValue(c)) > 1 ||
                std::abs(GetBValue(v) - GetBValue(c)) > 1)
                return false;
        }
    return true;
}

using effecttest::Colours;

// Every A × A block of the drawing is one colour.
bool Blocky(const CDADC& p, int A)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            if (At(p, x, y) != At(p, x - x % A, y - y % A))
                return false;
    return true;
}

// The draws a run made: the generator stands after `draws` draws from `seed`.
bool StandsAfter(uint32_t seed, int draws)
{
    const int next = RandomRaw();
    SeedRandom(seed);
    for (int i = 0; i < draws; ++i)
        RandomRaw();
    return RandomRaw() == next;
}

} // namespace

TEST(Clouds, ColourBandsAroundTheLevel)
{
    CloudsParams p;
    const COLORREF sky = 0x123456;
    const double L = 0.5, e = 0.1 / 2;
    EXPECT_EQ(CloudColour(p, 0.2, L, sky), sky);
    EXPECT_EQ(CloudColour(p, 0.47, L, sky), BlendColors((0.47 - (L - e)) / e, p.m_crBacklight, sky));
    EXPECT_EQ(CloudColour(p, 0.53, L, sky), BlendColors((0.53 - L) / e, p.m_crCloudDark, p.m_crBacklight));
    EXPECT_EQ(CloudColour(p, 0.9, L, sky), BlendColors((0.9 - (L + e)) / (1 - (L + e)), p.m_crCloudLight, p.m_crCloudDark));
    // A level so high that nothing lies above its band, or a mix beyond
    // the top: black, never a blend of nothing.
    EXPECT_EQ(CloudColour(p, 1.2, L, sky), 0u);
    EXPECT_EQ(CloudColour(p, 0.99, 0.98, sky), BlendColors((0.99 - 0.98) / e, p.m_crCloudDark, p.m_crBacklight));
}

TEST(Clouds, DrawsFourNumbersAndFillsBlocks)
{
    AbortFlag() = 0;
    for (int a : {1, 2, 4}) {
        EffectRun run(40, 30, a);
        Gradient(run.in);
        CloudsParams p;
        SeedRandom(31);
        ASSERT_TRUE(ApplyCloudsFilter(p, run.ctx)) << a;
        EXPECT_TRUE(StandsAfter(31, 4)) << a;
        EXPECT_TRUE(Blocky(run.out, a)) << a;
        EXPECT_GT(Colours(run.out).size(), 10u) << a;
    }
    // One pixel: the texture has no contrast at all; it still draws.
    EffectRun one(1, 1, 2);
    Uniform(one.in, 0x808080);
    EXPECT_TRUE(ApplyCloudsFilter(CloudsParams{}, one.ctx));
}

TEST(Clouds, RandomChoiceAndCheck)
{
    CHsv selection;
    SeedRandom(5);
    CloudsParams p;
    p.AutoChoose(selection);
    SeedRandom(5);
    EXPECT_EQ(p.m_dHorizonEffect, RandomReal(0.05, 0.95));
    EXPECT_EQ(p.m_iCoverage, RandomInt(15, 65));
    CloudsParams row;
    row.SetPalette(RandomInt(0, 4));
    EXPECT_EQ(p.m_crHighSky, row.m_crHighSky);
    EXPECT_EQ(p.m_crCloudDark, row.m_crCloudDark);
    EXPECT_EQ(p.m_iDetail, RandomInt(2, 7));
    EXPECT_EQ(selection.GetInvert(), RandomBool());
    EXPECT_EQ(selection.GetSmoothing(), RandomInt(2, 5));
    CloudsParams palette;
    palette.SetPalette(3);
    EXPECT_EQ(palette.m_crLowSky, RGB(99, 155, 229));
}

TEST(Mist, TheDrawingIsTheMistValueOfEveryPixel)
{
    AbortFlag() = 0;
    EffectRun run(24, 18, 2);
    Gradient(run.in);
    MistParams p;
    p.m_crA = RGB(250, 200, 10);
    p.m_crB = RGB(0, 20, 90);
    p.m_dHorizontalFrequency = 0.7;
    p.m_dVerticalFrequency = 5.5;
    ASSERT_TRUE(ApplyMistFilter(p, run.ctx));
    // The same numbers, the slow way round.
    CHsv selection;
    const auto field = CreateForceField(&run.in, &selection);
    const SIZE size{24, 18};
    std::vector<double> v;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 24; ++x)
            v.push_back(MistValue(x, y, (5.5 + (y / 18.0) * 5.5) / 2, size,
                                  int(GetForceFieldValue(field.get(), x, y, size)), p));
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 24; ++x) {
            const COLORREF want = BlendColors((v[size_t(y) * 24 + x] - *lo) / (*hi - *lo), p.m_crA, p.m_crB);
            ASSERT_EQ(At(run.out, 2 * x + 1, 2 * y + 1), want) << x << "," << y;
        }
    EXPECT_TRUE(Blocky(run.out, 2));
}

TEST(Mist, FlatMistAndEqualColours)
{
    AbortFlag() = 0;
    // One pixel has one mist value: colour B.
    EffectRun one(1, 1, 1);
    MistParams p;
    p.m_crB = RGB(1, 2, 3);
    ASSERT_TRUE(ApplyMistFilter(p, one.ctx));
    EXPECT_EQ(At(one.out, 0, 0), RGB(1, 2, 3));
    EffectRun flat(20, 10, 1);
    Gradient(flat.in);
    p.m_crA = p.m_crB = RGB(9, 99, 199);
    ASSERT_TRUE(ApplyMistFilter(p, flat.ctx));
    EXPECT_TRUE(NearlyFlat(flat.out, RGB(9, 99, 199)));
    // A frequency without a value is put back by the check.
    p.m_dVerticalFrequency = std::nan("");
    p.m_dFieldDistortion = INFINITY;
    EXPECT_TRUE(p.GoodParams());
    EXPECT_EQ(p.m_dVerticalFrequency, 1.0);
    EXPECT_EQ(p.m_dFieldDistortion, 0.055);
}

TEST(Mist, RandomChoice)
{
    int blackWhite = 0;
    for (uint32_t i = 1; i <= 60; ++i) {
        const uint32_t seed = i * 2654435761u; // far apart: first draws of near seeds are near
        SeedRandom(seed);
        MistParams p;
        p.AutoChoose();
        SeedRandom(seed);
        const bool plain = RandomInt(0, 100) <= 30;
        blackWhite += plain;
        if (plain) {
            EXPECT_EQ(p.m_crA, 0xFFFFFFu);
            EXPECT_EQ(p.m_crB, 0u);
        }
        EXPECT_GE(p.m_dVerticalFrequency, p.m_dHorizontalFrequency / 2);
        EXPECT_LE(p.m_dVerticalFrequency, p.m_dHorizontalFrequency * 20);
    }
    EXPECT_GT(blackWhite, 5);
    EXPECT_LT(blackWhite, 40);
}

TEST(Ethnic, PatternTonesAndNames)
{
    struct Case { unsigned a, b; int pattern; unsigned want; } cases[] = {
        {10, 10, ETHNIC_DIAMOND, 255},   {0, 0, ETHNIC_DIAMOND, 0},    {10, 0, ETHNIC_DIAMOND, 127},
        {10, 10, ETHNIC_RECTANGLE, 255}, {10, 0, ETHNIC_RECTANGLE, 0}, {10, 10, ETHNIC_ELLIPSE, 255},
        {0, 0, ETHNIC_ELLIPSE, 0},       {5, 5, 7, 127},               {15, 5, ETHNIC_DIAMOND, 127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EthnicPatternValue(c.a, c.b, 20, 20, c.pattern), c.want) << c.a << "," << c.b << " " << c.pattern;
    // A tile of one pixel has no middle; its tone is still a tone.
    EXPECT_LE(EthnicPatternValue(0, 0, 1, 1, ETHNIC_ELLIPSE), 255u);

    EXPECT_STREQ(GetEthPatDesc(2), "Ellipse");
    EXPECT_EQ(GetEthPatFromDesc("rECTangle"), ETHNIC_RECTANGLE);
    RecordedBoxes boxes;
    EXPECT_STREQ(GetEthPatDesc(5), "Diamond");
    EXPECT_EQ(GetEthPatFromDesc("Stripes"), 0);
    EthnicParams p;
    EXPECT_EQ(p.m_crColours[22], RGB(8, 22, 1)); // the red wraps
    EXPECT_EQ(p.m_crColours[0], 0u);
}

TEST(Ethnic, PowerChoosesBetweenPatternAndPicture)
{
    AbortFlag() = 0;
    EthnicParams p;
    for (int i = 0; i < ETHNIC_COLOURS; ++i)
        p.m_crColours[i] = RGB(i, 100 + i, 200);
    // Power 0: the picture alone; a black and white original is two tones.
    EffectRun picture(40, 20, 2);
    Halves(picture.in);
    p.m_uPatternPower = 0;
    SeedRandom(3);
    ASSERT_TRUE(ApplyEthnicFilter(p, picture.ctx));
    EXPECT_TRUE(StandsAfter(3, 0)); // no random numbers
    EXPECT_EQ(At(picture.out, 0, 0), p.m_crColours[0]);
    EXPECT_EQ(At(picture.out, 79, 39), p.m_crColours[255 % 25]);
    EXPECT_TRUE(Blocky(picture.out, 2));
    // Power 100: the pattern alone, whatever the picture; one repeat is one
    // tile as large as the picture.
    EffectRun pattern(40, 20, 1), other(40, 20, 1);
    Halves(pattern.in);
    Gradient(other.in);
    p.m_uPatternPower = 100;
    p.m_uHorizontalRepeats = p.m_uVerticalRepeats = 1;
    ASSERT_TRUE(ApplyEthnicFilter(p, pattern.ctx));
    ASSERT_TRUE(ApplyEthnicFilter(p, other.ctx));
    EXPECT_EQ(Colours(pattern.out), Colours(other.out));
    EXPECT_EQ(At(pattern.out, 20, 10), p.m_crColours[255 % 25]); // the middle of the tile
    // Narrower than its repeats: tiles of a pixel, and a drawing all the same.
    EffectRun thin(4, 3, 1);
    Gradient(thin.in);
    p.m_uHorizontalRepeats = p.m_uVerticalRepeats = 10;
    EXPECT_TRUE(ApplyEthnicFilter(p, thin.ctx));
}

TEST(Ethnic, RandomChoice)
{
    CHsv selection;
    SeedRandom(12);
    EthnicParams p;
    p.AutoChoose(selection);
    SeedRandom(12);
    EXPECT_EQ(selection.GetSmoothing(), 8);
    EXPECT_EQ(selection.GetInvert(), RandomBool());
    EXPECT_EQ(p.m_iPattern, RandomIntRange(0, 2));
    EXPECT_EQ(int(p.m_uHorizontalRepeats), RandomIntRange(1, 10));
    EXPECT_EQ(int(p.m_uVerticalRepeats), RandomIntRange(1, 10));
    for (COLORREF c : p.m_crColours)
        EXPECT_EQ(c, RandomColor());
    EXPECT_EQ(int(p.m_uPatternPower), RandomIntRange(5, 25));
}

TEST(LiquidEnergy, BandsRepeatEveryRipple)
{
    AbortFlag() = 0;
    LiquidEnergyParams p;
    p.m_crEnergy = RGB(255, 255, 0);
    p.m_crLiquid = RGB(0, 0, 128);
    p.m_iRippleWidth = 10;
    // Field 0 (black) is a multiple of the period: liquid; 255 is half a
    // period off from 250: energy.
    EffectRun run(30, 10, 4);
    Halves(run.in);
    SeedRandom(9);
    ASSERT_TRUE(ApplyLiquidEnergyFilter(p, run.ctx));
    EXPECT_TRUE(StandsAfter(9, 0));
    EXPECT_EQ(At(run.out, 0, 0), p.m_crLiquid);
    EXPECT_EQ(At(run.out, 119, 39), p.m_crEnergy);
    EXPECT_TRUE(Blocky(run.out, 4));
    // Equal colours: flat, but for the truncation of the blend.
    p.m_crLiquid = p.m_crEnergy;
    EffectRun flat(30, 10, 1);
    Gradient(flat.in);
    ASSERT_TRUE(ApplyLiquidEnergyFilter(p, flat.ctx));
    EXPECT_TRUE(NearlyFlat(flat.out, p.m_crEnergy));
}

TEST(LiquidEnergy, RandomChoiceIsComplementary)
{
    CHsv selection;
    SeedRandom(44);
    LiquidEnergyParams p;
    p.AutoChoose(selection);
    SeedRandom(44);
    EXPECT_EQ(p.m_iRippleWidth, RandomInt(10, 100));
    EXPECT_EQ(selection.GetSmoothing(), RandomInt(3, 5));
    COLORREF a, b;
    RandomColorAndComplement(a, b);
    EXPECT_EQ(p.m_crEnergy, a);
    EXPECT_EQ(p.m_crLiquid, b);
}

TEST(Wood, RingsCycleThroughTheWoodAndGrainLiesOnTheDominantBand)
{
    AbortFlag() = 0;
    for (int a : {1, 2, 4}) {
        // A uniform original is one band: the plank is one colour and the
        // grain (half as bright) falls anywhere on it.
        EffectRun run(60, 40, a);
        Uniform(run.in, 0);
        WoodParams p;
        p.m_iWoodType = 3;
        SeedRandom(uint32_t(a));
        ASSERT_TRUE(ApplyWoodFilter(p, run.ctx));
        SeedRandom(uint32_t(a));
        const int start = RandomInt(0, 3);
        const COLORREF plank = GetWoodColours(3)[start % 4];
        EXPECT_EQ(Colours(run.out), (std::set<COLORREF>{plank, ScaleColor(plank, 0.5)})) << a;
    }
    // Grain width 8 over the levels 0..255: each of the four colours covers
    // two levels of every cycle of eight.
    EffectRun ramp(256, 2, 1);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 2; ++y)
            gdi::paint24::Set(ramp.in.Dib(), x, y, RGB(x, x, x));
    WoodParams p;
    p.m_iGrainWidth = 8;
    p.m_iStrokes = WOOD_MIN_STROKES;
    ASSERT_TRUE(ApplyWoodFilter(p, ramp.ctx));
    std::set<COLORREF> firstCycle;
    for (int x = 0; x < 8; x += 2)
        firstCycle.insert(At(ramp.out, x, 1) == At(ramp.out, x + 1, 1) ? At(ramp.out, x, 1) : 0);
    EXPECT_EQ(firstCycle.size(), 4u);
}

TEST(Wood, NamesRandomChoiceAndCheck)
{
    EXPECT_STREQ(GetWoodTypeName(0), "Legno05");
    EXPECT_STREQ(GetWoodTypeName(6), "Pav07");
    EXPECT_EQ(GetWoodTypeName(7), nullptr);
    EXPECT_EQ(GetWoodTypeName(-1), nullptr);
    CHsv selection;
    SeedRandom(8);
    WoodParams p;
    p.AutoChoose(selection);
    SeedRandom(8);
    EXPECT_EQ(p.m_iStrokes, RandomInt(320, 1000));
    EXPECT_EQ(p.m_iGrainWidth, RandomInt(8, 64));
    EXPECT_EQ(p.m_iGrainDirection, RandomInt(1, 3));
    EXPECT_EQ(p.m_dGrainAngle, RandomReal(0.0, 3.14159265359));
    EXPECT_EQ(p.m_iWoodType, RandomInt(0, 6));
    EXPECT_EQ(selection.GetSmoothing(), RandomInt(2, 5));
}
