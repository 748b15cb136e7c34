// What Blue China, Cross Stitch, Dalmation Illusion, Image Chaos Order and
// Pop-Art share (their checks, what a stop does, records no check has seen,
// one-colour originals) and what each draws where its rule shows.
#include "BlueChina.h"
#include "CrossStitch.h"
#include "DrawHelpers.h"
#include "Dalmation.h"
#include "EffectSupport.h"
#include "FilSpec.h"
#include "ImageChaos.h"
#include "Paint24.h"
#include "PopArt.h"
#include "TestSupport.h"

#include <functional>
#include <limits>
#include <set>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kBig = std::numeric_limits<int>::max();
constexpr int kSmall = std::numeric_limits<int>::min();

const int kEffects[] = {1, 6, 8, 18, 36};

void Photo(CDADC& p)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            gdi::paint24::Set(p.Dib(), x, y,
                              RGB(x * 255 / p.Width(), y * 255 / p.Height(), (x * y * 7 + (x ^ y) * 13) & 255));
}

using effecttest::Uniform;
using effecttest::At;

bool Draw(CFilSpec& spec, EffectRun& run, int seed)
{
    static std::atomic<int> percent{0};
    spec.SetDCs(&run.view, &run.out, &run.in);
    spec.Context().progress = &percent;
    spec.m_iSeed = seed;
    return spec.Apply();
}

} // namespace

TEST(BandEffects, ChecksBringRecordsIntoTheDialogsRanges)
{
    struct Case {
        int effect;
        std::function<void(CFilSpec&)> damage;
        std::function<bool(const CFilSpec&)> repaired;
    } cases[] = {
        {1, [](CFilSpec& s) { RecordOf<1>(s).m_dFrameWidth = 0, RecordOf<1>(s).m_dDensity = 5, RecordOf<1>(s).m_iFrameKind = -4, RecordOf<1>(s).HatchGeom = 7; },
         [](const CFilSpec& s) { return RecordOf<1>(s).m_dFrameWidth == 0.25 && RecordOf<1>(s).m_dDensity == 0.8 && RecordOf<1>(s).m_iFrameKind == 0 && RecordOf<1>(s).HatchGeom == 1; }},
        {1, [](CFilSpec& s) { RecordOf<1>(s).m_dFrameWidth = kNaN, RecordOf<1>(s).m_dDensity = -kNaN, RecordOf<1>(s).m_iFrameKind = kBig; },
         [](const CFilSpec& s) { return RecordOf<1>(s).m_dFrameWidth >= 0.25 && RecordOf<1>(s).m_dFrameWidth <= 10 && RecordOf<1>(s).m_dDensity >= 0.2 && RecordOf<1>(s).m_dDensity <= 0.8 && RecordOf<1>(s).m_iFrameKind == 3; }},
        {6, [](CFilSpec& s) { RecordOf<6>(s).m_uStitchesAcross = 0; },
         [](const CFilSpec& s) { return RecordOf<6>(s).m_uStitchesAcross == 20; }},
        {6, [](CFilSpec& s) { RecordOf<6>(s).m_uStitchesAcross = 4000000000u; },
         [](const CFilSpec& s) { return RecordOf<6>(s).m_uStitchesAcross == 150; }},
        {8, [](CFilSpec& s) { RecordOf<8>(s).m_uBlobsA = 0, RecordOf<8>(s).m_uBlobsB = 99999, RecordOf<8>(s).m_dBlobSizeA = kNaN, RecordOf<8>(s).m_dBlobSizeB = 1e300; },
         [](const CFilSpec& s) { return RecordOf<8>(s).m_uBlobsA == 25 && RecordOf<8>(s).m_uBlobsB == 250 && RecordOf<8>(s).m_dBlobSizeA >= 0.5 && RecordOf<8>(s).m_dBlobSizeA <= 5 && RecordOf<8>(s).m_dBlobSizeB == 5; }},
        {18, [](CFilSpec& s) { RecordOf<18>(s).m_uAcross = 0, RecordOf<18>(s).m_uDown = 11, RecordOf<18>(s).m_iSubBlockType = kSmall; },
         [](const CFilSpec& s) { return RecordOf<18>(s).m_uAcross == 2 && RecordOf<18>(s).m_uDown == 10 && RecordOf<18>(s).m_iSubBlockType == 0; }},
        {18, [](CFilSpec& s) { RecordOf<18>(s).m_iSubBlockType = 9; },
         [](const CFilSpec& s) { return RecordOf<18>(s).m_iSubBlockType == 4; }},
        {36, [](CFilSpec& s) { RecordOf<36>(s).m_Features[0].m_dSize = 0, RecordOf<36>(s).m_Features[3].m_dSize = kNaN, RecordOf<36>(s).m_Features[2].m_iGeometry = -1, RecordOf<36>(s).m_Features[1].m_iGeometry = 3; },
         [](const CFilSpec& s) {
             const auto& f = RecordOf<36>(s).m_Features;
             return f[0].m_dSize == 0.5 && f[3].m_dSize >= 0.5 && f[3].m_dSize <= 2.5 && f[2].m_iGeometry == 0 && f[1].m_iGeometry == 2;
         }},
    };
    for (const Case& c : cases) {
        CFilSpec spec;
        spec.SetType(c.effect);
        c.damage(spec);
        EXPECT_TRUE(spec.GoodParams(SIZE{300, 200})) << c.effect;
        EXPECT_TRUE(c.repaired(spec)) << c.effect;
    }
}

