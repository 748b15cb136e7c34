// What the effects Bubble, Explode, Zemvo, Mad Painter, Net, Old Film,
// Drubwick, Quivenne and Swarms share: their checks, what a stop does, how
// often they look for one, and the records no check has seen.
#include "Bubble.h"
#include "Drubwick.h"
#include "EffectSupport.h"
#include "Explode.h"
#include "FilSpec.h"
#include "MadPainter.h"
#include "Net.h"
#include "OldFilm.h"
#include "Paint24.h"
#include "Quivenne.h"
#include "Swarms.h"
#include "TestSupport.h"
#include "Zemvo.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kBig = std::numeric_limits<int>::max();
constexpr int kSmall = std::numeric_limits<int>::min();

// A photo-like original: gradients with some texture.
void Photo(CDADC& p)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            gdi::paint24::Set(p.Dib(), x, y,
                              RGB(x * 255 / p.Width(), y * 255 / p.Height(), (x * y * 7 + (x ^ y) * 13) & 255));
}

using effecttest::Uniform;

const int kEffects[] = {2, 12, 21, 23, 28, 30, 35, 39, 42};

// Draws `spec` (its current effect and record) over `run` from `seed`.
bool Draw(CFilSpec& spec, EffectRun& run, int seed)
{
    static std::atomic<int> percent{0};
    spec.SetDCs(&run.view, &run.out, &run.in);
    // With a percent to set, the stage texts go to the status sink.
    spec.Context().progress = &percent;
    spec.m_iSeed = seed;
    return spec.Apply();
}

} // namespace

