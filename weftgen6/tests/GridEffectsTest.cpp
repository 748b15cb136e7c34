// The grid and scatter effects: Dice, Embroidery, Flowers, Fendlaw, Op Art,
// Spider's Web and StarDust. Their checks, what each draws, damaged
// records, one-colour and tiny pictures.
#include "Dice.h"
#include "EffectSupport.h"
#include "Embroidery.h"
#include "Fendlaw.h"
#include "FilSpec.h"
#include "Flowers.h"
#include "OpArt.h"
#include "Paint24.h"
#include "SpiderWeb.h"
#include "StarDust.h"
#include "TestSupport.h"

#include <cmath>
#include <limits>
#include <set>

namespace {

using effecttest::At;
using effecttest::Uniform;
using effecttest::Gradient;
using effecttest::Colours;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// What each check does to values a damaged settings file can hold.
TEST(GridEffects, ChecksClampWhatTheDialogsCannotSet)
{
    SpiderWebParams web;
    web.m_uRings = 200;
    web.m_uSpokes = 1000;
    web.m_uDewArea = 0;
    web.m_dWobble = kNaN;
    web.m_dGravity = -3;
    web.m_dDropSize = 1e300;
    EXPECT_TRUE(web.GoodParams());
    EXPECT_EQ(web.m_uRings, 50u);
    EXPECT_EQ(web.m_uSpokes, 75u);
    EXPECT_EQ(web.m_uDewArea, 1u);
    EXPECT_EQ(web.m_dWobble, 0.0);
    EXPECT_EQ(web.m_dGravity, 0.0);
    EXPECT_EQ(web.m_dDropSize, 1.0);
    web.m_uRings = 0;
    web.m_uSpokes = 5;
    web.GoodParams();
    EXPECT_EQ(web.m_uRings, 3u);
    EXPECT_EQ(web.m_uSpokes, 6u);

    StarDustParams stars;
    stars.m_iStars = -5;
    stars.m_iBackgroundEnergy = 500;
    stars.m_iSpiked = 101;
    stars.m_dSpikeSize = kNaN;
    EXPECT_TRUE(stars.GoodParams());
    EXPECT_EQ(stars.m_iStars, 200);
    EXPECT_EQ(stars.m_iBackgroundEnergy, 75);
    EXPECT_EQ(stars.m_iSpiked, 100);
    EXPECT_EQ(stars.m_dSpikeSize, 1.5);

    FendlawParams fendlaw;
    fendlaw.m_iTiles = 1 << 30;
    EXPECT_TRUE(fendlaw.GoodParams());
    EXPECT_EQ(fendlaw.m_iTiles, 100);

    EmbroideryParams embroidery;
    embroidery.m_uStitchesAcross = 0xFFFFFFFF;
    embroidery.m_iCoverage = -1;
    embroidery.m_iAge = 1000;
    EXPECT_TRUE(embroidery.GoodParams());
    EXPECT_EQ(embroidery.m_uStitchesAcross, 200u);
    EXPECT_EQ(embroidery.m_iCoverage, 10);
    EXPECT_EQ(embroidery.m_iAge, 100);

    FlowersParams flowers;
    flowers.m_iPetals = 1 << 30;
    flowers.m_dLeafSize = 0;
    flowers.m_dPetalWidth = kNaN;
    flowers.m_iFlowers = -1;
    flowers.m_dVariability = 7;
    EXPECT_TRUE(flowers.GoodParams());
    EXPECT_EQ(flowers.m_iPetals, 9);
    EXPECT_EQ(flowers.m_dLeafSize, 1.0);
    EXPECT_EQ(flowers.m_dPetalWidth, 5.0);
    EXPECT_EQ(flowers.m_iFlowers, 0);
    EXPECT_EQ(flowers.m_dVariability, 0.45);

    // Op Art: into 32..128, then no more squares than the original is wide.
    const struct {
        int squares, width, want;
    } opArt[] = {{24, 1000, 32}, {500, 1000, 128}, {64, 40, 40}, {32, 1, 1}, {100, 100, 100}};
    for (const auto& c : opArt) {
        OpArtParams p;
        p.m_iSquaresAcross = c.squares;
        EXPECT_TRUE(p.GoodParams(SIZE{c.width, 10}));
        EXPECT_EQ(p.m_iSquaresAcross, c.want) << c.squares << " on " << c.width;
    }

    DiceParams dice;
    dice.m_uDiceAcross = 0xFFFFFFFF;
    dice.m_uAreaCovered = 0;
    EXPECT_TRUE(dice.GoodParams());
    EXPECT_EQ(dice.m_uDiceAcross, 100u);
    EXPECT_EQ(dice.m_uAreaCovered, 5u);
}

// A damaged record reaches the generator only through the check; the web of
// 200 rings on 1000 spokes is drawn as 50 on 75, and any odd record of the
// others draws without a sanitizer report.
TEST(GridEffects, DamagedRecordsDrawThroughTheSpecification)
{
    AbortFlag() = 0;
    EffectRun run(60, 40, 2);
    Gradient(run.in);
    CFilSpec spec;
    spec.SetAllWizardFlags(0);
    spec.m_bWizardChoosesAll = 0;
    RecordOf<40>(spec).m_uRings = 200;
    RecordOf<40>(spec).m_uSpokes = 1000;
    RecordOf<40>(spec).m_dGravity = kNaN;
    RecordOf<9>(spec).m_uDiceAcross = 0xFFFFFFFF;
    RecordOf<9>(spec).m_uAreaCovered = 0xFFFFFFFF;
    RecordOf<26>(spec).m_iTiles = -7;
    RecordOf<41>(spec).m_iStars = 1 << 30;
    RecordOf<10>(spec).m_uStitchesAcross = 1u << 31;
    RecordOf<15>(spec).m_dLeafWidth = -1e308;
    RecordOf<31>(spec).m_iGeometry = 77;
    for (int effect : {9, 10, 15, 26, 31, 40, 41}) {
        spec.SetType(effect);
        ASSERT_TRUE(spec.GoodParams(SIZE{60, 40})) << effect;
        spec.SetDCs(&run.view, &run.out, &run.in);
        spec.Context().progress = nullptr;
        EXPECT_TRUE(spec.Apply()) << effect;
    }
    EXPECT_EQ(RecordOf<40>(spec).m_uRings, 50u);
    EXPECT_EQ(RecordOf<40>(spec).m_uSpokes, 75u);
}

// An all-black picture gives a field of zeros: however its threshold
// falls, every star finds its place and the drawing ends.
TEST(StarDust, AnAllBlackPictureFinishes)
{
    AbortFlag() = 0;
    EffectRun run(50, 40, 1);
    Uniform(run.in, 0);
    StarDustParams p;
    p.m_iStars = 400;
    for (int spiked : {0, 50, 100}) {
        p.m_iSpiked = spiked;
        SeedRandom(3);
        EXPECT_TRUE(ApplyStarDustFilter(p, run.ctx)) << spiked;
        EXPECT_GT(Colours(run.out).size(), 1u) << spiked; // stars on black
    }
}

TEST(StarDust, DotsSitWhereThePictureIsBrightSpikesOnlyAboveTheThreshold)
{
    AbortFlag() = 0;
    EffectRun run(80, 40, 2);
    Uniform(run.in, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 40; x < 80; ++x)
            gdi::paint24::Set(run.in.Dib(), x, y, RGB(255, 255, 255));
    StarDustParams p;
    p.m_iStars = 300;
    p.m_iSpiked = 0;
    p.m_iBackgroundEnergy = 0;
    SeedRandom(5);
    ASSERT_TRUE(ApplyStarDustFilter(p, run.ctx));
    int leftWhite = 0, rightWhite = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 160; ++x)
            if (At(run.out, x, y) == RGB(255, 255, 255))
                (x < 80 ? leftWhite : rightWhite)++;
    EXPECT_GT(rightWhite, 100);
    EXPECT_LT(leftWhite, 20); // a dark place passes one draw in 254
}

