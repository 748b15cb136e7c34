// StarDust: the picture as a night sky. On black, a faint blue glow follows
// the force field; stars are scattered where the picture is bright (or near
// the selection colour), each ringed by dark blue glow, and a share of them
// become four-pointed spiked stars, optionally with a thin halo.
#pragma once

#include "XformUnit.h"

#include <cstdint>

constexpr int STARDUST_MIN_STARS = 200;
constexpr int STARDUST_MAX_STARS = 6000;
constexpr int STARDUST_MIN_SPIKED = 0;
constexpr int STARDUST_MAX_SPIKED = 100;
constexpr int STARDUST_MIN_ENERGY = 0;
constexpr int STARDUST_MAX_ENERGY = 75;
constexpr double STARDUST_MIN_SPIKE = 1.5;
constexpr double STARDUST_MAX_SPIKE = 10.0;
// Below this many stars the wizard allows larger spikes on more stars.
constexpr double STARDUST_MANY_STARS = 2000.0;

struct StarDustParams {
    int32_t m_iWizardChooses = 1;
    CHsv m_Selection;   // the record's own; only its invert flag is chosen
    int32_t m_iStars = (STARDUST_MIN_STARS + STARDUST_MAX_STARS) / 2;
    int32_t m_iBackgroundEnergy = (STARDUST_MIN_ENERGY + STARDUST_MAX_ENERGY) / 2;
    int32_t m_iSpiked = (STARDUST_MIN_SPIKED + STARDUST_MAX_SPIKED) / 2;
    double m_dSpikeSize = (STARDUST_MIN_SPIKE + STARDUST_MAX_SPIKE) / 2; // percent of the diagonal
    int32_t m_bHalos = 1;

    bool GoodParams();
    void AutoChoose();
};

// One star in drawing pixels; a spike length of 0 makes it a dot.
struct Star {
    int32_t x = 0, y = 0;
    int32_t glow = 0;
    int32_t spikeLength = 0, spikeWidth = 0;
    int32_t halo = 0;
    int32_t brightness = 0;
};

// Draws into the context's drawing; false when the pictures are missing,
// the force field cannot be made or the user stopped. Worker thread.
bool ApplyStarDustFilter(const StarDustParams& params, XformContext& context);

template <>
struct XformUnit<41> {
    using Params = StarDustParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyStarDustFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"stars", SetMember<Params, &Params::m_iStars>},
        {"energy", SetMember<Params, &Params::m_iBackgroundEnergy>},
        {"spiked", SetMember<Params, &Params::m_iSpiked>},
        {"spike-size", SetMember<Params, &Params::m_dSpikeSize>},
        {"halos", SetMember<Params, &Params::m_bHalos>},
    };
};
