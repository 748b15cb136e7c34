/*
 * Makes a random leaf of unit length and paints it at a given scale, angle and place. The
 * constructor jitters a fixed outline into an upper and a lower half and lays a spine between
 * them, with the nine vertices of the three lists matching by index; Draw relies on that to pair
 * spine and outline points. Colours start from the first scheme, so SetColours is optional. Draw
 * paints the halves, then the spine, then the veins, so the lines stay on top.
 */
#include "Leaf.h"

#include "DrawHelpers.h"

#include <algorithm>

// Columns: upper fill, lower fill, upper outline, lower outline, then spine and veins.
const COLORREF kLeafSchemes[LEAF_SCHEMES][5] = {
    {0x596B94, 0x95C4DF, 0x97C4DF, 0x596B94, 0x505A64}, {0x4C5E75, 0xA6BABB, 0x595E75, 0xA6BABB, 0x2D4646},
    {0x9EC5E1, 0xE2F7EE, 0x9EC8E1, 0xE2F7EE, 0xB1C8C8}, {0x707576, 0x9FA998, 0x707B76, 0x9FA998, 0x506564},
    {0x415BBF, 0x0B142F, 0x4363AF, 0x2C406A, 0x6F85B9},
};

namespace {

// The upper half from the base to the tip.
constexpr double kOutlines[2][9][2] = {
    {{-0.425, 0}, {-0.325, -0.075}, {-0.175, -0.125}, {-0.05, -0.15}, {0.1, -0.15}, {0.25, -0.125}, {0.375, -0.05},
     {0.4, -0.025}, {0.5, 0}},
    {{-0.22, 0}, {-0.28, -0.3}, {-0.16, -0.16}, {-0.08, -0.46}, {-0.02, -0.22}, {0.14, -0.28}, {0.32, -0.24},
     {0.16, -0.1}, {0.5, 0}},
};

} // namespace

CLeaf::CLeaf(double wobble, int shape)
{
    const int b = shape == LEAF_MAPLE ? 1 : 0;
    for (int p = 0; p < 9; ++p) {
        double u[4] = {0, 0, 0, 0};
        // Base and tip get no jitter, so the two halves meet on the axis; elsewhere each half has
        // its own offsets and the leaf is not quite symmetric.
        if (p > 0 && p < 8)
            for (double& v : u)
                v = RandomReal(-wobble, wobble);
        const double x = kOutlines[b][p][0], y = kOutlines[b][p][1];
        m_Upper.AddVertex(x + u[0], y + u[1], 0.0);
        m_Lower.AddVertex(x + u[2], -(y + u[3]), 0.0);
    }
    m_Spine.m_iClosed = 0;
    m_Spine.AddVertex(-0.5, 0.0, 0.0);
    // The points where veins start: all at -0.18 for the maple, otherwise at the x of the matching
    // upper vertex.
    for (int p = 1; p <= 7; ++p)
        m_Spine.AddVertex(b == 1 ? -0.18 : m_Upper.GetVertex(p).x, 0.0, 0.0);
    m_Spine.AddVertex(0.5, 0.0, 0.0);
    std::copy_n(kLeafSchemes[0], 5, m_crColours);
}

void CLeaf::SetColours(double t, int schemeA, int schemeB, double wobble)
{
    // Written as a negation so that a NaN also falls to the default.
    if (!(t >= 0.0 && t <= 1.0))
        t = 0.5;
    if (!(wobble >= 0.0 && wobble <= 1.0))
        wobble = 0.05;
    if (schemeA < 0 || schemeA >= LEAF_SCHEMES || schemeB < 0 || schemeB >= LEAF_SCHEMES)
        schemeA = 0, schemeB = 1;
    for (int i = 0; i < 5; ++i)
        m_crColours[i] = WobbleColor(BlendColors(t, kLeafSchemes[schemeA][i], kLeafSchemes[schemeB][i]), wobble);
}

void CLeaf::Draw(gdi::DC& dc, const CVec& scale, double angle, const CVec& translation, int width) const
{
    if (m_Spine.GetCount() <= 2 || m_Upper.GetCount() + m_Lower.GetCount() <= 2)
        return;
    const CMatrix m = BuildTransform(scale, angle, translation);
    CVertexList upper;
    for (int p = 0; p < m_Upper.GetCount(); ++p)
        upper.AddVertex(m_Upper.GetVertex(p));
    for (int p = 1; p <= 7; ++p)
        upper.AddVertex(m_Spine.GetVertex(p));
    PolyStyle style;
    style.m_bFilled = 1;
    style.m_dOutlineWidth = width;
    style.m_crFill = m_crColours[0];
    style.m_crOutline = m_crColours[2];
    DrawPolygonWithMatrix(dc, upper, style, m);
    style.m_crFill = m_crColours[1];
    style.m_crOutline = m_crColours[3];
    DrawPolygonWithMatrix(dc, m_Lower, style, m);
    PolyStyle line;
    line.m_bFilled = 0;
    line.m_crOutline = m_crColours[4];
    line.m_dOutlineWidth = 1.5 * width;
    DrawPolygonWithMatrix(dc, m_Spine, line, m);
    line.m_dOutlineWidth = 0.5 * width;
    CVertexList vein;
    vein.m_iClosed = 0;
    // Each of the 14 possible veins has its own coin toss, so two draws of the same leaf can
    // differ.
    for (int r = 1; r <= 7; ++r)
        for (const CVertexList* outline : {&m_Upper, &m_Lower})
            if (RandomBool()) {
                vein.Clear();
                vein.AddVertex(m_Spine.GetVertex(r));
                vein.AddVertex(outline->GetVertex(r));
                DrawPolygonWithMatrix(dc, vein, line, m);
            }
}
