// Web Fade: the picture fades into one colour (white by default) along a
// direction or a shape, from left to right, top to bottom, from the centre
// out in a circle or an ellipse, or the reverse, with a soft band whose width
// the user sets. It has no wizard flag and no random choice.
#pragma once

#include "MixParams.h"
#include "XformUnit.h"

#include <string>

struct WebFadeParams {
    WebFadeParams() { m_Mix.m_iMixType = 9; }

    COLORREF m_crFade = 0xFFFFFF;
    MixParams m_Mix; // its type (2 to 9) is the geometry, its percent the band's width

    bool GoodParams();
};

// The original's weight at (x, y) of a picture of `size` and the fade
// colour's; they add up to 1. D is half the picture's diagonal.
void WebFadeWeight(double& original, double& fade, const MixParams& mix, int x, int y, SIZE size, double D);

// The colour as six hex digits RRGGBB, and back: blanks ignored, a leading
// "#" skipped, the leading hex digits read; empty or too large gives white.
std::string FormatColorText(COLORREF colour);
COLORREF ParseColorText(const std::string& text);

// Draws into the context's drawing; false when the pictures are missing or
// the user stopped. Worker thread.
bool ApplyWebFadeFilter(const WebFadeParams& params, XformContext& context);

template <>
struct XformUnit<48> {
    using Params = WebFadeParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    // The wizard never chooses Web Fade's settings.
    static void Choose(Params&, XformChoice&) {}
    static bool Apply(const Params& p, XformContext& c) { return ApplyWebFadeFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"color", SetMember<Params, &Params::m_crFade>},
        {"type", SetMember<Params, &Params::m_Mix, &MixParams::m_iMixType>},
        {"percent", SetMember<Params, &Params::m_Mix, &MixParams::m_iPercentOrig>},
    };
};