TEST(SpiderWeb, PicturesOneOrTwoPixelsTallDraw)
{
    AbortFlag() = 0;
    for (int h : {1, 2}) {
        EffectRun run(30, h, 4);
        Gradient(run.in);
        SpiderWebParams p;
        SeedRandom(9);
        EXPECT_TRUE(ApplySpiderWebFilter(p, run.ctx)) << h;
    }
}

TEST(SpiderWeb, ColouringNamesRoundTrip)
{
    for (int mode : {0, 1, 2})
        EXPECT_EQ(GetWebColFromDesc(GetWebColDesc(mode)), mode);
    EXPECT_EQ(GetWebColFromDesc("fIXED"), 2);
    EXPECT_STREQ(GetWebColDesc(9), "From Image");
    EXPECT_EQ(GetWebColFromDesc("Plaid"), 0);
}

TEST(SpiderWeb, FixedThreadsOverAPlainGroundShowTheWeb)
{
    AbortFlag() = 0;
    EffectRun run(80, 60, 1);
    Uniform(run.in, RGB(200, 200, 200));
    SpiderWebParams p;
    p.m_Background.m_crColor1 = RGB(0, 0, 80);
    p.m_crThread = RGB(255, 255, 0);
    p.m_uDewArea = 1;
    SeedRandom(4);
    ASSERT_TRUE(ApplySpiderWebFilter(p, run.ctx));
    const auto colours = Colours(run.out);
    EXPECT_TRUE(colours.count(RGB(0, 0, 80)));
    EXPECT_TRUE(colours.count(RGB(255, 255, 0)));
    EXPECT_EQ(At(run.out, 40, 30), RGB(255, 255, 0)); // every spoke meets at the centre
}

