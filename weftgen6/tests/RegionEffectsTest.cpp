// The effects that cut the picture into regions and meshes (Crazy Paving,
// Cubist, Futurist, Phases, Tekno Frag, Welkrin, Vorticist): their checks,
// records no check has seen, stops, one-colour and flat pictures, and the
// drawings their rules pin down.
#include "CrazyPaving.h"
#include "Cubist.h"
#include "EffectSupport.h"
#include "FilSpec.h"
#include "ForceField.h"
#include "Futurist.h"
#include "Log.h"
#include "Paint24.h"
#include "Phases.h"
#include "TeknoFrag.h"
#include "TestSupport.h"
#include "Vorticist.h"
#include "Welkrin.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const int kEffects[] = {5, 7, 16, 34, 43, 45, 46};

void Photo(CDADC& p)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            gdi::paint24::Set(p.Dib(), x, y,
                              RGB(x * 255 / p.Width(), y * 255 / p.Height(), (x * y * 7 + (x ^ y) * 13) & 255));
}

using effecttest::Uniform;

bool Draw(CFilSpec& spec, EffectRun& run, int seed)
{
    static std::atomic<int> percent{0};
    spec.SetDCs(&run.view, &run.out, &run.in);
    spec.Context().progress = &percent;
    spec.m_iSeed = seed;
    return spec.Apply();
}

COLORREF Pixel(const CDADC& p, int x, int y)
{
    return gdi::paint24::Get(p.Dib(), x, y);
}

} // namespace

