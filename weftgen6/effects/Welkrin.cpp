/*
 * Paints an abstract from random scratches and signs, both steered by a force field made from the
 * picture. ApplyWelkrinFilter fills the canvas, covers it with quadrilaterals shaded by the field,
 * then sets signs where the field exceeds a threshold. Positions are drawn in picture pixels,
 * which the field is read in, and multiplied by the antialias level for drawing. The random draws
 * share one sequence, so reordering them changes the result.
 */
#include "Welkrin.h"

#include "DrawHelpers.h"
#include "ForceField.h"
#include "ParamChecks.h"

#include <algorithm>
#include <cstdint>

bool WelkrinParams::GoodParams()
{
    // The count is unsigned, so only its upper end needs a limit; 0 is valid and leaves the canvas
    // without signs.
    m_uSigns = std::min(m_uSigns, WELKRIN_MAX_SIGNS);
    m_uAreaPercent = std::clamp(m_uAreaPercent, WELKRIN_MIN_AREA, WELKRIN_MAX_AREA);
    return true;
}

// Besides its own record this changes the caller's selection, from which the force field is later
// made. About one time in ten the three colours are random; otherwise black signs stand on two
// greys, the first darker than the second.
void WelkrinParams::AutoChoose(CHsv& selection)
{
    selection.SetSmoothing(RandomIntRange(0, 8));
    selection.SetInvert(RandomBool());
    m_uAreaPercent = uint32_t(RandomIntRange(5, 50));
    if (RandomIntRange(0, 100) <= 10) {
        m_crSign = RandomColor();
        m_crColor1 = RandomColor();
        m_crColor2 = RandomColor();
    } else {
        m_crSign = RGB(0, 0, 0);
        const int a = RandomIntRange(110, 140);
        const int b = RandomIntRange(150, 200);
        m_crColor1 = RGB(a, a, a);
        m_crColor2 = RGB(b, b, b);
    }
    m_uSigns = uint32_t(RandomInt(0, 200));
}

namespace {

// (x + RandomInt(−d, d), y + RandomInt(−d, d)), x drawn first.
gdi::POINT Around(int x, int y, int d)
{
    const int dx = RandomInt(-d, d);
    const int dy = RandomInt(-d, d);
    return {x + dx, y + dy};
}

// Draws one line across the sign's middle, half the time with a small ellipse at the centre. It
// leaves the current position at the line's end, and the bent stroke in DrawWelkrinSign goes on
// from there.
void DrawStroke(gdi::DC& dc, int x, int y, int z)
{
    const int d = z / 2;
    const gdi::POINT from = Around(x, y, d);
    dc.MoveTo(from.x, from.y);
    if (RandomBool()) {
        const int rx = RandomInt(z / 20, z / 6) / 2;
        const int ry = RandomInt(z / 20, z / 6) / 2;
        // The line begun above continues after this call, which relies on Ellipse leaving the
        // current position alone, as in GDI.
        dc.Ellipse(x - rx, y - ry, x + rx, y + ry);
    }
    const gdi::POINT to = Around(x, y, d);
    dc.LineTo(to.x, to.y);
}

} // namespace

void DrawWelkrinSign(gdi::DC& dc, int x, int y, int z)
{
    const int kind = RandomIntRange(1, 3);
    if (kind == 1) {
        DrawStroke(dc, x, y, z);
    } else if (kind == 2) {
        DrawStroke(dc, x, y, z);
        const gdi::POINT to = Around(x, y, z / 2);
        dc.LineTo(to.x, to.y);
    } else {
        const int h = z / 2;
        gdi::POINT p = Around(x, y, h);
        dc.MoveTo(p.x, p.y);
        const int k = RandomInt(3, 6);
        for (int i = 0; i < k; ++i) {
            p = Around(x, y, h);
            dc.LineTo(p.x, p.y);
        }
        // The head is a triangle with one corner on the zigzag's last point, so it stays attached;
        // the other two fall at random within z / 5 of it.
        const int m = z / 5;
        const gdi::POINT b = Around(p.x, p.y, m);
        const gdi::POINT c = Around(p.x, p.y, m);
        const gdi::POINT head[3] = {p, b, c};
        dc.Polygon(head, 3);
    }
}

