// Pearls: pearls on silk. The drawing becomes grey silk rippled by the
// force field, then shaded pearls fall at random places where the field is
// bright, their lustre following the field and their shadow the original's
// colour.
#pragma once

#include "XformUnit.h"

#include <cstdint>

constexpr int PEARLS_MAX_COUNT = 250;
constexpr int PEARLS_MIN_AREA = 10;
constexpr int PEARLS_MAX_AREA = 90;
constexpr double PEARLS_MIN_SIZE = 0.5;
constexpr double PEARLS_MAX_SIZE = 1.5;
// Samples a run may spend on each pearl before it gives up on a field
// whose bright part is too small to find.
constexpr int PEARLS_SAMPLES_PER_PEARL = 1000;

struct PearlsParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_iPearls = 125;
    int32_t m_iAreaCovered = 50; // percent, for the field's threshold
    double m_dSize = 1.0;        // radius, percent of the drawing's diagonal
    int32_t m_iDimScheme = 1;    // pearl colours at the threshold
    int32_t m_iBrightScheme = 0; // pearl colours where the field is 255

    bool GoodParams();
    void AutoChoose(CHsv& selection, SIZE originalSize);
};

// Draws into the context's drawing; false when a picture or the force
// field is missing, or the user stopped. Worker thread.
bool ApplyPearlsFilter(const PearlsParams& params, XformContext& context);

template <>
struct XformUnit<32> {
    using Params = PearlsParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection, c.size); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyPearlsFilter(p, c); }
    // The members the command-line renderer sets by name.
    static constexpr XformField<Params> kFields[] = {
        {"pearls", SetMember<Params, &Params::m_iPearls>},
        {"area", SetMember<Params, &Params::m_iAreaCovered>},
        {"size", SetMember<Params, &Params::m_dSize>},
        {"dim-scheme", SetMember<Params, &Params::m_iDimScheme>},
        {"bright-scheme", SetMember<Params, &Params::m_iBrightScheme>},
    };
};
