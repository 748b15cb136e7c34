// The effects that draw letters and contours (Fallen Letters, Indigo,
// Number Puzzle, Relief Map, Text) and the contourer under two of them:
// their checks, what a stop does, one-colour pictures, records no check has
// seen, and the mends of the contours, the letter heights and the phrase.
#include "Contourer.h"
#include "DrawHelpers.h"
#include "EffectSupport.h"
#include "FallenLetters.h"
#include "FilSpec.h"
#include "Fonts.h"
#include "Indigo.h"
#include "NumberPuzzle.h"
#include "Paint24.h"
#include "ReliefMap.h"
#include "TestSupport.h"
#include "TextEffect.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

// NaN compares false with everything, so a range check built only from "less than" and "greater
// than" lets it through; the records below use it to catch that.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kBig = std::numeric_limits<int>::max();
constexpr int kSmall = std::numeric_limits<int>::min();
// The order matters: the damage list further down is matched to this one by index.
const int kEffects[] = {14, 19, 29, 38, 44};

// Guards the tests that need letters, so a machine without the font skips them instead of failing
// on pixels.
bool FontsInstalled()
{
    const auto faces = gdi::InstalledFontFaces();
    return std::find(faces.begin(), faces.end(), "Liberation Sans") != faces.end();
}

// Red climbs across, green climbs down and blue is a busy pattern, so neighbouring pixels nearly
// always differ in some channel.
void Photo(CDADC& p)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            gdi::paint24::Set(p.Dib(), x, y,
                              RGB(x * 255 / p.Width(), y * 255 / p.Height(), (x * y * 7 + (x ^ y) * 13) & 255));
}

// Smooth hills: a field with closed contours and contours that end at the border.
void Hills(CDADC& p)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) {
            // The value stays between 7 and 247, so the cast fits a byte without wrapping, and the
            // field never reaches 0.
            const double v = 127 + 120 * std::sin(x * 0.09) * std::cos(y * 0.11);
            const int g = int(v);
            gdi::paint24::Set(p.Dib(), x, y, RGB(g, g, g));
        }
}

// Returns a copy, so a picture can be drawn over and still be compared with how it was.
std::vector<uint8_t> BytesOf(const CDADC& p)
{
    return std::vector<uint8_t>(p.Bits(), p.Bits() + p.ImageBytes());
}

// Runs one effect from `run.in` and hands back what Apply says. The seed is fixed by the caller,
// so two calls with the same record and input can be compared byte for byte.
bool Draw(CFilSpec& spec, EffectRun& run, int seed)
{
    // Static because the context keeps its address: the counter then outlives any specification
    // that points to it.
    static std::atomic<int> percent{0};
    spec.SetDCs(&run.view, &run.out, &run.in);
    spec.Context().progress = &percent;
    spec.m_iSeed = seed;
    return spec.Apply();
}

// Counts exact matches only. A pixel blended at the edge of a line or letter is not counted, so
// the callers use lower bounds and not exact totals.
int CountColour(const CDADC& p, COLORREF c)
{
    int n = 0;
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            n += gdi::paint24::Get(p.Dib(), x, y) == c;
    return n;
}

} // namespace

