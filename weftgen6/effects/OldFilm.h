// Old Film: the picture as a frame of worn black-and-white film. The force
// field is printed in greys, optionally between two sprocket bands with
// rounded holes, and dirt (specks, hairs and curls) and vertical scratches
// are scattered over it; "processing errors" develop the frame from a
// random selection colour.
#pragma once

#include "DC.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int OLDFILM_MAX_SCRATCHES = 40;
constexpr int OLDFILM_MAX_DIRT = 150;

struct OldFilmParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_bSprockets = 0;
    int32_t m_bProcessingErrors = 1;
    int32_t m_iScratches = 20;
    int32_t m_iDirt = 75; // the frame gets four times as many blemishes

    bool GoodParams();
    void AutoChoose();
};

// Draws into the context's drawing; false when a picture or the force
// field is missing, or the user stopped. Worker thread.
bool ApplyOldFilmFilter(const OldFilmParams& params, XformContext& context);

// Two columns of rounded holes in bands `band` wide at both sides, with the
// selected pen and brush.
void DrawSprocketHoles(gdi::DC& dc, int band, int drawingWidth, int drawingHeight);
// `count` vertical scratches between xFrom and xTo, with dots beside them.
void DrawFilmScratches(gdi::DC& dc, SIZE drawingSize, int count, int xFrom, int xTo, int aa);

template <>
struct XformUnit<30> {
    using Params = OldFilmParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyOldFilmFilter(p, c); }
};
