/*
 * Builds one byte of tone per original pixel from a repeated tile, mixes it with the picture's
 * force field and paints the result through a list of colours. ApplyEthnicFilter sets the order:
 * force field, MakeEthnicPattern, BlendPatternWithField over the pattern's own buffer, then a
 * row-by-row pass into the drawing. EthnicParams supplies the repeats, the blend power and the
 * colours, and the two name lookups search one shared table.
 */
#include "Ethnic.h"

#include "Blocks.h"
#include "Log.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

struct PatternName {
    int pattern;
    const char* text;
};
constexpr PatternName kEthnicPatternTable[ETHNIC_PATTERNS] = {
    {ETHNIC_DIAMOND, "Diamond"}, {ETHNIC_RECTANGLE, "Rectangle"}, {ETHNIC_ELLIPSE, "Ellipse"}};

} // namespace

EthnicParams::EthnicParams()
{
    // Red steps by 12 and wraps past 255: entry 21 has 252, entry 22 has 264 % 256 = 8.
    for (int i = 0; i < ETHNIC_COLOURS; ++i)
        m_crColours[i] = RGB((12 * i) % 256, i, i / 12);
}

bool EthnicParams::GoodParams()
{
    // What the dialog's sliders and list allow; no repeat count leaves a
    // tile of nothing to divide by.
    m_iPattern = std::clamp(m_iPattern, int32_t(0), int32_t(ETHNIC_PATTERNS - 1));
    m_uHorizontalRepeats = std::clamp(m_uHorizontalRepeats, ETHNIC_MIN_REPEATS, ETHNIC_MAX_REPEATS);
    m_uVerticalRepeats = std::clamp(m_uVerticalRepeats, ETHNIC_MIN_REPEATS, ETHNIC_MAX_REPEATS);
    m_uPatternPower = std::clamp(m_uPatternPower, ETHNIC_MIN_POWER, ETHNIC_MAX_POWER);
    return true;
}

// Besides filling the record this changes the caller's selection, so a force field made from it
// afterwards follows the new smoothing and inversion.
void EthnicParams::AutoChoose(CHsv& selection)
{
    selection.SetSmoothing(8);
    selection.SetInvert(RandomBool());
    m_iPattern = RandomIntRange(0, 2);
    m_uHorizontalRepeats = unsigned(RandomIntRange(1, 10));
    m_uVerticalRepeats = unsigned(RandomIntRange(1, 10));
    for (COLORREF& c : m_crColours)
        c = RandomColor();
    // At 5 to 25 the blend still takes 75 to 95 percent from the force field, so the picture
    // outweighs the tiles.
    m_uPatternPower = unsigned(RandomIntRange(5, 25));
}

const char* GetEthPatDesc(int pattern)
{
    for (const PatternName& row : kEthnicPatternTable)
        if (row.pattern == pattern)
            return row.text;
    TheLog().Log(0, "GetEthPatDesc could not match type%d\n", pattern);
    return kEthnicPatternTable[0].text;
}

int GetEthPatFromDesc(const char* text)
{
    for (const PatternName& row : kEthnicPatternTable)
        if (text && strcasecmp(row.text, text) == 0)
            return row.pattern;
    TheLog().Log(0, "GetEthPatFromDesc(%s) could not match\n", text ? text : "");
    return 0;
}

// Folds the tile about its middle, so that h and g rise from 0 at the edges to about 1 at the
// centre and one formula serves all four quarters. With tw = 10, a = 7 folds to 3 and h = 3 / 5 =
// 0.6.
unsigned EthnicPatternValue(unsigned a, unsigned b, unsigned tw, unsigned th, int pattern)
{
    const unsigned ex = a > tw / 2 ? tw - a : a;
    const unsigned ey = b > th / 2 ? th - b : b;
    const double h = ex / (tw / 2.0), g = ey / (th / 2.0);
    double v;
    // Halfway along a side edge, with g = 1 and h = 0, the shapes part: the diamond gives 127, the
    // rectangle 0, the ellipse 0.293 × 255 = 74.
    switch (pattern) {
    case ETHNIC_DIAMOND: v = (g + h) * 255 / 2; break;
    case ETHNIC_RECTANGLE: v = 255 * std::min(g, h); break;
    case ETHNIC_ELLIPSE: v = (std::sqrt(2.0) - std::sqrt((1 - g) * (1 - g) + (1 - h) * (1 - h))) / std::sqrt(2.0) * 255; break;
    default: return 127;
    }
    // A negative or too large tone is the brightest.
    return v >= 0.0 && v <= 255.0 ? unsigned(v) : 255u;
}

