/*
 * Cuts the input picture into stones along a jittered mesh of nodes. The entry point clamps a copy
 * of the settings, derives the mesh from the stone size and walks it column by column, handing
 * four corners to one of two tile painters that share the tuft drawing. Corners stay in input
 * pixels, where colours and region tests are taken, and are multiplied by the antialias level for
 * drawing. The painters leave their own pens and brushes selected, so the entry point restores the
 * first pair.
 */
#include "CrazyPaving.h"

#include "DrawHelpers.h"
#include "NodeMesh.h"
#include "ParamChecks.h"
#include "Region.h"

#include <algorithm>
#include <cstdint>

CrazyPavingParams::CrazyPavingParams()
{
    // Drawn in separate declarators because the order in which arguments of RGB are evaluated is
    // not fixed; drawing inside the call could swap channels for the same random sequence.
    const int gr = RandomInt(0, 10), gg = RandomInt(100, 250), gb = RandomInt(0, 50);
    m_crGrass = RGB(gr, gg, gb);
    const int er = RandomInt(50, 100), eg = RandomInt(0, 80), eb = RandomInt(0, 80);
    m_crEarth = RGB(er, eg, eb);
    const int tr = RandomInt(100, 150), tg = RandomInt(100, 150), tb = RandomInt(100, 150);
    m_crTile = RGB(tr, tg, tb);
}

bool CrazyPavingParams::GoodParams()
{
    m_uMerge = std::min(m_uMerge, CRAZY_MAX_MERGE);
    ClampParam(m_dTileSize, CRAZY_MIN_TILE, CRAZY_MAX_TILE);
    ClampParam(m_dCrazyness, CRAZY_MIN_CRAZYNESS, CRAZY_MAX_CRAZYNESS);
    ClampParam(m_dGrass, CRAZY_MIN_GRASS, CRAZY_MAX_GRASS);
    ClampParam(m_iBorder, CRAZY_NO_BORDERS, CRAZY_VERTICAL_BORDERS);
    return true;
}

void CrazyPavingParams::AutoChoose()
{
    m_dTileSize = RandomReal(CRAZY_MIN_TILE, CRAZY_MAX_TILE / 2);
    m_dGrass = RandomReal(CRAZY_MIN_GRASS, CRAZY_MAX_GRASS);
    m_uMerge = uint32_t(RandomIntRange(int(CRAZY_MIN_MERGE), int(CRAZY_MAX_MERGE / 2)));
    m_dCrazyness = RandomReal((CRAZY_MIN_CRAZYNESS + CRAZY_MAX_CRAZYNESS) / 2, CRAZY_MAX_CRAZYNESS);
    m_iBorder = RandomInt(0, 2);
    const int gr = RandomInt(0, 10), gg = RandomInt(50, 200), gb = RandomInt(0, 50);
    m_crGrass = RGB(gr, gg, gb);
    const int er = RandomInt(10, 70), eg = RandomInt(0, 60), eb = RandomInt(0, 50);
    m_crEarth = RGB(er, eg, eb);
    const int tr = RandomInt(100, 200), tg = RandomInt(100, 200), tb = RandomInt(100, 200);
    m_crTile = RGB(tr, tg, tb);
}

void DrawGrassTuft(gdi::DC& dc, const CVec& p, double length, const gdi::Pen pens[3])
{
    const int blades = RandomIntRange(3, 6);
    for (int k = 0; k < blades; ++k) {
        dc.SelectObject(pens[RandomIntRange(0, 2)]);
        CVec q = p;
        q.Jitter(length);
        dc.MoveTo(gdi::TruncToInt(p.x), gdi::TruncToInt(p.y));
        // Two of the six outcomes, a third of the blades on average, go through a displaced
        // midpoint and so look bent.
        if (RandomIntRange(0, 5) < 2) {
            CVec m = (p + q) * 0.5;
            m.Jitter(length / 4);
            dc.LineTo(gdi::TruncToInt(m.x), gdi::TruncToInt(m.y));
        }
        dc.LineTo(gdi::TruncToInt(q.x), gdi::TruncToInt(q.y));
    }
}

