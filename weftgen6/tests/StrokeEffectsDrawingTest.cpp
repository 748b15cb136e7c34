// What each of Bubble, Explode, Zemvo, Mad Painter, Net, Old Film,
// Drubwick, Quivenne and Swarms draws, on small originals whose content
// makes the rule visible.
#include "Bubble.h"
#include "Drubwick.h"
#include "EffectSupport.h"
#include "Explode.h"
#include "MadPainter.h"
#include "Net.h"
#include "OldFilm.h"
#include "Paint24.h"
#include "Quivenne.h"
#include "Swarms.h"
#include "Zemvo.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

using effecttest::Uniform;
using effecttest::At;

// Pixels of the drawing in colour c.
int Count(const CDADC& p, COLORREF c)
{
    int n = 0;
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            n += At(p, x, y) == c;
    return n;
}

using effecttest::Colours;

struct Drawing : EffectRun {
    using EffectRun::EffectRun;
    template <typename P>
    bool Draw(bool (*apply)(const P&, XformContext&), const P& p, int seed)
    {
        AbortFlag() = 0;
        SeedRandom(uint32_t(seed));
        return apply(p, ctx);
    }
};

} // namespace

TEST(Bubble, BlackPicturesGetColumnsToTheTopWithoutHighlights)
{
    // Black gives field 0: a column starts only on a draw of 0 and then
    // climbs to the top row. Without a highlight only the bubble colour
    // lies on the black ground.
    Drawing run(80, 120, 2);
    Uniform(run.in, 0);
    BubbleParams p;
    p.m_iNumBubbles = 100;
    ASSERT_TRUE(run.Draw(ApplyBubbleFilter, p, 4));
    EXPECT_EQ(Colours(run.out), (std::set<COLORREF>{0, 0xFFFFFF}));
    int top = 0;
    for (int y = 0; y < run.out.Height() / 4; ++y)
        for (int x = 0; x < run.out.Width(); ++x)
            top += At(run.out, x, y) != 0;
    EXPECT_GT(top, 0);
    // A highlight side adds its colour.
    p.m_iHilitePos = 2;
    ASSERT_TRUE(run.Draw(ApplyBubbleFilter, p, 4));
    EXPECT_GT(Count(run.out, 0x00FF00), 0);
}

TEST(Explode, TracesFadeFromTheStartColour)
{
    // Chosen colours from red to blue, on traces of at least five pixels.
    Drawing run(200, 200, 1);
    Uniform(run.in, RGB(50, 50, 50));
    ExplodeParams p;
    p.m_Background = {};
    p.m_bStartFromImage = p.m_bEndFromImage = 0;
    p.m_crStart = RGB(255, 0, 0);
    p.m_crEnd = RGB(0, 0, 255);
    p.m_iTraces = 500;
    p.m_iGravity = 0;
    p.m_dTraceLength = 15;
    ASSERT_TRUE(run.Draw(ApplyExplodeFilter, p, 9));
    EXPECT_GT(Count(run.out, RGB(255, 0, 0)), 0);
    // The last tenth keeps a tenth of the start colour.
    EXPECT_GT(Count(run.out, RGB(26, 0, 229)), 0);
    EXPECT_EQ(Count(run.out, RGB(0, 0, 255)), 0);
}

TEST(Zemvo, WidePicturesAreOnlyGround)
{
    // More than n times as wide as high: no rows of squares.
    Drawing wide(400, 5, 1);
    Uniform(wide.in, RGB(200, 10, 10));
    ZemvoParams p;
    p.m_iStrokesAcross = 100; // checked to 50: 400 × 5 still has no rows
    ASSERT_TRUE(wide.Draw(ApplyZemvoFilter, p, 1));
    EXPECT_EQ(Colours(wide.out), (std::set<COLORREF>{0x7F7F7F}));
    Drawing square(100, 100, 2);
    Uniform(square.in, RGB(200, 10, 10));
    p.m_dColorFreedom = 0;
    ASSERT_TRUE(square.Draw(ApplyZemvoFilter, p, 1));
    // The squares overlap: the ground shows only along the far edges.
    EXPECT_LT(Count(square.out, 0x7F7F7F), 200 * 200 / 10);
}

TEST(MadPainter, SaneStrokesWithoutMadness)
{
    // Madness 0 at a fixed angle: straight strokes in palette colours.
    Drawing run(120, 80, 1);
    Uniform(run.in, RGB(128, 128, 128));
    MadPainterParams p;
    p.m_dMadness = 0;
    p.m_iStrokes = 3000;
    ASSERT_TRUE(run.Draw(ApplyMadPainterFilter, p, 2));
    // One palette colour is nearest to the grey; WobbleColor of it varies.
    EXPECT_LT(Count(run.out, 0), run.out.Width() * run.out.Height() / 10);
    const gdi::POINT centre{0, 0};
    CDADC alone(60, 60);
    gdi::DC dc(alone.Dib());
    SeedRandom(1);
    PaintMadStroke(dc, {30, 30}, centre, 100, RGB(255, 255, 255), p);
    // Width 1.75 % of 100 is raised to 3, length 4.25 % to 6: a short bar.
    const int painted = Count(alone, RGB(255, 255, 255));
    EXPECT_GE(painted, 3 * 6);
    EXPECT_LE(painted, 5 * 10);
}