ForceField MakeEthnicPattern(SIZE size, const EthnicParams& params)
{
    ForceField field = CreateBlankForceField(size);
    if (!field)
        return field;
    // A picture narrower (or lower) than its repeats still gets tiles of a
    // pixel.
    const unsigned W = unsigned(size.cx), H = unsigned(size.cy);
    // Tiles are whole pixels and may not fill the width: 100 pixels in 3 repeats give tiles of 33,
    // and column 99 starts a fourth. The inner max keeps a count of 0 from being a divisor.
    const unsigned tw = std::max(1u, W / std::max(1u, params.m_uHorizontalRepeats));
    const unsigned th = std::max(1u, H / std::max(1u, params.m_uVerticalRepeats));
    // Row by row: the values do not depend on the order.
    for (unsigned y = 0; y < H && AbortFlag().load() == 0; ++y) {
        uint8_t* row = field.get() + size_t(y) * W;
        for (unsigned x = 0; x < W; ++x)
            row[x] = uint8_t(EthnicPatternValue(x % tw, y % th, tw, th, params.m_iPattern));
    }
    // After an abort the field is only partly filled but not null, so the caller has to check for
    // the stop itself.
    return field;
}

// Both buffers must hold cx × cy bytes. Each share is rounded down separately: two tones of 255 at
// power 33 give 84 + 170 = 254, and the sum cannot exceed 255.
void BlendPatternWithField(uint8_t* pattern, const uint8_t* field, unsigned power, SIZE size)
{
    // Above 100 the unsigned 100 - power would wrap to a huge factor.
    power = std::min(power, ETHNIC_MAX_POWER);
    const size_t n = size_t(size.cx) * size_t(size.cy);
    for (size_t i = 0; i < n; ++i)
        pattern[i] = uint8_t(unsigned(pattern[i]) * power / 100 + unsigned(field[i]) * (100 - power) / 100);
}

bool ApplyEthnicFilter(const EthnicParams& params, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    const int W = context.pdcIn->Width(), H = context.pdcIn->Height();
    const int A = context.GetAntiAliasLevel();
    const SIZE size{W, H};
    context.Progress(0, 5, 100, "dream...");
    CHsv selection = context.selection;
    const ForceField field = CreateForceField(context.pdcIn, &selection);
    if (!field)
        return false;
    context.Progress(0, 10, 100, "time...");
    const ForceField pattern = MakeEthnicPattern(size, params);
    if (!pattern)
        return false;
    context.Progress(0, 15, 100, "the...");
    BlendPatternWithField(pattern.get(), field.get(), params.m_uPatternPower, size);
    context.Progress(0, 20, 100, ".the...dream...time..");

    // Drawn a row at a time; the pixels are the same as column by column.
    BlockRows blocks(*context.pdcFil, A);
    for (int y = 0; y < H && !context.Stopped(); ++y) {
        COLORREF* colours = blocks.Colours();
        // The remainder runs through the colours about ten times over the tone range: tones 4, 29
        // and 254 all take colour 4.
        for (int x = 0; x < W; ++x)
            colours[x] = params.m_crColours[GetForceFieldValue(pattern.get(), x, y, size) % ETHNIC_COLOURS];
        blocks.Put(y);
        context.Progress(20, 100, int(int64_t(y) * 100 / H));
    }
    context.Progress(0, 20, 100, "wakeup...");
    context.Progress(0, 10, 101, "");
    return !context.Stopped();
}
