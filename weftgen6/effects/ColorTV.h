// Color TV: the picture as a close look at a colour television screen,
// each square cell a red, a green and a blue vertical stripe.
#pragma once

#include "XformUnit.h"

#include <cstdint>

constexpr int COLORTV_MIN_PIXEL = 3;
constexpr int COLORTV_MAX_PIXEL = 36;

struct ColorTVParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_iPixelSize = 19;
    COLORREF m_crBackground = 0;

    bool GoodParams();
    void AutoChoose();
};

// Draws into the context's drawing; false when the pictures are missing or
// the user stopped. Worker thread.
bool ApplyColorTVFilter(const ColorTVParams& params, XformContext& context);

template <>
struct XformUnit<4> {
    using Params = ColorTVParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyColorTVFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"pixel", SetMember<Params, &Params::m_iPixelSize>},
        {"background", SetMember<Params, &Params::m_crBackground>},
    };
};