TEST(Net, FullFieldMovesAThreadOneSpacing)
{
    // White original: every thread moves by the full spacing, so the
    // vertical threads stand at i × W / (n - 1) + W / n.
    Drawing run(100, 100, 1);
    Uniform(run.in, RGB(10, 10, 10));
    NetParams p;
    p.m_iThreads = 20;
    p.m_iGeometry = NET_VERTICAL;
    p.m_bBlur = 0;
    p.m_crThread = RGB(255, 255, 0);
    ASSERT_TRUE(run.Draw(ApplyNetFilter, p, 1));
    // A uniform grey of 10 is a field of 256 - 10 = 246; the spacing is 5.
    const int moved = 246 * 5 / 255;
    int onThread = 0;
    for (int y = 1; y < 99; ++y)
        onThread += At(run.out, moved, y) == RGB(255, 255, 0);
    EXPECT_GT(onThread, 90);
    EXPECT_EQ(At(run.out, 2, 50), 0u);
}

TEST(OldFilm, CleanFilmIsTheGreyField)
{
    // No dirt, scratches, sprockets or errors: the plain grey field, each
    // original pixel an aa × aa block.
    Drawing run(30, 20, 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            gdi::paint24::Set(run.in.Dib(), x, y, x < 15 ? RGB(20, 20, 20) : RGB(200, 200, 200));
    OldFilmParams p;
    p.m_iDirt = 0;
    p.m_iScratches = 0;
    p.m_bProcessingErrors = 0;
    ASSERT_TRUE(run.Draw(ApplyOldFilmFilter, p, 1));
    EXPECT_EQ(Colours(run.out), (std::set<COLORREF>{RGB(0, 0, 0), RGB(255, 255, 255)}));
    EXPECT_EQ(At(run.out, 59, 79), 0u);
    EXPECT_EQ(At(run.out, 60, 0), RGB(255, 255, 255));
    // Sprockets: bands a tenth of the width; blemishes start between them
    // (a hair may reach into a band).
    p.m_bSprockets = 1;
    p.m_iDirt = 20;
    p.m_iScratches = 10;
    ASSERT_TRUE(run.Draw(ApplyOldFilmFilter, p, 1));
    int band = 0, all = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            if (x < 12 || x >= 108) {
                ++all;
                band += At(run.out, x, y) == 0 || At(run.out, x, y) == RGB(255, 255, 255);
            }
    EXPECT_GT(band, all * 9 / 10);
}

TEST(Drubwick, DripsTakeThePicturesColoursInsideTheMargin)
{
    // A margin wider than half a small picture turns the start range round;
    // the colours are still read inside the picture.
    Drawing run(10, 100, 2);
    Uniform(run.in, RGB(10, 200, 30));
    DrubwickParams p;
    p.m_Background = {};
    p.m_iMargin = 15; // 15 pixels: more than the width allows
    for (int segments : {1, 2, 3, 1000}) {
        p.m_iSegments = segments;
        ASSERT_TRUE(run.Draw(ApplyDrubwickFilter, p, segments));
        const std::set<COLORREF> colours = Colours(run.out);
        EXPECT_TRUE(colours.count(RGB(10, 200, 30))) << segments;
        for (COLORREF c : colours)
            EXPECT_TRUE(c == 0 || c == RGB(10, 200, 30)) << segments << " " << std::hex << c;
    }
}

TEST(Quivenne, WithoutImageForceEveryWaveIsTheSame)
{
    // Image force 0: the picture does not show; rows a line spacing apart
    // look alike.
    Drawing run(100, 100, 1);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            gdi::paint24::Set(run.in.Dib(), x, y, x < 50 ? 0 : 0xFFFFFF);
    QuivenneParams p;
    p.m_Background = {};
    p.m_dImageForce = 0;
    p.m_iLines = 10;
    p.m_crTop = p.m_crBottom = RGB(250, 250, 0);
    ASSERT_TRUE(run.Draw(ApplyQuivenneFilter, p, 1));
    const int spacing = 99 / 9; // 11
    int differ = 0;
    for (int y = 20; y + spacing < 80; ++y)
        for (int x = 0; x < 99; ++x)
            differ += At(run.out, x, y) != At(run.out, x, y + spacing);
    EXPECT_EQ(differ, 0);
    // With force the two halves of the picture shift their waves apart.
    const std::vector<uint8_t> plain(run.out.Bits(), run.out.Bits() + run.out.ImageBytes());
    p.m_dImageForce = 1;
    ASSERT_TRUE(run.Draw(ApplyQuivenneFilter, p, 1));
    int left = 0, right = 0;
    for (int y = 20; y < 80; ++y)
        for (int x = 0; x < 99; ++x) {
            const size_t i = size_t(99 - y) * size_t(run.out.RowBytes()) + size_t(x) * 3 + 1; // green
            (x < 50 ? left : right) += run.out.Bits()[i] != plain[i];
        }
    EXPECT_GT(left, 100);
    EXPECT_GT(right, 100);
}

TEST(Swarms, EveryAttemptIsAStickWhenPlacesAreNotSelected)
{
    // Black places with size by intensity: sticks of length 0 are the
    // shortest line the stick rule draws.
    Drawing run(60, 60, 1);
    Uniform(run.in, 0);
    SwarmsParams p;
    p.m_bAngleByIntensity = 0;
    p.m_bSizeByIntensity = 1;
    p.m_iStickCount = 200;
    ASSERT_TRUE(p.GoodParams());
    ASSERT_TRUE(run.Draw(ApplySwarmsFilter, p, 3));
    const int white = Count(run.out, 0xFFFFFF);
    EXPECT_GT(white, 100);
    EXPECT_LE(white, 2 * 200);
    // No flag: refused.
    p.m_bSizeByIntensity = 0;
    EXPECT_FALSE(p.GoodParams());
    // The random choice never makes a record the check refuses.
    for (int seed = 0; seed < 300; ++seed) {
        SeedRandom(uint32_t(seed));
        SwarmsParams q;
        q.AutoChoose();
        EXPECT_TRUE(q.GoodParams()) << seed;
    }
}
