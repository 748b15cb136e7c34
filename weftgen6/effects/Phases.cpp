/*
 * Fills the drawing with a grid of planets and shades each like a moon phase, dark field values
 * giving a new moon and bright ones a full moon. ApplyPhasesFilter has DrawPlanetStamp copy one
 * planet into every cell, then DrawPhaseShadow paints background colour over the unlit part of
 * each. Shadows must come second, since the stamp overwrites whole cells. Both passes check for a
 * stop as they go.
 */
#include "Phases.h"

#include "DrawHelpers.h"
#include "ForceField.h"
#include "Log.h"
#include "ParamChecks.h"
#include "Region.h"

#include <algorithm>
#include <cstdint>

bool PhasesParams::GoodParams()
{
    ClampParam(m_iAcross, PHASES_MIN_ACROSS, PHASES_MAX_ACROSS);
    ClampParam(m_iDiameter, PHASES_MIN_DIAMETER, PHASES_MAX_DIAMETER);
    ClampFlag(m_bTextured);
    return true;
}

void PhasesParams::AutoChoose(SIZE original)
{
    // The background is kept dark and the planet bright, because the phases show only by the
    // contrast between them.
    m_crPlanet = ScaleColor(RandomColor(), 3.0);
    m_crTexture = ScaleColor(m_crPlanet, 0.75);
    m_crBackground = ScaleColor(RandomColor(), 0.2);
    m_iAcross = RandomInt(38, PHASES_MAX_ACROSS);
    // Cells under 20 original pixels wide are too fine, so the count drops to the minimum: 700
    // pixels at 38 across gives 18.
    if (original.cx / m_iAcross < 20)
        m_iAcross = PHASES_MIN_ACROSS;
    m_iDiameter = RandomInt(PHASES_MIN_DIAMETER, PHASES_MAX_DIAMETER);
    m_bTextured = RandomBool() ? 1 : 0;
}

