// Primitive Art: the picture as a primitive rock drawing. On a speckled
// ground a net of nodes grows over the bright parts of the force field; its
// connections are drawn as glowing lines and its nodes as glowing circles,
// squares or triangles.
#pragma once

#include "DC.h"
#include "XformUnit.h"

#include <atomic>
#include <cstdint>

constexpr int PRIMITIVE_MIN_DENSITY = 80;
constexpr int PRIMITIVE_MAX_DENSITY = 300;
constexpr int PRIMITIVE_MIN_AREA = 10; // the dialog's; the wizard goes down to 5
constexpr int PRIMITIVE_MAX_AREA = 90;
constexpr double PRIMITIVE_MIN_WIDTH = 1.0;
constexpr double PRIMITIVE_MAX_WIDTH = 6.0;

enum PrimitiveShape : int32_t {
    PRIMITIVE_NONE = 0,
    PRIMITIVE_SQUARE = 1,
    PRIMITIVE_CIRCLE = 2,
    PRIMITIVE_TRIANGLE = 4,
};

struct PrimitiveArtParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_iDensity = 190;    // wanted nodes
    int32_t m_iAreaCovered = 50; // percent, when the field has no two clear peaks
    double m_dFeatureWidth = 3.5; // percent of the original's diagonal
    int32_t m_iShape = PRIMITIVE_CIRCLE;
    COLORREF m_crLine = 0xFF0F0F;
    COLORREF m_crBackground = 0;

    // Keeps what a damaged record could hold drawable: the density and the
    // width in the dialog's ranges, the area in 0..100.
    bool GoodParams();
    void AutoChoose(CHsv& selection);
};

// Draws into the context's drawing; false when a picture or the force
// field is missing, or the user stopped. Worker thread.
bool ApplyPrimitiveArtFilter(const PrimitiveArtParams& params, XformContext& context);

// The background colour over the drawing, about a fifth of the original's
// pixels speckled as aa × aa cells, most strongly where the field is dark.
// Gives up after the column in which `stop` is raised.
void DrawPrimitiveGround(gdi::DC& dc, const uint8_t* field, SIZE size, const PrimitiveArtParams& params, int aa,
                         const std::atomic<int>* stop);

template <>
struct XformUnit<37> {
    using Params = PrimitiveArtParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyPrimitiveArtFilter(p, c); }
    // The members the command-line renderer sets by name.
    static constexpr XformField<Params> kFields[] = {
        {"density", SetMember<Params, &Params::m_iDensity>},
        {"area", SetMember<Params, &Params::m_iAreaCovered>},
        {"width", SetMember<Params, &Params::m_dFeatureWidth>},
        {"shape", SetMember<Params, &Params::m_iShape>},
        {"line", SetMember<Params, &Params::m_crLine>},
        {"background", SetMember<Params, &Params::m_crBackground>},
    };
};
