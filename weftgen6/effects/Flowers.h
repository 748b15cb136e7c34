// Flowers: the drawing as a flower bed. A dense layer of leaves, each
// turned by the brightness of the original under it, on a dark ground of
// the leaf colour; then flowers, rings of petals round a circular centre,
// which grow only where the picture is bright.
#pragma once

#include "XformUnit.h"

#include <cstdint>

constexpr double FLOWERS_MIN_CENTRE = 1.0, FLOWERS_MAX_CENTRE = 3.0;
constexpr double FLOWERS_MIN_SIZE = 1.0, FLOWERS_MAX_SIZE = 5.0;   // leaves and petals
constexpr double FLOWERS_MIN_WIDTH = 5.0, FLOWERS_MAX_WIDTH = 40.0; // leaves and petals
constexpr double FLOWERS_MIN_VARIABILITY = 0.0, FLOWERS_MAX_VARIABILITY = 0.45;
constexpr int FLOWERS_MAX_FLOWERS = 350;
constexpr int FLOWERS_MIN_PETALS = 4, FLOWERS_MAX_PETALS = 9;
constexpr int FLOWERS_MIN_AREA = 10, FLOWERS_MAX_AREA = 95;
constexpr int FLOWERS_MIN_LEAVES = 50, FLOWERS_MAX_LEAVES = 8000;
constexpr int FLOWERS_MAX_TRIES = 10000;

struct FlowersParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_bDerivedFromImage = 0;
    COLORREF m_crLeaf = RGB(5, 100, 5);
    COLORREF m_crPetal = RGB(100, 150, 0);
    COLORREF m_crFlower = RGB(255, 100, 20);
    double m_dCentreSize = (FLOWERS_MIN_CENTRE + FLOWERS_MAX_CENTRE) / 2; // percent of the drawing's diagonal
    double m_dLeafSize = (FLOWERS_MIN_SIZE + FLOWERS_MAX_SIZE) / 2;       // percent of the drawing's diagonal
    double m_dLeafWidth = (FLOWERS_MIN_WIDTH + FLOWERS_MAX_WIDTH) / 2;    // percent of the leaf's length
    double m_dPetalSize = (FLOWERS_MIN_SIZE + FLOWERS_MAX_SIZE) / 2;
    double m_dPetalWidth = (FLOWERS_MIN_WIDTH + FLOWERS_MAX_WIDTH) / 2;
    int32_t m_iFlowers = FLOWERS_MAX_FLOWERS / 2;
    int32_t m_iPetals = 6;
    int32_t m_iFlowerArea = 52; // percent handed to the field's threshold
    double m_dVariability = (FLOWERS_MIN_VARIABILITY + FLOWERS_MAX_VARIABILITY) / 2;

    // Brings every number into the dialog's range: a damaged petal count or
    // size would make loops and leaf counts without end.
    bool GoodParams();
    void AutoChoose(CHsv& selection);
};

// Draws into the context's drawing; false when the pictures are missing,
// the force field cannot be made or the user stopped. Worker thread.
bool ApplyFlowersFilter(const FlowersParams& params, XformContext& context);

template <>
struct XformUnit<15> {
    using Params = FlowersParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyFlowersFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"derived", SetMember<Params, &Params::m_bDerivedFromImage>},
        {"leaf", SetMember<Params, &Params::m_crLeaf>},
        {"petal", SetMember<Params, &Params::m_crPetal>},
        {"flower", SetMember<Params, &Params::m_crFlower>},
        {"centre-size", SetMember<Params, &Params::m_dCentreSize>},
        {"leaf-size", SetMember<Params, &Params::m_dLeafSize>},
        {"leaf-width", SetMember<Params, &Params::m_dLeafWidth>},
        {"petal-size", SetMember<Params, &Params::m_dPetalSize>},
        {"petal-width", SetMember<Params, &Params::m_dPetalWidth>},
        {"flowers", SetMember<Params, &Params::m_iFlowers>},
        {"petals", SetMember<Params, &Params::m_iPetals>},
        {"area", SetMember<Params, &Params::m_iFlowerArea>},
        {"variability", SetMember<Params, &Params::m_dVariability>},
    };
};
