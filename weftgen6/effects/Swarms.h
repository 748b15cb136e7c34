// Swarms: the picture as a swarm of thousands of short straight sticks on a
// plain ground. The force field can choose where sticks fall, how long they
// are and which way they point; in pencil mode each stick takes the
// original's colour under it.
#pragma once

#include "XformUnit.h"

#include <cstdint>

constexpr int SWARMS_MIN_STICKS = 200;
constexpr int SWARMS_MAX_STICKS = 30000;

struct SwarmsParams {
    int32_t m_iWizardChooses = 1;
    COLORREF m_crStick = 0xFFFFFF;
    COLORREF m_crBackground = 0x000000;
    int32_t m_iStickCount = 15100;
    uint8_t m_bAngleByIntensity = 1;
    uint8_t m_bIntensitySelects = 0;
    uint8_t m_bSizeByIntensity = 0;
    uint8_t m_bColorsFromImage = 0;

    // False when none of the three "by intensity" flags is set: such a
    // record cannot be drawn.
    bool GoodParams();
    void AutoChoose();
};

// Draws into the context's drawing; false when a picture or the force
// field is missing, or the user stopped. Worker thread.
bool ApplySwarmsFilter(const SwarmsParams& params, XformContext& context);

template <>
struct XformUnit<42> {
    using Params = SwarmsParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplySwarmsFilter(p, c); }
};
