// Fallen Leaves, Ivy, Pearls, Peeling Plaster and Primitive Art: their
// checks, what each draws on photos and one-colour pictures, stops, and the
// pictures that once kept a drawing from ending.
#include "EffectSupport.h"
#include "FallenLeaves.h"
#include "FilSpec.h"
#include "ForceField.h"
#include "Ivy.h"
#include "Paint24.h"
#include "Pearls.h"
#include "PeelingPlaster.h"
#include "PrimitiveArt.h"
#include "TestSupport.h"

#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using effecttest::At;
using effecttest::Uniform;
using effecttest::Gradient;
using effecttest::Colours;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const int kEffects[] = {13, 20, 32, 33, 37};

// The status texts of a drawing; `stopAt` raises the stop request.
struct StatusTrace {
    std::vector<std::string> texts;
    StatusTrace(std::atomic<int>& stop, std::string stopAt)
    {
        SetStatusSink([this, &stop, stopAt](const std::string& t) {
            texts.push_back(t);
            if (t == stopAt)
                stop = 1;
        });
    }
    ~StatusTrace() { SetStatusSink(nullptr); }
    bool Saw(const std::string& t) const { return std::find(texts.begin(), texts.end(), t) != texts.end(); }
};

bool Draw(CFilSpec& spec, EffectRun& run)
{
    spec.SetDCs(&run.view, &run.out, &run.in);
    spec.Context().progress = nullptr;
    return spec.Apply();
}

} // namespace

TEST(NatureEffects, ChecksClampWhatADamagedRecordHolds)
{
    FallenLeavesParams leaves;
    leaves.m_iLeaves = 5;
    leaves.m_bPiling = leaves.m_bShading = leaves.m_bAngling = 0;
    leaves.m_dLeafSize = kNaN;
    leaves.m_dVariation = 9;
    leaves.m_iLeafType = -3;
    leaves.m_iPiledArea = 1000;
    leaves.m_iScheme1 = 99;
    EXPECT_TRUE(leaves.GoodParams());
    EXPECT_EQ(leaves.m_iLeaves, 150);
    EXPECT_EQ(leaves.m_bPiling, 1);
    EXPECT_EQ(leaves.m_bShading + leaves.m_bAngling, 0);
    EXPECT_EQ(leaves.m_dLeafSize, 2.0);
    EXPECT_EQ(leaves.m_dVariation, 0.176);
    EXPECT_EQ(leaves.m_iLeafType, 0);
    EXPECT_EQ(leaves.m_iPiledArea, 90);
    EXPECT_EQ(leaves.m_iScheme1, 4);
    leaves.m_iLeaves = 1 << 30;
    leaves.m_bAngling = 7;
    leaves.m_bPiling = 0;
    leaves.GoodParams();
    EXPECT_EQ(leaves.m_iLeaves, 2000);
    EXPECT_EQ(leaves.m_bAngling, 1);
    EXPECT_EQ(leaves.m_bPiling, 0); // one switch is enough

    // Pearls: the count to its nearer limit, a wrong area to 50, wrong
    // schemes to 0.
    const struct {
        int pearls, area, dim, bright;
        double size;
        int wantPearls, wantArea, wantDim, wantBright;
        double wantSize;
    } pearls[] = {
        {-1, 9, 3, -1, kNaN, 0, 50, 0, 0, 0.5},
        {251, 91, 2, 1, 9.0, 250, 50, 2, 1, 1.5},
        {100, 10, 0, 2, 0.7, 100, 10, 0, 2, 0.7},
    };
    for (const auto& c : pearls) {
        PearlsParams p;
        p.m_iPearls = c.pearls;
        p.m_iAreaCovered = c.area;
        p.m_iDimScheme = c.dim;
        p.m_iBrightScheme = c.bright;
        p.m_dSize = c.size;
        EXPECT_TRUE(p.GoodParams());
        EXPECT_EQ(p.m_iPearls, c.wantPearls);
        EXPECT_EQ(p.m_iAreaCovered, c.wantArea);
        EXPECT_EQ(p.m_iDimScheme, c.wantDim);
        EXPECT_EQ(p.m_iBrightScheme, c.wantBright);
        EXPECT_EQ(p.m_dSize, c.wantSize);
    }

    IvyParams ivy;
    ivy.m_iDensity = 1 << 30;
    ivy.m_dLeafSize = kNaN;
    ivy.m_iAreaCovered = -4;
    ivy.m_bWall = 9;
    ivy.m_BrickWall.m_dBrickSize = kNaN;
    ivy.m_BrickWall.m_dGeomRegularity = 5;
    ivy.m_BrickWall.m_dColorRegularity = -5;
    EXPECT_TRUE(ivy.GoodParams());
    EXPECT_EQ(ivy.m_iDensity, 200);
    EXPECT_EQ(ivy.m_dLeafSize, 2.0);
    EXPECT_EQ(ivy.m_iAreaCovered, 0);
    EXPECT_EQ(ivy.m_bWall, 1);
    EXPECT_EQ(ivy.m_BrickWall.m_dBrickSize, 5.0);
    EXPECT_EQ(ivy.m_BrickWall.m_dGeomRegularity, 1.0);
    EXPECT_EQ(ivy.m_BrickWall.m_dColorRegularity, 0.0);
    ivy.m_iAreaCovered = 5; // the wizard's smallest stays
    ivy.GoodParams();
    EXPECT_EQ(ivy.m_iAreaCovered, 5);

    PeelingPlasterParams plaster;
    plaster.m_iAreaCovered = 1 << 30;
    plaster.m_iThickness = -(1 << 30);
    plaster.m_BrickWall.m_dBrickSize = 1e300;
    EXPECT_TRUE(plaster.GoodParams());
    EXPECT_EQ(plaster.m_iAreaCovered, 100);
    EXPECT_EQ(plaster.m_iThickness, 0);
    EXPECT_EQ(plaster.m_BrickWall.m_dBrickSize, 20.0);

    PrimitiveArtParams primitive;
    primitive.m_iDensity = -1;
    primitive.m_iAreaCovered = 200;
    primitive.m_dFeatureWidth = kNaN;
    primitive.m_iShape = 77;
    EXPECT_TRUE(primitive.GoodParams());
    EXPECT_EQ(primitive.m_iDensity, 80);
    EXPECT_EQ(primitive.m_iAreaCovered, 100);
    EXPECT_EQ(primitive.m_dFeatureWidth, 1.0);
    EXPECT_EQ(primitive.m_iShape, 77); // drawn as a triangle
}