TEST(Fendlaw, ClassifiesByValueThenHue)
{
    const FendlawParams p;
    const struct {
        COLORREF colour;
        int palette;
    } cases[] = {
        {RGB(0, 0, 0), 0},       {RGB(25, 25, 25), 0},   {RGB(26, 0, 0), 2},  // value 0.1 is not dark
        {RGB(255, 255, 255), 1}, {RGB(229, 0, 0), 2},    {RGB(230, 230, 230), 1},
        {RGB(0, 200, 0), 3},     {RGB(0, 0, 200), 4},    {RGB(200, 0, 200), 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyFendlawColor(p, c.colour), p.m_crPalette[c.palette]) << std::hex << c.colour;
}

// One colour: every cell alike, so cells join in pairs only, with borders
// between the pairs.
TEST(Fendlaw, OneColourJoinsCellsInPairs)
{
    AbortFlag() = 0;
    EffectRun run(64, 32, 1);
    Uniform(run.in, RGB(0, 0, 200));
    FendlawParams p;
    p.m_iTiles = 8;
    p.m_bBordered = 0;
    SeedRandom(1);
    ASSERT_TRUE(ApplyFendlawFilter(p, run.ctx));
    EXPECT_EQ(At(run.out, 20, 12), p.m_crPalette[4]);
    std::vector<FendlawCell> cells(4 * 2);
    for (FendlawCell& c : cells)
        c.colour = 7;
    XformContext ctx;
    ASSERT_TRUE(MergeCellsAcross(cells.data(), 4, 2, 20, 30, ctx));
    ASSERT_TRUE(MergeCellsDown(cells.data(), 4, 2, 30, 50, ctx));
    int visible = 0;
    for (const FendlawCell& c : cells)
        visible += c.visible;
    EXPECT_EQ(visible, 4); // four pairs across; the second pass joins none of them
}

TEST(OpArt, ShapesFollowTheField)
{
    // Black: upright squares of half side trunc(0.318 c), sized squares of
    // half side 1, stretched rectangles one pixel wide and ~1.4 c tall.
    gdi::POINT corners[4];
    MakeRotatedSquare(corners, 31, 100, 100, 0);
    EXPECT_EQ(corners[0].x, 100 - 9);
    EXPECT_EQ(corners[2].y, 100 + 9);
    const gdi::RECT sized = MakeSizedSquare(31, 100, 100, 0);
    EXPECT_EQ(sized.right - sized.left, 2);
    const gdi::RECT tall = MakeStretchedRect(31, 100, 100, 0);
    EXPECT_EQ(tall.right - tall.left, 1);
    EXPECT_EQ(std::abs(tall.bottom - tall.top), 2 * 21 - 2); // the bottom edge gets its one added
    const gdi::RECT wide = MakeStretchedRect(31, 100, 100, 255);
    EXPECT_EQ(std::abs(wide.right - wide.left), 2 * 21 - 2);
    EXPECT_EQ(wide.bottom - wide.top, 1);
}

TEST(Dice, DotsGrowWithTheField)
{
    AbortFlag() = 0;
    EffectRun run(100, 100, 1);
    Uniform(run.in, 0);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x)
            gdi::paint24::Set(run.in.Dib(), x, y, RGB(255, 255, 255));
    DiceParams p;
    p.m_uDiceAcross = 10;
    p.m_uAreaCovered = 100;
    p.m_Background.m_crColor1 = RGB(0, 0, 255);
    ASSERT_TRUE(ApplyDiceFilter(p, run.ctx));
    // Cell (0, 0) on white: face 1..9, six single-pixel dots (255 gives 7,
    // shown as 6); on black one dot.
    int dots = 0;
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 9; ++x)
            dots += At(run.out, x, y) == 0;
    EXPECT_EQ(dots, 6);
    dots = 0;
    for (int y = 1; y < 9; ++y)
        for (int x = 91; x < 99; ++x)
            dots += At(run.out, x, y) == 0;
    EXPECT_EQ(dots, 1);
    EXPECT_EQ(At(run.out, 0, 0), RGB(0, 0, 255)); // the background between dice
}

TEST(Embroidery, AgeUpToFiftyDropsNoThread)
{
    AbortFlag() = 0;
    EffectRun a(120, 80, 1), b(120, 80, 1);
    Uniform(a.in, 0);
    Uniform(b.in, 0);
    EmbroideryParams p;
    p.m_uStitchesAcross = 50;
    p.m_iAge = 50;
    SeedRandom(2);
    ASSERT_TRUE(ApplyEmbroideryFilter(p, a.ctx));
    p.m_iAge = 0;
    SeedRandom(2);
    ASSERT_TRUE(ApplyEmbroideryFilter(p, b.ctx));
    // Same draws (the jitter is one pixel at either age), and no gap draws.
    EXPECT_TRUE(std::equal(a.out.Bits(), a.out.Bits() + a.out.ImageBytes(), b.out.Bits()));
}

TEST(Flowers, NoFlowersDrawsLeavesOnly)
{
    AbortFlag() = 0;
    EffectRun run(80, 60, 1);
    Gradient(run.in);
    FlowersParams p;
    p.m_iFlowers = 0;
    p.m_dVariability = 0;
    std::atomic<int> percent{0};
    run.ctx.progress = &percent;
    SeedRandom(6);
    ASSERT_TRUE(ApplyFlowersFilter(p, run.ctx));
    EXPECT_EQ(percent.load(), 75);
    EXPECT_FALSE(Colours(run.out).count(p.m_crFlower));
}
