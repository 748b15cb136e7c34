// Vorticist: the picture broken into vortex zones, pie slices that meet at
// one point near the middle. Each zone is filled with a colour of the
// picture near its tip, then covered with short thick strokes pointing away
// from the tip, coloured between the picture and one of two other colours.
#pragma once

#include "DC.h"
#include "Geometry.h"
#include "XformUnit.h"

#include <cstdint>
#include <vector>

constexpr uint32_t VORTICIST_MIN_ZONES = 5;
constexpr uint32_t VORTICIST_MAX_ZONES = 20;
constexpr double VORTICIST_MIN_MIXING = 0.0;
constexpr double VORTICIST_MAX_MIXING = 1.0;

struct VorticistParams {
    int32_t m_iWizardChooses = 1;
    uint32_t m_uZones = (VORTICIST_MIN_ZONES + VORTICIST_MAX_ZONES) / 2;
    double m_dMixing = (VORTICIST_MIN_MIXING + VORTICIST_MAX_MIXING) / 2;
    COLORREF m_crOther2 = RGB(200, 200, 255);
    COLORREF m_crOther1 = RGB(100, 50, 0);

    bool GoodParams();
    void AutoChoose();
};

// Draws into the context's drawing; false when a picture is missing or the
// user stopped. Worker thread.
bool ApplyVorticistFilter(const VorticistParams& params, XformContext& context);

// A zone: the common tip and two far corners, in original pixels.
struct VortexZone {
    CVec v[3];
};
// n slices of equal angle round a tip near the middle of a W × H picture,
// reaching beyond it in every direction.
std::vector<VortexZone> CreateVortexZones(int W, int H, int n);

template <>
struct XformUnit<46> {
    using Params = VorticistParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyVorticistFilter(p, c); }
};
