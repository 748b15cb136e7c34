/*
 * Turns the picture into a grey, worn film frame. The apply function makes a force field from the
 * original, prints it straight into the drawing's pixels and then works over it with GDI: the
 * optional sprocket bands, then dirt, then scratches. The bands come first because they narrow the
 * x range in which dirt and scratches are placed. Sizes follow the drawing's width or the
 * anti-alias level, and the pen and brush found at the start are selected again at the end.
 */
#include "OldFilm.h"

#include "DrawHelpers.h"
#include "ForceField.h"
#include "ParamChecks.h"

#include <cstring>

bool OldFilmParams::GoodParams()
{
    ClampParam(m_iDirt, 0, OLDFILM_MAX_DIRT);
    ClampParam(m_iScratches, 0, OLDFILM_MAX_SCRATCHES);
    return true;
}

void OldFilmParams::AutoChoose()
{
    m_iDirt = RandomInt(75, OLDFILM_MAX_DIRT);
    m_bSprockets = RandomBool() ? 1 : 0;
    m_bProcessingErrors = RandomBool() ? 1 : 0;
    // Scratches are left out only when there are no sprockets and the draw is 95 or more.
    if (!m_bSprockets && RandomInt(0, 100) > 94)
        m_iScratches = 0;
    else
        m_iScratches = RandomInt(20, OLDFILM_MAX_SCRATCHES);
}

void DrawSprocketHoles(gdi::DC& dc, int band, int drawingWidth, int drawingHeight)
{
    // A band of 60 gives holes 20 high, 10 apart and inset by 12. Both fallbacks leave at least 2,
    // so the divisor h + gap is never zero.
    int h = band / 3;
    if (h < 3)
        h = 2;
    const int inset = band / 5;
    int gap = h / 2;
    if (gap < 3)
        gap = 2;
    // The extra row fills the remainder: height 100 with a step of 30 gives 4 holes, at 5, 35, 65
    // and 95, the last cut by the edge.
    const int rows = drawingHeight / (h + gap) + 1;
    const int corner = band / 5;
    int y = gap / 2;
    for (int i = 0; i < rows; ++i, y += h + gap) {
        dc.RoundRect(inset, y, band - inset, y + h, corner, corner);
        dc.RoundRect(drawingWidth - band + inset, y, drawingWidth - inset, y + h, corner, corner);
    }
}

