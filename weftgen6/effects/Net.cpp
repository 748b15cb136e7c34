/*
 * Draws straight threads whose points are shifted by values from a force field made from the input
 * picture. ApplyNetFilter clamps a copy of the settings, builds the field, paints the background
 * and then runs DrawNetThreads once or twice with different pens. DrawNetThreads uses whatever pen
 * is selected, so its caller selects and restores it. A stop is polled between threads and between
 * passes.
 */
#include "Net.h"

#include "DrawHelpers.h"
#include "ForceField.h"
#include "ParamChecks.h"

bool NetParams::GoodParams()
{
    // The lower limit also keeps the n - 1 in DrawNetThreads above zero.
    ClampParam(m_iThreads, NET_MIN_THREADS, NET_MAX_THREADS);
    ClampFlag(m_bBlur);
    return true;
}

void NetParams::AutoChoose(SIZE originalSize)
{
    for (int draws = 1;; ++draws) {
        m_iThreads = RandomInt(NET_MIN_THREADS, NET_MAX_THREADS);
        // A picture of 300 × 200 accepts up to 50 threads. Where width and height add up to less
        // than 200 even the minimum is too many, so the loop ends at draw 200 with the last value.
        if (int64_t(10) * m_iThreads <= int64_t(originalSize.cx) + originalSize.cy || draws >= 200)
            break;
    }
    m_Background.m_bUseOriginal = RandomInt(0, 100) > 80 ? 1 : 0;
    m_Background.m_crColor1 = ScaleColor(RandomColor(), 0.5);
    m_crThread = ScaleColor(RandomColor(), 3.0);
    if (RandomInt(0, 100) <= 33)
        m_iGeometry = RandomBool() ? NET_HORIZONTAL : NET_VERTICAL;
    else
        m_iGeometry = NET_GRID;
    m_bBlur = RandomBool() ? 1 : 0;
}

void DrawNetThreads(gdi::DC& dc, SIZE drawingSize, const uint8_t* field, SIZE originalSize, const NetParams& params,
                    int aa, const XformContext& context, int stageStart, int stageEnd)
{
    const int W = drawingSize.cx, H = drawingSize.cy;
    const int n = params.m_iThreads;
    // Rows follow the height, so that the meshes come out nearly square: 100 threads on 1600 ×
    // 1200 give 75. The minimum of 4 keeps m - 1 above zero.
    const int m = std::max(4, int(int64_t(n) * H / W));
    int amplitude = W / n;
    if (amplitude <= 1)
        amplitude = 2;
    // The field's column or row of a drawing position, kept inside.
    auto fieldX = [&](int x) { return std::min(x / aa, originalSize.cx - 1); };
    // The last thread position equals W or H, one past the field once divided by aa, so both
    // lookups are held to the last column or row.
    auto fieldY = [&](int y) { return std::min(y / aa, originalSize.cy - 1); };
    auto offset = [&](int x, int y) {
        // The push goes right or down, from 0 to about one mesh width: amplitude 16 and a field
        // value of 128 give 8.
        return int(GetForceFieldValue(field, fieldX(x), fieldY(y), originalSize) * unsigned(amplitude) / 255u);
    };
    const int geometry = params.m_iGeometry;
    const int half = (stageEnd - stageStart) / 2;
    if (geometry == NET_VERTICAL || geometry == NET_GRID) {
        SetStatusText("Knotting...");
        const int passEnd = geometry == NET_GRID ? stageEnd - half : stageEnd;
        for (int i = 0; i < n; ++i) {
            const int x = int(int64_t(i) * W / (n - 1));
            for (int j = 0; j < m; ++j) {
                const int y = int(int64_t(j) * H / (m - 1));
                // Position 0 starts a new thread, without a line from the end of the one before.
                if (y == 0)
                    dc.MoveTo(x + offset(x, y), y);
                else
                    dc.LineTo(x + offset(x, y), y);
            }
            context.Progress(stageStart, passEnd, int(int64_t(i) * 100 / n));
            if (context.Stopped())
                break;
        }
        if (context.Stopped())
            return;
    }
    if (geometry == NET_HORIZONTAL || geometry == NET_GRID) {
        SetStatusText("Pulling...");
        const int passStart = geometry == NET_GRID ? stageStart + half : stageStart;
        for (int k = 0; k < m; ++k) {
            const int y = int(int64_t(k) * H / (m - 1));
            for (int l = 0; l < n; ++l) {
                const int x = int(int64_t(l) * W / (n - 1));
                if (x == 0)
                    dc.MoveTo(x, y + offset(x, y));
                else
                    dc.LineTo(x, y + offset(x, y));
            }
            context.Progress(passStart, stageEnd, int(int64_t(k) * 100 / m));
            if (context.Stopped())
                break;
        }
    }
}

bool ApplyNetFilter(const NetParams& record, XformContext& context)
{
    NetParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    const CHsv selection = context.selection;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int aa = context.GetAntiAliasLevel();
    context.Progress(0, 5, 100, "Knitting...");
    const ForceField field = CreateForceField(&in, &selection);
    if (!field)
        return false;
    context.Progress(0, 10, 100);
    SetStatusText("Background...");
    gdi::DC drawing(out.Dib());
    const gdi::DC original(in.Dib());
    DrawBackgroundOrImage(drawing, original, params.m_Background, context.abort);
    const SIZE drawingSize{out.Width(), out.Height()}, originalSize{in.Width(), in.Height()};
    const gdi::Pen oldPen = drawing.GetCurrentPen();
    // The wide pass uses the same field and settings as the thin one, so both follow the same
    // paths; it must come first or it would cover the thin threads.
    if (params.m_bBlur) {
        drawing.SelectObject(
            gdi::Pen(gdi::PS_SOLID, 5 * aa, BlendColors(0.5, params.m_crThread, params.m_Background.m_crColor1)));
        DrawNetThreads(drawing, drawingSize, field.get(), originalSize, params, aa, context, 10, 55);
        drawing.SelectObject(oldPen);
    }
    if (!context.Stopped()) {
        drawing.SelectObject(gdi::Pen(gdi::PS_SOLID, aa, params.m_crThread));
        DrawNetThreads(drawing, drawingSize, field.get(), originalSize, params, aa, context, 55, 100);
        drawing.SelectObject(oldPen);
    }
    context.Progress(0, 100, 101);
    SetStatusText("");
    return !context.Stopped();
}
