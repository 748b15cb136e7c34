// The effects that lay shapes or copies over the picture: Banya, Haaisi,
// Vessaline Gostrel, Warp Print and Web Fade.
#include "Banya.h"
#include "DrawHelpers.h"
#include "EffectSupport.h"
#include "Haaisi.h"
#include "Paint24.h"
#include "TestSupport.h"
#include "VessalineGostrel.h"
#include "WarpPrint.h"
#include "WebFade.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <vector>

namespace {

using effecttest::At;
using effecttest::Uniform;
using effecttest::Gradient;
using effecttest::Colours;

bool StandsAfter(uint32_t seed, int64_t draws)
{
    const int next = RandomRaw();
    SeedRandom(seed);
    for (int64_t i = 0; i < draws; ++i)
        RandomRaw();
    return RandomRaw() == next;
}

} // namespace

TEST(Banya, BlackAndWhiteOriginalsTakeTheRecordsColours)
{
    AbortFlag() = 0;
    BanyaParams p;
    p.m_crBackground = RGB(200, 30, 30);
    p.m_crShape = RGB(250, 250, 0);
    p.m_crOdd = RGB(0, 160, 0);
    p.m_crEven = RGB(0, 0, 160);
    const COLORREF complement = ComplementaryColor(p.m_crBackground);
    const COLORREF glue = BlendColors(0.5, p.m_crBackground, complement);
    for (int shape : {1, 2}) {
        p.m_iShapeKind = shape;
        for (int a : {1, 2, 4}) {
            // Light everywhere: the record's own colours; dark everywhere:
            // the complement, the corners swapped, the shapes in the
            // background colour. Where a chequer tile has been laid the
            // first layer's diamonds may show through only at its edges.
            EffectRun white(80, 60, a), black(80, 60, a);
            // One black pixel where no tile samples makes the white a full
            // 255 of the force field.
            Uniform(white.in, 0xFFFFFF);
            gdi::paint24::Set(white.in.Dib(), 0, 0, 0);
            Uniform(black.in, 0);
            SeedRandom(1);
            ASSERT_TRUE(ApplyBanyaFilter(p, white.ctx));
            EXPECT_TRUE(StandsAfter(1, 0));
            ASSERT_TRUE(ApplyBanyaFilter(p, black.ctx));
            const auto light = Colours(white.out), dark = Colours(black.out);
            for (COLORREF c : light)
                EXPECT_TRUE(c == p.m_crBackground || c == p.m_crEven || c == p.m_crOdd || c == p.m_crShape || c == glue)
                    << std::hex << c << " shape " << shape << " level " << a;
            for (COLORREF c : dark)
                EXPECT_TRUE(c == complement || c == p.m_crEven || c == p.m_crOdd || c == p.m_crBackground || c == glue)
                    << std::hex << c << " shape " << shape << " level " << a;
            EXPECT_TRUE(light.count(p.m_crShape) && light.count(p.m_crEven) && light.count(p.m_crOdd));
            EXPECT_TRUE(dark.count(p.m_crBackground) && dark.count(p.m_crEven) && dark.count(p.m_crOdd));
            EXPECT_FALSE(dark.count(p.m_crShape));
        }
    }
}

TEST(Banya, RandomChoiceAndCheck)
{
    SeedRandom(17);
    BanyaParams p;
    p.m_iWizardChooses = 1;
    p.AutoChoose(SIZE{90, 60}); // too narrow for ten-pixel squares: a hundred draws
    SeedRandom(17);
    EXPECT_EQ(p.m_iShapeKind, RandomInt(1, 3));
    EXPECT_EQ(p.m_dShapeSize, RandomReal(0.4, 0.8));
    for (COLORREF c : {p.m_crBackground, p.m_crShape, p.m_crOdd, p.m_crEven})
        EXPECT_EQ(c, RandomColor());
    int last = 0;
    for (int i = 0; i < 100; ++i)
        last = RandomInt(10, 100);
    EXPECT_EQ(p.m_iSquaresAcross, last);
    BanyaParams wide;
    SeedRandom(17);
    wide.AutoChoose(SIZE{2000, 1500});
    EXPECT_GE(2000 / wide.m_iSquaresAcross, 10);
}