// Every wizard record and the defaults draw end to end on a photo-like
// picture, a one-colour picture and a tiny one, at each quality.
TEST(NatureEffects, EveryEffectDrawsOnPhotosOneColourAndTinyPictures)
{
    AbortFlag() = 0;
    for (int effect : kEffects)
        for (const auto& [w, h, a, uniform] :
             {std::tuple{90, 60, 1, false}, {90, 60, 2, true}, {40, 30, 4, false}, {5, 3, 2, true}, {1, 1, 1, false}}) {
            for (int seed : {0, 1, 2}) {
                EffectRun run(w, h, a);
                if (uniform)
                    Uniform(run.in, RGB(0x33, 0x66, 0xCC));
                else
                    Gradient(run.in);
                Uniform(run.out, RGB(1, 2, 3));
                CFilSpec spec;
                spec.SetType(effect);
                SeedRandom(uint32_t(seed));
                spec.SetAllWizardFlags(seed != 0);
                ASSERT_TRUE(spec.GoodParams(SIZE{w, h}));
                spec.AutoChooseParams(&run.in);
                SeedRandom(uint32_t(seed));
                EXPECT_TRUE(Draw(spec, run)) << effect << " " << w << "x" << h << " seed " << seed;
                EXPECT_NE(At(run.out, 0, 0) == RGB(1, 2, 3) && Colours(run.out).size() == 1, true)
                    << effect << " drew nothing";
            }
        }
}

