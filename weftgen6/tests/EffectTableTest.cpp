// What every effect of the second group owes the program, as tables: the
// check's clamps, a drawing of a one-colour picture, records damaged in any
// way, and a stop in the middle.
#include "Banya.h"
#include "Clouds.h"
#include "EffectSupport.h"
#include "Ethnic.h"
#include "FilSpec.h"
#include "Haaisi.h"
#include "LiquidEnergy.h"
#include "Mist.h"
#include "Paint24.h"
#include "TestSupport.h"
#include "VessalineGostrel.h"
#include "WarpPrint.h"
#include "WebFade.h"
#include "Wood.h"

#include <cmath>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Effect numbers the loops below run through. A number added here also needs a case in
// ScrambleRecord, whose default fails the test, and a row with its status text in the stop test.
constexpr int kEffects[] = {0, 3, 11, 17, 22, 24, 25, 47, 48, 49};

using effecttest::Gradient;

// Effect N's record filled with the bytes of a small generator: every bit
// pattern a damaged copy could hold.
template <int N>
void Scramble(CFilSpec& spec, uint32_t seed)
{
    // Writes straight over the record's memory, so doubles can become NaN or infinite and integers
    // can leave their ranges. The same seed gives the same bytes, so a failing seed can be run
    // again.
    auto& record = RecordOf<N>(spec);
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    // The multiplication spreads neighbouring seeds far apart; unsigned arithmetic wraps, so no
    // seed overflows.
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < sizeof record; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after very few
        // steps.
        bytes[i] = uint8_t(state >> 24);
    }
    // `if constexpr` drops this branch for the other effects, whose records need not have an
    // m_Mix.
    if constexpr (N == 48)
        record.m_Mix.m_Hsv = CHsv(); // holds a flag no byte pattern may stand for
}

// Turns the run-time number into the template argument that RecordOf needs. It returns void
// because FAIL() can only be used in such a function.
void ScrambleRecord(CFilSpec& spec, int effect, uint32_t seed)
{
    switch (effect) {
    case 0: Scramble<0>(spec, seed); break;
    case 3: Scramble<3>(spec, seed); break;
    case 11: Scramble<11>(spec, seed); break;
    case 17: Scramble<17>(spec, seed); break;
    case 22: Scramble<22>(spec, seed); break;
    case 24: Scramble<24>(spec, seed); break;
    case 25: Scramble<25>(spec, seed); break;
    case 47: Scramble<47>(spec, seed); break;
    case 48: Scramble<48>(spec, seed); break;
    case 49: Scramble<49>(spec, seed); break;
    default: FAIL() << effect;
    }
}

// Draws `spec` over `run`'s pictures as the worker does, with a percent
// to report to (a stage's text goes out with its percent).
bool Draw(CFilSpec& spec, EffectRun& run)
{
    // Static because the specification's context keeps the pointer after this function has
    // returned.
    static std::atomic<int> percent{0};
    // The specification draws through its own context; the one inside `run` is not used here, only
    // its three pictures.
    spec.SetDCs(&run.view, &run.out, &run.in);
    spec.Context().progress = &percent;
    return spec.Apply();
}

} // namespace