TEST(StrokeEffects, ChecksBringRecordsIntoTheDialogsRanges)
{
    // Each row: a record made bad, and what the check makes of it.
    struct Case {
        const char* what;
        std::function<void(CFilSpec&)> damage;
        std::function<bool(const CFilSpec&)> repaired;
        bool drawable = true;
    } cases[] = {
        {"bubble low", [](CFilSpec& s) { RecordOf<2>(s).m_iNumBubbles = 5, RecordOf<2>(s).m_dSize = 0.1, RecordOf<2>(s).m_iHilitePos = -2; },
         [](const CFilSpec& s) { return RecordOf<2>(s).m_iNumBubbles == 100 && RecordOf<2>(s).m_dSize == 0.5 && RecordOf<2>(s).m_iHilitePos == 0; }},
        {"bubble high", [](CFilSpec& s) { RecordOf<2>(s).m_iNumBubbles = 60000, RecordOf<2>(s).m_dSize = kNaN, RecordOf<2>(s).m_iHilitePos = 9; },
         [](const CFilSpec& s) { return RecordOf<2>(s).m_iNumBubbles == 7500 && RecordOf<2>(s).m_dSize == 0.5 && RecordOf<2>(s).m_iHilitePos == 8; }},
        {"explode", [](CFilSpec& s) { RecordOf<12>(s).m_iTraces = 30000, RecordOf<12>(s).m_iGravity = -1, RecordOf<12>(s).m_dTraceLength = 1e300, RecordOf<12>(s).m_dEndWidth = kNaN, RecordOf<12>(s).m_bEndFromImage = 7; },
         [](const CFilSpec& s) { return RecordOf<12>(s).m_iTraces == 2500 && RecordOf<12>(s).m_iGravity == 0 && RecordOf<12>(s).m_dTraceLength == 15 && RecordOf<12>(s).m_dEndWidth == 0.5 && RecordOf<12>(s).m_bEndFromImage == 1; }},
        {"zemvo", [](CFilSpec& s) { RecordOf<21>(s).m_iStrokesAcross = 0, RecordOf<21>(s).m_dColorFreedom = -1; },
         [](const CFilSpec& s) { return RecordOf<21>(s).m_iStrokesAcross == 10 && RecordOf<21>(s).m_dColorFreedom == 0; }},
        {"mad painter", [](CFilSpec& s) { RecordOf<23>(s).m_iStrokes = 50, RecordOf<23>(s).m_dStrokeWidth = 9, RecordOf<23>(s).m_dMadness = kNaN, RecordOf<23>(s).m_dAngle = INFINITY; },
         [](const CFilSpec& s) { return RecordOf<23>(s).m_iStrokes == 3000 && RecordOf<23>(s).m_dStrokeWidth == 2.5 && RecordOf<23>(s).m_dMadness == 0 && RecordOf<23>(s).m_dAngle == 0; }},
        {"net", [](CFilSpec& s) { RecordOf<28>(s).m_iThreads = 1, RecordOf<28>(s).m_bBlur = 3; },
         [](const CFilSpec& s) { return RecordOf<28>(s).m_iThreads == 20 && RecordOf<28>(s).m_bBlur == 1; }},
        {"old film", [](CFilSpec& s) { RecordOf<30>(s).m_iDirt = -1000, RecordOf<30>(s).m_iScratches = 100; },
         [](const CFilSpec& s) { return RecordOf<30>(s).m_iDirt == 0 && RecordOf<30>(s).m_iScratches == 40; }},
        {"drubwick", [](CFilSpec& s) { RecordOf<35>(s).m_iSegments = kBig, RecordOf<35>(s).m_iDripCount = -1000, RecordOf<35>(s).m_iMargin = 10000, RecordOf<35>(s).m_dDripWidth = 2; },
         [](const CFilSpec& s) { return RecordOf<35>(s).m_iSegments == 3 && RecordOf<35>(s).m_iDripCount == 400 && RecordOf<35>(s).m_iMargin == 15 && RecordOf<35>(s).m_dDripWidth == 0.5; }},
        {"quivenne 0", [](CFilSpec& s) { RecordOf<39>(s).m_iLines = 0, RecordOf<39>(s).m_dFrequency = kNaN; },
         [](const CFilSpec& s) { return RecordOf<39>(s).m_iLines == 10 && RecordOf<39>(s).m_dFrequency == 1; }},
        {"quivenne 1", [](CFilSpec& s) { RecordOf<39>(s).m_iLines = 1, RecordOf<39>(s).m_dAmplitude = 50, RecordOf<39>(s).m_dImageForce = -3; },
         [](const CFilSpec& s) { return RecordOf<39>(s).m_iLines == 10 && RecordOf<39>(s).m_dAmplitude == 5 && RecordOf<39>(s).m_dImageForce == 0; }},
        {"swarms 0", [](CFilSpec& s) { RecordOf<42>(s).m_iStickCount = 0; },
         [](const CFilSpec& s) { return RecordOf<42>(s).m_iStickCount == 200; }},
        {"swarms no flag", [](CFilSpec& s) { RecordOf<42>(s).m_bAngleByIntensity = 0, RecordOf<42>(s).m_iStickCount = 99999; },
         [](const CFilSpec& s) { return RecordOf<42>(s).m_iStickCount == 30000; }, false},
    };
    const int effectOf[] = {2, 2, 12, 21, 23, 28, 30, 35, 39, 39, 42, 42};
    int i = 0;
    for (const Case& c : cases) {
        CFilSpec spec;
        spec.SetType(effectOf[i++]);
        c.damage(spec);
        EXPECT_EQ(spec.GoodParams(SIZE{300, 200}), c.drawable) << c.what;
        EXPECT_TRUE(c.repaired(spec)) << c.what;
    }
}

TEST(StrokeEffects, UncheckedRecordsDrawWithoutFault)
{
    // Records no check has seen (a damaged stored value): every effect still
    // draws, and sanitizers see no division by zero or bad conversion.
    AbortFlag() = 0;
    const std::function<void(CFilSpec&)> damage[] = {
        [](CFilSpec& s) { RecordOf<39>(s).m_iLines = 0; },
        [](CFilSpec& s) { RecordOf<39>(s).m_iLines = 1, RecordOf<39>(s).m_dAmplitude = kNaN; },
        [](CFilSpec& s) { RecordOf<42>(s).m_iStickCount = 0; },
        [](CFilSpec& s) { RecordOf<21>(s).m_iStrokesAcross = kSmall; },
        [](CFilSpec& s) { RecordOf<35>(s).m_iSegments = kBig, RecordOf<35>(s).m_iMargin = kBig; },
        [](CFilSpec& s) { RecordOf<12>(s).m_dTraceLength = kNaN, RecordOf<12>(s).m_iTraces = kBig; },
        [](CFilSpec& s) { RecordOf<23>(s).m_dStrokeLength = INFINITY, RecordOf<23>(s).m_iCentreX = kBig; },
        [](CFilSpec& s) { RecordOf<28>(s).m_iThreads = 1; },
        [](CFilSpec& s) { RecordOf<2>(s).m_iNumBubbles = 0; },
        [](CFilSpec& s) { RecordOf<30>(s).m_iDirt = kSmall; },
    };
    const int effect[] = {39, 39, 42, 21, 35, 12, 23, 28, 2, 30};
    for (size_t i = 0; i < std::size(damage); ++i) {
        EffectRun run(40, 30, 2);
        Photo(run.in);
        CFilSpec spec;
        spec.SetType(effect[i]);
        damage[i](spec);
        EXPECT_TRUE(Draw(spec, run, 3)) << "effect " << effect[i];
    }
}