TEST(RegionEffects, ChecksBringRecordsIntoTheDialogsRanges)
{
    struct Case {
        int effect;
        std::function<void(CFilSpec&)> damage;
        std::function<bool(const CFilSpec&)> repaired;
    } cases[] = {
        {5, [](CFilSpec& s) { auto& r = RecordOf<5>(s); r.m_uMerge = 500, r.m_dTileSize = kNaN, r.m_dCrazyness = 5, r.m_dGrass = -1, r.m_iBorder = 7; },
         [](const CFilSpec& s) { auto& r = RecordOf<5>(s); return r.m_uMerge == 100 && r.m_dTileSize == 2 && r.m_dCrazyness == 1 && r.m_dGrass == 0 && r.m_iBorder == 2; }},
        {5, [](CFilSpec& s) { auto& r = RecordOf<5>(s); r.m_dTileSize = 1e300, r.m_iBorder = -3; },
         [](const CFilSpec& s) { auto& r = RecordOf<5>(s); return r.m_dTileSize == 10 && r.m_iBorder == 0; }},
        {7, [](CFilSpec& s) { RecordOf<7>(s).m_dFeatureSize = 0.1; }, [](const CFilSpec& s) { return RecordOf<7>(s).m_dFeatureSize == 1; }},
        {7, [](CFilSpec& s) { RecordOf<7>(s).m_dFeatureSize = kNaN; }, [](const CFilSpec& s) { return RecordOf<7>(s).m_dFeatureSize == 1; }},
        {16, [](CFilSpec& s) { auto& r = RecordOf<16>(s); r.m_dColorFreedom = 2, r.m_dTriangleShare = kNaN, r.m_dFeatureSize = 1e300; },
         [](const CFilSpec& s) { auto& r = RecordOf<16>(s); return r.m_dColorFreedom == 0.5 && r.m_dTriangleShare == 0 && r.m_dFeatureSize == 10; }},
        {34, [](CFilSpec& s) { auto& r = RecordOf<34>(s); r.m_iAcross = 0, r.m_iDiameter = 200, r.m_bTextured = 5; },
         [](const CFilSpec& s) { auto& r = RecordOf<34>(s); return r.m_iAcross == 16 && r.m_iDiameter == 90 && r.m_bTextured == 1; }},
        {34, [](CFilSpec& s) { auto& r = RecordOf<34>(s); r.m_iAcross = 500, r.m_iDiameter = 0; },
         [](const CFilSpec& s) { auto& r = RecordOf<34>(s); return r.m_iAcross == 60 && r.m_iDiameter == 50; }},
        {43, [](CFilSpec& s) { auto& r = RecordOf<43>(s); r.m_iCount = 0, r.m_dSize = kNaN, r.m_bColor1Solid = 3, r.m_bColor2Solid = -1; },
         [](const CFilSpec& s) { auto& r = RecordOf<43>(s); return r.m_iCount == 300 && r.m_dSize == 4 && r.m_bColor1Solid == 1 && r.m_bColor2Solid == 1; }},
        {43, [](CFilSpec& s) { auto& r = RecordOf<43>(s); r.m_iCount = 10000, r.m_dSize = 50; },
         [](const CFilSpec& s) { auto& r = RecordOf<43>(s); return r.m_iCount == 1400 && r.m_dSize == 12; }},
        {45, [](CFilSpec& s) { auto& r = RecordOf<45>(s); r.m_uSigns = 10000, r.m_uAreaPercent = 0; },
         [](const CFilSpec& s) { auto& r = RecordOf<45>(s); return r.m_uSigns == 1000 && r.m_uAreaPercent == 5; }},
        {45, [](CFilSpec& s) { RecordOf<45>(s).m_uAreaPercent = 1000; }, [](const CFilSpec& s) { return RecordOf<45>(s).m_uAreaPercent == 95; }},
        {46, [](CFilSpec& s) { auto& r = RecordOf<46>(s); r.m_uZones = 0, r.m_dMixing = kNaN; },
         [](const CFilSpec& s) { auto& r = RecordOf<46>(s); return r.m_uZones == 5 && r.m_dMixing == 0; }},
        {46, [](CFilSpec& s) { RecordOf<46>(s).m_uZones = 1; }, [](const CFilSpec& s) { return RecordOf<46>(s).m_uZones == 5; }},
        {46, [](CFilSpec& s) { auto& r = RecordOf<46>(s); r.m_uZones = 1999, r.m_dMixing = 3; },
         [](const CFilSpec& s) { auto& r = RecordOf<46>(s); return r.m_uZones == 20 && r.m_dMixing == 1; }},
    };
    int row = 0;
    for (const Case& c : cases) {
        CFilSpec spec;
        spec.SetType(c.effect);
        c.damage(spec);
        EXPECT_TRUE(spec.GoodParams(SIZE{300, 200})) << "row " << row;
        EXPECT_TRUE(c.repaired(spec)) << "row " << row;
        ++row;
    }
}

TEST(RegionEffects, UncheckedRecordsDrawWithoutFault)
{
    // Records no check has seen (a dialog's Enter, a damaged stored value):
    // the generators still draw, and the sanitizers see no division by
    // zero or bad conversion.
    AbortFlag() = 0;
    const struct {
        int effect;
        std::function<void(CFilSpec&)> damage;
    } cases[] = {
        {46, [](CFilSpec& s) { RecordOf<46>(s).m_uZones = 0; }},
        {46, [](CFilSpec& s) { RecordOf<46>(s).m_uZones = 1, RecordOf<46>(s).m_dMixing = kNaN; }},
        {46, [](CFilSpec& s) { RecordOf<46>(s).m_uZones = 1999; }},
        {5, [](CFilSpec& s) { RecordOf<5>(s).m_dTileSize = kNaN, RecordOf<5>(s).m_iBorder = 99; }},
        {7, [](CFilSpec& s) { RecordOf<7>(s).m_dFeatureSize = -INFINITY; }},
        {16, [](CFilSpec& s) { RecordOf<16>(s).m_dFeatureSize = INFINITY, RecordOf<16>(s).m_dColorFreedom = kNaN; }},
        {34, [](CFilSpec& s) { RecordOf<34>(s).m_iAcross = 0, RecordOf<34>(s).m_iDiameter = -7; }},
        {43, [](CFilSpec& s) { RecordOf<43>(s).m_iCount = std::numeric_limits<int>::min(); }},
        {45, [](CFilSpec& s) { RecordOf<45>(s).m_uSigns = 4000000000u, RecordOf<45>(s).m_uAreaPercent = 4000000000u; }},
    };
    for (const auto& c : cases) {
        EffectRun run(320, 240, 1); // a diagonal of 400: the smallest cells are 4 pixels
        Photo(run.in);
        CFilSpec spec;
        spec.SetType(c.effect);
        c.damage(spec);
        EXPECT_TRUE(Draw(spec, run, 3)) << "effect " << c.effect;
    }
}

