/*
 * Covers a plain background with concentric rings of triangles or ellipses, coloured by a force
 * field made from the input picture. The filter builds the field first, then draws ring after ring
 * outwards from the centre, handing the field to the ring routine. Positions are in drawing pixels
 * and are divided by the anti-aliasing factor only to look up the field. A stop is noticed after
 * each shape and again after each ring.
 */
#include "Haaisi.h"

#include "DrawHelpers.h"
#include "ForceField.h"

#include <algorithm>
#include <cmath>

bool HaaisiParams::GoodParams()
{
    // Only the ring count is checked. The shape needs no check, as any value other than the two
    // triangle kinds draws ellipses.
    m_iRings = std::clamp(m_iRings, int32_t(HAAISI_MIN_RINGS), int32_t(HAAISI_MAX_RINGS));
    return true;
}

void HaaisiParams::AutoChoose()
{
    m_iRings = RandomInt(HAAISI_MIN_RINGS, HAAISI_MAX_RINGS);
    // Two separate colour pairs are drawn: the background takes one half of the first, the
    // foregrounds both halves of the second.
    const bool complementBackground = RandomBool();
    COLORREF c, complement;
    RandomColorAndComplement(c, complement);
    m_crBackground = complementBackground ? complement : c;
    RandomColorAndComplement(m_crFore1, m_crFore2);
    m_iShape = RandomInt(0, 2);
}

void DrawHaaisiRing(gdi::DC& dc, gdi::POINT centre, double outer, double inner, COLORREF fore1, COLORREF fore2,
                    const uint8_t* field, SIZE originalSize, int aa, int shape, double g, const XformContext& context)
{
    using gdi::TruncToInt;
    const double mid = (outer + inner) / 2;
    double width = outer - inner;
    // As many shapes as ring widths fit round the inner edge. When the filter calls this, ring i
    // gets about 2π × i of them: 6, 12, 18.
    int count = TruncToInt(TWO_PI * inner / width);
    // The innermost ring has inner radius 0 and would get no shapes, and the step below would
    // divide by zero. The narrower width affects only ellipses; triangles use the radii directly.
    if (count == 0) {
        width = width * RandomReal(0.5, 0.9);
        count = RandomIntRange(3, 6);
    }
    const double step = TWO_PI / count;
    // Half the angle of a triangle's base. With g above 1 neighbouring bases overlap, below 1 they
    // leave gaps.
    const double half = step * g / 2;
    const double d = width * g;
    const gdi::Pen oldPen = dc.GetCurrentPen();
    const gdi::Brush oldBrush = dc.GetCurrentBrush();
    const int cx = centre.x, cy = centre.y;
    for (int k = 0; k < count; ++k) {
        const double angle = k * TWO_PI / count;
        const int x = TruncToInt(cx + mid * std::cos(angle)), y = TruncToInt(cy + mid * std::sin(angle));
        // Shapes near the corners can have their middle outside the picture; they take the field
        // value of the nearest edge pixel.
        const int sx = std::clamp(x / aa, 0, originalSize.cx - 1), sy = std::clamp(y / aa, 0, originalSize.cy - 1);
        const int v = int(GetForceFieldValue(field, sx, sy, originalSize));
        const COLORREF fill = BlendColors(v / 255.0, fore1, fore2);
        // Mirrors the fill's share, so the outline stands out most at the extremes: v = 51 gives
        // 0.2 for the fill and 0.8 here. Near 127 the two almost match.
        const COLORREF outline = BlendColors((255 - v) / 255.0, fore1, fore2);
        SelectPenAndBrush(dc, gdi::PS_SOLID, aa, outline, fill);
        if (shape == HAAISI_OUTWARD || shape == HAAISI_INWARD) {
            const double base = shape == HAAISI_OUTWARD ? inner : outer;
            const double tip = shape == HAAISI_OUTWARD ? outer : inner;
            const gdi::POINT triangle[3] = {
                {TruncToInt(cx + base * std::cos(angle - half)), TruncToInt(cy + base * std::sin(angle - half))},
                {TruncToInt(cx + base * std::cos(angle + half)), TruncToInt(cy + base * std::sin(angle + half))},
                {TruncToInt(cx + tip * std::cos(angle)), TruncToInt(cy + tip * std::sin(angle))},
            };
            dc.Polygon(triangle, 3);
        } else {
            dc.Ellipse(TruncToInt(x - d / 2), TruncToInt(y - d / 2), TruncToInt(x + d / 2), TruncToInt(y + d / 2));
        }
        if (context.Stopped())
            break;
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

bool ApplyHaaisiFilter(const HaaisiParams& params, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    const int wi = context.pdcIn->Width(), hi = context.pdcIn->Height();
    const int w = context.pdcFil->Width(), h = context.pdcFil->Height();
    // Whole-number division, so the drawing is expected to be an exact multiple of the input's
    // size.
    const int AA = w / wi;
    // Drawn once, so that all rings share the same overlap.
    const double g = RandomReal(0.95, 1.5);
    context.Progress(0, 5, 100, "How alien...");
    // A copy, because the call below gets a pointer to it and the context's own selection should
    // stay as it is.
    CHsv selection = context.selection;
    const ForceField field = CreateForceField(context.pdcIn, &selection);
    // Tested before the background is painted, so a failure here leaves the drawing untouched.
    if (!field)
        return false;
    context.Progress(0, 5, 100);

    gdi::DC dc(context.pdcFil->Dib());
    dc.FillSolidRect(0, 0, w, h, params.m_crBackground);
    const gdi::Pen oldPen = dc.GetCurrentPen();
    const gdi::Brush oldBrush = dc.GetCurrentBrush();
    // Half the diagonal: 800 by 600 gives 500, and with 10 rings each is 50 wide.
    const double R = std::sqrt(double(w) * w / 4 + double(h) * h / 4);
    const gdi::POINT centre{w / 2, h / 2};
    SetStatusText("Light years from here...");
    const int n = std::clamp(int(params.m_iRings), HAAISI_MIN_RINGS, HAAISI_MAX_RINGS);
    // The extra ring i = n begins at the corner distance. With g above 1 its ellipses are wider
    // than the ring and reach back inside.
    for (int i = 0; i <= n; ++i) {
        DrawHaaisiRing(dc, centre, (i + 1) * R / n, i * R / n, params.m_crFore1, params.m_crFore2, field.get(),
                       SIZE{wi, hi}, AA, params.m_iShape, g, context);
        context.Progress(10, 100, i * 100 / (n - 1));
        if (context.Stopped())
            break;
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    SetStatusText("");
    // A stopped target is not a finished idea.
    return !context.Stopped();
}