TEST(StrokeEffects, StopAnswersFalseAndEndsTheDrawing)
{
    // A stop raised before the drawing: every effect gives up and answers
    // false, including Explode and Zemvo, which once reported success.
    for (int effect : kEffects) {
        EffectRun run(60, 40, 2);
        Photo(run.in);
        CFilSpec spec;
        spec.SetType(effect);
        AbortFlag() = 1;
        EXPECT_FALSE(Draw(spec, run, 1)) << effect;
        AbortFlag() = 0;
        EXPECT_TRUE(Draw(spec, run, 1)) << effect;
    }
}

TEST(StrokeEffects, SwarmsAndMadPainterLookForAStopAfterEveryStroke)
{
    // The largest counts the dialogs allow: one stop check per stick or
    // stroke at least, so a stop is seen after the one being drawn.
    AbortFlag() = 0;
    struct Case {
        int effect;
        std::function<void(CFilSpec&)> set;
        int strokes;
    } cases[] = {
        {42, [](CFilSpec& s) { RecordOf<42>(s).m_iStickCount = 30000; }, 30000},
        {42, [](CFilSpec& s) { RecordOf<42>(s).m_iStickCount = 30000, RecordOf<42>(s).m_bIntensitySelects = 1; }, 30000},
        {23, [](CFilSpec& s) { RecordOf<23>(s).m_iStrokes = 9000, RecordOf<23>(s).m_dStrokeLength = 0.5; }, 9000},
    };
    for (const Case& c : cases) {
        EffectRun run(100, 80, 1);
        Photo(run.in);
        CFilSpec spec;
        spec.SetType(c.effect);
        c.set(spec);
        ASSERT_TRUE(Draw(spec, run, 5));
        EXPECT_GE(spec.Context().stopChecks, c.strokes) << c.effect;

        // Raised in the middle (here, once the stage text shows), the stop
        // ends the drawing before its next stroke.
        spec.Context().stopChecks = 0;
        SetStatusSink([](const std::string& t) {
            if (t == "Swarming..." || t == "Drinking ah-ha...")
                AbortFlag() = 1;
        });
        EXPECT_FALSE(Draw(spec, run, 5)) << c.effect;
        SetStatusSink(nullptr);
        AbortFlag() = 0;
        EXPECT_LE(spec.Context().stopChecks, 2) << c.effect;
    }
}

TEST(StrokeEffects, MadPainterObeysAStopWhilePaintingItsStrokes)
{
    // The strokes are chosen first and painted last to first: a stop
    // pressed in the painting (past 30 %) ends the drawing there too.
    AbortFlag() = 0;
    EffectRun run(1000, 750, 2);
    Photo(run.in);
    CFilSpec spec;
    spec.SetType(23);
    RecordOf<23>(spec).m_iWizardChooses = 0;
    RecordOf<23>(spec).m_iStrokes = 9000;
    spec.m_bWizardChoosesAll = 0;
    spec.SetDCs(&run.view, &run.out, &run.in);
    std::atomic<int> percent{0};
    std::atomic<bool> finished{false};
    spec.Context().progress = &percent;
    spec.m_iSeed = 4;
    bool drawn = true;
    std::thread worker([&] {
        drawn = spec.Apply();
        finished = true;
    });
    // Generous: the painting takes a while under the sanitizers.
    for (int i = 0; i < 600000 && percent.load() <= 40 && !finished.load(); ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    const bool pressedInTime = !finished.load();
    AbortFlag() = 1;
    worker.join();
    AbortFlag() = 0;
    ASSERT_TRUE(pressedInTime) << "the drawing ended before the stop could be pressed";
    EXPECT_FALSE(drawn);
    EXPECT_LT(percent.load(), 100);
}

TEST(StrokeEffects, OneColourPicturesDraw)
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