TEST(Haaisi, RingsDrawThreeNumbersAndBlendByBrightness)
{
    AbortFlag() = 0;
    HaaisiParams p;
    p.m_crBackground = RGB(0, 0, 90);
    p.m_crFore1 = RGB(255, 0, 0);
    p.m_crFore2 = RGB(0, 255, 0);
    p.m_iRings = 15; // segments of some pixels even at level 1
    for (int shape : {HAAISI_CIRCLES, HAAISI_OUTWARD, HAAISI_INWARD}) {
        p.m_iShape = shape;
        for (int a : {1, 2, 4}) {
            // On black the fill is fore colour 2 and the outline fore 1.
            EffectRun run(160, 120, a);
            Uniform(run.in, 0);
            SeedRandom(uint32_t(shape * 10 + a));
            ASSERT_TRUE(ApplyHaaisiFilter(p, run.ctx));
            // g, then the innermost ring's width factor and count.
            EXPECT_TRUE(StandsAfter(uint32_t(shape * 10 + a), 3)) << shape << " " << a;
            const auto colours = Colours(run.out);
            EXPECT_TRUE(colours.count(p.m_crFore2) && colours.count(p.m_crFore1)) << shape << " " << a;
            for (COLORREF c : colours)
                EXPECT_TRUE(c == p.m_crFore1 || c == p.m_crFore2 || c == p.m_crBackground) << std::hex << c;
        }
    }
    // A stopped target is no idea.
    AbortFlag() = 1;
    EffectRun stopped(30, 20, 1);
    EXPECT_FALSE(ApplyHaaisiFilter(p, stopped.ctx));
    AbortFlag() = 0;
}

TEST(Haaisi, RandomChoice)
{
    SeedRandom(23);
    HaaisiParams p;
    p.AutoChoose();
    SeedRandom(23);
    EXPECT_EQ(p.m_iRings, RandomInt(15, 40));
    const bool complement = RandomBool();
    COLORREF c, cc, d, dc;
    RandomColorAndComplement(c, cc);
    RandomColorAndComplement(d, dc);
    EXPECT_EQ(p.m_crBackground, complement ? cc : c);
    EXPECT_EQ(p.m_crFore1, d);
    EXPECT_EQ(p.m_crFore2, dc);
    EXPECT_EQ(p.m_iShape, RandomInt(0, 2));
}

TEST(VessalineGostrel, SplodgeIsTheMeanOfTheSquareRound)
{
    // The sums over squares give what adding up each square gives.
    const SIZE size{13, 9};
    std::vector<uint8_t> distances(13 * 9);
    for (size_t i = 0; i < distances.size(); ++i)
        distances[i] = uint8_t((i * 37 + i * i) % 251);
    XformContext context;
    for (int r : {-2, 0, 1, 3, 6, 50}) {
        std::vector<uint8_t> levels(distances.size());
        SplodgeLevels(levels.data(), distances.data(), size, r, context);
        const int k = std::max(0, r);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 13; ++x) {
                int sum = 0, count = 0;
                for (int j = std::max(0, y - k); j <= std::min(8, y + k); ++j)
                    for (int i = std::max(0, x - k); i <= std::min(12, x + k); ++i, ++count)
                        sum += distances[size_t(j) * 13 + size_t(i)];
                ASSERT_EQ(levels[size_t(y) * 13 + size_t(x)], sum / count) << "r " << r << " at " << x << "," << y;
            }
    }
}

