/*
 * Scatters straight traces over a background, each starting at a random pixel and pointing away
 * from the picture's centre. ApplyExplodeFilter derives length, width and sag once from the
 * picture's size, then picks the ends and colours of each trace in original pixels and hands them,
 * scaled up, to DrawExplodeTrace. Colours come from the original and not from the drawing, so
 * earlier traces do not tint later ones.
 */
#include "Explode.h"

#include "DrawHelpers.h"
#include "ParamChecks.h"

#include <cmath>

ExplodeParams::ExplodeParams()
{
    m_Background.AutoChoose(1.0, 0, 25);
}

bool ExplodeParams::GoodParams()
{
    ClampFlag(m_bStartFromImage);
    ClampFlag(m_bEndFromImage);
    ClampParam(m_iTraces, EXPLODE_MIN_TRACES, EXPLODE_MAX_TRACES);
    ClampParam(m_iGravity, 0, 100);
    ClampParam(m_dTraceLength, EXPLODE_MIN_LENGTH, EXPLODE_MAX_LENGTH);
    ClampParam(m_dEndWidth, EXPLODE_MIN_WIDTH, EXPLODE_MAX_WIDTH);
    return true;
}

void ExplodeParams::AutoChoose()
{
    COLORREF colour = 0, complement = 0;
    RandomColorAndComplement(colour, complement);
    m_crStart = ScaleColor(colour, 1.5);
    m_crEnd = ScaleColor(complement, 1.5);
    // About 85 percent of the choices take the end colour from the picture. When this one does
    // not, the start colour must, so at least one end follows the picture.
    m_bEndFromImage = RandomInt(0, 100) < 15 ? 0 : 1;
    m_bStartFromImage = m_bEndFromImage ? (RandomBool() ? 1 : 0) : 1;
    m_iTraces = RandomInt(EXPLODE_MIN_TRACES, (EXPLODE_MIN_TRACES + EXPLODE_MAX_TRACES) / 2);
    m_iGravity = RandomInt(0, 100);
    m_dTraceLength = RandomReal(EXPLODE_MIN_LENGTH, EXPLODE_MAX_LENGTH);
    m_dEndWidth = RandomReal(EXPLODE_MIN_WIDTH, EXPLODE_MAX_WIDTH);
    m_Background.AutoChoose(0.5, 75, 0);
}

// Each point is reckoned from the start and not from the point before, so rounding does not build
// up and the tenth lands on the end plus its sag.
void DrawExplodeTrace(gdi::DC& dc, gdi::POINT start, gdi::POINT end, COLORREF startColour, COLORREF endColour,
                      double width, double sag)
{
    const int64_t dx = int64_t(end.x) - start.x, dy = int64_t(end.y) - start.y;
    const int dr = GetRValue(endColour) - GetRValue(startColour);
    const int dg = GetGValue(endColour) - GetGValue(startColour);
    const int db = GetBValue(endColour) - GetBValue(startColour);
    const gdi::Pen oldPen = dc.GetCurrentPen();
    const gdi::Brush oldBrush = dc.GetCurrentBrush();
    dc.MoveTo(start.x, start.y);
    // Raised only after a segment is drawn, so the first has no sag and the tenth ends nine times
    // `sag` lower: 18 pixels for a sag of 2.
    double drop = 0.0;
    for (int k = 0; k < 10; ++k) {
        // A width of 20 runs from a pen of 3 to one of 21; the added 1 keeps thin traces at one
        // pixel or more.
        const int w = gdi::TruncToInt((k + 1) * width / 10) + 1;
        const int x = int(start.x + (k + 1) * dx / 10);
        const int y = int(start.y + (k + 1) * dy / 10) + gdi::TruncToInt(drop);
        // The last segment has nine tenths of the change.
        const COLORREF c = RGB(GetRValue(startColour) + dr * k / 10, GetGValue(startColour) + dg * k / 10,
                               GetBValue(startColour) + db * k / 10);
        SelectPenAndBrush(dc, gdi::PS_SOLID, w, c, c);
        dc.LineTo(x, y);
        drop += sag;
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

bool ApplyExplodeFilter(const ExplodeParams& record, XformContext& context)
{
    ExplodeParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int W = in.Width(), H = in.Height();
    const int aa = out.Width() / W;
    gdi::DC drawing(out.Dib());
    const gdi::DC original(in.Dib());

    context.Progress(0, 10, 100, "Background...");
    DrawBackgroundOrImage(drawing, original, params.m_Background, context.abort);
    const double R = std::sqrt((W / 2.0) * (W / 2.0) + (H / 2.0) * (H / 2.0));
    const int cx = W / 2, cy = H / 2;
    // A picture of 300 × 400 has R = 250, so a length of 1.5 percent would be 3.75 pixels and is
    // raised to 5.
    const double L = std::max(params.m_dTraceLength / 100 * R, 5.0);
    COLORREF startColour = params.m_crStart, endColour = params.m_crEnd;
    const double width = aa * params.m_dEndWidth * R / 100;
    // Drawing pixels per segment: gravity 50, H = 400 and aa = 2 give 4, or 36 by the trace's end.
    // The 64-bit first factor carries the whole product in 64 bits.
    const double sag = double(int64_t(params.m_iGravity) * H * aa) / 10000;

    SetStatusText("Stand well back...");
    for (int i = 0; i < params.m_iTraces; ++i) {
        const int x0 = RandomInt(0, W - 1);
        const int y0 = RandomInt(0, H - 1);
        // The direction from the centre to the start, so adding r along it moves outward. A start
        // on the centre itself gets angle 0 and flies right.
        const double angle = std::atan2(double(y0 - cy), double(x0 - cx));
        const double r = RandomReal(0.7, 1) * L;
        const int x1 = gdi::TruncToInt(x0 + r * std::cos(angle));
        const int y1 = gdi::TruncToInt(y0 + r * std::sin(angle));
        if (params.m_bStartFromImage)
            startColour = original.GetPixel(x0, y0);
        // An end outside the picture has no pixel to read, so that trace keeps its start colour
        // throughout. The lookup uses the end before sag is added.
        if (params.m_bEndFromImage)
            endColour = x1 >= 0 && y1 >= 0 && x1 < W && y1 < H ? original.GetPixel(x1, y1) : startColour;
        DrawExplodeTrace(drawing, {aa * x0, aa * y0}, {aa * x1, aa * y1}, startColour, endColour, width, sag);
        context.Progress(10, 100, int(int64_t(i) * 100 / params.m_iTraces));
        if (context.Stopped())
            break;
    }
    SetStatusText("");
    return !context.Stopped();
}
