// Cubist: the picture broken into facets. A jittered grid of nodes cuts
// four-sided cells, each one facet or two triangles, and every facet is a
// radial gradient between the picture's colours at two of its corners.
#pragma once

#include "DC.h"
#include "XformUnit.h"

#include <cstdint>

constexpr double CUBIST_MIN_FEATURE = 1.0;
constexpr double CUBIST_MAX_FEATURE = 10.0;

struct CubistParams {
    int32_t m_iWizardChooses = 1;
    double m_dFeatureSize = (CUBIST_MIN_FEATURE + CUBIST_MAX_FEATURE) / 2; // percent of the diagonal

    bool GoodParams();
    void AutoChoose();
};

// Draws into the context's drawing; false when a picture is missing, the
// cells would be under 4 pixels or the user stopped. Worker thread.
bool ApplyCubistFilter(const CubistParams& params, XformContext& context);

// One facet of `count` points in original pixels, clipped to itself: rings
// A apart from the colour at its first point outside toward the colour at
// its second point round a centre (its centroid or one of its corners).
void DrawCubistFacet(gdi::DC& drawing, const gdi::DC& original, const gdi::POINT* points, int count, int aa);

template <>
struct XformUnit<7> {
    using Params = CubistParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyCubistFilter(p, c); }
};