TEST(BandEffects, UncheckedRecordsDrawWithoutFault)
{
    // Records no check has seen (a damaged stored value): each still draws,
    // and the sanitizers see no bad conversion or read past a picture.
    AbortFlag() = 0;
    const struct {
        int effect;
        std::function<void(CFilSpec&)> damage;
    } cases[] = {
        {1, [](CFilSpec& s) { RecordOf<1>(s).m_dFrameWidth = kNaN, RecordOf<1>(s).m_dDensity = INFINITY, RecordOf<1>(s).m_iFrameKind = kSmall; }},
        {1, [](CFilSpec& s) { RecordOf<1>(s).m_dFrameWidth = 1e300, RecordOf<1>(s).HatchGeom = kBig; }},
        {6, [](CFilSpec& s) { RecordOf<6>(s).m_uStitchesAcross = 0xFFFFFFFFu; }},
        {6, [](CFilSpec& s) { RecordOf<6>(s).m_uStitchesAcross = 1; }},
        {8, [](CFilSpec& s) { RecordOf<8>(s).m_uBlobsA = 0, RecordOf<8>(s).m_dBlobSizeB = -kNaN; }},
        {8, [](CFilSpec& s) { RecordOf<8>(s).m_uBlobsB = 0xFFFFFFFFu, RecordOf<8>(s).m_dBlobSizeA = 1e300; }},
        {18, [](CFilSpec& s) { RecordOf<18>(s).m_uAcross = 0xFFFFFFFFu, RecordOf<18>(s).m_iSubBlockType = kBig; }},
        {18, [](CFilSpec& s) { RecordOf<18>(s).m_uAcross = 10, RecordOf<18>(s).m_uDown = 10; }},
        {36, [](CFilSpec& s) { RecordOf<36>(s).m_Features[1].m_dSize = -INFINITY, RecordOf<36>(s).m_Features[2].m_iGeometry = kBig; }},
    };
    for (const auto& c : cases) {
        // 23 × 17 at level 4: sizes that split into no whole number of cells.
        EffectRun run(23, 17, 4);
        Photo(run.in);
        CFilSpec spec;
        spec.SetType(c.effect);
        c.damage(spec);
        if (int32_t* flag = spec.WizardFlag(c.effect))
            *flag = 0;
        spec.m_bWizardChoosesAll = 0;
        EXPECT_TRUE(Draw(spec, run, 3)) << "effect " << c.effect;
    }
}

TEST(BandEffects, StopAnswersFalse)
{
    // A stop raised before the drawing, and one raised at a stage text in
    // the middle: every effect gives up, answers false, and the next idea
    // draws again.
    const struct {
        int effect;
        const char* text;
    } cases[] = {{1, "Delicately drawing...."}, {6, "Cross stitching..."}, {8, "...Woof..."},
                 {18, "I feel funny..."},        {36, "...Querbalt..."}};
    for (const auto& c : cases) {
        EffectRun run(60, 40, 2);
        Photo(run.in);
        CFilSpec spec;
        spec.SetType(c.effect);
        AbortFlag() = 1;
        EXPECT_FALSE(Draw(spec, run, 1)) << c.effect;
        AbortFlag() = 0;
        if (*c.text) {
            const std::string stopAt = c.text;
            SetStatusSink([stopAt](const std::string& t) {
                if (t == stopAt)
                    AbortFlag() = 1;
            });
            EXPECT_FALSE(Draw(spec, run, 1)) << c.effect << " at " << c.text;
            SetStatusSink(nullptr);
            AbortFlag() = 0;
        }
        EXPECT_TRUE(Draw(spec, run, 1)) << c.effect;
    }
}

