// Dalmation Illusion: the picture hidden in a spotted coat. Two patterns of
// irregular blobs on circular grids, one over the dark half of the force
// field and one over the light half; when they differ in size and number
// the picture shows only as a change of texture.
#pragma once

#include "XformUnit.h"

#include <cstdint>

constexpr uint32_t DALMATION_MIN_BLOBS = 25;
constexpr uint32_t DALMATION_MAX_BLOBS = 250;
constexpr uint32_t DALMATION_MID_BLOBS = (DALMATION_MIN_BLOBS + DALMATION_MAX_BLOBS) / 2;
constexpr double DALMATION_MIN_SIZE = 0.5;
constexpr double DALMATION_MAX_SIZE = 5.0;

struct DalmationParams {
    int32_t m_iWizardChooses = 1;
    uint32_t m_uBlobsA = DALMATION_MID_BLOBS;
    uint32_t m_uBlobsB = DALMATION_MID_BLOBS;
    double m_dBlobSizeA = (DALMATION_MIN_SIZE + DALMATION_MAX_SIZE) / 2; // percent of the drawing's diagonal
    double m_dBlobSizeB = (DALMATION_MIN_SIZE + DALMATION_MAX_SIZE) / 2;
    COLORREF m_crForeground = 0x000000;
    COLORREF m_crBackground = 0xFFFFFF;

    bool GoodParams();
    // Also sets the selection colour's smoothing.
    void AutoChoose(CHsv& selection);
};

// Draws into the context's drawing; false when a picture, the force field
// or the mask is missing, or the user stopped. Worker thread.
bool ApplyDalmationFilter(const DalmationParams& params, XformContext& context);

template <>
struct XformUnit<8> {
    using Params = DalmationParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyDalmationFilter(p, c); }
};