void DrawPlainPlanet(gdi::DC& dc, const gdi::RECT& rect, COLORREF colour)
{
    const gdi::Pen oldPen = dc.SelectObject(gdi::Pen(gdi::PS_SOLID, 1, colour));
    const gdi::Brush oldBrush = dc.SelectObject(gdi::Brush(colour));
    dc.Ellipse(rect);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

void DrawTexturedPlanet(gdi::DC& dc, const gdi::RECT& rect, const PhasesParams& params)
{
    const gdi::Region disc = gdi::Region::CreateElliptic(rect);
    // Bands and craters are centred anywhere in the bounding square and may run over the rim; the
    // clip cuts them to the disc.
    dc.SelectClipRgn(&disc);
    dc.FillSolidRect(rect, params.m_crPlanet);
    const gdi::Pen oldPen = dc.SelectObject(gdi::Pen(gdi::PS_SOLID, 1, params.m_crTexture));
    const gdi::Brush oldBrush = dc.SelectObject(gdi::Brush(params.m_crTexture));
    const int w = rect.right - rect.left;

    // Half the length and half the thickness of the bands, shared by all of them: a = 20 with a
    // divisor of 5 gives ellipses 40 by 8. The lower bound of 1 keeps them from vanishing on tiny
    // planets.
    const int a = std::max(1, RandomInt(w / 15, w / 2));
    const int b = std::max(1, a / RandomInt(5, 15));
    const int bands = RandomInt(1, 6);
    for (int i = 0; i < bands; ++i) {
        const int y = RandomInt(rect.top, rect.bottom);
        const int x = RandomInt(rect.left, rect.right);
        dc.Ellipse(x - a, y - b, x + a, y + b);
    }
    const int s = std::max(1, w / 15);
    const int craters = RandomInt(5, 20);
    for (int i = 0; i < craters; ++i) {
        const int x = RandomInt(rect.left, rect.right);
        const int y = RandomInt(rect.top, rect.bottom);
        dc.Ellipse(x - s, y - s, x + s, y + s);
    }
    // The clip would otherwise confine whatever is drawn on this context next.
    dc.SelectClipRgn(nullptr);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

// The planet is drawn once off screen and copied, so textured planets are identical in every cell.
// False means only that the stamp could not be made; a stop returns true, and the caller has to
// ask the context.
bool DrawPlanetStamp(gdi::DC& drawing, const CSquareGrid& grid, const PhasesParams& params, int r,
                     const XformContext& context)
{
    const int cw = int(grid.m_uCellWidth), ch = int(grid.m_uCellHeight);
    const std::unique_ptr<gdi::DC> stamp = gdi::DC::CreateCompatible(cw, ch);
    if (!stamp)
        return false;
    stamp->FillSolidRect(0, 0, cw, ch, params.m_crBackground);
    const gdi::RECT planet{cw / 2 - r, ch / 2 - r, cw / 2 + r, ch / 2 + r};
    if (params.m_bTextured)
        DrawTexturedPlanet(*stamp, planet, params);
    else
        DrawPlainPlanet(*stamp, planet, params.m_crPlanet);
    for (unsigned i = 0; i < grid.m_uAcross; ++i) {
        for (unsigned j = 0; j < grid.m_uDown; ++j) {
            const gdi::RECT cell = grid.GetCellRect(int(i), int(j));
            drawing.BitBlt(cell.left, cell.top, cw, ch, *stamp, 0, 0, gdi::SRCCOPY);
        }
        if (context.Stopped())
            break;
        context.Progress(10, 30, int(i * 100 / grid.m_uAcross));
    }
    return true;
}

// The shadow starts as the right half of the cell, and an ellipse of half width e moves its edge.
// With r = 40, v = 64 gives e = 20 and adds the ellipse, leaving a crescent at the left; v = 190
// also gives 20 but removes it, so light reaches 20 pixels past the centre. At 127 the straight
// edge makes a half moon.
void DrawPhaseShadow(gdi::DC& dc, const gdi::RECT& cell, unsigned v, const PhasesParams& params, int r)
{
    const int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
    gdi::Region shadow = gdi::Region::CreateRect(cx, cell.top, cell.right + 4, cell.bottom);
    if (v != 127) {
        // The extra 1 makes the ellipse wider than the planet at v = 0, so no lit sliver is left
        // at the rim.
        const int e = int(int64_t(r) * (v < 127 ? 127 - v : v - 127) / 127) + 1;
        const gdi::Region ellipse = gdi::Region::CreateElliptic(cx - e, cy - r, cx + e, cy + r);
        if (v < 127) {
            shadow.CombineRgn(shadow, ellipse, gdi::RGN_OR);
        } else {
            // A copy is needed because the next line overwrites shadow. XOR leaves the ellipse's
            // left part and the half outside it; AND with the half then drops the left part.
            const gdi::Region half = shadow;
            shadow.CombineRgn(ellipse, half, gdi::RGN_XOR);
            shadow.CombineRgn(shadow, half, gdi::RGN_AND);
        }
    }
    if (shadow.IsEmpty())
        return;
    dc.SelectClipRgn(&shadow);
    // The region reaches 4 pixels past the cell's right side, but filling only the cell keeps the
    // neighbour untouched.
    dc.FillSolidRect(cell, params.m_crBackground);
    dc.SelectClipRgn(nullptr);
}

bool ApplyPhasesFilter(const PhasesParams& record, XformContext& context)
{
    PhasesParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const SIZE size{in.Width(), in.Height()};
    context.Progress(0, 5, 100, "Pointing telescope...");
    const CHsv selection = context.selection;
    const ForceField field = CreateForceField(&in, &selection);
    if (!field)
        return false;
    context.Progress(0, 10, 100);
    gdi::DC drawing(out.Dib());
    drawing.FillSolidRect(0, 0, out.Width(), out.Height(), params.m_crBackground);
    SetStatusText("Phasing...");

    // Two grids with the same number across: G finds the point to sample in the original, D the
    // cell to paint in the drawing. One index pair must mean the same place in both.
    const CSquareGrid G(size, params.m_iAcross);
    const CSquareGrid D(SIZE{out.Width(), out.Height()}, params.m_iAcross);
    // The diameter is a percentage of the cell width: 80 percent of 50 pixels is 40, so r is 20.
    const int r = int(int64_t(params.m_iDiameter) * D.m_uCellWidth / 100) / 2;
    if (!DrawPlanetStamp(drawing, D, params, r, context)) {
        // The worker shows no box; the log shows it when the idea ends.
        TheLog().Log(1, "Could not create bitmap for Phases\n");
        SetStatusText("");
        return false;
    }
    if (!context.Stopped()) {
        SetStatusText("Fayzing...");
        const gdi::Pen oldPen = drawing.GetCurrentPen();
        const gdi::Brush oldBrush = drawing.GetCurrentBrush();
        SelectPenAndBrush(drawing, gdi::PS_SOLID, 1, params.m_crBackground, params.m_crBackground);
        for (unsigned j = 0; j < D.m_uDown; ++j) {
            for (unsigned i = 0; i < D.m_uAcross; ++i) {
                const gdi::POINT c = G.GetCellCentre(int(i), int(j));
                DrawPhaseShadow(drawing, D.GetCellRect(int(i), int(j)), GetForceFieldValue(field.get(), c.x, c.y, size),
                                params, r);
            }
            // Checked once a row; the pen and brush are still restored after the loop, and the
            // result then reports the stop.
            if (context.Stopped())
                break;
            context.Progress(35, 100, int(j * 100 / D.m_uDown));
        }
        drawing.SelectObject(oldPen);
        drawing.SelectObject(oldBrush);
    }
    SetStatusText("");
    return !context.Stopped();
}