TEST(TextEffects, ChecksBringRecordsIntoTheDialogsRanges)
{
    // One damaged record: `damage` spoils fields of a fresh specification, GoodParams mends them
    // in place, and `repaired` reads the result. A letter count of 3 must come back as 400 and the
    // largest int as 850, while a NaN letter size becomes 2.5 and 1e300 becomes 15.
    struct Case {
        const char* what;
        int effect;
        std::function<void(CFilSpec&)> damage;
        std::function<bool(const CFilSpec&)> repaired;
        // The answer expected from GoodParams. It is false for the two relief records whose levels
        // are out of order: those are refused with the entered value kept, not moved into range.
        bool drawable = true;
    } cases[] = {
        {"letters low", 14, [](CFilSpec& s) { auto& r = RecordOf<14>(s); r.m_iLetters = 3, r.m_szText[0] = 0, r.m_dLetterSize = kNaN, r.m_iColouring = -4; },
         [](const CFilSpec& s) { auto& r = RecordOf<14>(s); return r.m_iLetters == 400 && std::strcmp(r.m_szText, "A") == 0 && r.m_dLetterSize == 2.5 && r.m_iColouring == 0; }},
        {"letters high", 14, [](CFilSpec& s) { auto& r = RecordOf<14>(s); r.m_iLetters = kBig, std::memset(r.m_szText, 'Q', sizeof r.m_szText), r.m_dLetterSize = 1e300, r.m_iColouring = 9; },
         [](const CFilSpec& s) { auto& r = RecordOf<14>(s); return r.m_iLetters == 850 && std::strlen(r.m_szText) == 27 && r.m_dLetterSize == 15 && r.m_iColouring == 2; }},
        {"indigo low", 19, [](CFilSpec& s) { auto& r = RecordOf<19>(s); r.m_iBackgroundLevel = -9, r.m_iBackgroundDensity = 0, r.m_iLineDensity = kSmall, r.m_dColorVariation = kNaN, r.m_dDotSize = 0, r.m_iBackgroundPattern = -1; },
         [](const CFilSpec& s) { auto& r = RecordOf<19>(s); return r.m_iBackgroundLevel == 0 && r.m_iBackgroundDensity == 10 && r.m_iLineDensity == 1 && r.m_dColorVariation == 0 && r.m_dDotSize == 0.1 && r.m_iBackgroundPattern == 0; }},
        {"indigo high", 19, [](CFilSpec& s) { auto& r = RecordOf<19>(s); r.m_iBackgroundLevel = 999, r.m_iBackgroundDensity = kBig, r.m_iLineDensity = 11, r.m_dColorVariation = 5, r.m_dDotSize = INFINITY, r.m_iBackgroundPattern = 4; },
         [](const CFilSpec& s) { auto& r = RecordOf<19>(s); return r.m_iBackgroundLevel == 255 && r.m_iBackgroundDensity == 50 && r.m_iLineDensity == 10 && r.m_dColorVariation == 0.4 && r.m_dDotSize == 0.5 && r.m_iBackgroundPattern == 3; }},
        {"puzzle low", 29, [](CFilSpec& s) { auto& r = RecordOf<29>(s); r.m_iTilesAcross = 0, r.m_dScramblePower = kNaN; },
         [](const CFilSpec& s) { auto& r = RecordOf<29>(s); return r.m_iTilesAcross == 4 && r.m_dScramblePower == 0; }},
        {"puzzle high", 29, [](CFilSpec& s) { auto& r = RecordOf<29>(s); r.m_iTilesAcross = kBig, r.m_dScramblePower = 1e300; },
         [](const CFilSpec& s) { auto& r = RecordOf<29>(s); return r.m_iTilesAcross == 15 && r.m_dScramblePower == 100; }},
        {"relief equal levels", 38, [](CFilSpec& s) { auto& r = RecordOf<38>(s); r.m_iSeaLevel = r.m_iHill = r.m_iRock = r.m_iSnowLine = 90; },
         [](const CFilSpec& s) { return RecordOf<38>(s).m_iHill == 90; }},
        {"relief hill under sea", 38, [](CFilSpec& s) { RecordOf<38>(s).m_iHill = 10; },
         [](const CFilSpec& s) { return RecordOf<38>(s).m_iHill == 10; }, false},
        {"relief snow under rock", 38, [](CFilSpec& s) { RecordOf<38>(s).m_iSnowLine = 100; },
         [](const CFilSpec& s) { return RecordOf<38>(s).m_iSnowLine == 100; }, false},
        {"text low", 44, [](CFilSpec& s) { auto& r = RecordOf<44>(s); r.m_iLettersAcross = kSmall, r.m_szPhrase[0] = 0; },
         [](const CFilSpec& s) { auto& r = RecordOf<44>(s); return r.m_iLettersAcross == 20 && std::strcmp(r.m_szPhrase, TextDefaultPhrase(0)) == 0; }},
        {"text unterminated", 44, [](CFilSpec& s) { auto& r = RecordOf<44>(s); r.m_iLettersAcross = 81, std::memset(r.m_szPhrase, 'z', sizeof r.m_szPhrase); },
         [](const CFilSpec& s) { auto& r = RecordOf<44>(s); return r.m_iLettersAcross == 80 && std::strcmp(r.m_szPhrase, "zzzzzzzz") == 0; }},
    };
    for (const Case& c : cases) {
        // A new specification for each case, so the fields a case does not touch hold the defaults
        // of SetType and not the leftovers of the case before.
        CFilSpec spec;
        spec.SetType(c.effect);
        c.damage(spec);
        // Must come before the `repaired` test, because this call is what changes the record.
        EXPECT_EQ(spec.GoodParams(SIZE{300, 200}), c.drawable) << c.what;
        EXPECT_TRUE(c.repaired(spec)) << c.what;
    }
}

