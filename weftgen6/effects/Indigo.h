// Indigo: resist-dyed cloth. A field of background colour (by default a
// dark indigo blue) on which the light decoration colour shows as a regular
// pattern of dots where the force field is low, and as the field's contour
// lines drawn as trails of dots where it is high; the two zones overlap by
// ten field levels.
#pragma once

#include "DC.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int INDIGO_MIN_DENSITY = 10, INDIGO_MAX_DENSITY = 50;
constexpr int INDIGO_MIN_LINE_DENSITY = 1, INDIGO_MAX_LINE_DENSITY = 10;
constexpr double INDIGO_MAX_VARIATION = 0.4;
constexpr double INDIGO_MIN_DOT = 0.1, INDIGO_MAX_DOT = 0.5;
enum { INDIGO_SINGLE_DOT = 0, INDIGO_HORIZONTAL = 1, INDIGO_VERTICAL = 2, INDIGO_DIAMOND = 3 };

struct IndigoParams {
    int32_t m_iWizardChooses = 1;
    COLORREF m_crBackground = 0x91482F;
    COLORREF m_crDecoration = 0xFFFFD9;
    int32_t m_iBackgroundLevel = 32; // field level dividing the dot pattern from the lines
    int32_t m_iBackgroundDensity = (INDIGO_MIN_DENSITY + INDIGO_MAX_DENSITY) / 2;
    int32_t m_iLineDensity = (INDIGO_MIN_LINE_DENSITY + INDIGO_MAX_LINE_DENSITY) / 2;
    double m_dColorVariation = 0.0;
    double m_dDotSize = (INDIGO_MIN_DOT + INDIGO_MAX_DOT) / 2; // percent of the drawing's diagonal
    int32_t m_iBackgroundPattern = INDIGO_DIAMOND;

    // Every member into the dialog's range (a damaged value could divide by
    // zero or draw without end).
    bool GoodParams();
    void AutoChoose(CHsv& selection);
};

// The description of a decoration kind ("Single dot" for an unknown kind,
// logged), and the kind of a description, case ignored (0 when none,
// logged).
const char* GetIndDecTypeDesc(int kind);
int GetIndDecTypeFromDesc(const char* text);
// One decoration of dots of radius r, `b` from the centre, with the
// context's brush.
void DrawIndigoDecoration(gdi::DC& dc, gdi::POINT centre, int r, int b, int kind);

bool ApplyIndigoFilter(const IndigoParams& params, XformContext& context);

template <>
struct XformUnit<19> {
    using Params = IndigoParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyIndigoFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"background", SetMember<Params, &Params::m_crBackground>},
        {"decoration", SetMember<Params, &Params::m_crDecoration>},
        {"level", SetMember<Params, &Params::m_iBackgroundLevel>},
        {"density", SetMember<Params, &Params::m_iBackgroundDensity>},
        {"line-density", SetMember<Params, &Params::m_iLineDensity>},
        {"variation", SetMember<Params, &Params::m_dColorVariation>},
        {"dot-size", SetMember<Params, &Params::m_dDotSize>},
        {"pattern", SetMember<Params, &Params::m_iBackgroundPattern>},
    };
};