TEST(VessalineGostrel, CopiesInInksThatWaverPerScanline)
{
    AbortFlag() = 0;
    RecordedBoxes boxes;
    for (int a : {1, 2}) {
        EffectRun run(30, 20, a);
        Gradient(run.in);
        VessalineGostrelParams p;
        p.m_iCopiesAcross = 3;
        p.m_iCopiesDown = 2;
        p.m_iInks = 3;
        p.m_iSteadiness = 10; // no wobble: each copy keeps its own inks
        SeedRandom(5);
        ASSERT_TRUE(ApplyVessalineGostrelFilter(p, run.ctx));
        // The palettes, then three draws per ink per scanline of every copy.
        EXPECT_TRUE(StandsAfter(5, 3 * (3 * 2 * 3) + 3 * 3 * int64_t(3) * 20 * a)) << a;
        // Each copy shows at most its three inks.
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i) {
                std::set<COLORREF> inks;
                for (int y = j * 20 * a / 2; y < (j + 1) * 20 * a / 2; ++y)
                    for (int x = i * 30 * a / 3; x < (i + 1) * 30 * a / 3; ++x)
                        inks.insert(At(run.out, x, y));
                EXPECT_LE(inks.size(), 3u) << i << "," << j;
                EXPECT_GE(inks.size(), 2u) << i << "," << j;
            }
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(VessalineGostrel, OneColourStopAndCheck)
{
    AbortFlag() = 0;
    RecordedBoxes boxes;
    EffectRun flat(20, 10, 1);
    Uniform(flat.in, RGB(30, 60, 90));
    Uniform(flat.out, RGB(1, 2, 3));
    VessalineGostrelParams p;
    EXPECT_FALSE(ApplyVessalineGostrelFilter(p, flat.ctx));
    EXPECT_EQ(Colours(flat.out), std::set<COLORREF>{RGB(1, 2, 3)}); // nothing drawn
    // A stopped sheet is no idea, and the worker shows no box of its own.
    EffectRun stopped(20, 10, 1);
    Gradient(stopped.in);
    AbortFlag() = 1;
    EXPECT_FALSE(ApplyVessalineGostrelFilter(p, stopped.ctx));
    AbortFlag() = 0;
    EXPECT_TRUE(boxes.Texts().empty());

    VessalineGostrelParams wild;
    wild.m_iCopiesAcross = 0;
    wild.m_iCopiesDown = 99;
    wild.m_iInks = 1;
    wild.m_iSteadiness = 11;
    wild.m_iSplodge = -4;
    EXPECT_TRUE(wild.GoodParams());
    EXPECT_EQ(wild.m_iCopiesAcross, 1);
    EXPECT_EQ(wild.m_iCopiesDown, 10);
    EXPECT_EQ(wild.m_iInks, 2);
    EXPECT_EQ(wild.m_iSteadiness, 10);
    EXPECT_EQ(wild.m_iSplodge, -4); // left as it is; the drawing treats it as none
}

TEST(WarpPrint, PaletteNearestEntryAndDraws)
{
    WarpPrintParams p;
    const COLORREF want[16] = {RGB(0, 0, 0),       RGB(170, 170, 85),  RGB(84, 84, 42),   RGB(255, 255, 127),
                               RGB(169, 169, 84),  RGB(83, 83, 41),    RGB(254, 254, 127), RGB(168, 168, 84),
                               RGB(82, 82, 41),    RGB(253, 253, 126), RGB(167, 167, 83),  RGB(81, 81, 40),
                               RGB(252, 252, 126), RGB(166, 166, 83),  RGB(80, 80, 40),    RGB(251, 251, 125)};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p.m_crPalette[i], want[i]) << i;
    EXPECT_EQ(NearestPaletteEntry(p.m_crPalette, 0xFFFFFF), 3);
    EXPECT_EQ(NearestPaletteEntry(p.m_crPalette, 0), 0);
    COLORREF same[16];
    std::fill(std::begin(same), std::end(same), RGB(5, 5, 5));
    EXPECT_EQ(NearestPaletteEntry(same, RGB(200, 0, 0)), 0);

    AbortFlag() = 0;
    for (int a : {1, 2, 4}) {
        EffectRun run(41, 23, a);
        Uniform(run.in, 0xFFFFFF);
        WarpPrintParams w;
        w.m_iWarpLines = 300;
        SeedRandom(77);
        ASSERT_TRUE(ApplyWarpPrintFilter(w, run.ctx)) << a;
        // Three draws per thread, three per weft dot (every fourth row and
        // column).
        EXPECT_TRUE(StandsAfter(77, 3 * 300 + 3 * 11 * 6)) << a;
        // The print of white is entry 3; the threads smear nothing else.
        EXPECT_EQ(At(run.out, 2 * a, 2 * a), RGB(255, 255, 127)) << a;
    }
}