TEST(TextEffects, UncheckedRecordsAndOneColourPicturesDrawWithoutFault)
{
    if (!FontsInstalled())
        GTEST_SKIP() << "Liberation Sans is not installed";
    // The flag is shared by the whole program; a value left at 1 would make the drawings below
    // answer false.
    AbortFlag() = 0;
    // One entry per effect, in the order of kEffects. GoodParams is not called in this test, so
    // Apply meets these values as they stand.
    const std::function<void(CFilSpec&)> damage[] = {
        [](CFilSpec& s) { RecordOf<14>(s).m_iLetters = kSmall, RecordOf<14>(s).m_dLetterSize = kNaN; },
        [](CFilSpec& s) { RecordOf<19>(s).m_iLineDensity = 40, RecordOf<19>(s).m_iBackgroundDensity = 0; },
        [](CFilSpec& s) { RecordOf<29>(s).m_dScramblePower = kNaN, RecordOf<29>(s).m_iTilesAcross = kBig; },
        [](CFilSpec& s) { RecordOf<38>(s).m_bContours = 1, RecordOf<38>(s).m_bNumbered = 7; },
        [](CFilSpec& s) { std::memset(RecordOf<44>(s).m_szPhrase, 0xE9, TEXT_PHRASE_SIZE); },
    };
    for (size_t i = 0; i < std::size(kEffects); ++i) {
        for (const bool plain : {false, true}) {
            EffectRun run(64, 48, 2);
            if (plain)
                run.in.Dib().Fill(200, 100, 50);
            else
                Photo(run.in);
            CFilSpec spec;
            spec.SetType(kEffects[i]);
            // The one-colour pass keeps the default record, so a failure there comes from the
            // picture and not from the damage.
            if (!plain)
                damage[i](spec);
            EXPECT_TRUE(Draw(spec, run, 3)) << kEffects[i] << (plain ? " plain" : " damaged");
        }
    }
}

TEST(TextEffects, StopAnswersFalse)
{
    if (!FontsInstalled())
        GTEST_SKIP() << "Liberation Sans is not installed";
    for (int effect : kEffects) {
        EffectRun run(60, 40, 2);
        Photo(run.in);
        CFilSpec spec;
        spec.SetType(effect);
        // Raised before the drawing begins, so the effect has to notice a stop that is already
        // standing.
        AbortFlag() = 1;
        EXPECT_FALSE(Draw(spec, run, 1)) << effect;
        AbortFlag() = 0;
        // The same specification and pictures are used again: a stopped run must leave them fit
        // for a full one.
        EXPECT_TRUE(Draw(spec, run, 1)) << effect;
    }
}

