/*
 * Samples the force field once per diamond and paints two overlapping layers in the colours that
 * value blends. Once GoodParams or AutoChoose has set the parameters, ApplyBanyaFilter builds the
 * field, fills the drawing with one colour, lays a diamond in each grid cell and then one on each
 * grid corner, with InnerShape on top. The order matters, since the second layer covers the gaps
 * left between the first layer's diamonds. Shapes are placed in drawing pixels but the field is
 * read in original pixels, and the anti-alias level converts between them.
 */
#include "Banya.h"

#include "DrawHelpers.h"
#include "ForceField.h"

#include <algorithm>
#include <cmath>

bool BanyaParams::GoodParams()
{
    // The dialog keeps the count within its slider; a count of none would
    // leave no cell to draw.
    m_iSquaresAcross = std::clamp(m_iSquaresAcross, int32_t(BANYA_MIN_SQUARES), int32_t(BANYA_MAX_SQUARES));
    // Shape and size come only from the wizard, within these.
    m_iShapeKind = std::clamp(m_iShapeKind, int32_t(1), int32_t(3));
    // Clamping alone would let a NaN through, because comparisons with it are false, so a value
    // that is not finite becomes 0.5.
    m_dShapeSize = std::isfinite(m_dShapeSize) ? std::clamp(m_dShapeSize, 0.4, 0.8) : 0.5;
    return true;
}

void BanyaParams::AutoChoose(SIZE originalSize)
{
    m_iShapeKind = RandomInt(1, 3);
    m_dShapeSize = RandomReal(0.4, 0.8);
    m_crBackground = RandomColor();
    m_crShape = RandomColor();
    m_crOdd = RandomColor();
    m_crEven = RandomColor();
    // Redraws until a square spans at least 10 original pixels: a width of 320 accepts 32 squares
    // (320 / 32 = 10) but not 33 (9). A picture under 100 pixels wide can never pass, so the
    // hundredth draw is kept.
    for (int draws = 1;; ++draws) {
        m_iSquaresAcross = RandomInt(BANYA_MIN_SQUARES, BANYA_MAX_SQUARES);
        if (originalSize.cx / m_iSquaresAcross >= 10 || draws >= 100)
            break;
    }
    m_iWizardChooses = 1;
}

namespace {

using gdi::POINT;

// The field's value at (x, y) of the original as a fraction.
double FieldAt(const uint8_t* field, int64_t x, int64_t y, SIZE size)
{
    const int cx = int(std::clamp<int64_t>(x, 0, size.cx - 1)), cy = int(std::clamp<int64_t>(y, 0, size.cy - 1));
    return GetForceFieldValue(field, cx, cy, size) / 255.0;
}

void Diamond(gdi::DC& dc, const POINT (&corners)[4], COLORREF colour)
{
    SelectPenAndBrush(dc, gdi::PS_NULL, 1, colour, colour);
    dc.Polygon(corners, 4);
}

// The inner shape of a second-layer diamond: an ellipse round its centre,
// or the square through its edge midpoints.
void InnerShape(gdi::DC& dc, const POINT (&d)[4], const BanyaParams& p, COLORREF colour)
{
    SelectPenAndBrush(dc, gdi::PS_NULL, 1, colour, colour);
    if (p.m_iShapeKind == 2) {
        int minX = d[0].x, maxX = d[0].x, minY = d[0].y, maxY = d[0].y;
        int64_t sx = 0, sy = 0;
        for (const POINT& c : d) {
            minX = std::min(minX, c.x);
            maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y);
            maxY = std::max(maxY, c.y);
            sx += c.x;
            sy += c.y;
        }
        const int cx = int(sx / 4), cy = int(sy / 4);
        // The factor turns the full extent into a radius: 200 pixels at size 0.5 give 200 × 0.5 ×
        // 0.4 = 40. Even size 0.8 gives 0.32 of the extent, which keeps the ellipse inside the
        // diamond.
        const int rx = gdi::TruncToInt((maxX - minX) * p.m_dShapeSize * 0.4);
        const int ry = gdi::TruncToInt((maxY - minY) * p.m_dShapeSize * 0.4);
        dc.Ellipse(cx - rx, cy - ry, cx + rx, cy + ry);
        return;
    }
    POINT mid[4];
    for (int k = 0; k < 4; ++k) {
        const POINT& a = d[k];
        const POINT& b = d[(k + 1) % 4];
        mid[k] = {int((int64_t(a.x) + b.x) / 2), int((int64_t(a.y) + b.y) / 2)};
    }
    dc.Polygon(mid, 4);
}

} // namespace

