/*
 * Works in three passes over one drawing, each building on the last: the picture is printed in the
 * nearest palette colours, vertical threads are drawn over it, and a regular grid of dots is
 * varied in colour. Threads and dots take their colours from the drawing as it stands, so the
 * passes cannot change places. Positions are kept in original pixels and multiplied by the
 * anti-alias level when drawing.
 */
#include "WarpPrint.h"

#include "Blocks.h"
#include "DrawHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

WarpPrintParams::WarpPrintParams()
{
    for (int i = 0; i < WARPPRINT_COLOURS; ++i) {
        // The remainder makes the shades jump about instead of rising: entries 0 to 3 get 0, 170,
        // 84 and 255. Halving the blue tints them yellow.
        const int a = int((unsigned(i) * 2555u / 15u) % 256u);
        m_crPalette[i] = RGB(a, a, a / 2);
    }
}

// A length that is not finite is replaced first, because std::clamp would let NaN through.
bool WarpPrintParams::GoodParams()
{
    // What the dialog lets through: its slider for the length, its range
    // check for the threads (fewer than none cannot be drawn).
    m_dLineLength = std::isfinite(m_dLineLength) ? std::clamp(m_dLineLength, WARPPRINT_MIN_LENGTH, WARPPRINT_MAX_LENGTH)
                                                 : (WARPPRINT_MIN_LENGTH + WARPPRINT_MAX_LENGTH) / 2;
    m_iWarpLines = std::clamp(m_iWarpLines, int32_t(0), int32_t(WARPPRINT_MAX_LINES));
    return true;
}

void WarpPrintParams::AutoChoose()
{
    m_dLineLength = RandomReal(WARPPRINT_MIN_RANDOM_LENGTH, WARPPRINT_MAX_LENGTH);
    m_iWarpLines = RandomIntRange(WARPPRINT_MIN_LINES, WARPPRINT_MAX_LINES);
    for (COLORREF& c : m_crPalette)
        c = RandomColor();
}

int NearestPaletteEntry(const COLORREF (&palette)[WARPPRINT_COLOURS], COLORREF colour)
{
    // 765 is 3 * 255, the largest possible difference, and a colour that far from every entry gets
    // entry 0. On a tie the earlier entry wins.
    int best = 765, entry = 0;
    for (int i = 0; i < WARPPRINT_COLOURS; ++i) {
        const COLORREF p = palette[i];
        const int d = std::abs(GetRValue(p) - GetRValue(colour)) + std::abs(GetGValue(p) - GetGValue(colour)) +
                      std::abs(GetBValue(p) - GetBValue(colour));
        if (d < best) {
            best = d;
            entry = i;
        }
    }
    return entry;
}

bool ApplyWarpPrintFilter(const WarpPrintParams& params, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    const CDADC& original = *context.pdcIn;
    const int W = original.Width(), H = original.Height();
    const int A = context.GetAntiAliasLevel();

    SetStatusText("Print...");
    BlockRows blocks(*context.pdcFil, A);
    for (int y = 0; y < H; ++y) {
        COLORREF* colours = blocks.Colours();
        for (int x = 0; x < W; ++x)
            colours[x] = params.m_crPalette[NearestPaletteEntry(params.m_crPalette, OriginalPixel(original, x, y))];
        blocks.Put(y);
        context.Progress(0, 50, int(int64_t(y) * 100 / H));
        if (context.Stopped())
            break;
    }

    gdi::DC dc(context.pdcFil->Dib());
    const gdi::Pen oldPen = dc.GetCurrentPen();
    SetStatusText("Warp...");
    const int L = GetPixelsFromDiagonalPercent(params.m_dLineLength, SIZE{W, H});
    const int lines = std::max(0, int(params.m_iWarpLines));
    for (int j = 0; j < lines; ++j) {
        const int x = RandomInt(0, W - 1);
        const int y0 = RandomInt(0, H - 1);
        // The shift can carry a thread's middle off the picture; such threads are skipped, so
        // fewer than asked for may appear.
        const int y = y0 + RandomInt(-L / 2, L / 2);
        if (y < 0 || y >= H)
            continue;
        // The colour may come from a thread drawn earlier, so threads can carry each other's
        // colours along.
        const COLORREF c = dc.GetPixel(x * A, y * A);
        dc.SelectObject(gdi::Pen(gdi::PS_SOLID, A, c));
        // Multiplying before halving keeps odd lengths exact: length 15 at level 2 reaches 15
        // drawing pixels each way, not 14.
        dc.MoveTo(x * A, y * A - L * A / 2);
        dc.LineTo(x * A, y * A + L * A / 2);
        context.Progress(50, 90, int(int64_t(j) * 100 / lines));
        if (context.Stopped())
            break;
    }

    SetStatusText("Weft...");
    for (int y = 0; y < H; y += 4) {
        for (int x = 0; x < W; x += 4) {
            const COLORREF c = WobbleColor(dc.GetPixel(x * A, y * A), 0.33);
            // The dot is one original pixel in size, centred on the point just read: at level 4, x
            // = 8 covers drawing columns 30 to 33.
            if (A == 1)
                dc.SetPixelV(x, y, c);
            else
                dc.FillSolidRect(x * A - A / 2, y * A - A / 2, A, A, c);
        }
        context.Progress(90, 100, int(int64_t(y) * 100 / H));
        if (context.Stopped())
            break;
    }
    dc.SelectObject(oldPen);
    context.Progress(0, 100, 101, "");
    return !context.Stopped();
}
