#include "MadPainter.h"

#include "DrawHelpers.h"
#include "ParamChecks.h"

#include <cmath>
#include <cstdlib>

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

void PaintMadStroke(gdi::DC& dc, gdi::POINT point, gdi::POINT centre, int drawingWidth, COLORREF colour,
                    const MadPainterParams& params)
{
    const double r = params.m_dMadness;
    const STICK stick{point.x, point.y, 0.0, 0};
    double theta = params.m_dAngle;
    if (params.m_iMode == MADPAINTER_AROUND)
        theta = StickAngleTo(stick, centre) + params.m_dAngle + PI / 2;
    else if (params.m_iMode == MADPAINTER_TOWARDS)
        theta = StickAngleTo(stick, centre) + params.m_dAngle;
    theta += RandomReal(0, r / 2);

    int width = gdi::TruncToInt(drawingWidth * params.m_dStrokeWidth / 100);
    width = std::max(3, gdi::TruncToInt((RandomReal(-r, r) / 2 + 1) * width));
    int length = gdi::TruncToInt(drawingWidth * params.m_dStrokeLength / 100);
    length = std::max(6, gdi::TruncToInt((RandomReal(-r, r) / 2 + 1) * length));
    const gdi::Pen oldPen = dc.SelectObject(gdi::Pen(gdi::PS_SOLID, width, colour));

    const int u = gdi::TruncToInt(std::sin(theta) * length / 2);
    const int v = gdi::TruncToInt(std::cos(theta) * length / 2);
    gdi::POINT p[4];
    p[0] = {point.x + u, point.y + v};
    p[3] = {point.x - u, point.y - v};
    const int dx = p[3].x - p[0].x, dy = p[3].y - p[0].y;
    const double bend = (dx + dy) / 2.0;
    for (int k = 1; k <= 2; ++k) {
        p[k] = {p[0].x + dx * (3 - k) / 3, p[0].y + dy * (3 - k) / 3};
        p[k].x += gdi::TruncToInt(RandomReal(-r, r) * bend);
        p[k].y += gdi::TruncToInt(RandomReal(-r, r) * bend);
    }
    dc.PolyBezier(p, 4);
    dc.SelectObject(oldPen);
}

bool ApplyMadPainterFilter(const MadPainterParams& record, XformContext& context)
{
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
    for (int i = 0; i < params.m_iStrokes; ++i) {
        const int x = RandomInt(0, w - 1);
        const int y = RandomInt(0, h - 1);
        const COLORREF colour = NearestPaletteColor(palette, original.GetPixel(x, y));
        PaintMadStroke(drawing, {x * f, y * f}, centre, W, colour, params);
        context.Progress(10, 100, int(int64_t(i) * 100 / params.m_iStrokes));
        if (context.Stopped())
            return false;
    }
    return true;
}
