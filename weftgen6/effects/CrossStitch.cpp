/*
 * Covers a background with crossed threads in palette colours. The entry point paints the
 * background first, then walks a square grid laid out in input pixels; each cell samples the input
 * near one end of each diagonal, looks up the nearest palette entry and draws that diagonal,
 * scaled by the antialias level. A stop is noticed between columns, and the pen and brush are put
 * back either way.
 */
#include "CrossStitch.h"

#include "DrawHelpers.h"
#include "Grids.h"

#include <algorithm>
#include <cstdlib>

CrossStitchParams::CrossStitchParams()
{
    // 25 shades of one dusky red, in no order of brightness.
    for (unsigned i = 0; i < CROSSSTITCH_COLORS; ++i) {
        // Multiplying before dividing keeps the steps even: i = 1, 2, 3 give 106, 212 and 319, and
        // the last wraps to 63.
        const unsigned a = (i * 2555u / 24u) % 256u;
        m_crPalette[i] = RGB(int(a), int(a / 3), int(a / 2));
    }
}

bool CrossStitchParams::GoodParams()
{
    m_uStitchesAcross = std::clamp(m_uStitchesAcross, CROSSSTITCH_MIN_ACROSS, CROSSSTITCH_MAX_ACROSS);
    return true;
}

void CrossStitchParams::AutoChoose()
{
    if (RandomBool()) {
        m_Background.m_bUseOriginal = 0;
        m_Background.m_iGeometry = BG_SOLID;
        m_Background.m_crColor1 = RandomBool() ? 0x000000 : 0xFFFFFF;
    } else {
        m_Background.AutoChoose(1.0, 15, 20);
    }
    // Starts at the middle of the range, so automatic pictures get 85 to 150 stitches across.
    m_uStitchesAcross =
        uint32_t(RandomIntRange(int((CROSSSTITCH_MIN_ACROSS + CROSSSTITCH_MAX_ACROSS) / 2), CROSSSTITCH_MAX_ACROSS));
    for (COLORREF& c : m_crPalette)
        c = RandomColor();
}

COLORREF CrossStitchParams::NearestColor(COLORREF colour) const
{
    // 765 is 3 × 255, the largest possible distance; for comparison, (106, 35, 53) lies 6 + 15 + 3
    // = 24 from (100, 50, 50).
    int best = 765, index = 0;
    for (int k = 0; k < CROSSSTITCH_COLORS; ++k) {
        const COLORREF p = m_crPalette[k];
        const int d = std::abs(GetRValue(p) - GetRValue(colour)) + std::abs(GetGValue(p) - GetGValue(colour)) +
                      std::abs(GetBValue(p) - GetBValue(colour));
        if (d < best) {
            best = d;
            index = k;
        }
    }
    return m_crPalette[index];
}

bool ApplyCrossStitchFilter(const CrossStitchParams& record, XformContext& context)
{
    CrossStitchParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int aa = context.GetAntiAliasLevel();
    const int W = in.Width(), H = in.Height();
    context.Progress(0, 10, 100, "Cross stitching...");
    gdi::DC drawing(out.Dib());
    const gdi::DC original(in.Dib());
    DrawBackgroundOrImage(drawing, original, params.m_Background, context.abort);
    const CSquareGrid grid(SIZE{W, H}, int(params.m_uStitchesAcross));
    const gdi::Pen oldPen = drawing.GetCurrentPen();
    const gdi::Brush oldBrush = drawing.GetCurrentBrush();
    // Samples next to the picture's right and bottom edges are read from
    // the last column or row, never from outside.
    const auto thread = [&](int x, int y) {
        return params.NearestColor(original.GetPixel(std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1)));
    };
    const auto stitch = [&](COLORREF colour, int x0, int y0, int x1, int y1) {
        // The ends arrive in input pixels, so the pen width and both positions have to grow with
        // aa together.
        SelectPenAndBrush(drawing, gdi::PS_SOLID, aa, colour, 0);
        drawing.MoveTo(x0 * aa, y0 * aa);
        drawing.LineTo(x1 * aa, y1 * aa);
    };
    const int columns = int(grid.m_uAcross), rows = int(grid.m_uDown);
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            const gdi::RECT cell = grid.GetCellRect(i, j);
            // One past the cell's stored edge: for a cell from 0 to 9 the stitch runs from 0 to
            // 10, while the samples sit at 1 and 9, inside the cell.
            const int L = cell.left, T = cell.top, R = cell.right + 1, B = cell.bottom + 1;
            const COLORREF first = RandomBool() ? thread(L + 1, T + 1) : thread(R - 1, B - 1);
            stitch(first, L, T, R, B);
            // Drawn second, so this thread lies on top where the two cross.
            const COLORREF second = RandomBool() ? thread(L + 1, B - 1) : thread(R - 1, T + 1);
            stitch(second, L, B, R, T);
        }
        if (context.Stopped())
            break;
        context.Progress(10, 100, int(int64_t(i) * 100 / columns));
    }
    drawing.SelectObject(oldPen);
    drawing.SelectObject(oldBrush);
    context.Progress(0, 100, 101, "");
    return !context.Stopped();
}