TEST(RegionEffects, StopAnswersFalseAndOneColourPicturesDraw)
{
    for (int effect : kEffects) {
        EffectRun run(320, 240, 1);
        Photo(run.in);
        CFilSpec spec;
        spec.SetType(effect);
        AbortFlag() = 1;
        EXPECT_FALSE(Draw(spec, run, 1)) << effect;
        AbortFlag() = 0;
        EXPECT_TRUE(Draw(spec, run, 1)) << effect;
    }
    for (COLORREF colour : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(90, 140, 200)})
        for (int effect : kEffects) {
            EffectRun run(320, 240, 2);
            Uniform(run.in, colour);
            CFilSpec spec;
            spec.SetType(effect);
            SeedRandom(uint32_t(effect));
            ASSERT_TRUE(spec.GoodParams(SIZE{320, 240})) << effect;
            spec.AutoChooseParams(&run.in);
            EXPECT_TRUE(Draw(spec, run, 2)) << effect << " on " << std::hex << colour;
        }
}

TEST(RegionEffects, TooSmallCellsDrawNothing)
{
    // Stones under 2 pixels, facets and cells under 4: false, nothing drawn.
    const struct {
        int effect;
        std::function<void(CFilSpec&)> set;
    } cases[] = {
        {5, [](CFilSpec& s) { RecordOf<5>(s).m_dTileSize = 2; }},
        {7, [](CFilSpec& s) { RecordOf<7>(s).m_dFeatureSize = 1; }},
        {16, [](CFilSpec& s) { RecordOf<16>(s).m_dFeatureSize = 1; }},
    };
    for (const auto& c : cases) {
        EffectRun run(40, 30, 1); // diagonal 50: 2 % is 1 pixel
        Photo(run.in);
        CFilSpec spec;
        spec.SetType(c.effect);
        c.set(spec);
        EXPECT_FALSE(Draw(spec, run, 1)) << c.effect;
        EXPECT_EQ(Pixel(run.out, 20, 15), 0u) << c.effect;
    }
}

TEST(RegionEffects, FlatPicturesAreSampledInside)
{
    // A flat picture's mesh takes its jitter from the width and the
    // vortex's base colour is sampled beyond the tip, both outside the
    // picture: the colours read there are the nearest pixels inside, so a
    // one-colour picture gives nothing brighter than its colour.
    const COLORREF colour = RGB(90, 140, 200);
    {
        EffectRun run(300, 6, 1);
        Uniform(run.in, colour);
        CFilSpec spec;
        spec.SetType(16);
        RecordOf<16>(spec).m_dTriangleShare = 0;
        RecordOf<16>(spec).m_dColorFreedom = 0;
        ASSERT_TRUE(Draw(spec, run, 4));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 300; ++x) {
                const COLORREF c = Pixel(run.out, x, y);
                ASSERT_TRUE(GetRValue(c) <= 90 && GetGValue(c) <= 140 && GetBValue(c) <= 200)
                    << x << "," << y << " " << std::hex << c;
            }
    }
    for (int seed : {1, 2, 3, 4, 5}) {
        // With no mixing every stroke takes the picture's colour, and the
        // zones their base colour: the drawing stays the picture.
        EffectRun run(80, 60, 2);
        Uniform(run.in, colour);
        Uniform(run.out, colour);
        CFilSpec spec;
        spec.SetType(46);
        RecordOf<46>(spec).m_dMixing = 0;
        ASSERT_TRUE(Draw(spec, run, seed));
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                ASSERT_EQ(Pixel(run.out, x, y), colour) << "seed " << seed << " at " << x << "," << y;
    }
}