// Records with values no dialog gives draw through the specification's
// check without a sanitizer report.
TEST(NatureEffects, DamagedRecordsDrawThroughTheSpecification)
{
    AbortFlag() = 0;
    EffectRun run(70, 50, 2);
    Gradient(run.in);
    CFilSpec spec;
    spec.SetAllWizardFlags(0);
    spec.m_bWizardChoosesAll = 0;
    RecordOf<13>(spec).m_dLeafSize = -kNaN;
    RecordOf<13>(spec).m_iScheme2 = -9;
    RecordOf<20>(spec).m_bWall = 1;
    RecordOf<20>(spec).m_BrickWall.m_dGeomRegularity = kNaN;
    RecordOf<20>(spec).m_dLeafSize = 1e308;
    RecordOf<32>(spec).m_iPearls = 1 << 30;
    RecordOf<32>(spec).m_dSize = -1;
    RecordOf<33>(spec).m_iThickness = 1 << 30;
    RecordOf<33>(spec).m_BrickWall.m_dBrickSize = 0;
    RecordOf<37>(spec).m_dFeatureWidth = 1e300;
    RecordOf<37>(spec).m_iDensity = 1 << 30;
    for (int effect : kEffects) {
        spec.SetType(effect);
        ASSERT_TRUE(spec.GoodParams(SIZE{70, 50})) << effect;
        EXPECT_TRUE(Draw(spec, run)) << effect;
    }
}

// An all-black picture: nothing in its field reaches the pearls'
// threshold, yet 250 pearls end (with only the silk drawn).
TEST(NatureEffects, PearlsOnAnAllBlackPictureFinish)
{
    AbortFlag() = 0;
    for (const int a : {1, 4}) {
        EffectRun run(200, 150, a);
        Uniform(run.in, 0);
        PearlsParams p;
        p.m_iPearls = 250;
        for (int area : {10, 50, 90}) {
            p.m_iAreaCovered = area;
            SeedRandom(1);
            EXPECT_TRUE(ApplyPearlsFilter(p, run.ctx)) << area;
        }
    }
    // So few pixels that the area's share of them is none: the threshold
    // is 255, which no value of a dark picture reaches.
    EffectRun tiny(3, 3, 2);
    Uniform(tiny.in, RGB(40, 40, 40));
    PearlsParams p;
    p.m_iPearls = 250;
    p.m_iAreaCovered = 10;
    SeedRandom(1);
    EXPECT_TRUE(ApplyPearlsFilter(p, tiny.ctx));
}

TEST(NatureEffects, PearlsLieOnRippledSilk)
{
    AbortFlag() = 0;
    EffectRun run(120, 90, 2);
    Gradient(run.in);
    PearlsParams p;
    p.m_iPearls = 0;
    SeedRandom(4);
    ASSERT_TRUE(ApplyPearlsFilter(p, run.ctx));
    const auto silk = Colours(run.out);
    for (COLORREF c : silk) // greys between the two silk colours
        EXPECT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) && GetRValue(c) >= 0xAA &&
                    GetRValue(c) <= 0xDC);
    p.m_iPearls = 60;
    SeedRandom(4);
    ASSERT_TRUE(ApplyPearlsFilter(p, run.ctx));
    EXPECT_GT(Colours(run.out).size(), silk.size() + 5);
}

// A wall that does not end (stopped while the bricks are laid) ends the
// idea: no ivy grows on it.
TEST(NatureEffects, IvyEndsWhenItsWallFails)
{
    std::atomic<int> stop{0};
    EffectRun run(120, 90, 1);
    run.ctx.abort = &stop;
    Gradient(run.in);
    IvyParams ivy;
    ivy.m_bWall = 1;
    {
        StatusTrace trace(stop, "Laying bricks...");
        SeedRandom(2);
        EXPECT_FALSE(ApplyIvyFilter(ivy, run.ctx));
        EXPECT_FALSE(trace.Saw("Ivy crawl..."));
    }
    stop = 0;
    std::atomic<int> percent{0};
    run.ctx.progress = &percent;
    StatusTrace trace(stop, "no such stage");
    SeedRandom(2);
    EXPECT_TRUE(ApplyIvyFilter(ivy, run.ctx));
    EXPECT_TRUE(trace.Saw("Laying bricks..."));
    EXPECT_TRUE(trace.Saw("Ivy crawl..."));
    EXPECT_FALSE(trace.Saw("Background..."));
    // Green leaves over the wall's colours.
    int green = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            const COLORREF c = At(run.out, x, y);
            green += GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40;
        }
    EXPECT_GT(green, 200);
}

