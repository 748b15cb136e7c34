#include "Cubist.h"

#include "DrawHelpers.h"
#include "NodeMesh.h"
#include "ParamChecks.h"
#include "Region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

bool CubistParams::GoodParams()
{
    ClampParam(m_dFeatureSize, CUBIST_MIN_FEATURE, CUBIST_MAX_FEATURE);
    return true;
}

void CubistParams::AutoChoose()
{
    m_dFeatureSize = RandomReal(CUBIST_MIN_FEATURE, (CUBIST_MIN_FEATURE + CUBIST_MAX_FEATURE) / 2);
}

void DrawCubistFacet(gdi::DC& drawing, const gdi::DC& original, const gdi::POINT* points, int count, int aa)
{
    const COLORREF a = ColourAtClamped(original, points[0]);
    const COLORREF b = ColourAtClamped(original, points[1]);
    gdi::POINT scaled[4];
    ScalePoints(scaled, points, count, aa);
    const gdi::Region region = gdi::Region::CreatePolygon(scaled, count, gdi::ALTERNATE);
    drawing.SelectClipRgn(&region);

    double widest = 0.0;
    for (int i = 0; i < count; ++i)
        for (int k = i + 1; k < count; ++k) {
            const double dx = double(scaled[i].x) - scaled[k].x, dy = double(scaled[i].y) - scaled[k].y;
            widest = std::max(widest, std::sqrt(dx * dx + dy * dy));
        }
    const int R = gdi::TruncToInt(widest + 1.0);
    const gdi::POINT centre = RandomBool() ? PointsCentroid(scaled, count) : scaled[RandomIntRange(0, count - 1)];
    const gdi::Pen oldPen = drawing.SelectObject(gdi::StockPen(gdi::NULL_PEN));
    const gdi::Brush oldBrush = drawing.GetCurrentBrush();
    for (int r = R; r > 2 * aa; r -= aa) {
        drawing.SelectObject(gdi::Brush(BlendColors(double(r) / R, a, b)));
        drawing.Ellipse(centre.x - r, centre.y - r, centre.x + r, centre.y + r);
    }
    drawing.SelectObject(oldPen);
    drawing.SelectObject(oldBrush);
    drawing.SelectClipRgn(nullptr);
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
    auto node = [&](int c, int r) { return nodes[size_t(c) * size_t(ny + 1) + size_t(r)]; };
    for (int c = 0; c < nx && !nodes.empty(); ++c) {
        for (int r = 0; r < ny; ++r) {
            const gdi::POINT tl = node(c, r), tr = node(c + 1, r), br = node(c + 1, r + 1), bl = node(c, r + 1);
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
