// Ethnic: a repeated tile pattern (diamonds, rectangles or ellipses of
// graded tone) blended with the force field; each pixel's tone picks one of
// 25 colours by its value modulo 25, so the picture turns into bands of flat
// colour like a woven or printed folk textile.
#pragma once

#include "ForceField.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int ETHNIC_COLOURS = 25;
constexpr int ETHNIC_PATTERNS = 3;
constexpr unsigned ETHNIC_MIN_REPEATS = 1;
constexpr unsigned ETHNIC_MAX_REPEATS = 10;
constexpr unsigned ETHNIC_MIN_POWER = 0;
constexpr unsigned ETHNIC_MAX_POWER = 100;

enum EthnicPattern : int32_t { ETHNIC_DIAMOND = 0, ETHNIC_RECTANGLE = 1, ETHNIC_ELLIPSE = 2 };

struct EthnicParams {
    EthnicParams();

    int32_t m_iWizardChooses = 1;
    int32_t m_iPattern = ETHNIC_DIAMOND;
    uint32_t m_uHorizontalRepeats = (ETHNIC_MIN_REPEATS + ETHNIC_MAX_REPEATS) / 2;
    uint32_t m_uVerticalRepeats = (ETHNIC_MIN_REPEATS + ETHNIC_MAX_REPEATS) / 2;
    uint32_t m_uPatternPower = (ETHNIC_MIN_POWER + ETHNIC_MAX_POWER) / 2;
    COLORREF m_crColours[ETHNIC_COLOURS];

    bool GoodParams();
    void AutoChoose(CHsv& selection);
};

// The table of patterns: the text of a pattern ("Diamond" for an unknown
// one, logged), and the pattern of a text, case ignored (0, logged, when
// none matches).
const char* GetEthPatDesc(int pattern);
int GetEthPatFromDesc(const char* text);

// The pattern's tone (0 to 255) at (a, b) of a tile of tw × th.
unsigned EthnicPatternValue(unsigned a, unsigned b, unsigned tw, unsigned th, int pattern);
// A field of the original's size holding the tiled pattern; null when it
// cannot be made.
ForceField MakeEthnicPattern(SIZE size, const EthnicParams& params);
// pattern = pattern × power / 100 + field × (100 − power) / 100, in place.
void BlendPatternWithField(uint8_t* pattern, const uint8_t* field, unsigned power, SIZE size);

// Draws into the context's drawing; false when the pictures are missing, a
// field cannot be made or the user stopped. Worker thread.
bool ApplyEthnicFilter(const EthnicParams& params, XformContext& context);

template <>
struct XformUnit<11> {
    using Params = EthnicParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyEthnicFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"pattern", SetMember<Params, &Params::m_iPattern>},
        {"across", SetMember<Params, &Params::m_uHorizontalRepeats>},
        {"down", SetMember<Params, &Params::m_uVerticalRepeats>},
        {"power", SetMember<Params, &Params::m_uPatternPower>},
    };
};
