// Fallen Leaves: hundreds or thousands of leaves fall onto a background or
// the original. The picture may steer them: leaves pile only on its bright
// part, their colour between two schemes follows its brightness, and their
// direction too.
#pragma once

#include "Background.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int LEAVES_MIN_COUNT = 150;
constexpr int LEAVES_MAX_COUNT = 2000;
constexpr int LEAVES_MIN_AREA = 10;
constexpr int LEAVES_MAX_AREA = 90;
constexpr double LEAVES_MIN_SIZE = 2.0;
constexpr double LEAVES_MAX_SIZE = 10.0;
constexpr double LEAVES_MIN_VARIATION = 0.075;
constexpr double LEAVES_MAX_VARIATION = 0.176;

// Tries a run may spend on each leaf before it gives up on a field whose
// bright part is too small to find.
constexpr int LEAVES_TRIES_PER_LEAF = 1000;

enum LeafType : int32_t { LEAVES_ORDINARY = 0, LEAVES_MAPLE = 1, LEAVES_MIXED = 2 };

struct FallenLeavesParams {
    BackgroundParams m_Background;
    int32_t m_iWizardChooses = 1;
    uint8_t m_bPiling = 1;  // leaves only where the field reaches the threshold
    uint8_t m_bShading = 1; // colour between the schemes from the field
    uint8_t m_bAngling = 1; // direction from the field
    int32_t m_iLeaves = 1075;
    int32_t m_iPiledArea = 50;   // percent, for the field's threshold
    double m_dLeafSize = 6.0;    // percent of the drawing's diagonal
    double m_dVariation = 0.1255; // colour wobble of each leaf
    int32_t m_iLeafType = LEAVES_MIXED;
    int32_t m_iScheme1 = 0;
    int32_t m_iScheme2 = 1;

    // Leaves into 150..2000, piling on when no switch is; and what a
    // damaged record could hold brought into the dialog's ranges.
    bool GoodParams();
    void AutoChoose();
};

// Draws into the context's drawing; false when a picture or the force
// field is missing, or the user stopped. Worker thread.
bool ApplyFallenLeavesFilter(const FallenLeavesParams& params, XformContext& context);

template <>
struct XformUnit<13> {
    using Params = FallenLeavesParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyFallenLeavesFilter(p, c); }
    // The members the command-line renderer sets by name.
    static constexpr XformField<Params> kFields[] = {
        {"piling", SetMember<Params, &Params::m_bPiling>},
        {"shading", SetMember<Params, &Params::m_bShading>},
        {"angling", SetMember<Params, &Params::m_bAngling>},
        {"leaves", SetMember<Params, &Params::m_iLeaves>},
        {"area", SetMember<Params, &Params::m_iPiledArea>},
        {"leaf-size", SetMember<Params, &Params::m_dLeafSize>},
        {"variation", SetMember<Params, &Params::m_dVariation>},
        {"type", SetMember<Params, &Params::m_iLeafType>},
        {"scheme1", SetMember<Params, &Params::m_iScheme1>},
        {"scheme2", SetMember<Params, &Params::m_iScheme2>},
        {"bg-color1", SetMember<Params, &Params::m_Background, &BackgroundParams::m_crColor1>},
        {"bg-color2", SetMember<Params, &Params::m_Background, &BackgroundParams::m_crColor2>},
        {"bg-geometry", SetMember<Params, &Params::m_Background, &BackgroundParams::m_iGeometry>},
        {"bg-original", SetMember<Params, &Params::m_Background, &BackgroundParams::m_bUseOriginal>},
    };
};