TEST(WebFade, WeightsFollowTheGeometry)
{
    const SIZE size{100, 80};
    const double D = std::sqrt(100.0 * 100 + 80 * 80) / 2;
    MixParams mix;
    mix.m_iPercentOrig = 50;
    double w, f;
    // Left to right at 50 %: where the raw weight is low (the right) the
    // original shows, where it is high (the left) the fade colour covers it,
    // linear between. (Followed as the weights are defined; the left and
    // right are the other way round in the description of the effect.)
    mix.m_iMixType = 2;
    WebFadeWeight(w, f, mix, 10, 40, size, D);
    EXPECT_EQ(w, 0.0);
    WebFadeWeight(w, f, mix, 90, 40, size, D);
    EXPECT_EQ(w, 1.0);
    WebFadeWeight(w, f, mix, 50, 40, size, D);
    EXPECT_NEAR(w, 0.5, 1e-12);
    EXPECT_NEAR(w + f, 1.0, 1e-12);
    // Elliptical out-in: the middle of an edge and the corners are faded.
    mix.m_iMixType = 9;
    WebFadeWeight(w, f, mix, 0, 40, size, D);
    EXPECT_EQ(f, 1.0);
    WebFadeWeight(w, f, mix, 0, 0, size, D);
    EXPECT_EQ(f, 1.0);
    WebFadeWeight(w, f, mix, 50, 40, size, D);
    EXPECT_EQ(f, 0.0);
    // Percent 1: the band is the whole width.
    mix.m_iMixType = 3;
    mix.m_iPercentOrig = 1;
    WebFadeWeight(w, f, mix, 25, 0, size, D);
    EXPECT_NEAR(w, 0.75, 1e-12);
    // Types 10 and 11 fade evenly by the percent.
    mix.m_iMixType = 10;
    mix.m_iPercentOrig = 30;
    WebFadeWeight(w, f, mix, 3, 7, size, D);
    EXPECT_NEAR(w, 0.3, 1e-12);
}

TEST(WebFade, ColourTextsCheckAndDrawing)
{
    struct Case { const char* text; COLORREF want; } cases[] = {
        {" # ff8000 ", RGB(255, 128, 0)}, {"1000000", 0xFFFFFF}, {"", 0xFFFFFF}, {"   ", 0xFFFFFF},
        {"xyz", 0},                       {"12345g7", RGB(1, 35, 69)}, {"0000FF", RGB(0, 0, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseColorText(c.text), c.want) << "\"" << c.text << "\"";
    EXPECT_EQ(FormatColorText(RGB(255, 128, 0)), "FF8000");
    EXPECT_EQ(FormatColorText(0), "000000");

    struct Check { int type, percent, wantType, wantPercent; } checks[] = {
        {0, 50, 7, 50}, {1, 50, 7, 50}, {12, 50, 7, 50}, {10, 50, 10, 50}, {9, -20, 9, 0}, {4, 400, 4, 100},
    };
    for (const Check& c : checks) {
        WebFadeParams p;
        p.m_Mix.m_iMixType = c.type;
        p.m_Mix.m_iPercentOrig = c.percent;
        EXPECT_TRUE(p.GoodParams());
        EXPECT_EQ(p.m_Mix.m_iMixType, c.wantType);
        EXPECT_EQ(p.m_Mix.m_iPercentOrig, c.wantPercent);
    }

    AbortFlag() = 0;
    EffectRun run(40, 30, 2);
    Uniform(run.in, RGB(0, 0, 0));
    WebFadeParams p; // elliptical out-in to white
    SeedRandom(2);
    ASSERT_TRUE(ApplyWebFadeFilter(p, run.ctx));
    EXPECT_TRUE(StandsAfter(2, 0));
    EXPECT_EQ(At(run.out, 40, 30), 0u);             // the middle: the original
    EXPECT_EQ(At(run.out, 0, 0), 0xFFFFFFu);        // a corner: the fade colour
    EXPECT_EQ(At(run.out, 1, 1), At(run.out, 0, 0)); // blocks of the level
}