TEST(Contourer, LevelsLabelsAndFlatGrids)
{
    // The label is no plain multiple of the height: 100 reads 390, but at 3.9 a unit 3 would read
    // 11.7, and 10 is wanted.
    EXPECT_EQ(ContourLabel(100), "390m");
    EXPECT_EQ(ContourLabel(3), "10m");
    if (!FontsInstalled())
        GTEST_SKIP() << "Liberation Sans is not installed";
    AbortFlag() = 0;
    const int W = 60, H = 40;
    // 77 lies between the levels 75 and 78, so no level touches the flat grid even by equality.
    std::vector<uint8_t> heights(size_t(W * H), 77);
    CDADC picture(240, 160);
    gdi::DC dc(picture.Dib());
    ContourDef def;
    // Contour reads through this pointer, so the later shapes are written into the same vector;
    // resizing it would leave the pointer dangling.
    def.pHeights = heights.data();
    def.W = W, def.H = H;
    def.dFirstLevel = 3, def.dStep = 3;
    def.pDC = &dc;
    // The whole picture size, not a factor: the 60 by 40 grid is spread over 240 by 160 pixels,
    // four to a cell.
    def.iScaleX = 240, def.iScaleY = 160;
    // Colours are stored blue-green-red, so these are red, green and blue for the low, middle and
    // high bands, which part at heights 80 and 160.
    def.line = {0x0000FF, 0x00FF00, 0xFF0000, 80, 160, 1, 1};
    const auto before = BytesOf(picture);
    Contour(def);
    EXPECT_EQ(BytesOf(picture), before) << "a flat grid has no contours";
    // A cone: closed rings, each a level; numbered, drawn twice alike.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            heights[size_t(y * W + x)] = uint8_t(std::max(0.0, 250 - 9 * std::hypot(x - 30, y - 20)));
    // The cone falls 9 a cell from 250, so height 160 lies 10 cells from the peak and height 80
    // about 18.9. The nearest border is 19 cells away, so the rings of the middle and high bands
    // are whole.
    Contour(def);
    const auto first = BytesOf(picture);
    EXPECT_GT(CountColour(picture, 0x00FF00), 100) << "middle band";
    EXPECT_GT(CountColour(picture, 0xFF0000), 10) << "high band";
    // Without the black fill the second drawing would lie over the first and match it too easily.
    // The first one went onto a new picture, so the match also relies on that starting out black.
    picture.Dib().Fill(0, 0, 0);
    Contour(def);
    // Nothing is seeded between the two calls, so label places that hung on a moving random
    // sequence would show up here.
    EXPECT_EQ(BytesOf(picture), first) << "labels fall in the same places on every call";
    // Only the labels are switched off; any difference from `first` is then theirs.
    def.line.m_bNumbered = 0;
    picture.Dib().Fill(0, 0, 0);
    Contour(def);
    EXPECT_NE(BytesOf(picture), first) << "labels were drawn";
    // Dots: the same rings as trails of discs.
    picture.Dib().Fill(0, 0, 0);
    def.iMode = CONTOUR_DOTS;
    def.dots = {0xFFFFFF, 2, 10, 0.0};
    Contour(def);
    // White is none of the three line colours, so this count sees the discs alone.
    EXPECT_GT(CountColour(picture, 0xFFFFFF), 200);
    // A ramp whose corners lie exactly on the levels: every level is one
    // line from the top to the bottom, not pieces.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            heights[size_t(y * W + x)] = uint8_t(3 * x);
    def.iMode = CONTOUR_LINES;
    // Labels would add coloured pixels and could hide gaps in the lines.
    def.line.m_bNumbered = 0;
    picture.Dib().Fill(0, 0, 0);
    Contour(def);
    // The ramp climbs 3 a column up to 177 in the last one. Level 177 is reached only at that
    // border and is left out, which makes 58 lines.
    const int lines = 3 * (W - 1) / 3 - 1; // levels 3 to 174
    // Every pixel that is not black counts as line. With 58 lines of 160 pixels, less a tenth for
    // slack, at least 8352 are needed; lines broken into pieces fall short.
    EXPECT_GE(240 * 160 - CountColour(picture, 0x000000), lines * 160 * 9 / 10);
    // A step that does not climb draws nothing and ends.
    picture.Dib().Fill(0, 0, 0);
    def.iMode = CONTOUR_DOTS;
    // The next level would be the same as the last for ever, so a mistake here shows as a hang.
    // The ramp does cross the first level, 3, and even that one must stay undrawn.
    def.dStep = 0;
    Contour(def);
    EXPECT_EQ(CountColour(picture, 0xFFFFFF), 0);
}

