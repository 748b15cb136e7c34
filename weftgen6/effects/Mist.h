// Mist: a soft cloud pattern from two sums of five sine octaves, one across
// and one down, multiplied, whose phases the force field pushes about so
// that the picture's shapes show through; mapped onto a blend between two
// colours, one square per original pixel.
#pragma once

#include "XformUnit.h"

#include <cstdint>

struct MistParams {
    int32_t m_iWizardChooses = 1;
    COLORREF m_crA = 0xFFFFFF;  // at the highest mist value
    COLORREF m_crB = 0x000000;  // at the lowest
    double m_dHorizontalFrequency = 1.0;
    double m_dVerticalFrequency = 1.0;
    double m_dFieldDistortion = 0.055; // phase shift per force-field level

    bool GoodParams();
    void AutoChoose();
};

// The mist at (x, y) of a picture of `size` with the vertical frequency s of
// its row and the force field's value F there.
double MistValue(int x, int y, double s, SIZE size, int F, const MistParams& params);

// Draws into the context's drawing; false when the pictures are missing,
// the force field cannot be made or the user stopped. Worker thread.
bool ApplyMistFilter(const MistParams& params, XformContext& context);

template <>
struct XformUnit<25> {
    using Params = MistParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyMistFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"color-a", SetMember<Params, &Params::m_crA>},
        {"color-b", SetMember<Params, &Params::m_crB>},
        {"horizontal", SetMember<Params, &Params::m_dHorizontalFrequency>},
        {"vertical", SetMember<Params, &Params::m_dVerticalFrequency>},
        {"distortion", SetMember<Params, &Params::m_dFieldDistortion>},
    };
};