bool ApplyWelkrinFilter(const WelkrinParams& record, XformContext& context)
{
    // The caller's record is const, so the limits are applied to a copy.
    WelkrinParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int W = in.Width(), H = in.Height();
    const SIZE size{W, H};
    const int Wd = out.Width(), Hd = out.Height();
    const int aa = context.GetAntiAliasLevel();

    context.Progress(0, 5, 100, "Abstract signs...");
    const CHsv selection = context.selection;
    const ForceField field = CreateForceField(&in, &selection);
    if (!field)
        return false;
    context.Progress(0, 10, 100, "Small scratches...");
    gdi::DC drawing(out.Dib());
    drawing.FillSolidRect(0, 0, Wd, Hd, params.m_crColor1);
    const gdi::Pen oldPen = drawing.GetCurrentPen();
    const gdi::Brush oldBrush = drawing.GetCurrentBrush();

    // Corners are kept in 32 bits: a wide drawing's scratches must not wrap.
    const int s = Wd / 60;
    // The count follows the drawing's shape: 1200 by 900 gives s = 20, 45 rows and 45 * 60 * 3 =
    // 8100 scratches. A drawing over 60 times as wide as high gives none, and the loop with its
    // division by count is skipped.
    const int rows = int(int64_t(Hd) * 60 / Wd);
    const int count = rows * 60 * 3;
    context.Progress(5, 80, 0, "Zen calligraphy...");
    for (int i = 0; i < count; ++i) {
        const int x = RandomIntRange(0, W - 1);
        const int y = RandomIntRange(0, H - 1);
        const unsigned v = GetForceFieldValue(field.get(), x, y, size);
        const COLORREF c = BlendColors(v / 255.0, params.m_crColor1, params.m_crColor2);
        SelectPenAndBrush(drawing, gdi::PS_SOLID, aa, c, c);
        const int X = x * aa, Y = y * aa, d = s / 2;
        int r[8];
        for (int& ri : r)
            ri = RandomIntRange(d, s);
        // The corners go round the centre, one in each quadrant and between d and s away on both
        // axes, so the outline does not cross itself.
        const gdi::POINT quad[4] = {{X - r[0], Y - r[1]}, {X + r[2], Y - r[3]}, {X + r[4], Y + r[5]}, {X - r[6], Y + r[7]}};
        drawing.Polygon(quad, 4);
        if (context.Stopped())
            break;
        context.Progress(5, 80, int(int64_t(i) * 100 / count));
    }
    context.Progress(80, 100, 0, "Frenetic rhythm...");

    const int wanted = int(params.m_uSigns);
    if (wanted > 0 && !context.Stopped()) {
        const int threshold = GetAutoThresholdLevel(int(params.m_uAreaPercent), field.get(), size);
        SelectPenAndBrush(drawing, gdi::PS_SOLID, aa, params.m_crSign, params.m_crSign);
        // The size comes from the enlarged drawing, so signs keep their proportion to the picture
        // at every antialias level.
        const int z = GetPixelsFromDiagonalPercent(5, SIZE{Wd, Hd});
        int drawn = 0;
        // The limit on tries ends the search when few places qualify, so fewer signs than wanted
        // may appear. With 100 wanted and 5 percent of the area open, 1000 tries find about 50.
        for (int tries = 0; drawn < wanted && tries < 10 * wanted; ++tries) {
            const int x = RandomIntRange(0, W - 1);
            const int y = RandomIntRange(0, H - 1);
            if (int(GetForceFieldValue(field.get(), x, y, size)) > threshold) {
                DrawWelkrinSign(drawing, x * aa, y * aa, z);
                ++drawn;
            }
            if (context.Stopped())
                break;
            context.Progress(80, 100, drawn * 100 / wanted);
        }
    }
    drawing.SelectObject(oldPen);
    drawing.SelectObject(oldBrush);
    SetStatusText("");
    return !context.Stopped();
}
