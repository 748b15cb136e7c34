/*
 * Paints a picture as thousands of short Bézier strokes over a background. Each stroke is centred
 * on a random input pixel, takes the nearest of ten random palette colours and gets its shape from
 * the mode, angle and madness. The strokes are first collected in a list, because painting runs
 * backwards through it under a cover that lets hidden ones be skipped. The cover is attached only
 * while strokes are painted.
 */
#include "MadPainter.h"

#include "DrawHelpers.h"
#include "ParamChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

bool MadPainterParams::GoodParams()
{
    ClampParam(m_iStrokes, MADPAINTER_MIN_STROKES, MADPAINTER_MAX_STROKES);
    ClampParam(m_dStrokeWidth, MADPAINTER_MIN_WIDTH, MADPAINTER_MAX_WIDTH);
    ClampParam(m_dStrokeLength, MADPAINTER_MIN_LENGTH, MADPAINTER_MAX_LENGTH);
    ClampParam(m_dMadness, MADPAINTER_MIN_MADNESS, MADPAINTER_MAX_MADNESS);
    if (!std::isfinite(m_dAngle))
        m_dAngle = 0.0;
    return true;
}

void MadPainterParams::AutoChoose(const CDADC& original)
{
    m_iMode = RandomInt(1, 3);
    m_iCentreX = RandomInt(0, original.Width());
    m_iCentreY = RandomInt(0, original.Height());
    m_dAngle = RandomReal(0, PI / 2);
    m_iStrokes = RandomInt(MADPAINTER_MIN_STROKES, MADPAINTER_MAX_STROKES);
    m_dStrokeWidth = RandomReal(MADPAINTER_MIN_WIDTH, MADPAINTER_MAX_WIDTH);
    m_dStrokeLength = RandomReal(MADPAINTER_MIN_LENGTH, MADPAINTER_MAX_LENGTH);
    m_dMadness = RandomReal(MADPAINTER_MIN_MADNESS, MADPAINTER_MAX_MADNESS);
    m_Background.m_bUseOriginal = RandomInt(0, 100) > 80 ? 1 : 0;
    m_Background.m_crColor1 = ScaleColor(RandomColor(), 2.5);
}

