// Banya: the picture as a tiled pattern of diamonds, a first layer in every
// cell of a grid between a background colour and its complement, a second
// on the grid's corners in a chequer of two colours carrying a smaller
// square or ellipse; every colour blended by the force field at the tile.
#pragma once

#include "XformUnit.h"

#include <cstdint>

constexpr int BANYA_MIN_SQUARES = 10;
constexpr int BANYA_MAX_SQUARES = 100;

struct BanyaParams {
    int32_t m_iShapeKind = 1;      // 2 an ellipse; 1 and 3 the square through the edge midpoints
    double m_dShapeSize = 0.5;     // the ellipse's size factor
    COLORREF m_crBackground = 0x0000FF;
    COLORREF m_crShape = 0xFF00FF;
    COLORREF m_crOdd = 0x00FF00;
    COLORREF m_crEven = 0xFFFF00;
    int32_t m_iSquaresAcross = 10;
    int32_t m_iWizardChooses = 1;

    bool GoodParams();
    void AutoChoose(SIZE originalSize);
};

// Draws into the context's drawing; false when the pictures are missing,
// the force field cannot be made or the user stopped. Worker thread.
bool ApplyBanyaFilter(const BanyaParams& params, XformContext& context);

template <>
struct XformUnit<0> {
    using Params = BanyaParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.size); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyBanyaFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"squares", SetMember<Params, &Params::m_iSquaresAcross>},
        {"background", SetMember<Params, &Params::m_crBackground>},
        {"shape-color", SetMember<Params, &Params::m_crShape>},
        {"odd", SetMember<Params, &Params::m_crOdd>},
        {"even", SetMember<Params, &Params::m_crEven>},
        {"shape", SetMember<Params, &Params::m_iShapeKind>},
        {"shape-size", SetMember<Params, &Params::m_dShapeSize>},
    };
};
