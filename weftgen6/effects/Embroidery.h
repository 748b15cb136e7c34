// Embroidery: the picture as needlework. A slightly irregular net of thread
// over a designed cloth; cells where the picture is bright are filled with
// a solid stitch crossed by two threads; age lets threads go missing; a
// border gives the outer cells a chequer.
#pragma once

#include "Background.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int EMBROIDERY_MIN_STITCHES = 50, EMBROIDERY_MAX_STITCHES = 200;
constexpr int EMBROIDERY_MIN_COVERAGE = 10, EMBROIDERY_MAX_COVERAGE = 90;
constexpr int EMBROIDERY_MIN_AGE = 0, EMBROIDERY_MAX_AGE = 100;
// The wizard wants cells of at least this many pixels of the original.
constexpr int EMBROIDERY_MIN_CELL = 12;

struct EmbroideryParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_bBordered = 0;
    uint32_t m_uStitchesAcross = 125;
    int32_t m_iCoverage = 50; // percent handed to the field's threshold
    int32_t m_iAge = 50;      // irregularity, and above 50 missing threads
    COLORREF m_crThread = 0xFFFFFF;
    BackgroundParams m_Background; // the cloth

    // Brings the numbers into the dialog's ranges: a damaged stitch count
    // would size the net at will.
    bool GoodParams();
    void AutoChoose(SIZE original);
};

// Draws into the context's drawing; false when the pictures are missing,
// the force field cannot be made or the user stopped. Worker thread.
bool ApplyEmbroideryFilter(const EmbroideryParams& params, XformContext& context);

template <>
struct XformUnit<10> {
    using Params = EmbroideryParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.size); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyEmbroideryFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"stitches", SetMember<Params, &Params::m_uStitchesAcross>},
        {"coverage", SetMember<Params, &Params::m_iCoverage>},
        {"age", SetMember<Params, &Params::m_iAge>},
        {"bordered", SetMember<Params, &Params::m_bBordered>},
        {"thread", SetMember<Params, &Params::m_crThread>},
        {"use-image", SetMember<Params, &Params::m_Background, &BackgroundParams::m_bUseOriginal>},
        {"bg-color1", SetMember<Params, &Params::m_Background, &BackgroundParams::m_crColor1>},
        {"bg-color2", SetMember<Params, &Params::m_Background, &BackgroundParams::m_crColor2>},
        {"bg-geometry", SetMember<Params, &Params::m_Background, &BackgroundParams::m_iGeometry>},
    };
};