TEST(RegionEffects, PhasesOnMiddleGreyShowsHalfMoons)
{
    // Grey 129 is the field's middle: every planet has exactly its right
    // half in the dark, which shares the sky's colour.
    EffectRun run(320, 240, 1);
    Uniform(run.in, RGB(129, 129, 129));
    CFilSpec spec;
    spec.SetType(34);
    PhasesParams& p = RecordOf<34>(spec);
    p.m_iAcross = 16;
    p.m_iDiameter = 80;
    p.m_crPlanet = RGB(250, 240, 100);
    p.m_crBackground = RGB(10, 0, 30);
    const CHsv selection = spec.Context().selection;
    const ForceField field = CreateForceField(&run.in, &selection);
    ASSERT_TRUE(field);
    ASSERT_EQ(GetForceFieldValue(field.get(), 100, 100, SIZE{320, 240}), 127u);
    ASSERT_TRUE(Draw(spec, run, 1));

    const CSquareGrid grid(SIZE{320, 240}, 16);
    const int r = (80 * int(grid.m_uCellWidth) / 100) / 2;
    for (unsigned j = 0; j < grid.m_uDown; ++j)
        for (unsigned i = 0; i < grid.m_uAcross; ++i) {
            const gdi::RECT cell = grid.GetCellRect(int(i), int(j));
            const int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
            int left = 0, right = 0;
            for (int y = cell.top; y < cell.bottom; ++y)
                for (int x = cell.left; x < cell.right; ++x)
                    if (Pixel(run.out, x, y) == p.m_crPlanet)
                        ++(x < cx ? left : right);
            EXPECT_EQ(right, 0) << i << "," << j;
            // The whole left half of the disc is lit.
            for (int x = cx - r + 1; x < cx; ++x)
                EXPECT_EQ(Pixel(run.out, x, cy), p.m_crPlanet) << i << "," << j << " x " << x;
            EXPECT_GT(left, r * r) << i << "," << j;
        }
}

