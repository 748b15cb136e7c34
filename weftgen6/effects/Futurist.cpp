/*
 * Repaints the input picture as a grid of crooked, flat-coloured cells in a separate drawing. The
 * filter clamps a copy of its settings, asks for a jittered mesh and walks it column by column,
 * painting each cell as one quad or two triangles. Mesh points and colour lookups stay in input
 * pixels while all painting is scaled by the anti-aliasing level, so both cell routines hold two
 * sets of points. The drawing routines put the former pen and brush back before returning. A stop
 * request ends the walk after the cell in hand and makes the result false.
 */
#include "Futurist.h"

#include "DrawHelpers.h"
#include "Geometry.h"
#include "Log.h"
#include "NodeMesh.h"
#include "ParamChecks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// Settings are clamped rather than refused, so the result is true whatever comes in.
bool FuturistParams::GoodParams()
{
    ClampParam(m_dColorFreedom, FUTURIST_MIN_FREEDOM, FUTURIST_MAX_FREEDOM);
    ClampParam(m_dTriangleShare, FUTURIST_MIN_TRIANGLES, FUTURIST_MAX_TRIANGLES);
    ClampParam(m_dFeatureSize, FUTURIST_MIN_FEATURE, FUTURIST_MAX_FEATURE);
    return true;
}

// Uses the same limits GoodParams clamps to, so the chosen values need no clamping afterwards.
void FuturistParams::AutoChoose()
{
    m_dTriangleShare = RandomReal(FUTURIST_MIN_TRIANGLES, FUTURIST_MAX_TRIANGLES);
    m_dFeatureSize = RandomReal(FUTURIST_MIN_FEATURE, FUTURIST_MAX_FEATURE);
    m_dColorFreedom = RandomReal(FUTURIST_MIN_FREEDOM, FUTURIST_MAX_FREEDOM);
}

namespace {

// A thick darkened stroke from a to b in a wobble of `base`.
void DrawFuturistStroke(gdi::DC& drawing, const CVec& a, const CVec& b, COLORREF base, double freedom, int aa)
{
    const COLORREF wobbled = WobbleColor(base, freedom);
    // The share is drawn anew for each stroke, so the strokes of one cell differ in darkness
    // although they share `base`.
    const COLORREF colour = BlendColors(RandomReal(0.5, 1.0), wobbled, RGB(0, 0, 0));
    // The ends arrive already scaled, so the width is scaled too: at level 2 the pen is 6 drawing
    // pixels, which is 3 input pixels.
    const gdi::Pen old = drawing.SelectObject(gdi::Pen(gdi::PS_SOLID, 3 * aa, colour));
    drawing.MoveTo(gdi::TruncToInt(a.x), gdi::TruncToInt(a.y));
    drawing.LineTo(gdi::TruncToInt(b.x), gdi::TruncToInt(b.y));
    drawing.SelectObject(old);
}

CVec Vec(gdi::POINT p)
{
    return CVec(p.x, p.y, 0);
}

} // namespace

void DrawFuturistQuad(gdi::DC& drawing, const gdi::POINT points[4], const gdi::DC& original, int aa, double freedom)
{
    gdi::POINT scaled[4];
    ScalePoints(scaled, points, 4, aa);
    // Colours are read at the unscaled corners, because `original` has the input's size; `scaled`
    // is for drawing only.
    const COLORREF fill = ColourAtClamped(original, points[0]);
    const COLORREF base = ColourAtClamped(original, points[3]);
    const gdi::Brush oldBrush = drawing.SelectObject(gdi::Brush(fill));
    // The fill has no outline. Each stroke selects its own pen and then puts this empty one back.
    const gdi::Pen oldPen = drawing.SelectObject(gdi::StockPen(gdi::NULL_PEN));
    drawing.Polygon(scaled, 4);

    // Across the cell from top to bottom edge, or from left to right edge.
    const bool down = RandomBool();
    // With corners 0 to 3 as TL, TR, BR, BL, `down` pairs the edge TL-TR with BL-BR; otherwise
    // TL-BL is paired with TR-BR. Both edges of a pair run in the same direction, so the strokes
    // do not cross over.
    const CVec a0 = Vec(scaled[0]), a1 = Vec(down ? scaled[1] : scaled[3]);
    const CVec b0 = Vec(down ? scaled[3] : scaled[1]), b1 = Vec(scaled[2]);
    const int strokes = RandomIntRange(3, 6);
    for (int i = 0; i < strokes; ++i) {
        // One t serves both edges: 0.25 joins the points a quarter of the way along each.
        const double t = RandomReal(0.0, 1.0);
        DrawFuturistStroke(drawing, Interpolate(a0, a1, t), Interpolate(b0, b1, t), base, freedom, aa);
    }
    drawing.SelectObject(oldPen);
    drawing.SelectObject(oldBrush);
}

