// Liquid Energy: the force field of the picture as ripples, bands of two
// colours ("Energy" and "Liquid") repeating every so many field levels with
// a smooth squared blend between them, like contours on a liquid surface.
#pragma once

#include "XformUnit.h"

#include <cstdint>

constexpr int LIQUID_MIN_RIPPLE = 10;
constexpr int LIQUID_MAX_RIPPLE = 100;

struct LiquidEnergyParams {
    int32_t m_iWizardChooses = 1;
    COLORREF m_crEnergy = 0xFFFFFF; // colour A, half a period off the band centres
    COLORREF m_crLiquid = 0xFF0000; // colour B, at multiples of the period
    int32_t m_iRippleWidth = 64;    // period in force-field levels

    bool GoodParams();
    void AutoChoose(CHsv& selection);
};

// Draws into the context's drawing; false when the pictures are missing,
// the force field cannot be made or the user stopped. Worker thread.
bool ApplyLiquidEnergyFilter(const LiquidEnergyParams& params, XformContext& context);

template <>
struct XformUnit<22> {
    using Params = LiquidEnergyParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyLiquidEnergyFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"energy", SetMember<Params, &Params::m_crEnergy>},
        {"liquid", SetMember<Params, &Params::m_crLiquid>},
        {"ripple", SetMember<Params, &Params::m_iRippleWidth>},
    };
};