TEST(RegionEffects, PhasesStampThatCannotBeMadeEndsTheIdea)
{
    // A stamp too large for a picture is not made: nothing is stamped and
    // the caller hears of it (the generator then ends the idea as failed,
    // with the reason in the log, instead of a box from the worker).
    EffectRun run(64, 48, 1);
    CSquareGrid grid(SIZE{64, 48}, 16);
    grid.m_uCellWidth = 70000;
    PhasesParams params;
    gdi::DC drawing(run.out.Dib());
    XformContext& ctx = run.ctx;
    RecordedBoxes boxes;
    EXPECT_FALSE(DrawPlanetStamp(drawing, grid, params, 10, ctx));
    EXPECT_EQ(Pixel(run.out, 10, 10), 0u);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(RegionEffects, WelkrinScratchesReachPast32767)
{
    // A drawing wider than 16-bit coordinates hold still gets its
    // scratches at the right end.
    EffectRun run(8500, 150, 4);
    Uniform(run.in, RGB(0, 0, 0)); // the darkest places: scratches in colour 2
    CFilSpec spec;
    spec.SetType(45);
    RecordOf<45>(spec).m_uSigns = 0;
    ASSERT_TRUE(Draw(spec, run, 2));
    const COLORREF colour2 = RecordOf<45>(spec).m_crColor2;
    int far = 0;
    for (int y = 0; y < run.out.Height(); y += 2)
        for (int x = 32800; x < run.out.Width(); x += 2)
            far += Pixel(run.out, x, y) == colour2;
    EXPECT_GT(far, 0);
}

namespace {

// Cubist's facet as concentric filled circles clipped to the facet, each
// over the last: what its gradient must look like pixel for pixel.
void ReferenceFacet(gdi::DC& drawing, const gdi::DC& original, const gdi::POINT* points, int count, int aa)
{
    auto at = [&](gdi::POINT p) {
        return original.GetPixel(std::clamp(p.x, 0, original.Width() - 1), std::clamp(p.y, 0, original.Height() - 1));
    };
    const COLORREF a = at(points[0]), b = at(points[1]);
    gdi::POINT scaled[4];
    for (int i = 0; i < count; ++i)
        scaled[i] = {points[i].x * aa, points[i].y * aa};
    const gdi::Region region = gdi::Region::CreatePolygon(scaled, count, gdi::ALTERNATE);
    drawing.SelectClipRgn(&region);
    double widest = 0.0;
    for (int i = 0; i < count; ++i)
        for (int k = i + 1; k < count; ++k)
            widest = std::max(widest, std::hypot(double(scaled[i].x - scaled[k].x), double(scaled[i].y - scaled[k].y)));
    const int R = int(widest + 1.0);
    gdi::POINT centre;
    if (RandomBool()) {
        int64_t sx = 0, sy = 0;
        for (int i = 0; i < count; ++i)
            sx += scaled[i].x, sy += scaled[i].y;
        centre = {int(sx / count), int(sy / count)};
    } else {
        centre = scaled[RandomIntRange(0, count - 1)];
    }
    drawing.SelectObject(gdi::StockPen(gdi::NULL_PEN));
    for (int r = R; r > 2 * aa; r -= aa) {
        drawing.SelectObject(gdi::Brush(BlendColors(double(r) / R, a, b)));
        drawing.Ellipse(centre.x - r, centre.y - r, centre.x + r, centre.y + r);
    }
    drawing.SelectClipRgn(nullptr);
}

} // namespace

TEST(RegionEffects, CubistFacetsAreConcentricCirclesClippedToTheFacet)
{
    // Facets of every shape and size, also reaching past the picture's
    // edges, at every quality: each pixel gets the colour of the smallest
    // circle that holds it, exactly as if every circle were painted.
    EffectRun run(60, 40, 1);
    Photo(run.in);
    const gdi::DC original(run.in.Dib());
    SeedRandom(17);
    for (int aa : {1, 2, 4}) {
        for (int t = 0; t < 60; ++t) {
            const int count = RandomBool() ? 3 : 4;
            gdi::POINT pts[4];
            for (int i = 0; i < count; ++i)
                pts[i] = {RandomInt(-5, 64), RandomInt(-5, 44)};
            for (gdi::POINT& p : pts)
                p = {std::clamp(p.x, 0, 59), std::clamp(p.y, 0, 39)};
            if (t % 3 == 0) // some facets lie partly outside
                pts[0].x = -3;
            dib::Dib fast, slow;
            ASSERT_TRUE(fast.Create(60 * aa, 40 * aa, 24));
            ASSERT_TRUE(slow.Create(60 * aa, 40 * aa, 24));
            gdi::DC fastDc(fast), slowDc(slow);
            const int seed = RandomInt(0, 1000000);
            SeedRandom(uint32_t(seed));
            DrawCubistFacet(fastDc, original, pts, count, aa);
            SeedRandom(uint32_t(seed));
            ReferenceFacet(slowDc, original, pts, count, aa);
            ASSERT_EQ(std::vector<uint8_t>(fast.Bits8(), fast.Bits8() + fast.ByteSize()),
                      std::vector<uint8_t>(slow.Bits8(), slow.Bits8() + slow.ByteSize()))
                << "aa " << aa << " facet " << t;
            SeedRandom(uint32_t(seed + 1));
        }
    }
}