TEST(ReliefMap, BandsAndShading)
{
    ReliefMapParams p;
    double t = 0;
    // The heights sit on both sides of most borders of the default record: 50 and 51, 128 and 129,
    // 177 and 178, 204 and 205. A comparison that is off by one moves one of each pair into the
    // wrong band.
    EXPECT_EQ(ClassifyRelief(204, p, t), RELIEF_ROCK);
    EXPECT_EQ(ClassifyRelief(205, p, t), RELIEF_SNOW);
    EXPECT_EQ(ClassifyRelief(50, p, t), RELIEF_SEA);
    EXPECT_EQ(ClassifyRelief(51, p, t), RELIEF_LOWLAND);
    EXPECT_EQ(ClassifyRelief(102, p, t), RELIEF_UPLAND);
    EXPECT_EQ(ClassifyRelief(128, p, t), RELIEF_UPLAND);
    EXPECT_EQ(ClassifyRelief(129, p, t), RELIEF_BLEND);
    EXPECT_EQ(ClassifyRelief(177, p, t), RELIEF_BLEND);
    EXPECT_EQ(ClassifyRelief(178, p, t), RELIEF_ROCK);
    // Flat lowland near the shore is not shaded: below h1 = 76.
    EXPECT_EQ(ShadeReliefColour(RELIEF_LOWLAND, 70, 0, 0x808080, p), 0x808080u);
    EXPECT_NE(ShadeReliefColour(RELIEF_UPLAND, 120, 100, 0x808080, p), 0x808080u);
    // Sea level, hill and rock equal: the lowland shading has no ramp and
    // takes its full weight instead of dividing by zero.
    p.m_iSeaLevel = p.m_iHill = p.m_iRock = 100;
    // The third argument equals the height, so there is no slope and the colour stays as it is.
    EXPECT_EQ(ShadeReliefColour(RELIEF_UPLAND, 100, 100, 0x808080, p), 0x808080u);
    // A difference of 100 gives the factor 100 × 6 / 255 + 1, about 3.35. The dark grey 0x20
    // becomes about 107, well under the cap of 255, which would hide a wrong factor.
    EXPECT_EQ(ShadeReliefColour(RELIEF_UPLAND, 100, 0, 0x202020, p), ScaleColor(0x202020, 100 * 6.0 / 255 + 1));
}