void DrawFuturistTriangle(gdi::DC& drawing, const gdi::POINT points[3], const gdi::DC& original, int aa,
                          double freedom)
{
    gdi::POINT scaled[3];
    ScalePoints(scaled, points, 3, aa);
    // The order of the vertices matters to the caller: the first gives the fill, the second the
    // stroke colour.
    const COLORREF fill = ColourAtClamped(original, points[0]);
    const COLORREF base = ColourAtClamped(original, points[1]);
    const gdi::Brush oldBrush = drawing.SelectObject(gdi::Brush(fill));
    const gdi::Pen oldPen = drawing.SelectObject(gdi::StockPen(gdi::NULL_PEN));
    drawing.Polygon(scaled, 3);

    if (RandomIntRange(0, 7) < 6) {
        const int apex = RandomIntRange(0, 2);
        // The two vertices other than the apex: apex 0 gives 1 and 2, apex 1 gives 0 and 2, apex 2
        // gives 0 and 1. The strokes fan out from the apex to random points on the side between
        // them.
        const int u = apex == 0 ? 1 : 0, v = apex == 2 ? 1 : 2;
        const CVec top = Vec(scaled[apex]), e0 = Vec(scaled[u]), e1 = Vec(scaled[v]);
        const int strokes = RandomIntRange(1, 7);
        for (int i = 0; i < strokes; ++i)
            DrawFuturistStroke(drawing, top, Interpolate(e0, e1, RandomReal(0.0, 1.0)), base, freedom, aa);
    } else {
        // The colour needs the centroid in input pixels, the circle below the one in drawing
        // pixels.
        const COLORREF ring = ColourAtClamped(original, PointsCentroid(points, 3));
        const gdi::POINT c = PointsCentroid(scaled, 3);
        // Half the horizontal distance from the centroid to the first vertex: 100 and 40 give 30.
        // The height plays no part, so a vertex straight above the centroid gives 0.
        const int radius = int(std::abs(int64_t(c.x) - scaled[0].x) / 2);
        // Without the hollow brush the ellipse would cover the triangle's fill.
        drawing.SelectObject(gdi::StockBrush(gdi::HOLLOW_BRUSH));
        const gdi::Pen ringPen(gdi::PS_SOLID, 2 * aa, ring);
        drawing.SelectObject(ringPen);
        drawing.Ellipse(c.x - radius, c.y - radius, c.x + radius, c.y + radius);
    }
    drawing.SelectObject(oldPen);
    drawing.SelectObject(oldBrush);
}

bool ApplyFuturistFilter(const FuturistParams& record, XformContext& context)
{
    FuturistParams params = record;
    params.GoodParams();
    // Has to come before the input and the drawing are dereferenced below.
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    const int W = in.Width(), H = in.Height();
    const int aa = context.GetAntiAliasLevel();
    const int cell = GetPixelsFromDiagonalPercent(params.m_dFeatureSize, SIZE{W, H});
    if (cell < 4)
        return false;
    // At least 3 cells each way, however large the feature size. A 1000 by 800 picture with cells
    // of 60 gets 16 by 13.
    const int nx = std::max(3, W / cell), ny = std::max(3, H / cell);
    CLogger& log = TheLog();
    log.Log(2, "AFF,creating %d by %d squares...\n", nx, ny);
    log.Log(2, "AFF,creating %d by %d mesh points...\n", nx + 1, ny + 1);
    // Stays below half the average column width: 1000 pixels and 16 columns give 29, against a
    // column of 62.5.
    const int jitter = W / (2 * (nx + 1));
    log.Log(2, "AFF,creating %d mesh points...\n", (nx + 1) * (ny + 1));
    const std::vector<gdi::POINT> mesh = MakeJitteredMesh(W, H, nx, ny, jitter, context, 0, 5, "Thinking....");
    log.Log(2, "AFF,last mesh point index = %d\n", int(mesh.size()));
    log.Log(2, "AFF,creating rectangles and triangles...\n");

    gdi::DC drawing(context.pdcFil->Dib());
    const gdi::DC original(in.Dib());
    const double freedom = params.m_dColorFreedom;
    // The mesh is stored column by column with ny + 1 points in each, one more than there are
    // cells.
    auto node = [&](int c, int r) { return mesh[size_t(c) * size_t(ny + 1) + size_t(r)]; };
    // An empty mesh skips the painting, since node() does not check its index.
    for (int cx = 0; cx < nx && !mesh.empty(); ++cx) {
        for (int cy = 0; cy < ny; ++cy) {
            const gdi::POINT tl = node(cx, cy), tr = node(cx + 1, cy), br = node(cx + 1, cy + 1),
                             bl = node(cx, cy + 1);
            // The share is the chance of a split: at 1.0 no cell stays whole, at 0.25 about three
            // in four do.
            if (RandomReal(0.0, 1.0) > params.m_dTriangleShare) {
                const gdi::POINT quad[4] = {tl, tr, br, bl};
                DrawFuturistQuad(drawing, quad, original, aa, freedom);
            } else if (RandomBool()) {
                // Cut from TR to BL. The fills come from TL and TR, so the halves can differ.
                const gdi::POINT first[3] = {tl, tr, bl}, second[3] = {tr, br, bl};
                DrawFuturistTriangle(drawing, first, original, aa, freedom);
                DrawFuturistTriangle(drawing, second, original, aa, freedom);
            } else {
                // Cut from TL to BR. Both halves start at TL and so share one fill colour; only
                // their stroke colours come from different corners.
                const gdi::POINT first[3] = {tl, br, bl}, second[3] = {tl, tr, br};
                DrawFuturistTriangle(drawing, first, original, aa, freedom);
                DrawFuturistTriangle(drawing, second, original, aa, freedom);
            }
            // Leaves only the inner loop; the test after the progress call leaves the outer one.
            if (context.Stopped())
                break;
        }
        context.Progress(5, 100, int(int64_t(cx) * 100 / nx), "Painting....");
        if (context.Stopped())
            break;
    }
    log.Log(2, "AFF,deleting mesh points...\n");
    context.Progress(0, 10, 100, "");
    log.Log(2, "AFF,ending.\n");
    return !context.Stopped();
}