void DrawFilmScratches(gdi::DC& dc, SIZE drawingSize, int count, int xFrom, int xTo, int aa)
{
    const int spread = (xTo - xFrom + 1) / 40;
    const gdi::Pen oldPen = dc.SelectObject(gdi::Pen(gdi::PS_SOLID, aa, 0));
    const gdi::Brush oldBrush = dc.SelectObject(gdi::Brush(0));
    for (int i = 0; i < count; ++i) {
        const int x = RandomInt(xFrom, xTo);
        // Ends may lie 10 pixels outside, so that a scratch can run off the picture.
        const int y1 = RandomInt(-10, drawingSize.cy + 10);
        const int y2 = RandomInt(-10, drawingSize.cy + 10);
        dc.MoveTo(x, y1);
        dc.LineTo(x, y2);
        const int dots = RandomInt(0, 10);
        for (int d = 0; d < dots; ++d) {
            const int px = RandomInt(x - spread, x + spread);
            const int py = RandomInt(y1 - spread, y2 + spread);
            if (aa < 2)
                dc.SetPixelV(px, py, 0);
            else
                dc.Ellipse(px, py, px + aa, py + aa);
        }
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

namespace {

// Each field value as an aa × aa grey block. False when stopped.
bool PrintField(CDADC& out, const uint8_t* field, SIZE size, int aa, const XformContext& context)
{
    for (int y = 0; y < size.cy; ++y) {
        const uint8_t* values = field + size_t(y) * size_t(size.cx);
        uint8_t* first = out.Bits() + size_t(out.Height() - 1 - y * aa) * size_t(out.RowBytes());
        uint8_t* p = first;
        for (int x = 0; x < size.cx; ++x)
            for (int k = 0; k < aa; ++k, p += 3)
                p[0] = p[1] = p[2] = values[x];
        for (int k = 1; k < aa; ++k)
            std::memcpy(first - size_t(k) * size_t(out.RowBytes()), first, size_t(size.cx) * size_t(aa) * 3);
        context.Progress(10, 70, int(int64_t(y) * 100 / size.cy));
        if (context.Stopped())
            return false;
    }
    return true;
}

// The grey RGB(g, g, g).
COLORREF Grey(int g)
{
    return RGB(g, g, g);
}

} // namespace

bool ApplyOldFilmFilter(const OldFilmParams& record, XformContext& context)
{
    OldFilmParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int aa = context.GetAntiAliasLevel();
    const int Wd = out.Width(), Hd = out.Height();
    const SIZE size{in.Width(), in.Height()};

    context.Progress(0, 5, 100, "Filming...");
    // A copy, so the random changes do not touch the context's selection.
    CHsv selection = context.selection;
    if (params.m_bProcessingErrors) {
        selection.Randomise(50, false);
        selection.SetSmoothing(RandomInt(0, 2));
    }
    const ForceField field = CreateForceField(&in, &selection);
    if (!field)
        return false;
    context.Progress(0, 5, 100);
    SetStatusText("Developing...");
    PrintField(out, field.get(), size, aa, context);

    gdi::DC drawing(out.Dib());
    // Taken before the first SelectPenAndBrush, which replaces both.
    const gdi::Pen oldPen = drawing.GetCurrentPen();
    const gdi::Brush oldBrush = drawing.GetCurrentBrush();
    const int band = Wd / 10;
    int xFrom = 0, xTo = Wd;
    if (params.m_bSprockets) {
        const bool white = RandomBool();
        const COLORREF bandColour = white ? 0xFFFFFF : 0, holeColour = white ? 0 : 0xFFFFFF;
        drawing.FillSolidRect(gdi::RECT{0, 0, band, Hd}, bandColour);
        drawing.FillSolidRect(gdi::RECT{Wd - band, 0, Wd, Hd}, bandColour);
        SelectPenAndBrush(drawing, gdi::PS_SOLID, 1, holeColour, holeColour);
        DrawSprocketHoles(drawing, band, Wd, Hd);
        xFrom = band;
        xTo = Wd - band;
    }

    SelectPenAndBrush(drawing, gdi::PS_SOLID, aa, 0, 0);
    const int count = 4 * params.m_iDirt;
    // At a width of 3100 specks get a radius of 2 to 6, hairs and arcs a pen of 5 to 10.
    const int s1 = Wd / 1550, s2 = Wd / 500, w1 = Wd / 550, w2 = Wd / 300;
    // Kept from round to round: a speck is outlined with the width of the last hair or arc, or
    // with aa until there has been one.
    int penWidth = aa;
    for (int k = 0; k < count; ++k) {
        const int x = RandomInt(xFrom, xTo);
        const int y = RandomInt(0, Hd - 1);
        const int r = RandomInt(0, 100);
        if (r < 96) {
            if (RandomInt(0, 100) < 61) {
                const int s = RandomInt(s1, s2);
                const int g = RandomInt(16, 128);
                SelectPenAndBrush(drawing, gdi::PS_SOLID, penWidth, Grey(g), Grey(g));
                drawing.Ellipse(x - s, y - s, x + s, y + s);
            } else {
                penWidth = RandomInt(w1, w2);
                const int g = RandomInt(16, 128);
                const int ex = x + RandomInt(-8 * aa, 8 * aa);
                const int ey = y + RandomInt(-8 * aa, 8 * aa);
                SelectPenAndBrush(drawing, gdi::PS_SOLID, penWidth, Grey(g), 0);
                drawing.MoveTo(x, y);
                drawing.LineTo(ex, ey);
            }
        } else {
            // a and c are the width and height of the arc's box. Arc cuts the ellipse along the
            // lines from its centre to the two random points, so these need not lie on the curve.
            const int a = RandomInt(4 * aa, 30 * aa);
            const int c = RandomInt(4 * aa, 30 * aa);
            const int sx = x + RandomInt(-a, a);
            const int sy = y + RandomInt(-a, a);
            const int ex = x + RandomInt(-a, a);
            const int ey = y + RandomInt(-a, a);
            const int g = RandomInt(16, 64);
            penWidth = RandomInt(w1, w2);
            SelectPenAndBrush(drawing, gdi::PS_SOLID, penWidth, Grey(g), 0);
            drawing.Arc(x - a / 2, y - c / 2, x + a / 2, y + c / 2, sx, sy, ex, ey);
        }
        context.Progress(75, 100, int(int64_t(k) * 100 / count));
        // Breaks instead of returning, so that the old pen and brush are still selected again
        // below.
        if (context.Stopped())
            break;
    }
    if (params.m_iScratches > 0)
        DrawFilmScratches(drawing, SIZE{Wd, Hd}, params.m_iScratches, xFrom, xTo, aa);
    drawing.SelectObject(oldPen);
    drawing.SelectObject(oldBrush);
    SetStatusText("");
    return !context.Stopped();
}