TEST(EffectTable, ChecksClampWhatNoDialogCanSet)
{
    // Each case is a named function, so a failure prints which record broke. GoodParams() repairs
    // the record in place and returns true; the fields are compared afterwards.
    struct Case {
        const char* what;
        std::function<bool()> holds;
    } cases[] = {
        {"Banya squares and shape", [] {
             BanyaParams p;
             p.m_iSquaresAcross = 0;
             p.m_iShapeKind = 9;
             // NaN compares false with every limit, so plain clamping would let it through. It
             // must become 0.5, while 1e300 below is clamped to the upper limit 0.8.
             p.m_dShapeSize = std::nan("");
             BanyaParams q;
             q.m_iSquaresAcross = 500;
             q.m_dShapeSize = 1e300;
             return p.GoodParams() && p.m_iSquaresAcross == 10 && p.m_iShapeKind == 3 && p.m_dShapeSize == 0.5 &&
                    q.GoodParams() && q.m_iSquaresAcross == 100 && q.m_dShapeSize == 0.8;
         }},
        {"Clouds horizon, coverage and detail", [] {
             CloudsParams p;
             p.m_dHorizonEffect = -1;
             p.m_iCoverage = 0;
             p.m_iDetail = 1000;
             CloudsParams q;
             // Infinity counts as no value and gives 0.5, not the upper limit 0.95.
             q.m_dHorizonEffect = INFINITY;
             q.m_iCoverage = 200;
             q.m_iDetail = -5;
             return p.GoodParams() && p.m_dHorizonEffect == 0.05 && p.m_iCoverage == 5 && p.m_iDetail == 7 &&
                    q.GoodParams() && q.m_dHorizonEffect == 0.5 && q.m_iCoverage == 95 && q.m_iDetail == 2;
         }},
        {"Ethnic repeats, power and pattern", [] {
             EthnicParams p;
             p.m_uHorizontalRepeats = 0;
             // Too large for a 32-bit signed int, where it would turn into -294967296 and be
             // clamped to 1; the right answer is the upper limit 10.
             p.m_uVerticalRepeats = 4000000000u;
             p.m_uPatternPower = 101;
             p.m_iPattern = -1;
             return p.GoodParams() && p.m_uHorizontalRepeats == 1 && p.m_uVerticalRepeats == 10 &&
                    p.m_uPatternPower == 100 && p.m_iPattern == 0;
         }},
        {"Haaisi rings", [] {
             HaaisiParams p, q;
             p.m_iRings = 3;
             q.m_iRings = 41;
             return p.GoodParams() && p.m_iRings == 15 && q.GoodParams() && q.m_iRings == 40;
         }},
        {"Liquid Energy ripple", [] {
             LiquidEnergyParams p, q;
             p.m_iRippleWidth = 0;
             q.m_iRippleWidth = 1000;
             return p.GoodParams() && p.m_iRippleWidth == 10 && q.GoodParams() && q.m_iRippleWidth == 100;
         }},
        {"Mist frequencies without a value", [] {
             MistParams p;
             // Only the field without a value is put back to 1.0; the valid 3 beside it must
             // survive.
             p.m_dHorizontalFrequency = -INFINITY;
             p.m_dVerticalFrequency = 3;
             return p.GoodParams() && p.m_dHorizontalFrequency == 1.0 && p.m_dVerticalFrequency == 3;
         }},
        {"Warp Print length and threads", [] {
             WarpPrintParams p, q;
             p.m_dLineLength = 9;
             // The record's lower limit for threads is 0, below the 1000 at which the dialog's
             // edit stops.
             p.m_iWarpLines = -3;
             q.m_dLineLength = 0.1;
             q.m_iWarpLines = 90000;
             return p.GoodParams() && p.m_dLineLength == 2.0 && p.m_iWarpLines == 0 && q.GoodParams() &&
                    q.m_dLineLength == 0.5 && q.m_iWarpLines == 20000;
         }},
        {"Wood type, grain and strokes", [] {
             WoodParams p, q;
             // A wood type out of range falls back to 0 from either side: 7 does not become the
             // nearest type, 6. Grain width and strokes do go to their nearest limit, such as 65
             // to 64 and 5 to 320.
             p.m_iWoodType = 7;
             p.m_iGrainWidth = 0;
             p.m_iStrokes = 5;
             q.m_iWoodType = -1;
             q.m_iGrainWidth = 65;
             q.m_iStrokes = 1 << 30;
             q.m_dGrainAngle = std::nan("");
             return p.GoodParams() && p.m_iWoodType == 0 && p.m_iGrainWidth == 8 && p.m_iStrokes == 320 &&
                    q.GoodParams() && q.m_iWoodType == 0 && q.m_iGrainWidth == 64 && q.m_iStrokes == 1000 &&
                    q.m_dGrainAngle == 0.0;
         }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds()) << c.what;
}

TEST(EffectTable, OneColourPicturesDrawOrAreRefused)
{
    // The abort flag is shared by the whole program, so it is cleared before drawing in case an
    // earlier test left it set.
    AbortFlag() = 0;
    RecordedBoxes boxes;
    for (int effect : kEffects)
        for (int a : {1, 2, 4}) {
            EffectRun run(30, 20, a);
            // Fill takes blue, green, red, so this is RGB(200, 140, 40). It must come before
            // AutoChooseParams, which is given the picture.
            run.in.Dib().Fill(40, 140, 200);
            CFilSpec spec;
            spec.SetType(effect);
            // A fixed seed per effect and level makes the random choice of parameters repeatable.
            SeedRandom(uint32_t(effect + a));
            spec.AutoChooseParams(&run.in);
            ASSERT_TRUE(spec.GoodParams(SIZE{30, 20}));
            // Vessaline Gostrel finds no inks to tell apart in one colour.
            EXPECT_EQ(Draw(spec, run), effect != 24) << GetXformName(effect) << " level " << a;
        }
    // Even the refused drawings of effect 24 must not open a message box.
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(EffectTable, DamagedRecordsDrawAfterTheirCheck)
{
    AbortFlag() = 0;
    RecordedBoxes boxes;
    for (int effect : kEffects)
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            CFilSpec spec;
            spec.SetType(effect);
            ScrambleRecord(spec, effect, seed);
            // Refusing a damaged record is a valid answer; only records that pass the check,
            // repaired where needed, are drawn.
            if (!spec.GoodParams(SIZE{23, 17}))
                continue;
            // Odd seeds draw at the original's size, even ones at twice that: 23 by 17 becomes 46
            // by 34.
            EffectRun run(23, 17, seed % 2 ? 1 : 2);
            Gradient(run.in);
            spec.m_iSeed = int(seed);
            // Either result passes; what counts is that the drawing ends without a bad access, a
            // raised abort flag or a message box.
            Draw(spec, run); // the sanitizers watch
            EXPECT_EQ(AbortFlag().load(), 0) << GetXformName(effect) << " seed " << seed;
        }
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(EffectTable, AStopInTheMiddleIsNoIdea)
{
    // Pairs each effect with a status text it sends while drawing. The comparison is exact, so a
    // text changed in the effect must be changed here too.
    const struct {
        int effect;
        const char* stopAt;
    } cases[] = {
        {0, "Crayon..."},      {3, "clouds and sky and wind and "}, {11, ".the...dream...time.."},
        {17, "Light years from here..."}, {22, "Energizing..."}, {24, "Splodging..."},
        {25, "Condensation..."}, {47, "Warp..."},                     {48, "WEB fading..."},
        {49, "Sawing..."},
    };
    RecordedBoxes boxes;
    for (const auto& c : cases) {
        // The previous case left the flag at 1, which would stop this one before its text appears.
        AbortFlag() = 0;
        bool seen = false;
        // The sink holds references to `seen` and `c`, so it has to be removed before this pass of
        // the loop ends.
        SetStatusSink([&](const std::string& text) {
            if (text == c.stopAt) {
                seen = true;
                AbortFlag() = 1;
            }
        });
        EffectRun run(40, 30, 2);
        // A picture of many colours, because effect 24 refuses a single colour and would then
        // return false without having been stopped.
        Gradient(run.in);
        CFilSpec spec;
        spec.SetType(c.effect);
        SeedRandom(7);
        spec.AutoChooseParams(&run.in);
        spec.GoodParams(SIZE{40, 30});
        EXPECT_FALSE(Draw(spec, run)) << GetXformName(c.effect);
        // Shows that the false came after the stop at the expected text and not from an early
        // refusal.
        EXPECT_TRUE(seen) << GetXformName(c.effect);
        SetStatusSink(nullptr);
    }
    // Cleared again so that later tests can draw.
    AbortFlag() = 0;
    EXPECT_TRUE(boxes.Texts().empty());
}