TEST(BandEffects, OneColourPicturesDraw)
{
    AbortFlag() = 0;
    for (COLORREF colour : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(90, 140, 200)})
        for (int effect : kEffects) {
            EffectRun run(50, 40, 2);
            Uniform(run.in, colour);
            CFilSpec spec;
            spec.SetType(effect);
            SeedRandom(uint32_t(effect));
            ASSERT_TRUE(spec.GoodParams(SIZE{50, 40})) << effect;
            spec.AutoChooseParams(&run.in);
            EXPECT_TRUE(Draw(spec, run, 2)) << effect << " on " << std::hex << colour;
        }
}

TEST(BandEffects, PopArtShowsItsFourBandsFromDarkToLight)
{
    // A grey ramp from black at the left to white at the right: each band's
    // pattern, in colours of its own, fills a stretch of columns, in order.
    AbortFlag() = 0;
    EffectRun run(256, 20, 1);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 256; ++x)
            gdi::paint24::Set(run.in.Dib(), x, y, RGB(x, x, x));
    CFilSpec spec;
    spec.SetType(36);
    PopArtParams& p = RecordOf<36>(spec);
    p.m_iWizardChooses = 0;
    spec.m_bWizardChoosesAll = 0;
    for (int i = 0; i < POPART_BANDS; ++i) {
        p.m_Features[i].m_iGeometry = i % 3;
        p.m_Features[i].m_crFore = RGB(10 + i, 0, 0);
        p.m_Features[i].m_crBack = RGB(20 + i, 0, 0);
    }
    ASSERT_TRUE(Draw(spec, run, 1));
    const auto bandOf = [&](int x) {
        std::set<int> bands;
        for (int y = 0; y < 20; ++y) {
            const int r = GetRValue(At(run.out, x, y));
            bands.insert(r >= 20 ? r - 20 : r - 10);
        }
        return bands;
    };
    int last = 0;
    for (int x = 0; x < 256; ++x) {
        const std::set<int> bands = bandOf(x);
        ASSERT_EQ(bands.size(), 1u) << "column " << x;
        EXPECT_GE(*bands.begin(), last) << "column " << x;
        last = *bands.begin();
    }
    EXPECT_EQ(bandOf(0), std::set<int>{0});
    EXPECT_EQ(bandOf(95), std::set<int>{1});
    EXPECT_EQ(bandOf(160), std::set<int>{2});
    EXPECT_EQ(bandOf(255), std::set<int>{3});
}

TEST(BandEffects, BlueChinaDrawsEachFrameKind)
{
    // Each frame kind against the plate drawn without one: probe squares
    // of a hatch spacing at the edge, in the rectangle's corner, and just
    // inside the octagon's upper left side but outside the ellipse. Square
    // hatching inside, so the diagonal border never matches the plate.
    AbortFlag() = 0;
    const int W = 160, H = 120, A = 2, Wd = W * A, Hd = H * A;
    const auto plate = [&](int kind) {
        auto run = std::make_unique<EffectRun>(W, H, A);
        Photo(run->in);
        CFilSpec spec;
        spec.SetType(1);
        BlueChinaParams& p = RecordOf<1>(spec);
        p.m_iWizardChooses = 0;
        spec.m_bWizardChoosesAll = 0;
        p.m_iFrameKind = kind;
        p.m_dFrameWidth = 5;
        p.HatchGeom = 1;
        EXPECT_TRUE(Draw(spec, *run, 1)) << kind;
        return run;
    };
    const auto bare = plate(3);
    const auto differs = [&](const CDADC& p, int x, int y) {
        for (int j = y; j < y + 8; ++j)
            for (int i = x; i < x + 8; ++i)
                if (At(p, i, j) != At(bare->out, i, j))
                    return true;
        return false;
    };
    const int f = GetPixelsFromDiagonalPercent(5, SIZE{Wd, Hd});
    const struct {
        int kind;
        bool corner, octagonSide;
    } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
    for (const auto& c : cases) {
        const auto framed = plate(c.kind);
        EXPECT_TRUE(differs(framed->out, 0, Hd / 2)) << c.kind;
        EXPECT_TRUE(differs(framed->out, Wd - 8, Hd - 8)) << c.kind;
        EXPECT_EQ(differs(framed->out, f + 2, f + 2), c.corner) << c.kind;
        EXPECT_EQ(differs(framed->out, f + 4, Hd / 4 + 4), c.octagonSide) << c.kind;
        EXPECT_FALSE(differs(framed->out, Wd / 2, Hd / 2)) << c.kind;
    }
}

