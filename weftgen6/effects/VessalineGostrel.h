// Vessaline Gostrel: a screen-print sheet. The picture is reduced to a few
// flat ink levels (its colour distance to the selection colour, smoothed
// into blotches), and the drawing is a grid of copies of it, each printed in
// its own random inks that waver from scanline to scanline like an unsteady
// hand's.
#pragma once

#include "DC.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int VESSALINE_MAX_COPIES = 10;
constexpr int VESSALINE_MIN_INKS = 2;
constexpr int VESSALINE_MAX_INKS = 6;

struct VessalineGostrelParams {
    int32_t m_iCopiesAcross = 5;
    int32_t m_iCopiesDown = 5;
    int32_t m_iInks = 4;
    int32_t m_iSteadiness = 5; // 1 weak .. 10 strong
    int32_t m_iSplodge = 6;    // blotch radius in pixels of the original
    int32_t m_iWizardChooses = 1;

    bool GoodParams();
    void AutoChoose();
};

// The ink level of every original pixel, 0 to inks − 1, into `levels` (w × h
// bytes). False when a map cannot be made, the user stopped, or the picture
// has one colour (no levels to tell apart).
bool MakeInkLevels(uint8_t* levels, const CDADC& original, const VessalineGostrelParams& params,
                   const CHsv& selection, const XformContext& context);
// Every level becomes the mean of the distances in the square of side
// 2 × splodge + 1 round it, within the picture.
void SplodgeLevels(uint8_t* levels, const uint8_t* distances, SIZE size, int splodge, const XformContext& context);
// The grid of copies, printed into the drawing.
void PrintCopies(CDADC& drawing, const uint8_t* levels, const CDADC& original, const VessalineGostrelParams& params,
                 int aa, const XformContext& context);

// Draws into the context's drawing; false when the pictures are missing, a
// map cannot be made, the picture has one colour or the user stopped.
// Worker thread.
bool ApplyVessalineGostrelFilter(const VessalineGostrelParams& params, XformContext& context);

template <>
struct XformUnit<24> {
    using Params = VessalineGostrelParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyVessalineGostrelFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"across", SetMember<Params, &Params::m_iCopiesAcross>},
        {"down", SetMember<Params, &Params::m_iCopiesDown>},
        {"inks", SetMember<Params, &Params::m_iInks>},
        {"steadiness", SetMember<Params, &Params::m_iSteadiness>},
        {"splodge", SetMember<Params, &Params::m_iSplodge>},
    };
};
