// Haaisi: the picture as a target of concentric rings round the drawing's
// centre, each ring cut into equal segments (circles, or triangles pointing
// out or in) on a solid background, each segment's fill and outline blended
// between two colours by the brightness of the original under it.
#pragma once

#include "DC.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int HAAISI_MIN_RINGS = 15;
constexpr int HAAISI_MAX_RINGS = 40;

enum HaaisiShape : int32_t { HAAISI_CIRCLES = 0, HAAISI_OUTWARD = 1, HAAISI_INWARD = 2 };

struct HaaisiParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_iRings = 27;
    COLORREF m_crFore1 = 0xA469FF;
    COLORREF m_crFore2 = 0xFF8730;
    COLORREF m_crBackground = 0xFF7D34;
    int32_t m_iShape = HAAISI_CIRCLES;

    bool GoodParams();
    void AutoChoose();
};

// One ring between the radii `inner` and `outer` (drawing pixels) round
// `centre`; g is the idea's segment size factor. The innermost ring draws
// two random numbers.
void DrawHaaisiRing(gdi::DC& dc, gdi::POINT centre, double outer, double inner, COLORREF fore1, COLORREF fore2,
                    const uint8_t* field, SIZE originalSize, int aa, int shape, double g,
                    const XformContext& context);

// Draws into the context's drawing; false when the pictures are missing,
// the force field cannot be made or the user stopped. Worker thread.
bool ApplyHaaisiFilter(const HaaisiParams& params, XformContext& context);

template <>
struct XformUnit<17> {
    using Params = HaaisiParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyHaaisiFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"rings", SetMember<Params, &Params::m_iRings>},
        {"fore1", SetMember<Params, &Params::m_crFore1>},
        {"fore2", SetMember<Params, &Params::m_crFore2>},
        {"background", SetMember<Params, &Params::m_crBackground>},
        {"shape", SetMember<Params, &Params::m_iShape>},
    };
};
