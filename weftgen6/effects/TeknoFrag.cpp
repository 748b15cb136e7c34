/*
 * Covers a background with randomly placed triangles, drawn one over another. Each triangle starts
 * as three jittered copies of one picture point, takes its two colours from the record or from the
 * picture under its corners, and is then scaled to the drawing. A coin toss paints it flat with an
 * outline or hands it to the gradient routine. Pen and brush are put back after every triangle.
 */
#include "TeknoFrag.h"

#include "DrawHelpers.h"
#include "ParamChecks.h"
#include "Region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

bool TeknoFragParams::GoodParams()
{
    ClampFlag(m_bColor1Solid);
    ClampFlag(m_bColor2Solid);
    ClampParam(m_iCount, TEKNO_MIN_COUNT, TEKNO_MAX_COUNT);
    ClampParam(m_dSize, TEKNO_MIN_SIZE, TEKNO_MAX_SIZE);
    return true;
}

void TeknoFragParams::AutoChoose()
{
    m_dSize = RandomReal(TEKNO_MIN_SIZE, TEKNO_MAX_SIZE);
    m_iCount = m_dSize < TEKNO_MAX_SIZE / 2 ? RandomInt(850, TEKNO_MAX_COUNT) : RandomInt(TEKNO_MIN_COUNT, TEKNO_MAX_COUNT);
    RandomColorAndComplement(m_crColor2, m_crColor1);
    m_crColor2 = ScaleColor(m_crColor2, 2.0);
    m_crColor1 = ScaleColor(m_crColor1, 3.0);
    // The second draw happens only when the first fails: about three quarters of records sample
    // both colours, and roughly one in fifteen uses two solid ones.
    if (RandomInt(0, 100) < 75) {
        m_bColor1Solid = 0;
        m_bColor2Solid = 0;
    } else if (RandomInt(0, 100) < 75) {
        m_bColor1Solid = 0;
        m_bColor2Solid = RandomBool() ? 1 : 0;
    } else {
        m_bColor1Solid = 1;
        m_bColor2Solid = 1;
    }
    m_Background.AutoChoose(0.5, 85, 50);
}

// Paints shrinking discs round q[0], clipped to the triangle; each covers the middle of the one
// before, leaving rings of changing colour. The outline comes last.
void DrawGradientTriangle(gdi::DC& drawing, const gdi::POINT q[3], COLORREF fill, COLORREF edge, int aa)
{
    auto near = [aa](gdi::POINT a, gdi::POINT b) {
        return std::abs(int64_t(a.x) - b.x) < 4 * aa && std::abs(int64_t(a.y) - b.y) < 4 * aa;
    };
    // Returns before the clip, pen or brush is touched. With aa 2, corners less than 8 pixels
    // apart on both axes count as near.
    if (near(q[0], q[1]) || near(q[0], q[2]))
        return;
    auto square = [](gdi::POINT a, gdi::POINT b) {
        const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
        return dx * dx + dy * dy;
    };
    // Reaches past the farther of the other two corners, so the first disc covers the whole
    // triangle: sides of 50 and 10 give 51.
    const int R = gdi::TruncToInt(std::sqrt(std::max(square(q[0], q[1]), square(q[0], q[2])))) + 1;
    const gdi::Region region = gdi::Region::CreatePolygon(q, 3, gdi::ALTERNATE);
    drawing.SelectClipRgn(&region);
    // Without a pen the discs get no borders between the rings.
    drawing.SelectObject(gdi::StockPen(gdi::NULL_PEN));
    // Largest first, or the small discs would be hidden. The blend ratio starts at 1 and falls
    // towards q[0].
    for (int s = R; s > 2; s -= 3 * aa) {
        drawing.SelectObject(gdi::Brush(BlendColors(double(s) / R, fill, edge)));
        drawing.Ellipse(q[0].x - s, q[0].y - s, q[0].x + s, q[0].y + s);
    }
    // The clip must go before the outline, whose outer half lies beyond the region, and before the
    // next triangle.
    drawing.SelectClipRgn(nullptr);
    drawing.SelectObject(gdi::Pen(gdi::PS_SOLID, gdi::TruncToInt(1.5 * aa), fill));
    drawing.SelectObject(gdi::StockBrush(gdi::HOLLOW_BRUSH));
    drawing.Polygon(q, 3);
}

bool ApplyTeknoFragFilter(const TeknoFragParams& record, XformContext& context)
{
    TeknoFragParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    const int W = in.Width(), H = in.Height();
    const SIZE size{W, H};
    const int aa = context.GetAntiAliasLevel();
    gdi::DC drawing(context.pdcFil->Dib());
    const gdi::DC original(in.Dib());

    context.Progress(0, 5, 100, "Constructing...");
    context.Progress(0, 10, 100, "Preparing the hammer...");
    DrawBackgroundOrImage(drawing, original, params.m_Background, context.abort);
    SetStatusText("Deconstructing...");
    const int spread = GetPixelsFromDiagonalPercent(params.m_dSize, size) / 2;
    const gdi::Pen oldPen = drawing.GetCurrentPen();
    const gdi::Brush oldBrush = drawing.GetCurrentBrush();
    for (int i = 0; i < params.m_iCount; ++i) {
        context.Progress(10, 100, int(int64_t(i) * 100 / params.m_iCount));
        if (context.Stopped())
            break;
        const int cx = RandomInt(0, W - 1);
        const int cy = RandomInt(0, H - 1);
        gdi::POINT corners[3], q[3];
        // Corners stay in picture pixels, because the colours below are read from the original at
        // these positions; only q is in drawing pixels.
        for (gdi::POINT& corner : corners) {
            corner = {cx, cy};
            JitterPointWithin(corner, spread, size);
        }
        ScalePoints(q, corners, 3, aa);
        const COLORREF first = params.m_bColor1Solid ? params.m_crColor1 : original.GetPixel(corners[0].x, corners[0].y);
        const COLORREF second = params.m_bColor2Solid ? params.m_crColor2 : original.GetPixel(corners[1].x, corners[1].y);
        const bool firstFills = RandomBool();
        const COLORREF fill = firstFills ? first : second, edge = firstFills ? second : first;
        if (RandomInt(0, 1) == 1) {
            SelectPenAndBrush(drawing, gdi::PS_SOLID, gdi::TruncToInt(1.5 * aa), edge, fill);
            drawing.Polygon(q, 3);
        } else {
            DrawGradientTriangle(drawing, q, fill, edge, aa);
        }
        // Both branches leave their own objects selected. Restoring here means a stop at the top
        // of the loop also ends with the old ones in place.
        drawing.SelectObject(oldPen);
        drawing.SelectObject(oldBrush);
    }
    SetStatusText("");
    return !context.Stopped();
}
