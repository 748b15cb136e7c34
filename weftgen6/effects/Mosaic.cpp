/*
 * Paints a picture as small filled polygons laid over a floor that is drawn first.
 * ApplyMosaicFilter checks the pictures, draws the floor and picks a routine by geometry; both
 * routines take their measures from Tiles, sample the original for a tile's colour and hand the
 * corners to DrawTile. The colour travels through the drawing's selected pen and brush, so it must
 * be selected before DrawTile runs. Corners go clockwise on screen, which the highlight code needs
 * to tell which way an edge faces.
 */
#include "Mosaic.h"

#include "DrawHelpers.h"
#include "Geometry.h"
#include "XformContext.h"

#include <algorithm>
#include <cmath>

// Clamps the two sizes in place and accepts the rest as it stands; an unknown geometry is turned
// away later, by ApplyMosaicFilter.
bool MosaicParams::GoodParams()
{
    m_dTileSize = std::clamp(m_dTileSize, MOSAIC_MIN_TILE, MOSAIC_MAX_TILE);
    m_dSpacing = std::clamp(m_dSpacing, MOSAIC_MIN_SPACING, MOSAIC_MAX_SPACING);
    return true;
}

void MosaicParams::AutoChoose(SIZE originalSize)
{
    // Tiles of at least five pixels where the picture is wide enough.
    for (int draws = 1;; ++draws) {
        // A picture 100 pixels wide cannot reach five pixels, since 4.5 percent of it truncates to
        // 4; the limit of 100 draws then ends the loop and the last draw is kept.
        m_dTileSize = RandomReal(1.0, 4.5);
        if (gdi::TruncToInt(originalSize.cx * m_dTileSize / 100) >= 5 || draws >= 100)
            break;
    }
    m_dSpacing = RandomReal(5.0, 5.0);
    m_eGeom = RandomInt(1, 2);
    m_Background.AutoChoose(0.5, 0, 20);
    m_crHilite = ScaleColor(RandomColor(), 2.0);
    m_iHiliteSide = RandomInt(1, 8);
}

namespace {

using gdi::POINT;

// The tile measures both routines share, in drawing pixels.
struct Tiles {
    int t;      // tile side in the original
    int s;      // tile side in the drawing
    int nx, ny; // columns and rows of the grid
    int k;      // half side
    int j;      // how far a corner may move in