TEST(ReliefMap, NumberedContoursRedrawAlikeAndReadAsLabels)
{
    if (!FontsInstalled())
        GTEST_SKIP() << "Liberation Sans is not installed";
    AbortFlag() = 0;
    std::vector<uint8_t> drawn[3];
    // Rounds 0 and 1 are numbered and round 2 is not; picture, seed and the other settings are the
    // same, so the last comparison can differ only by the labels.
    for (int i = 0; i < 3; ++i) {
        EffectRun run(200, 150, 2);
        Hills(run.in);
        CFilSpec spec;
        spec.SetType(38);
        auto& r = RecordOf<38>(spec);
        r.m_iWizardChooses = 0;
        r.m_bContours = 1;
        r.m_bNumbered = i < 2 ? 1 : 0;
        ASSERT_TRUE(Draw(spec, run, 5));
        drawn[i] = BytesOf(run.out);
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    EXPECT_NE(drawn[0], drawn[2]);
}

TEST(ReliefMap, SmallPicturesHaveNoContours)
{
    AbortFlag() = 0;
    std::vector<uint8_t> drawn[2];
    // The counter is both the contour switch and the index of the result.
    for (int contours = 0; contours < 2; ++contours) {
        EffectRun run(40, 60, 1);
        Hills(run.in);
        CFilSpec spec;
        spec.SetType(38);
        RecordOf<38>(spec).m_iWizardChooses = 0;
        RecordOf<38>(spec).m_bContours = contours;
        ASSERT_TRUE(Draw(spec, run, 5));
        drawn[contours] = BytesOf(run.out);
    }
    EXPECT_EQ(drawn[0], drawn[1]);
}

TEST(Text, LetterHeightsAndOvertyping)
{
    // Cells of 400 / 20 = 20 and 800 / 20 = 40 pixels give 26 and 60, so the height is not one
    // fixed multiple of the cell width.
    EXPECT_EQ(TextLetterHeight(400, 20, 1), 26);
    EXPECT_EQ(TextLetterHeight(800, 20, 2), 60);
    EXPECT_EQ(TextLetterHeight(10, 80, 1), 1) << "never 0, which would mean the default size";
    EXPECT_EQ(TextLetterHeight(40, 80, 4), 1);
    if (!FontsInstalled())
        GTEST_SKIP() << "Liberation Sans is not installed";
    AbortFlag() = 0;
    // On white one letter a cell, on black nine stacked: more ink.
    EffectRun run(120, 80, 1);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            gdi::paint24::Set(run.in.Dib(), x, y, x < 60 ? 0x000000 : 0xFFFFFF);
    CFilSpec spec;
    spec.SetType(44);
    auto& r = RecordOf<44>(spec);
    r.m_iWizardChooses = 0;
    // White letters on a plain black ground that takes nothing from the input: each white pixel in
    // the output is ink.
    r.m_crText = 0xFFFFFF;
    r.m_Background.m_crColor1 = 0;
    r.m_Background.m_bUseOriginal = 0;
    r.m_iLettersAcross = 20;
    ASSERT_TRUE(Draw(spec, run, 1));
    int ink[2] = {0, 0};
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            ink[x < 60] += gdi::paint24::Get(run.out.Dib(), x, y) == 0xFFFFFF;
    // Makes sure the white half has letters at all; otherwise the ratio below could pass against
    // nothing.
    EXPECT_GT(ink[0], 50);
    EXPECT_GT(ink[1], ink[0] * 2);
}

TEST(FallenLetters, LettersMeasureWithTheLayersDefaultFont)
{
    if (!FontsInstalled())
        GTEST_SKIP() << "Liberation Sans is not installed";
    // Whatever font the context holds, the letter lands in the same place.
    std::vector<uint8_t> drawn[2];
    for (int i = 0; i < 2; ++i) {
        CDADC picture(120, 120);
        gdi::DC dc(picture.Dib());
        if (i == 1) {
            gdi::Font big;
            gdi::LogFont lf;
            lf.height = 90;
            lf.faceName = "Liberation Serif";
            ASSERT_TRUE(big.CreateFontIndirect(lf));
            dc.SelectObject(big);
        }
        dc.SetTextColor(0xFFFFFF);
        dc.SetBkMode(gdi::TRANSPARENT);
        // Made afresh each round because DrawFallenLetter writes the angle into it: 30 degrees
        // becomes 300, as the escapement counts tenths of a degree.
        gdi::LOGFONT font = DefaultEffectFont();
        font.lfHeight = 40;
        DrawFallenLetter(dc, 'W', 60, 60, 30, font);
        EXPECT_EQ(font.lfEscapement, 300);
        drawn[i] = BytesOf(picture);
    }
    EXPECT_EQ(drawn[0], drawn[1]);
}

TEST(Indigo, DecorationNamesAndContoursOnSmallPictures)
{
    // Each kind is turned into its name and back, so two kinds sharing a name would fail.
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(GetIndDecTypeFromDesc(GetIndDecTypeDesc(kind)), kind);
    EXPECT_EQ(GetIndDecTypeFromDesc("DIAMOND (4 DOTS)"), 3);
    AbortFlag() = 0;
    // A picture too small for a quarter-size field still gets its dyed
    // contours in the bright zone.
    EffectRun run(80, 60, 1);
    Hills(run.in);
    CFilSpec spec;
    spec.SetType(19);
    auto& r = RecordOf<19>(spec);
    r.m_iWizardChooses = 0;
    r.m_iBackgroundLevel = 0; // the dot pattern only where the field is 0
    r.m_iLineDensity = 10;
    ASSERT_TRUE(Draw(spec, run, 2));
    // Pixels still in the exact background colour are bare cloth; the rest of the 4800 count as
    // drawn. The hills never go down to 0, so the dot pattern should add nothing and the contours
    // must supply the ink.
    const int cloth = CountColour(run.out, r.m_crBackground);
    EXPECT_GT(run.out.Width() * run.out.Height() - cloth, 200);
}
