// One leaf: an outline of two halves around a spine, slightly wobbled at
// random, drawn filled through a scale, a turn and a move, with its spine
// and random veins, in colours blended from two of five schemes. Fallen
// Leaves builds one per leaf. Worker thread.
#pragma once

#include "DC.h"
#include "Geometry.h"
#include "Utils.h"

constexpr int LEAF_SCHEMES = 5;
constexpr int LEAF_ORDINARY = 0;
constexpr int LEAF_MAPLE = 1;

extern const COLORREF kLeafSchemes[LEAF_SCHEMES][5];

class CLeaf {
public:
    // Outline points moved by RandomReal(-wobble, wobble) (28 draws, also
    // for a wobble of 0); shape 0 ordinary, 1 maple, any other ordinary.
    CLeaf(double wobble, int shape);

    // Colour i = WobbleColor(blend of the two schemes' colour i by t,
    // wobble): 15 draws. t outside 0..1 is 0.5, a wobble outside 0..1 is
    // 0.05, a scheme outside 0..4 gives schemes 0 and 1.
    void SetColours(double t, int schemeA, int schemeB, double wobble);
    // Unit leaf from x = -0.5 to 0.5 scaled, turned and moved; lines of
    // `width` (the anti-alias level), the spine 1.5 times as wide and the
    // veins half. Two draws per inner spine point for the veins.
    void Draw(gdi::DC& dc, const CVec& scale, double angle, const CVec& translation, int width) const;

    // Upper fill, lower fill, upper outline, lower outline, spine and veins.
    COLORREF m_crColours[5];
    CVertexList m_Upper, m_Lower, m_Spine;
};
