// How an effect joins the program. Its unit's header specialises XformUnit
// for the effect's number, naming its record and the three things the
// program asks of it: the check before a drawing, the random choice of the
// wizard and the generator. The table of effects (XformTable.cpp) reaches
// every effect through these specialisations; an effect without one is not
// built yet and keeps a pending record that carries only the wizard flag
// (Xforms.h).
//
//   template <>
//   struct XformUnit<4> {
//       using Params = ColorTVParams;
//       static constexpr bool kBuilt = true;
//       static bool Check(Params& p, SIZE) { return p.GoodParams(); }
//       static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
//       static bool Apply(const Params& p, XformContext& c) { return ApplyColorTVFilter(p, c); }
//       // Optional: the members the command-line renderer may set by name.
//       static constexpr XformField<Params> kFields[] = {
//           {"pixel", SetMember<Params, &Params::m_iPixelSize>},
//           {"background", SetMember<Params, &Params::m_crBackground>},
//       };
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

// A member of an effect's record that the command-line renderer sets by
// name, so that every variant its dialog can choose can be drawn from a
// script. `set` parses the text into the member: false when it is not a
// value of the member's kind (ranges are the record's check's business).
template <class Params>
struct XformField {
    const char* name;
    bool (*set)(Params& record, const char* text);
};

// Whole numbers in decimal or 0x hex; colours also as "#RRGGBB"; reals in
// decimal. False for anything else, also for trailing characters.
bool ParseFieldValue(const char* text, int32_t& out);
bool ParseFieldValue(const char* text, uint32_t& out);
bool ParseFieldValue(const char* text, uint8_t& out);
bool ParseFieldValue(const char* text, double& out);

// The setter of the member reached by the chain of member pointers
// (&Params::m_Background, &BackgroundParams::m_iGeometry).
template <class Params, auto... Members>
bool SetMember(Params& record, const char* text)
{
    return ParseFieldValue(text, (record .* ... .* Members));
}

// Each built effect's header specialises this for its number. There is no
// general definition: a unit that names effect N's record or steps without
// including the effect's header stops the build instead of silently getting
// a record of another shape.
template <int N>
struct XformUnit;

// Whether this unit has seen effect N's header. Only a unit that gathers
// every effect (Xforms.h) may ask it of an effect it does not include, and
// only after that gathering: the answer is fixed at the first question.
template <int N>
concept XformUnitSeen = requires { sizeof(XformUnit<N>); };

// The record type of a built effect N.
template <int N>
using XformRecord = typename XformUnit<N>::Params;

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