    // A side of `tooSmall` pixels or less becomes `raisedTo`.
    Tiles(const MosaicParams& p, SIZE drawing, SIZE original, int aa, int tooSmall, int raisedTo)
    {
        // Example: 800 pixels at 2.5 percent give t = 20; with aa = 2, s is 40, a 1600 × 1200
        // drawing holds 40 × 30 tiles, k is 20, and a spacing of 10 percent lets corners move in
        // by up to 4.
        t = gdi::TruncToInt(original.cx * p.m_dTileSize / 100);
        s = t * aa;
        if (s <= tooSmall)
            s = raisedTo;
        nx = drawing.cx / s;
        ny = drawing.cy / s;
        k = s / 2;
        j = gdi::TruncToInt(t * p.m_dSpacing / 100 * aa);
    }
};

// The original's colour at the (clamped) sample point.
COLORREF SampleColour(const gdi::DC& original, POINT p, SIZE size)
{
    p.x = std::clamp(p.x, 0, size.cx - 1);
    p.y = std::clamp(p.y, 0, size.cy - 1);
    return original.GetPixel(p.x, p.y);
}

// Fills with whatever pen and brush are selected, then adds the highlights on top; a highlight
// side of 0 leaves the plain fill.
void DrawTile(gdi::DC& drawing, const POINT* corners, int count, int divisor, int light, const MosaicParams& p,
              int aa)
{
    drawing.Polygon(corners, count);
    if (p.m_iHiliteSide != 0)
        HiliteTileEdges(drawing, divisor, light, corners, count, p, aa);
}

// One tile of the grid up to its corners: centre, sample, colour and the
// eight corner draws. The tile's colour is selected into the drawing.
void GridTileCorners(POINT corners[4], gdi::DC& drawing, const gdi::DC& original, SIZE drawingSize,
                     SIZE originalSize, const Tiles& m, int aa, int col, int row)
{
    // Multiplying before dividing spreads the leftover pixels over the grid: 1000 pixels with s =
    // 30 give 33 columns, and column 32 starts at 969 rather than 960. The 64-bit product keeps
    // large drawings from overflowing.
    const int x = int(int64_t(drawingSize.cx) * col / m.nx) + m.k;
    const int y = int(int64_t(drawingSize.cy) * row / m.ny) + m.k;
    POINT sample{x / aa, y / aa};
    JitterPointWithin(sample, 2, originalSize);
    const COLORREF c = SampleColour(original, sample, originalSize);
    SelectPenAndBrush(drawing, gdi::PS_SOLID, 1, c, c);
    const int k = m.k;
    for (int i = 0; i < 4; ++i) {
        const int rx = RandomInt(1, m.j);
        const int ry = RandomInt(1, m.j);
        // Top-left, top-right, bottom-right, bottom-left, each moved inwards.
        const int sx = i == 0 || i == 3 ? 1 : -1, sy = i < 2 ? 1 : -1;
        corners[i] = {x - sx * k + sx * rx, y - sy * k + sy * ry};
    }
}

// Keeps a grid tile off the inscribed disc of radius r round (cx, cy):
// false when it must be left out; corners inside are pushed out.
bool KeepOffDisc(POINT corners[4], int cx, int cy, int64_t r, int k)
{
    auto inside = [&](const POINT& p) {
        const int64_t dx = p.x - cx, dy = p.y - cy;
        return dx * dx + dy * dy <= r * r;
    };
    const int in = int(std::count_if(corners, corners + 4, inside));
    if (in == 0)
        return true;
    if (in > 2)
        return false;
    for (int i = 0; i < 4; ++i) {
        POINT& p = corners[i];
        if (!inside(p))
            continue;
        const int dx = p.x - cx, dy = p.y - cy;
        // The push is one half side along the axis with the larger offset, x on a tie. With r =
        // 100 and k = 20, a corner at (90, 30) from the centre moves to (110, 30) and clears the
        // disc; one at (60, 60) moves to (80, 60), still on the circle, so the tile is dropped.
        if (std::abs(dy) > std::abs(dx))
            p.y += dy > 0 ? k : -k;
        else
            p.x += dx > 0 ? k : -k; // a corner on the centre moves left
        if (inside(p))
            return false;
    }
    return true;
}

} // namespace

// The light vectors are about 10 long, so an edge as long as the tile side that runs fully along
// the light scores side × 10, and dividing by this divisor gives the full highlight colour.
void SetupHiliting(int* divisor, int* lightIndex, int side, const MosaicParams& params)
{
    *divisor = side * 10;
    if (*divisor == 0)
        *divisor = 1;
    *lightIndex = params.m_iHiliteSide;
}

void HiliteTileEdges(gdi::DC& drawing, int divisor, int lightIndex, const POINT* points, int count,
                     const MosaicParams& params, int aa)
{
    // These are directions along an edge, not towards the light: on a clockwise outline the top
    // edge runs right, so (10, 0) picks it for side 2, and the left edge runs up, so (0, -10)
    // picks it for side 8.
    static constexpr POINT kLight[9] = {{10, 0}, {7, -7}, {10, 0}, {7, 7}, {0, 10}, {-7, 7}, {-10, 0}, {-7, -7}, {0, -10}};
    const POINT v = lightIndex >= 1 && lightIndex <= 8 ? kLight[lightIndex] : kLight[0];
    const int d = divisor != 0 ? divisor : 1;
    const gdi::Pen pen = drawing.GetCurrentPen();
    const gdi::Brush brush = drawing.GetCurrentBrush();
    for (int i = 0; i < count; ++i) {
        const POINT& p = points[i];
        const POINT& q = points[(i + 1) % count];
        const int64_t g = (int64_t(q.x) - p.x) * v.x + (int64_t(q.y) - p.y) * v.y;
        // Skips edges that turn away from the light or barely face it. With side 40 the divisor is
        // 400: a top edge 36 long scores 360 under side 2, passes the limit of 100, and a channel
        // of 200 becomes 180.
        if (g <= d / 4)
            continue;
        // An edge longer than the tile side can score above the divisor, hence the cap at 255.
        auto channel = [&](int c) { return int(std::min<int64_t>(c * g / d, 255)); };
        const COLORREF c = params.m_crHilite;
        SelectPenAndBrush(drawing, gdi::PS_SOLID, (3 * aa) / 2,
                          RGB(channel(GetRValue(c)), channel(GetGValue(c)), channel(GetBValue(c))), 0);
        drawing.MoveTo(p.x, p.y);
        drawing.LineTo(q.x, q.y);
    }
    drawing.SelectObject(pen);
    drawing.SelectObject(brush);
}