namespace {

// Refers to locals of ApplyCrazyPavingFilter and must not outlive that call.
struct Paving {
    const CrazyPavingParams& params;
    const XformContext& context;
    gdi::DC& drawing;
    const gdi::DC& original;
    int aa;
};

// The grass colour and two wobbles of it, solid and `aa` wide.
void MakeGrassPens(gdi::Pen pens[3], COLORREF grass, int aa)
{
    pens[0] = gdi::Pen(gdi::PS_SOLID, aa, grass);
    pens[1] = gdi::Pen(gdi::PS_SOLID, aa, WobbleColor(grass, 0.25));
    pens[2] = gdi::Pen(gdi::PS_SOLID, aa, WobbleColor(grass, 0.25));
}

void DrawStone(const Paving& p, const gdi::POINT corners[4])
{
    gdi::POINT poly[4];
    ScalePoints(poly, corners, 4, p.aa);
    // A merge of 100 gives the pure tile colour and 0 the picture's colour at the top left corner,
    // read with the unscaled point.
    const COLORREF colour =
        BlendColors(p.params.m_uMerge / 100.0, p.params.m_crTile, ColourAtClamped(p.original, corners[0]));
    p.drawing.SelectObject(gdi::Brush(colour));
    p.drawing.SelectObject(gdi::Pen(gdi::PS_SOLID, p.aa, p.params.m_crEarth));
    p.drawing.Polygon(poly, 4);

    gdi::Pen pens[3];
    MakeGrassPens(pens, p.params.m_crGrass, p.aa);
    // Counts tufts for each edge, not blades: grass 0.5 gives 5 an edge and 20 a stone, and below
    // 0.1 there are none.
    const int blades = gdi::TruncToInt(p.params.m_dGrass * 10.0);
    // A quarter of the top edge's horizontal run, in drawing pixels: corners 40 apart at aa 2 give
    // 20. The 64-bit cast keeps the subtraction from overflowing.
    const double length = p.aa * double(int64_t(corners[1].x) - corners[0].x) / 4.0;
    for (int e = 0; e < 4; ++e) {
        const CVec a(poly[e].x, poly[e].y, 0), b(poly[(e + 1) % 4].x, poly[(e + 1) % 4].y, 0);
        for (int i = 0; i < blades; ++i)
            DrawGrassTuft(p.drawing, Interpolate(a, b, RandomReal(0.0, 1.0)), length, pens);
        if (p.context.Stopped())
            return;
    }
}

void DrawBorderTile(const Paving& p, const gdi::POINT corners[4])
{
    gdi::POINT poly[4];
    ScalePoints(poly, corners, 4, p.aa);
    p.drawing.SelectObject(gdi::Brush(p.params.m_crEarth));
    p.drawing.SelectObject(gdi::StockPen(gdi::NULL_PEN));
    p.drawing.Polygon(poly, 4);

    // Tufts stand where the unscaled stone's region holds the try, so how
    // many tufts (and random draws) a border gets follows the region's
    // pixel rule.
    const gdi::Region region = gdi::Region::CreatePolygon(corners, 4, gdi::ALTERNATE);
    // Starts inside out so that the first corner sets all four sides, provided coordinates lie
    // between 0 and 64000.
    gdi::RECT box{64000, 64000, 0, 0};
    for (int i = 0; i < 4; ++i) {
        box.left = std::min(box.left, corners[i].x);
        box.top = std::min(box.top, corners[i].y);
        box.right = std::max(box.right, corners[i].x);
        box.bottom = std::max(box.bottom, corners[i].y);
    }
    // Even without grass a border gets 30 tries; grass 0.5 gives 50 and 1.0 gives 70.
    const int tries = gdi::TruncToInt(p.params.m_dGrass * 40.0) + 30;
    const double length = p.aa * double(int64_t(corners[1].x) - corners[0].x) / 3.0;
    gdi::Pen pens[3];
    MakeGrassPens(pens, p.params.m_crGrass, p.aa);
    for (int i = 0; i < tries; ++i) {
        const int x = RandomInt(box.left, box.right);
        const int y = RandomInt(box.top, box.bottom);
        if (region.PtInRegion(x, y))
            DrawGrassTuft(p.drawing, CVec(double(p.aa) * x, double(p.aa) * y, 0), length, pens);
        if (p.context.Stopped())
            return;
    }
}

} // namespace

bool ApplyCrazyPavingFilter(const CrazyPavingParams& record, XformContext& context)
{
    CrazyPavingParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    const int W = in.Width(), H = in.Height();
    const int aa = context.GetAntiAliasLevel();
    const int side = GetPixelsFromDiagonalPercent(params.m_dTileSize, SIZE{W, H});
    if (side < 2)
        return false;
    // At least three stones each way, so border columns or rows leave a middle. With W 1000 and
    // side 76, nx is 13.
    const int nx = std::max(3, W / side), ny = std::max(3, H / side);
    // The whole number division comes first: W 1000 and nx 13 give 35, and crazyness 0.5 makes
    // that 17. The result stays below half an average stone width.
    const int jitter = gdi::TruncToInt((W / (2 * (nx + 1))) * params.m_dCrazyness);
    const std::vector<gdi::POINT> nodes =
        MakeJitteredMesh(W, H, nx, ny, jitter, context, 0, 15, "These stones are heavy...");

    gdi::DC drawing(context.pdcFil->Dib());
    const gdi::DC original(in.Dib());
    const gdi::Pen oldPen = drawing.GetCurrentPen();
    const gdi::Brush oldBrush = drawing.GetCurrentBrush();
    const Paving paving{params, context, drawing, original, aa};
    // Nodes are stored column after column, ny + 1 to a column: with ny 10, node(2, 3) is entry
    // 25. Must not be called on an empty mesh, which the loop condition rules out.
    auto node = [&](int c, int r) { return nodes[size_t(c) * size_t(ny + 1) + size_t(r)]; };
    for (int c = 0; c < nx && !nodes.empty(); ++c) {
        for (int r = 0; r < ny; ++r) {
            const gdi::POINT corners[4] = {node(c, r), node(c + 1, r), node(c + 1, r + 1), node(c, r + 1)};
            const bool border = (params.m_iBorder == CRAZY_VERTICAL_BORDERS && (c == 0 || c == nx - 1)) ||
                                (params.m_iBorder == CRAZY_HORIZONTAL_BORDERS && (r == 0 || r == ny - 1));
            if (border)
                DrawBorderTile(paving, corners);
            else
                DrawStone(paving, corners);
            if (context.Stopped())
                break;
        }
        context.Progress(15, 100, int(int64_t(c) * 100 / nx), "Shove 'em into position...");
        // Both loops are left by break rather than return, so the pen and brush are still restored
        // after a stop.
        if (context.Stopped())
            break;
    }
    drawing.SelectObject(oldPen);
    drawing.SelectObject(oldBrush);
    context.Progress(0, 10, 100, "");
    return !context.Stopped();
}
