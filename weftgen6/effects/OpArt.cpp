/*
 * Covers the drawing with a grid of cells and draws one shape in each, its angle, size or
 * proportions set by the force field at the cell's centre. ApplyOpArtFilter makes the field from
 * the original, lays the ground, then walks the columns, handing cell size, centre and field value
 * to one of four shape makers. Cells are measured in drawing pixels, so centres are divided by the
 * anti-alias level before the field is read.
 */
#include "OpArt.h"

#include "DrawHelpers.h"
#include "ForceField.h"
#include "Geometry.h"

#include <algorithm>
#include <cmath>

bool OpArtParams::GoodParams(SIZE original)
{
    m_iSquaresAcross = std::clamp(m_iSquaresAcross, int32_t(OPART_MIN_SQUARES), int32_t(OPART_MAX_SQUARES));
    // Stops at one original pixel per square, or at a single square: an original 20 pixels wide
    // brings 32 down to 20, below the usual minimum.
    while (m_iSquaresAcross > 1 && original.cx / m_iSquaresAcross < 1)
        --m_iSquaresAcross;
    return true;
}

void OpArtParams::AutoChoose(SIZE original)
{
    m_iWizardChooses = 1;
    m_bOutlineOnly = RandomInt(0, 100) < 81 ? 0 : 1;
    // Redraws until a square covers at least 8 original pixels. An original less than 96 wide
    // cannot meet that even with 12 squares, so the last draw stands.
    for (int k = 0; k < 100; ++k) {
        m_iSquaresAcross = RandomInt(12, 64);
        if (original.cx / m_iSquaresAcross > 7)
            break;
    }
    const int r = RandomInt(0, 100);
    m_iGeometry = r < 5 ? OPART_ROTATION : r < 10 ? OPART_SIZE : r < 15 ? OPART_ROTATION_SIZE : OPART_STRETCH;
    m_crLine = RandomColor();
    m_Background.AutoChoose(1.0, 0, 0);
    if (!m_Background.m_bUseOriginal)
        RandomColorAndComplement(m_crLine, m_Background.m_crColor1);
}

namespace {

double Turn(int v)
{
    return v * HALF_PI / 255;
}

// The half side h is turned about the origin and only then moved to (cx, cy), so the square spins
// on its own centre. The corners run round the edge in order, as Polygon needs.
void TurnedSquare(gdi::POINT corners[4], int h, int cx, int cy, int v)
{
    const CMatrix turn = RotationMatrix(Turn(v), 2);
    const double d = h;
    const CVec square[4] = {{-d, -d, 0}, {d, -d, 0}, {d, d, 0}, {-d, d, 0}};
    for (int k = 0; k < 4; ++k) {
        const CVec p = TransformPoint(turn, square[k]);
        corners[k] = {gdi::TruncToInt(p.x + cx), gdi::TruncToInt(p.y + cy)};
    }
}

} // namespace

void MakeRotatedSquare(gdi::POINT corners[4], int c, int cx, int cy, int v)
{
    // The half diagonal is 0.45 of the cell, so the square fits at any angle: c = 40 gives h = 12
    // and corners about 17 from the centre.
    int h = gdi::TruncToInt(c * 0.9 / (2 * std::sqrt(2.0)));
    if (h < 1)
        h += 2;
    TurnedSquare(corners, h, cx, cy, v);
}

gdi::RECT MakeSizedSquare(int c, int cx, int cy, int v)
{
    const int h = std::max(1, v * c / 600);
    return {cx - h, cy - h, cx + h, cy + h};
}

void MakeRotatedSizedSquare(gdi::POINT corners[4], int c, int cx, int cy, int v)
{
    // At v = 255 the half diagonal is about half the cell. With c = 40 the full half side is 14,
    // and v = 128 gives 7 at about 45 degrees.
    int h = gdi::TruncToInt(c / 4.0 * std::sqrt(2.0)) * v / 255;
    if (h < 1)
        h += 1;
    TurnedSquare(corners, h, cx, cy, v);
}

