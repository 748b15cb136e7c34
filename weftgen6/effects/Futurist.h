// Futurist: the picture cut by a jittered mesh into cells painted flat in
// its colours, whole or split into triangles, then scored with thick
// darkened strokes, fans of strokes or a ring.
#pragma once

#include "DC.h"
#include "XformUnit.h"

#include <cstdint>

constexpr double FUTURIST_MIN_FREEDOM = 0.0;
constexpr double FUTURIST_MAX_FREEDOM = 0.5;
constexpr double FUTURIST_MIN_TRIANGLES = 0.0;
constexpr double FUTURIST_MAX_TRIANGLES = 1.0;
constexpr double FUTURIST_MIN_FEATURE = 1.0;
constexpr double FUTURIST_MAX_FEATURE = 10.0;

struct FuturistParams {
    int32_t m_iWizardChooses = 1;
    double m_dColorFreedom = (FUTURIST_MIN_FREEDOM + FUTURIST_MAX_FREEDOM) / 2;
    double m_dTriangleShare = (FUTURIST_MIN_TRIANGLES + FUTURIST_MAX_TRIANGLES) / 2;
    double m_dFeatureSize = (FUTURIST_MIN_FEATURE + FUTURIST_MAX_FEATURE) / 2; // percent of the diagonal

    bool GoodParams();
    void AutoChoose();
};

// Draws into the context's drawing; false when a picture is missing, the
// cells would be under 4 pixels or the user stopped. Worker thread.
bool ApplyFuturistFilter(const FuturistParams& params, XformContext& context);

// One cell, its corners in original pixels (TL, TR, BR, BL); colours come
// from the original, read inside it.
void DrawFuturistQuad(gdi::DC& drawing, const gdi::POINT points[4], const gdi::DC& original, int aa, double freedom);
void DrawFuturistTriangle(gdi::DC& drawing, const gdi::POINT points[3], const gdi::DC& original, int aa,
                          double freedom);

template <>
struct XformUnit<16> {
    using Params = FuturistParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyFuturistFilter(p, c); }
};