COLORREF NearestPaletteColor(const COLORREF palette[10], COLORREF colour)
{
    // Distance is the sum of the three channel differences, 0 to 765. The strict comparison keeps
    // the earlier entry on a tie, and the wobble varies strokes that share an entry.
    int best = 0, bestDistance = INT32_MAX;
    for (int i = 0; i < 10; ++i) {
        const COLORREF p = palette[i];
        const int d = std::abs(GetRValue(p) - GetRValue(colour)) + std::abs(GetGValue(p) - GetGValue(colour)) +
                      std::abs(GetBValue(p) - GetBValue(colour));
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return WobbleColor(palette[best], 0.15);
}

MadStroke MakeMadStroke(gdi::POINT point, gdi::POINT centre, int drawingWidth, COLORREF colour,
                        const MadPainterParams& params)
{
    const double r = params.m_dMadness;
    const STICK stick{point.x, point.y, 0.0, 0};
    // Any mode other than the two tested below, even one out of range, keeps the plain angle. The
    // quarter turn added for circles makes a stroke cross the direction to the centre.
    double theta = params.m_dAngle;
    if (params.m_iMode == MADPAINTER_AROUND)
        theta = StickAngleTo(stick, centre) + params.m_dAngle + PI / 2;
    else if (params.m_iMode == MADPAINTER_TOWARDS)
        theta = StickAngleTo(stick, centre) + params.m_dAngle;
    theta += RandomReal(0, r / 2);

    MadStroke stroke;
    stroke.colour = colour;
    // For a drawing 1600 wide and 1.75 percent the base is 28; madness 0.5 scales it by 0.75 to
    // 1.25, so the pen is 21 to 35 wide. Length is varied alike, with its own draw.
    const int width = gdi::TruncToInt(drawingWidth * params.m_dStrokeWidth / 100);
    stroke.width = std::max(3, gdi::TruncToInt((RandomReal(-r, r) / 2 + 1) * width));
    int length = gdi::TruncToInt(drawingWidth * params.m_dStrokeLength / 100);
    length = std::max(6, gdi::TruncToInt((RandomReal(-r, r) / 2 + 1) * length));

    // Half the stroke goes each way from the point. Sine gives x and cosine y, so angle 0 is
    // vertical.
    const int u = gdi::TruncToInt(std::sin(theta) * length / 2);
    const int v = gdi::TruncToInt(std::cos(theta) * length / 2);
    gdi::POINT* p = stroke.points;
    p[0] = {point.x + u, point.y + v};
    p[3] = {point.x - u, point.y - v};
    const int dx = p[3].x - p[0].x, dy = p[3].y - p[0].y;
    // Madness times this is the furthest an inner point moves on each axis: dx 40 and dy 20 give
    // 30, so madness 0.5 allows 15 pixels.
    const double bend = (dx + dy) / 2.0;
    for (int k = 1; k <= 2; ++k) {
        p[k] = {p[0].x + dx * (3 - k) / 3, p[0].y + dy * (3 - k) / 3};
        p[k].x += gdi::TruncToInt(RandomReal(-r, r) * bend);
        p[k].y += gdi::TruncToInt(RandomReal(-r, r) * bend);
    }
    return stroke;
}

void DrawMadStroke(gdi::DC& dc, const MadStroke& stroke)
{
    const gdi::Pen oldPen = dc.SelectObject(gdi::Pen(gdi::PS_SOLID, stroke.width, stroke.colour));
    dc.PolyBezier(stroke.points, 4);
    dc.SelectObject(oldPen);
}

void PaintMadStroke(gdi::DC& dc, gdi::POINT point, gdi::POINT centre, int drawingWidth, COLORREF colour,
                    const MadPainterParams& params)
{
    DrawMadStroke(dc, MakeMadStroke(point, centre, drawingWidth, colour, params));
}

namespace {

// The pixels a stroke can reach: its control points (the curve stays in
// their hull, give or take a pixel of rounding) grown by its pen.
gdi::RECT StrokeBounds(const MadStroke& stroke)
{
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (const gdi::POINT& p : stroke.points) {
        left = std::min<int64_t>(left, p.x), right = std::max<int64_t>(right, p.x);
        top = std::min<int64_t>(top, p.y), bottom = std::max<int64_t>(bottom, p.y);
    }
    // The full pen width plus 4 is more than the half width the pen needs. Points from x = 100 to
    // 140 with a pen of 10 give 86 to 155, the right edge exclusive. The 64-bit sums and the pin
    // prevent overflow.
    const int64_t reach = int64_t(stroke.width) + 4;
    auto pin = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    return {pin(left - reach), pin(top - reach), pin(right + reach + 1), pin(bottom + reach + 1)};
}

} // namespace

bool ApplyMadPainterFilter(const MadPainterParams& record, XformContext& context)
{
    // The record is const, so a copy is clamped; its minimum of 3000 strokes also keeps the
    // progress divisions from dividing by zero.
    MadPainterParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int w = in.Width(), h = in.Height();
    const int W = out.Width();
    const int f = W / w;
    gdi::DC drawing(out.Dib());
    const gdi::DC original(in.Dib());

    context.Progress(0, 5, 100, "Drinking oh-ho...");
    DrawBackgroundOrImage(drawing, original, params.m_Background, context.abort);
    COLORREF palette[10];
    for (COLORREF& c : palette)
        c = RandomColor();
    context.Progress(0, 10, 100, "Drinking ah-ha...");
    const gdi::POINT centre{int(int64_t(params.m_iCentreX) * f), int(int64_t(params.m_iCentreY) * f)};
    // The strokes are chosen in order, then painted last to first beneath
    // a cover: each pixel is painted once, by the last stroke over it, and
    // a stroke the later ones hide whole is not drawn at all.
    std::vector<MadStroke> strokes;
    strokes.reserve(size_t(params.m_iStrokes));
    for (int i = 0; i < params.m_iStrokes; ++i) {
        const int x = RandomInt(0, w - 1);
        const int y = RandomInt(0, h - 1);
        const COLORREF colour = NearestPaletteColor(palette, original.GetPixel(x, y));
        strokes.push_back(MakeMadStroke({x * f, y * f}, centre, W, colour, params));
        context.Progress(10, 30, int(int64_t(i) * 100 / params.m_iStrokes));
        if (context.Stopped())
            return false;
    }
    // Made after the background is drawn, so the background does not count as covered.
    gdi::Cover cover(out.Height());
    drawing.SetCover(&cover);
    const gdi::RECT picture{0, 0, W, out.Height()};
    for (int i = params.m_iStrokes - 1; i >= 0; --i) {
        const MadStroke& stroke = strokes[size_t(i)];
        gdi::RECT bounds = StrokeBounds(stroke);
        // Only the part inside the picture has to be covered for a stroke to be skipped.
        bounds = {std::max(bounds.left, picture.left), std::max(bounds.top, picture.top),
                  std::min(bounds.right, picture.right), std::min(bounds.bottom, picture.bottom)};
        if (!cover.Covers(bounds))
            DrawMadStroke(drawing, stroke);
        context.Progress(30, 100, int(int64_t(params.m_iStrokes - i) * 100 / params.m_iStrokes));
        if (context.Stopped()) {
            drawing.SetCover(nullptr);
            return false;
        }
    }
    // The cover is destroyed before the drawing, so the pointer is cleared first, as on the early
    // return above.
    drawing.SetCover(nullptr);
    return true;
}
