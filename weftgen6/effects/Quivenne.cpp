/*
 * Draws a stack of sine waves whose phase follows the force field. ApplyQuivenneFilter clamps a
 * copy of the parameters, paints the background and then, from top to bottom, selects a pen for
 * each line and calls DrawWaveLine, which uses whatever pen is selected. Field and amplitude are
 * measured in original pixels and scaled by the anti-alias factor on the way to the drawing.
 */
#include "Quivenne.h"

#include "DrawHelpers.h"
#include "ForceField.h"
#include "ParamChecks.h"

#include <cmath>
#include <vector>

bool QuivenneParams::GoodParams()
{
    ClampParam(m_dImageForce, QUIVENNE_MIN_FORCE, QUIVENNE_MAX_FORCE);
    ClampParam(m_dAmplitude, QUIVENNE_MIN_AMPLITUDE, QUIVENNE_MAX_AMPLITUDE);
    ClampParam(m_dFrequency, QUIVENNE_MIN_FREQUENCY, QUIVENNE_MAX_FREQUENCY);
    ClampParam(m_iLines, QUIVENNE_MIN_LINES, QUIVENNE_MAX_LINES);
    return true;
}

void QuivenneParams::AutoChoose(CHsv& selection)
{
    selection.SetSmoothing(8);
    selection.SetInvert(RandomBool());
    m_Background.AutoChoose(1.0, 10, 80);
    m_crTop = RandomColor();
    m_crBottom = RandomColor();
    m_dFrequency = RandomReal(1.0, 10.0);
    m_iLines = RandomIntRange(25, QUIVENNE_MAX_LINES);
    m_dImageForce = RandomReal(0.65, 0.95);
    m_dAmplitude = RandomReal(QUIVENNE_MIN_AMPLITUDE, 3.5);
}

void DrawWaveLine(gdi::DC& dc, int y0, const uint8_t* field, SIZE originalSize, int aa, const QuivenneParams& params)
{
    const int W = originalSize.cx;
    const double a = GetRealFromDiagonalPercent(params.m_dAmplitude, originalSize);
    // Lines beyond the top or bottom have no field row of their own and read the nearest edge row:
    // with aa = 4 and 100 rows, y0 = -20 reads row 0 and y0 = 420 reads row 99.
    const int row = std::clamp(y0 / aa, 0, originalSize.cy - 1);
    std::vector<gdi::POINT> points(static_cast<size_t>(W));
    for (int x = 0; x < W; ++x) {
        const double v = GetForceFieldValue(field, x, row, originalSize);
        // The first term runs through m_dFrequency full cycles over the width. The second shifts
        // the phase by at most a quarter cycle either way: at force 0.5, v = 255 adds PI / 4 and v
        // = 0 takes PI / 4 away.
        const double phi = x * params.m_dFrequency * TWO_PI / W + (v / 255 - 0.5) * PI * params.m_dImageForce;
        points[size_t(x)] = {x * aa, y0 + gdi::TruncToInt(aa * std::sin(phi) * a)};
    }
    dc.Polyline(points.data(), W);
}

bool ApplyQuivenneFilter(const QuivenneParams& record, XformContext& context)
{
    QuivenneParams params = record;
    // The clamp also keeps n at 10 or more, so the divisions by n - 1 below cannot hit zero.
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const SIZE size{in.Width(), in.Height()};
    const int aa = context.GetAntiAliasLevel();
    const int Hd = out.Height();
    const int n = params.m_iLines;

    context.Progress(0, 5, 100, "Amsolet...");
    const CHsv selection = context.selection;
    const ForceField field = CreateForceField(&in, &selection);
    if (!field)
        return false;
    gdi::DC drawing(out.Dib());
    const gdi::DC original(in.Dib());
    DrawBackgroundOrImage(drawing, original, params.m_Background, context.abort);
    const gdi::Pen oldPen = drawing.GetCurrentPen();
    const gdi::Brush oldBrush = drawing.GetCurrentBrush();
    // A line is half as thick as the spacing.
    const int penWidth = int(unsigned(Hd) / unsigned(2 * n));
    // Fifteen more lines above the first and below the last fill the edges.
    for (int i = -15; i <= n + 14; ++i) {
        const double t = i < 0 ? 0.0 : (i < n ? i / (n - 1.0) : 1.0);
        SelectPenAndBrush(drawing, gdi::PS_SOLID, penWidth, BlendColors(t, params.m_crBottom, params.m_crTop), 0);
        const int y0 = int(int64_t(i) * (Hd - 1) / (n - 1));
        DrawWaveLine(drawing, y0, field.get(), size, aa, params);
        context.Progress(5, 100, i < 0 ? 0 : (i < n ? i * 100 / (n - 1) : 100));
        if (context.Stopped())
            break;
    }
    context.Progress(95, 100, 97, "indigofera");
    // The loop is left by break and not by return, so the old brush and pen are put back after a
    // stop too.
    drawing.SelectObject(oldBrush);
    drawing.SelectObject(oldPen);
    context.Progress(0, 100, 101, "");
    return !context.Stopped();
}
