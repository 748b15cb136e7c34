// How an effect joins the program. Its unit's header specialises XformUnit
// for the effect's number, naming its record and the three things the
// program asks of it: the check before a drawing, the random choice of the
// wizard and the generator. The table of effects (XformTable.cpp) reaches
// every effect through these specialisations; an effect without one is not
// built yet and keeps a pending record that carries only the wizard flag.
//
//   template <>
//   struct XformUnit<4> {
//       using Params = ColorTVParams;
//       static constexpr bool kBuilt = true;
//       static bool Check(Params& p, SIZE) { return p.GoodParams(); }
//       static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
//       static bool Apply(const Params& p, XformContext& c) { return ApplyColorTVFilter(p, c); }
//   };
#pragma once

#include "Dadc.h"
#include "Hsv.h"
#include "Utils.h"
#include "XformContext.h"

#include <cstdint>

constexpr int NUM_XFORMS = 50;
constexpr int NULLFILTER = 50;

// What a random choice may use, by effect: the idea's selection colour
// (which it may change), the original's size, the original itself.
struct XformChoice {
    CHsv& selection;
    SIZE size;
    const CDADC& original;
};

// The record of an effect whose generator is still to come. Distinct per
// effect so that the specification keeps one member per effect.
template <int N>
struct PendingParams {
    int32_t m_iWizardChooses = 1;
};
// Web Fade's record is the one without a wizard flag.
template <>
struct PendingParams<48> {
};

template <int N>
struct XformUnit {
    using Params = PendingParams<N>;
    static constexpr bool kBuilt = false;
};

// The record type of effect N in this build.
template <int N>
using XformRecord = typename XformUnit<N>::Params;
