/*
 * Breaks the input picture into polygons and fills each with stepped rings of colour. The entry
 * point builds a jittered mesh from the feature size, then keeps each cell whole or splits it by
 * coin toss and passes the corners on. The facet painter takes its two colours from the first two
 * points, so point order matters, and writes pixels straight into the picture inside the polygon's
 * region without a pen or brush.
 */
#include "Cubist.h"

#include "DrawHelpers.h"
#include "NodeMesh.h"
#include "ParamChecks.h"
#include "Region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

bool CubistParams::GoodParams()
{
    ClampParam(m_dFeatureSize, CUBIST_MIN_FEATURE, CUBIST_MAX_FEATURE);
    return true;
}

void CubistParams::AutoChoose()
{
    m_dFeatureSize = RandomReal(CUBIST_MIN_FEATURE, (CUBIST_MIN_FEATURE + CUBIST_MAX_FEATURE) / 2);
}

namespace {

// The smallest r whose filled circle (the null-pen Ellipse from
// (cx − r, cy − r) to (cx + r, cy + r)) holds a pixel at squared distance
// q from (cx − 1, cy − 1): the circle holds it when 4q <= (2r − 1)².
int64_t SmallestRadiusHolding(int64_t q)
{
    // The floating point root may land one off, so the two loops settle m on the exact floor of
    // 2√q.
    int64_t m = int64_t(std::sqrt(double(4 * q)));
    while (m * m > 4 * q)
        --m;
    while ((m + 1) * (m + 1) <= 4 * q)
        ++m;
    // m = floor(2√q); the odd 2r − 1 must reach 2√q.
    const int64_t odd = m * m == 4 * q ? m + 1 : (m % 2 == 0 ? m + 1 : m + 2);
    // Turns the odd number 2r − 1 back into r. With q = 13, m is 7 and odd is 9, giving r = 5: 81
    // reaches 52, while r = 4 gives 49 and falls short.
    return (odd + 1) / 2;
}

} // namespace

void DrawCubistFacet(gdi::DC& drawing, const gdi::DC& original, const gdi::POINT* points, int count, int aa)
{
    const COLORREF a = ColourAtClamped(original, points[0]);
    const COLORREF b = ColourAtClamped(original, points[1]);
    gdi::POINT scaled[4];
    ScalePoints(scaled, points, count, aa);
    const gdi::Region region = gdi::Region::CreatePolygon(scaled, count, gdi::ALTERNATE);

    double widest = 0.0;
    for (int i = 0; i < count; ++i)
        for (int k = i + 1; k < count; ++k) {
            const double dx = double(scaled[i].x) - scaled[k].x, dy = double(scaled[i].y) - scaled[k].y;
            widest = std::max(widest, std::sqrt(dx * dx + dy * dy));
        }
    // The longest distance between two corners, plus one, sizes the largest circle; a pixel it
    // still misses keeps what was drawn before.
    const int R = gdi::TruncToInt(widest + 1.0);
    const gdi::POINT centre = RandomBool() ? PointsCentroid(scaled, count) : scaled[RandomIntRange(0, count - 1)];
    if (R <= 2 * aa)
        return;

    // Filled circles of radius R, R − A, … (while above 2A) clipped to the
    // facet, each over the last, leave every pixel the colour of the
    // smallest circle that holds it. That colour is found per pixel here,
    // so each is written once instead of once per circle.
    const int rings = (R - 2 * aa - 1) / aa + 1;
    // With R 20 and aa 4 the radii above 8 are 20, 16 and 12: (20 − 8 − 1) / 4 + 1 = 3. The early
    // return above keeps this count at 1 or more.
    std::vector<COLORREF> colours(static_cast<size_t>(rings));
    for (int j = 0; j < rings; ++j) {
        const int r = R - j * aa;
        // The outermost ring is pure a; in that example the innermost has a weight of 12 / 20, so
        // 0.6 of a remains in the middle.
        colours[size_t(j)] = BlendColors(double(r) / R, a, b);
    }
    dib::Dib& picture = drawing.Picture();
    const gdi::RECT box = region.Box();
    const int y0 = std::max(box.top, 0), y1 = std::min(box.bottom, picture.Height());
    const int64_t cx = int64_t(centre.x) - 1, cy = int64_t(centre.y) - 1;
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = picture.ViewRow(y);
        const int64_t dy2 = (y - cy) * (y - cy);
        for (const gdi::Region::Run& run : region.RowRuns(y)) {
            const int x0 = std::max(run.x0, 0), x1 = std::min(run.x1, picture.Width());
            for (int x = x0; x < x1; ++x) {
                const int64_t r = SmallestRadiusHolding((x - cx) * (x - cx) + dy2);
                if (r > R)
                    continue;
                // Rounding down picks the smallest circle that still holds the pixel: with R 20
                // and aa 4, r 15 gives 5 / 4 = 1, radius 16. Pixels nearer the centre than the
                // last ring are capped to it, as r 3 would give 4.
                const int64_t j = std::min<int64_t>(rings - 1, (R - r) / aa);
                const COLORREF c = colours[size_t(j)];
                uint8_t* p = row + size_t(x) * 3;
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
        }
    }
}

bool ApplyCubistFilter(const CubistParams& record, XformContext& context)
{
    CubistParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    const int W = in.Width(), H = in.Height();
    const int aa = context.GetAntiAliasLevel();
    const int side = GetPixelsFromDiagonalPercent(params.m_dFeatureSize, SIZE{W, H});
    if (side < 4)
        return false;
    const int nx = std::max(3, W / side), ny = std::max(3, H / side);
    const int jitter = W / (2 * (nx + 1));
    const std::vector<gdi::POINT> nodes = MakeJitteredMesh(W, H, nx, ny, jitter, context, 0, 5, "Velloque...");

    gdi::DC drawing(context.pdcFil->Dib());
    const gdi::DC original(in.Dib());
    // The mesh is stored column by column with ny + 1 nodes in each.
    auto node = [&](int c, int r) { return nodes[size_t(c) * size_t(ny + 1) + size_t(r)]; };
    for (int c = 0; c < nx && !nodes.empty(); ++c) {
        for (int r = 0; r < ny; ++r) {
            const gdi::POINT tl = node(c, r), tr = node(c + 1, r), br = node(c + 1, r + 1), bl = node(c, r + 1);
            // The first toss keeps the cell whole; the second chooses the diagonal, top right to
            // bottom left or top left to bottom right, which the two triangles share.
            if (RandomBool()) {
                const gdi::POINT quad[4] = {tl, tr, br, bl};
                DrawCubistFacet(drawing, original, quad, 4, aa);
            } else if (RandomBool()) {
                const gdi::POINT first[3] = {tl, tr, bl}, second[3] = {tr, br, bl};
                DrawCubistFacet(drawing, original, first, 3, aa);
                DrawCubistFacet(drawing, original, second, 3, aa);
            } else {
                const gdi::POINT first[3] = {tl, br, bl}, second[3] = {tl, tr, br};
                DrawCubistFacet(drawing, original, first, 3, aa);
                DrawCubistFacet(drawing, original, second, 3, aa);
            }
            if (context.Stopped())
                break;
        }
        context.Progress(5, 100, int(int64_t(c) * 100 / nx), "Struvane...");
        if (context.Stopped())
            break;
    }
    context.Progress(0, 10, 100, "");
    return !context.Stopped();
}