// Each effect stopped at one of its stages returns false.
TEST(NatureEffects, StopInTheMiddleReturnsFalse)
{
    const struct {
        int effect;
        const char* stopAt;
    } cases[] = {
        {13, "Falling..."},      {13, "Background..."},   {20, "Ivy crawl..."},    {20, "Ivy growth..."},
        {32, "Oysters open..."}, {32, "Silk worms work..."}, {33, "Crumble..."},  {33, "Plaster..."},
        {37, "Baking..."},       {37, "Insertion..."},    {37, "Soaking tools..."},
    };
    for (const auto& c : cases) {
        std::atomic<int> stop{0};
        EffectRun run(100, 80, 2);
        run.ctx.abort = &stop;
        std::atomic<int> percent{0};
        run.ctx.progress = &percent;
        Gradient(run.in);
        CFilSpec spec;
        spec.SetType(c.effect);
        spec.SetAllWizardFlags(0);
        StatusTrace trace(stop, c.stopAt);
        SeedRandom(3);
        spec.SetDCs(&run.view, &run.out, &run.in);
        spec.Context().progress = &percent;
        spec.Context().abort = &stop;
        EXPECT_FALSE(spec.Apply()) << c.effect << " " << c.stopAt;
        EXPECT_TRUE(trace.Saw(c.stopAt)) << c.effect << " " << c.stopAt;
    }
}

// Thickness 100: the picture alone decides. Plaster stays on the bright
// half, the wall shows on the dark half, a darker line of the original's
// colour runs under the lower edge of the plaster.
TEST(NatureEffects, PlasterStaysWhereThePictureIsBright)
{
    AbortFlag() = 0;
    EffectRun run(80, 60, 1);
    Uniform(run.in, RGB(0, 0, 0));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            gdi::paint24::Set(run.in.Dib(), x, y, RGB(250, 250, 250));
    PeelingPlasterParams p;
    p.m_iThickness = 100;
    p.m_crPlaster = RGB(10, 200, 30);
    SeedRandom(6);
    ASSERT_TRUE(ApplyPeelingPlasterFilter(p, run.ctx));
    int plain = 0;
    for (int x = 0; x < 80; ++x) {
        plain += At(run.out, x, 0) == RGB(10, 200, 30) && At(run.out, x, 10) == RGB(10, 200, 30);
        EXPECT_EQ(At(run.out, x, 30), ScaleColor(RGB(0, 0, 0), 0.85)) << x; // the edge line
        EXPECT_NE(At(run.out, x, 45), RGB(10, 200, 30)) << x;
    }
    EXPECT_GT(plain, 40); // about a fifth of the plaster pixels are wobbled
}

// The ground is speckled; shape 0 leaves the nodes out but draws the lines.
TEST(NatureEffects, PrimitiveArtGroundLinesAndNodes)
{
    AbortFlag() = 0;
    EffectRun run(120, 90, 2);
    Gradient(run.in);
    PrimitiveArtParams p;
    p.m_crBackground = RGB(20, 20, 20);
    p.m_crLine = RGB(255, 40, 40);
    p.m_iShape = PRIMITIVE_NONE;
    SeedRandom(7);
    ASSERT_TRUE(ApplyPrimitiveArtFilter(p, run.ctx));
    const auto lines = Colours(run.out);
    EXPECT_TRUE(lines.count(RGB(255, 40, 40)));
    EXPECT_TRUE(lines.count(RGB(20, 20, 20)));
    p.m_iShape = PRIMITIVE_CIRCLE;
    SeedRandom(7);
    ASSERT_TRUE(ApplyPrimitiveArtFilter(p, run.ctx));
    EXPECT_NE(Colours(run.out), lines);
}