bool MakeRectangularMosaic(gdi::DC& drawing, const gdi::DC& original, SIZE drawingSize, SIZE originalSize,
                           const MosaicParams& params, int aa, const XformContext& context)
{
    context.Progress(5, 100, 0, "Making rectangular...");
    const Tiles m(params, drawingSize, originalSize, aa, 2, 4);
    const gdi::Pen pen = drawing.GetCurrentPen();
    const gdi::Brush brush = drawing.GetCurrentBrush();
    int divisor = 1, light = 0;
    SetupHiliting(&divisor, &light, m.s, params);
    for (int row = 0; row < m.ny; ++row) {
        for (int col = 0; col < m.nx; ++col) {
            POINT corners[4];
            GridTileCorners(corners, drawing, original, drawingSize, originalSize, m, aa, col, row);
            DrawTile(drawing, corners, 4, divisor, light, params, aa);
        }
        context.Progress(5, 100, int(int64_t(row) * 100 / m.ny));
        // Checked after a full row; a stop falls through to the restore below.
        if (context.Stopped())
            break;
    }
    drawing.SelectObject(pen);
    drawing.SelectObject(brush);
    return true;
}

bool MakeCircularMosaic(gdi::DC& drawing, const gdi::DC& original, SIZE drawingSize, SIZE originalSize,
                        const MosaicParams& params, int aa, const XformContext& context)
{
    context.Progress(5, 100, 0);
    const Tiles m(params, drawingSize, originalSize, aa, 1, 2);
    int divisor = 1, light = 0;
    SetupHiliting(&divisor, &light, m.s, params);
    const int W = drawingSize.cx, H = drawingSize.cy;
    int R = 0;
    // The mixed geometry takes the inscribed circle, the circular one half the diagonal so that
    // its rings reach the corners: for 800 × 600, 300 against 500. Another geometry returns before
    // the pen is saved, so nothing needs restoring.
    if (params.m_eGeom == MOSAIC_RECT_AND_CIRCLE) {
        SetStatusText("Making mosaic...");
        R = std::min(W, H) / 2;
    } else if (params.m_eGeom == MOSAIC_CIRCULAR) {
        SetStatusText("Making circular...");
        R = gdi::TruncToInt(std::sqrt(double(W) * W + double(H) * H) / 2);
    } else {
        return false;
    }
    const int rings = R / m.s;
    const int cx = W / 2, cy = H / 2;
    const gdi::Pen pen = drawing.GetCurrentPen();
    const gdi::Brush brush = drawing.GetCurrentBrush();

    if (params.m_eGeom == MOSAIC_RECT_AND_CIRCLE) {
        for (int row = 0; row < m.ny; ++row) {
            for (int col = 0; col < m.nx; ++col) {
                POINT corners[4];
                GridTileCorners(corners, drawing, original, drawingSize, originalSize, m, aa, col, row);
                if (KeepOffDisc(corners, cx, cy, R, m.k))
                    DrawTile(drawing, corners, 4, divisor, light, params, aa);
            }
            context.Progress(5, 50, int(int64_t(row) * 100 / m.ny));
            if (context.Stopped())
                break;
        }
    }

    // Radii run from R / (rings - 1) out to R. With R = 500 and s = 40 there are 12 rings, and
    // ring 1 spans 45 to 90. With fewer than three rings the loop does not run, so rings - 1
    // cannot be zero inside it.
    for (int i = 1; i <= rings - 2; ++i) {
        const int r0 = int(int64_t(R) * i / (rings - 1));
        const int r1 = int(int64_t(R) * (i + 1) / (rings - 1));
        double d = (r1 - r0) * 0.95;
        // As many tiles as fit the inner circumference: 45 × 2π / 40 gives 7. A ring with fewer
        // than four is left out, and one with four to seven gets shorter wedges.
        const int n = gdi::TruncToInt(r0 * TWO_PI / m.s);
        if (n < 4)
            continue;
        if (n < 8)
            d -= 2 * aa;
        // Half the extra width of the outer edge, because the ring is longer there: with n = 7 and
        // d = 38.75 it is about 16.8.
        const double e = std::sin(PI / n) * d;
        // The wedge before turning: inner edge centred on the origin, outer edge at -d, corners
        // clockwise from the outer left.
        const CVec outline[4] = {CVec(-(m.k + e), -d, 0), CVec(m.k + e, -d, 0), CVec(m.k, 0, 0), CVec(-m.k, 0, 0)};
        // One turn shared by the whole ring, so its tiles stay evenly spaced while the joints of
        // neighbouring rings rarely line up.
        const double phi = RandomReal(PI / 100, PI / 20);
        for (int q = 0; q < n; ++q) {
            CVec moved[4];
            for (int c = 0; c < 4; ++c) {
                const int rx = RandomInt(1, m.j);
                const int ry = RandomInt(1, m.j);
                const int sx = c == 0 || c == 3 ? 1 : -1, sy = c < 2 ? 1 : -1;
                moved[c] = CVec(outline[c].x + sx * rx, outline[c].y + sy * ry, 0);
            }
            const double theta = q * TWO_PI / n + phi;
            const POINT anchor{cx + gdi::TruncToInt(std::sin(theta) * r0), cy - gdi::TruncToInt(std::cos(theta) * r0)};
            const CMatrix turn = RotationMatrix(theta, 2);
            POINT corners[4];
            for (int c = 0; c < 4; ++c) {
                const CVec v = TransformPoint(turn, moved[c]);
                corners[c] = {anchor.x + gdi::TruncToInt(v.x), anchor.y + gdi::TruncToInt(v.y)};
            }
            // Anchors of the disc's rings lie inside the picture; those of
            // the full rings may not, and are read at the nearest edge.
            const COLORREF colour = SampleColour(original, {anchor.x / aa, anchor.y / aa}, originalSize);
            SelectPenAndBrush(drawing, gdi::PS_SOLID, 1, colour, colour);
            DrawTile(drawing, corners, 4, divisor, light, params, aa);
        }
        context.Progress(50, 100, int(int64_t(i) * 100 / rings));
        if (context.Stopped())
            break;
    }

    // The centre piece. A disc narrower than one tile has no rings; the
    // piece then fills the whole disc.
    const int rho = rings > 0 ? R / rings : R;
    // The eight corners start at the bottom and go clockwise, like those of the tiles, each pulled
    // in by its own random amount.
    POINT octagon[8];
    for (int c = 0; c < 8; ++c) {
        const int radius = rho - RandomInt(1, m.j);
        const double a = c * TWO_PI / 8;
        octagon[c] = {cx - gdi::TruncToInt(std::sin(a) * radius), cy + gdi::TruncToInt(std::cos(a) * radius)};
    }
    POINT sample{cx / aa, cy / aa};
    JitterPointWithin(sample, 4, originalSize);
    const COLORREF colour = SampleColour(original, sample, originalSize);
    SelectPenAndBrush(drawing, gdi::PS_SOLID, 1, colour, colour);
    DrawTile(drawing, octagon, 8, divisor, light, params, aa);

    drawing.SelectObject(pen);
    drawing.SelectObject(brush);
    return true;
}

bool ApplyMosaicFilter(const MosaicParams& params, XformContext& context)
{
    const int aa = context.GetAntiAliasLevel();
    if (!context.pdcFil || !context.pdcIn || !context.pdcFil->Ok() || !context.pdcIn->Ok())
        return false;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    gdi::DC drawing(out.Dib());
    const gdi::DC original(in.Dib());
    context.Progress(0, 5, 100, "Preparing the floor...");
    // The floor goes first, because the gaps between the tiles let it show through.
    DrawBackgroundOrImage(drawing, original, params.m_Background, context.abort);
    const SIZE drawingSize{out.Width(), out.Height()}, originalSize{in.Width(), in.Height()};
    bool result = false;
    switch (params.m_eGeom) {
    case MOSAIC_RECTANGULAR:
        result = MakeRectangularMosaic(drawing, original, drawingSize, originalSize, params, aa, context);
        break;
    case MOSAIC_CIRCULAR:
    case MOSAIC_RECT_AND_CIRCLE:
        result = MakeCircularMosaic(drawing, original, drawingSize, originalSize, params, aa, context);
        break;
    default:
        break;
    }
    SetStatusText("");
    return result;
}
