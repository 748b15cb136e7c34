/*
 * Stitches the picture as a net of threads on cloth, with cells filled where the force field is
 * strong. The grid's cell centres become jittered nodes, and each group of four neighbouring nodes
 * makes one stitch cell. Filled cells are drawn whole, open ones only by their top and left
 * threads, and two closing loops add the bottom and right edges of the net. Jitter and wear both
 * grow with the age setting.
 */
#include "Embroidery.h"

#include "DC.h"
#include "DrawHelpers.h"
#include "ForceField.h"
#include "Grids.h"

#include <algorithm>
#include <vector>

bool EmbroideryParams::GoodParams()
{
    m_uStitchesAcross =
        std::clamp(m_uStitchesAcross, uint32_t(EMBROIDERY_MIN_STITCHES), uint32_t(EMBROIDERY_MAX_STITCHES));
    m_iCoverage = std::clamp(m_iCoverage, int32_t(EMBROIDERY_MIN_COVERAGE), int32_t(EMBROIDERY_MAX_COVERAGE));
    m_iAge = std::clamp(m_iAge, int32_t(EMBROIDERY_MIN_AGE), int32_t(EMBROIDERY_MAX_AGE));
    return true;
}

void EmbroideryParams::AutoChoose(SIZE original)
{
    m_Background.m_bUseOriginal = 0;
    // One random draw colours both thread and cloth, so the two contrast before each is scaled.
    RandomColorAndComplement(m_crThread, m_Background.m_crColor1);
    m_crThread = ScaleColor(m_crThread, 10.0);
    m_Background.m_crColor1 = ScaleColor(m_Background.m_crColor1, 0.25);
    m_bBordered = RandomBool();
    m_iCoverage = RandomInt(EMBROIDERY_MIN_COVERAGE, EMBROIDERY_MAX_COVERAGE);
    m_iAge = RandomInt(50, EMBROIDERY_MAX_AGE);
    m_uStitchesAcross = EMBROIDERY_MIN_STITCHES;
    // Draws until the cells are wide enough: on an original 600 wide, 100 stitches give 6 pixels
    // each. After 250 misses the smallest count set above stands.
    for (int k = 0; k < 250; ++k) {
        const int n = RandomInt(EMBROIDERY_MIN_STITCHES, EMBROIDERY_MAX_STITCHES);
        if (original.cx / n >= EMBROIDERY_MIN_CELL) {
            m_uStitchesAcross = uint32_t(n);
            break;
        }
    }
}