TEST(BandEffects, ImageChaosCollageIsSymmetric)
{
    // The quarter is mirrored with a stretch that overlaps the middle by
    // the anti-alias level, so a pixel's mirror image lies within a few
    // pixels of the mirrored place; on a photo it would almost never.
    AbortFlag() = 0;
    const int A = 2;
    EffectRun run(120, 90, A);
    Photo(run.in);
    CFilSpec spec;
    spec.SetType(18);
    RecordOf<18>(spec).m_iWizardChooses = 0;
    spec.m_bWizardChoosesAll = 0;
    ASSERT_TRUE(Draw(spec, run, 4));
    const int Wd = run.out.Width(), Hd = run.out.Height();
    CDADC photo(Wd, Hd);
    Photo(photo);
    // Pixels of p with an equal pixel within 2A of the place mirrored by m.
    const auto mirrored = [&](const CDADC& p, auto m) {
        int n = 0;
        for (int y = 0; y < Hd; ++y)
            for (int x = 0; x < Wd; ++x)
                for (int d = -2 * A; d <= 2 * A; ++d) {
                    const auto [mx, my] = m(x, y, d);
                    if (mx >= 0 && mx < Wd && my >= 0 && my < Hd && At(p, x, y) == At(p, mx, my)) {
                        ++n;
                        break;
                    }
                }
        return n;
    };
    const auto leftRight = [&](int x, int y, int d) { return std::pair{Wd - 1 - x + d, y}; };
    const auto topBottom = [&](int x, int y, int d) { return std::pair{x, Hd - 1 - y + d}; };
    const int all = Wd * Hd;
    EXPECT_GT(mirrored(run.out, leftRight), all * 95 / 100);
    EXPECT_GT(mirrored(run.out, topBottom), all * 95 / 100);
    EXPECT_LT(mirrored(photo, leftRight), all / 10);
}

TEST(BandEffects, CrossStitchSamplesOnlyTheOriginal)
{
    // A red original and a palette of red, white and greys: a sample read
    // past the right or bottom edge would come back white and show as a
    // white stitch.
    AbortFlag() = 0;
    for (const int across : {20, 37, 150}) {
        EffectRun run(61, 47, 2);
        Uniform(run.in, RGB(255, 0, 0));
        CFilSpec spec;
        spec.SetType(6);
        CrossStitchParams& p = RecordOf<6>(spec);
        p.m_iWizardChooses = 0;
        spec.m_bWizardChoosesAll = 0;
        p.m_uStitchesAcross = uint32_t(across);
        p.m_Background.m_bUseOriginal = 0;
        p.m_Background.m_iGeometry = BG_SOLID;
        p.m_Background.m_crColor1 = RGB(0, 0, 0);
        for (COLORREF& c : p.m_crPalette)
            c = RGB(60, 60, 60);
        p.m_crPalette[0] = RGB(255, 0, 0);
        p.m_crPalette[1] = RGB(255, 255, 255);
        ASSERT_TRUE(Draw(spec, run, 2));
        int red = 0, white = 0;
        for (int y = 0; y < run.out.Height(); ++y)
            for (int x = 0; x < run.out.Width(); ++x) {
                red += At(run.out, x, y) == RGB(255, 0, 0);
                white += At(run.out, x, y) == RGB(255, 255, 255);
            }
        EXPECT_GT(red, 0) << across;
        EXPECT_EQ(white, 0) << across;
    }
}
