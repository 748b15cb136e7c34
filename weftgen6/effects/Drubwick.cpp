/*
 * Throws random Bézier squiggles over a background, each in the colour the original has at its
 * starting point. ApplyDrubwickFilter works on a corrected copy of the settings, turns their
 * percentages of the diagonal into input pixels, and multiplies by the antialias level only when
 * it places points and sets the pen width. Later drips cover earlier ones, so the order of random
 * draws decides the picture.
 */
#include "Drubwick.h"

#include "DrawHelpers.h"
#include "ParamChecks.h"

#include <vector>

bool DrubwickParams::GoodParams()
{
    ClampParam(m_dDripWidth, DRUBWICK_MIN_WIDTH, DRUBWICK_MAX_WIDTH);
    ClampParam(m_dDripLength, DRUBWICK_MIN_LENGTH, DRUBWICK_MAX_LENGTH);
    ClampParam(m_iSegments, DRUBWICK_MIN_SEGMENTS, DRUBWICK_MAX_SEGMENTS);
    ClampParam(m_iDripCount, DRUBWICK_MIN_DRIPS, DRUBWICK_MAX_DRIPS);
    ClampParam(m_iMargin, 0, DRUBWICK_MAX_MARGIN);
    return true;
}

void DrubwickParams::AutoChoose(SIZE originalSize)
{
    // An original under 350 pixels either way gets the fewest drips, and no random number is used
    // for the count.
    if (originalSize.cx < 350 || originalSize.cy < 350)
        m_iDripCount = DRUBWICK_MIN_DRIPS;
    else
        m_iDripCount = RandomInt(DRUBWICK_MIN_DRIPS, DRUBWICK_MAX_DRIPS);
    m_dDripLength = RandomReal(DRUBWICK_MIN_LENGTH, DRUBWICK_MAX_LENGTH);
    m_dDripWidth = RandomReal(DRUBWICK_MIN_WIDTH, DRUBWICK_MAX_WIDTH);
    m_iSegments = RandomInt(DRUBWICK_MIN_SEGMENTS, DRUBWICK_MAX_SEGMENTS);
    m_Background.AutoChoose(1.0, 0, 20);
    m_iMargin = RandomInt(0, DRUBWICK_MAX_MARGIN);
}

bool ApplyDrubwickFilter(const DrubwickParams& record, XformContext& context)
{
    DrubwickParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int W = in.Width(), H = in.Height();
    const SIZE size{W, H};
    const int aa = context.GetAntiAliasLevel();
    gdi::DC drawing(out.Dib());
    const gdi::DC original(in.Dib());

    context.Progress(0, 10, 100, "Opening the bottle...");
    DrawBackgroundOrImage(drawing, original, params.m_Background, context.abort);
    // A chain of cubic segments: each adds three points to the first.
    const int n = 3 * params.m_iSegments + 1;
    std::vector<gdi::POINT> points(static_cast<size_t>(n));
    SetStatusText("Drinking smoking and dripping...");
    // Half the length, since points scatter to both sides of the start: on a 300 by 400 picture 10
    // percent is 50 pixels, so j is 25.
    const int j = int(unsigned(GetPixelsFromDiagonalPercent(params.m_dDripLength, size)) / 2u);
    const int w = GetPixelsFromDiagonalPercent(params.m_dDripWidth, size);
    const int m = GetPixelsFromDiagonalPercent(params.m_iMargin, size);
    for (int d = 0; d < params.m_iDripCount; ++d) {
        // A margin wider than half the picture turns the range round; the
        // start is then read at the nearest pixel inside.
        const int x0 = RandomInt(m, W - (m + 1));
        const int y0 = RandomInt(m, H - (m + 1));
        // Only the colour lookup is held inside the picture; the squiggle still lies round the
        // unclamped start.
        const COLORREF c = original.GetPixel(std::clamp(x0, 0, W - 1), std::clamp(y0, 0, H - 1));
        // Each control point is scattered on its own round the start, not round the previous
        // point. A Bézier curve stays within the hull of its control points, so the drip keeps
        // near the place its colour came from.
        for (gdi::POINT& p : points) {
            p.x = (x0 + RandomInt(-j, j)) * aa;
            p.y = (y0 + RandomInt(-j, j)) * aa;
        }
        const gdi::Pen oldPen = drawing.SelectObject(gdi::Pen(gdi::PS_SOLID, aa * w, c));
        drawing.PolyBezier(points.data(), n);
        // The pen goes back before the stop test, so leaving the loop keeps the context's own pen
        // selected.
        drawing.SelectObject(oldPen);
        context.Progress(10, 100, int(int64_t(d) * 100 / params.m_iDripCount));
        if (context.Stopped())
            break;
    }
    return !context.Stopped();
}