namespace {

gdi::POINT Mid(gdi::POINT a, gdi::POINT b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

void Line(gdi::DC& dc, gdi::POINT a, gdi::POINT b)
{
    dc.MoveTo(a.x, a.y);
    dc.LineTo(b.x, b.y);
}

} // namespace

bool ApplyEmbroideryFilter(const EmbroideryParams& record, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    EmbroideryParams params = record;
    params.GoodParams();
    const CDADC& in = *context.pdcIn;
    const int W = in.Width(), H = in.Height();
    const SIZE size{W, H};
    const int A = context.GetAntiAliasLevel();
    context.Progress(0, 5, 100, "Licking the thread...");
    CHsv selection = context.selection;
    const ForceField field = CreateForceField(context.pdcIn, &selection);
    if (!field)
        return false;
    const int T = GetAutoThresholdLevel(params.m_iCoverage, field.get(), size);
    context.Progress(0, 10, 100, "Background...");
    gdi::DC dc(context.pdcFil->Dib());
    const gdi::DC original(context.pdcIn->Dib());
    DrawBackgroundOrImage(dc, original, params.m_Background, context.abort);

    // Both are kept before SelectPenAndBrush, which replaces them without returning the old ones.
    const gdi::Pen oldPen = dc.GetCurrentPen();
    const gdi::Brush oldBrush = dc.GetCurrentBrush();
    const int pw = A == 2 ? 4 : A == 4 ? 6 : 1;
    SelectPenAndBrush(dc, gdi::PS_SOLID, pw, params.m_crThread, ScaleColor(params.m_crThread, 0.86));
    const CSquareGrid grid(size, int(params.m_uStitchesAcross));
    const int nx = int(grid.m_uAcross), ny = int(grid.m_uDown);
    // The jitter follows the cell width and the age. For 1000 by 750 with cells 10 wide and age
    // 100 it is 0.2 percent of the diagonal 1250, cut to 2 pixels. It is at least 1, so new cloth
    // is slightly uneven too.
    const int J = GetPixelsFromDiagonalPercent((double(grid.m_uCellWidth) * params.m_iAge / W) / 5, size);
    SetStatusText("Threading the needle...");

    std::vector<gdi::POINT> nodes(size_t(nx) * size_t(ny));
    const auto N = [&](int r, int c) -> gdi::POINT& { return nodes[size_t(r) * size_t(nx) + size_t(c)]; };
    for (int r = 0; r < ny; ++r)
        for (int c = 0; c < nx; ++c) {
            gdi::POINT p = grid.GetCellCentre(c, r);
            // Each node is jittered once and shared by the cells round it, so neighbours meet
            // without gaps. This comes before scaling because the limit is the input picture's
            // size.
            JitterPointWithin(p, J, size);
            N(r, c) = {p.x * A, p.y * A};
        }
    context.Progress(0, 30, 100, "Needling the cloth...");

    const bool bordered = params.m_bBordered != 0;
    // The nx by ny nodes enclose one cell fewer in each direction, so the last row of cells is ny
    // - 2 and the last column nx - 2.
    for (int r = 0; r + 1 < ny; ++r) {
        for (int c = 0; c + 1 < nx; ++c) {
            const gdi::POINT tl = N(r, c), tr = N(r, c + 1), br = N(r + 1, c + 1), bl = N(r + 1, c);
            bool filled;
            // The border alternates filled and open cells whatever the picture shows. The top and
            // bottom rows go by column and include the corners; the sides go by row.
            if (bordered && (r == 0 || r == ny - 2)) {
                filled = c % 2 == 0;
            } else if (bordered && (c == 0 || c == nx - 2)) {
                filled = r % 2 == 0;
            } else {
                const gdi::POINT centre = grid.GetCellCentre(c, r);
                // The field is read at the cell's top left node as it was before jitter. A value
                // equal to the threshold stays open.
                filled = int(GetForceFieldValue(field.get(), centre.x, centre.y, size)) > T;
            }
            if (filled) {
                const gdi::POINT cell[4] = {tl, tr, br, bl};
                dc.Polygon(cell, 4);
                // Two threads through the middles of opposite sides form a cross over the filled
                // cell.
                Line(dc, Mid(tl, tr), Mid(br, bl));
                Line(dc, Mid(tl, bl), Mid(tr, br));
                continue;
            }
            bool top = true, left = true;
            // Up to age 50 no thread is missing and no random number is used. At age 80 about 3
            // open cells in 5 are put to the test, and each of their two threads then drops out
            // roughly 1 time in 6.
            if (params.m_iAge > 50 && RandomInt(0, 50) < params.m_iAge - 50) {
                top = RandomInt(0, 100) > 15;
                left = RandomInt(0, 100) > 15;
            }
            if (top)
                Line(dc, tl, tr);
            if (left)
                Line(dc, tl, bl);
        }
        if (context.Stopped())
            break;
        context.Progress(30, 100, r * 100 / ny);
    }
    // No cell has these last edges as its top or left, so they are drawn here, without wear.
    for (int c = 0; c + 1 < nx && !context.Stopped(); ++c)
        Line(dc, N(ny - 1, c), N(ny - 1, c + 1));
    for (int r = 0; r + 1 < ny && !context.Stopped(); ++r)
        Line(dc, N(r, nx - 1), N(r + 1, nx - 1));

    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    SetStatusText("");
    return !context.Stopped();
}
