/*
 * Draws a pearl as a stack of flat discs, from the shadow up to the highlights. Setup works out
 * radii, highlight offsets and colours once; the caller then moves the centre and calls Draw for
 * each pearl, which only blends colours and paints.
 */
#include "Pearl.h"

#include "DrawHelpers.h"

#include <algorithm>
#include <cmath>

const COLORREF kPearlSchemes[PEARL_SCHEMES][3] = {
    {0xB2DDEE, 0xCFC0D5, 0xFCF4F4},
    {0xC4E0E1, 0x98B0AE, 0xFAFFF9},
    {0x525F79, 0xBBB0CA, 0xF2FAFF},
};

namespace {

const COLORREF* Scheme(int n)
{
    return kPearlSchemes[n >= 0 && n < PEARL_SCHEMES ? n : 0];
}

void Disc(gdi::DC& dc, int cx, int cy, int r, COLORREF colour)
{
    dc.SelectObject(gdi::Pen(gdi::PS_SOLID, 0, colour));
    dc.SelectObject(gdi::Brush(colour));
    dc.Ellipse(cx - r, cy - r, cx + r, cy + r);
}

} // namespace

void CPearl::Setup(double percent, SIZE size, int schemeA, int schemeB, int hilites)
{
    m_iRadius = GetPixelsFromDiagonalPercent(percent, size);
    m_iInnerRadius = GetPixelsFromDiagonalPercent(0.9 * percent, size);
    std::copy_n(Scheme(schemeA), 3, m_crA);
    std::copy_n(Scheme(schemeB), 3, m_crB);
    // The record holds four highlights.
    m_iHilites = std::clamp(hilites, 0, PEARL_MAX_HILITES);
    const int n = m_iHilites;
    for (int i = 0; i < n; ++i) {
        m_iHiliteRadius[i] = GetPixelsFromDiagonalPercent(percent * 0.33 * (i + 1) / (n + 1), size);
        // Spaces the highlights evenly round a circle of half the radius, starting at -30 degrees:
        // three sit at -30, 90 and 210. The y offset is negated because y grows downwards in the
        // drawing.
        const double a = i * TWO_PI / n - 0.5235987755983333;
        m_iHiliteOffset[i][0] = gdi::TruncToInt(std::cos(a) * m_iRadius / 2);
        m_iHiliteOffset[i][1] = -gdi::TruncToInt(std::sin(a) * m_iRadius / 2);
    }
}

void CPearl::Draw(gdi::DC& dc, double lustre, COLORREF shadow) const
{
    // Written as a negated comparison so that a lustre that is not a number also becomes 0.
    const double t = !(lustre >= 0.0) ? 0.0 : lustre > 1.0 ? 1.0 : lustre;
    const gdi::Pen oldPen = dc.GetCurrentPen();
    const gdi::Brush oldBrush = dc.GetCurrentBrush();
    const int cx = m_iCentreX, cy = m_iCentreY;
    // The discs overlap, so the order matters: the body hides all of the shadow but a rim at the
    // lower right.
    Disc(dc, cx + 2, cy + 2, m_iRadius, ScaleColor(shadow, 0.5));
    Disc(dc, cx, cy, m_iRadius, BlendColors(t, m_crA[0], m_crB[0]));
    Disc(dc, cx, cy, m_iInnerRadius, BlendColors(t, m_crA[1], m_crB[1]));
    const COLORREF hilite = BlendColors(t, m_crA[2], m_crB[2]);
    for (int i = 0; i < std::clamp(int(m_iHilites), 0, PEARL_MAX_HILITES); ++i)
        Disc(dc, cx + m_iHiliteOffset[i][0], cy + m_iHiliteOffset[i][1], m_iHiliteRadius[i], hilite);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}