bool ApplyBanyaFilter(const BanyaParams& p, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    const int W = context.pdcIn->Width(), H = context.pdcIn->Height();
    const int Wd = context.pdcFil->Width(), Hd = context.pdcFil->Height();
    const int A = context.GetAntiAliasLevel();
    const int n = std::clamp(int(p.m_iSquaresAcross), BANYA_MIN_SQUARES, BANYA_MAX_SQUARES);
    // Rows follow the picture's proportions, so cells come out nearly square: 10 across on 1000 ×
    // 600 gives 6 rows.
    const int r = std::max(3, int(int64_t(n) * H / W));
    const SIZE size{W, H};

    context.Progress(0, 5, 100, "Preparing paper...");
    CHsv selection = context.selection;
    const ForceField field = CreateForceField(context.pdcIn, &selection);
    if (!field)
        return false;
    context.Progress(0, 20, 100);

    const int cw = Wd / n, ch = Hd / r;
    gdi::DC dc(context.pdcFil->Dib());
    const gdi::Pen oldPen = dc.GetCurrentPen();
    const gdi::Brush oldBrush = dc.GetCurrentBrush();
    const COLORREF complement = ComplementaryColor(p.m_crBackground);

    SetStatusText("Preparing Glue...");
    dc.FillSolidRect(0, 0, Wd, Hd, BlendColors(0.5, p.m_crBackground, complement));

    SetStatusText("Sticky bits...");
    for (int i = 0; i < n; ++i) {
        // Multiplying before dividing spreads the rounding remainder over the columns and ends the
        // last one exactly at Wd, where steps of cw could fall short.
        const int left = int(int64_t(i) * Wd / n), right = int(int64_t(i + 1) * Wd / n);
        for (int j = 0; j < r; ++j) {
            const int top = int(int64_t(j) * Hd / r), bottom = int(int64_t(j + 1) * Hd / r);
            const int cy = top + ch / 2, cx = left - 1 + cw / 2;
            const POINT d[4] = {{left - 1, cy}, {cx, cy - ch / 2 - 1}, {right + 1, cy}, {cx, bottom + 1}};
            // Half a cell is cw / 2 drawing pixels, and dividing by A as well makes it original
            // pixels. With W = 1000, A = 2 and n = 10, cw is 200 and column 3 samples at 300 + 50
            // = 350.
            const double t = FieldAt(field.get(), int64_t(W) * i / n + cw / (2 * A), int64_t(H) * j / r + ch / (2 * A),
                                     size);
            Diamond(dc, d, BlendColors(t, p.m_crBackground, complement));
        }
        context.Progress(20, 50, i * 100 / n);
    }

    SetStatusText("Crayon...");
    // There is one more corner than cells in both directions, hence the inclusive bounds.
    for (int i = 0; i <= n; ++i) {
        const int xc = int(int64_t(i) * Wd / n);
        for (int j = 0; j <= r; ++j) {
            const int yc = int(int64_t(j) * Hd / r);
            const POINT d[4] = {{xc - cw / 2, yc}, {xc, yc - ch / 2}, {xc + cw / 2, yc}, {xc, yc + ch / 2}};
            // Dividing by n + 1 keeps the last corner's sample inside the picture: for W = 1000
            // and n = 10 it is 909 + 50 = 959.
            const double t = FieldAt(field.get(), int64_t(W) * i / (n + 1) + cw / (2 * A),
                                     int64_t(H) * j / (r + 1) + ch / (2 * A), size);
            const bool even = (i + j) % 2 == 0;
            Diamond(dc, d, even ? BlendColors(t, p.m_crEven, p.m_crOdd) : BlendColors(t, p.m_crOdd, p.m_crEven));
            InnerShape(dc, d, p, BlendColors(t, p.m_crShape, p.m_crBackground));
        }
        context.Progress(50, 100, i * 100 / n);
        // Leaving the loop instead of returning lets the old pen and brush go back into the
        // context first.
        if (context.Stopped())
            break;
    }

    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    context.Progress(0, 100, 101, "");
    return !context.Stopped();
}
