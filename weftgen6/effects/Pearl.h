// One shaded pearl: a shadow, a body, an inner disc and up to four small
// highlights, each coloured between two colour schemes by a lustre. Pearls
// sets one up per run and draws it wherever a pearl falls. Worker thread.
#pragma once

#include "DC.h"
#include "Utils.h"

#include <cstdint>

constexpr int PEARL_MAX_HILITES = 4;
constexpr int PEARL_SCHEMES = 3;

class CPearl {
public:
    // Radius and inner radius from `percent` of the diagonal of `size`
    // (the drawing's), schemes 0 to 2 (any other gives scheme 0's colours),
    // 0 to 4 highlights (more are held to 4, fewer than 0 to none).
    void Setup(double percent, SIZE size, int schemeA, int schemeB, int hilites);
    // At the centre; lustre 1 draws scheme A's colours, 0 scheme B's
    // (held to 0..1). The context keeps its pen and brush.
    void Draw(gdi::DC& dc, double lustre, COLORREF shadow) const;

    int32_t m_iRadius = 10;
    int32_t m_iInnerRadius = 9;
    int32_t m_iCentreX = 0;
    int32_t m_iCentreY = 0;
    COLORREF m_crA[3] = {0xB2DDEE, 0xCFC0D5, 0xFCF4F4}; // body, inner disc, highlights
    COLORREF m_crB[3] = {0xC4E0E1, 0x98B0AE, 0xFAFFF9};
    int32_t m_iHilites = 0;
    int32_t m_iHiliteOffset[PEARL_MAX_HILITES][2] = {};
    int32_t m_iHiliteRadius[PEARL_MAX_HILITES] = {1, 1, 1, 1};
};

extern const COLORREF kPearlSchemes[PEARL_SCHEMES][3];