gdi::RECT MakeStretchedRect(int c, int cx, int cy, int v)
{
    // The half diagonal r stays fixed while v shares it between width and height: 0 gives a thin
    // upright bar, 255 a flat one, and the middle a near square.
    const int r = gdi::TruncToInt(c / 2.0 * std::sqrt(2.0));
    const int dx = gdi::TruncToInt(std::sin(Turn(v)) * r), dy = gdi::TruncToInt(std::cos(Turn(v)) * r);
    gdi::RECT rect{cx + dx, cy + dy, cx - dx + 1, cy - dy + 1};
    if (rect.right < rect.left + 1)
        rect.right += 1;
    if (rect.bottom < rect.top + 1)
        rect.bottom += 1;
    return rect;
}

bool ApplyOpArtFilter(const OpArtParams& params, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    const CDADC& in = *context.pdcIn;
    const SIZE size{in.Width(), in.Height()};
    const int Wd = context.pdcFil->Width(), Hd = context.pdcFil->Height();
    const int A = context.GetAntiAliasLevel();
    SetStatusText("Squint and squeeze...");
    CHsv selection = context.selection;
    const ForceField field = CreateForceField(context.pdcIn, &selection);
    if (!field)
        return false;
    const int across = std::clamp(int(params.m_iSquaresAcross), 1, OPART_MAX_SQUARES);
    const int c = Wd / across;
    if (c < 1)
        return false;
    const int n = Hd / c;
    if (n < 1)
        return false;
    gdi::DC dc(context.pdcFil->Dib());
    const gdi::DC original(context.pdcIn->Dib());
    DrawBackgroundOrImage(dc, original, params.m_Background, context.abort);
    context.Progress(0, 10, 100, "Off we go...");

    const gdi::Pen oldPen = dc.GetCurrentPen();
    const gdi::Brush oldBrush = dc.GetCurrentBrush();
    const COLORREF fill = params.m_bOutlineOnly == 1 ? params.m_Background.m_crColor1 : params.m_crLine;
    SetStatusText("Optical creation...");
    SelectPenAndBrush(dc, gdi::PS_SOLID, A == 1 ? 1 : 2 * A, params.m_crLine, fill);
    for (int i = 0; i < across; ++i) {
        // Scaling by the full width spreads the division's remainder over the columns. For 1000
        // pixels and 32 across, c is 31 and the last centre is 983, where steps of c would end at
        // 976.
        const int cx = c / 2 + int(int64_t(i) * Wd / across);
        for (int j = 0; j < n; ++j) {
            const int cy = c / 2 + int(int64_t(j) * Hd / n);
            const int v = int(GetForceFieldValue(field.get(), std::min(cx / A, size.cx - 1),
                                                 std::min(cy / A, size.cy - 1), size));
            gdi::POINT corners[4];
            switch (params.m_iGeometry) {
            case OPART_ROTATION:
                MakeRotatedSquare(corners, c, cx, cy, v);
                dc.Polygon(corners, 4);
                break;
            case OPART_ROTATION_SIZE:
                MakeRotatedSizedSquare(corners, c, cx, cy, v);
                dc.Polygon(corners, 4);
                break;
            case OPART_SIZE:
                dc.Rectangle(MakeSizedSquare(c, cx, cy, v));
                break;
            // GoodParams does not check the geometry, so an unknown value also draws stretched
            // rectangles.
            default:
                dc.Rectangle(MakeStretchedRect(c, cx, cy, v));
                break;
            }
        }
        context.Progress(10, 100, i * 100 / across);
        // Leaves the loop instead of returning, so that the old pen and brush are still put back.
        if (context.Stopped())
            break;
    }
    SetStatusText("Optical destruction...");
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    context.Progress(10, 100, 101);
    return !context.Stopped();
}
