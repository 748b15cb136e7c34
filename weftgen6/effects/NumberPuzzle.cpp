/*
 * Cuts the original into a grid and copies its cells to shuffled places in the drawing. The apply
 * function asks for the same number of tiles across both pictures, shuffles a table of cell
 * indices and then walks the original's cells row by row. Each cell is stretched to its new place,
 * then numbered, then framed, so that the later marks lie on top. The font, text colour,
 * background mode and stretch mode chosen for this are put back after the loop.
 */
#include "NumberPuzzle.h"

#include "DrawHelpers.h"
#include "Grids.h"
#include "Log.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

bool NumberPuzzleParams::GoodParams()
{
    m_iTilesAcross = std::clamp(m_iTilesAcross, int32_t(PUZZLE_MIN_TILES), int32_t(PUZZLE_MAX_TILES));
    // clamp passes NaN through, since its comparisons with NaN are false, and the exchange count
    // would then convert it to int.
    m_dScramblePower = std::isnan(m_dScramblePower) ? 0.0 : std::clamp(m_dScramblePower, 0.0, 100.0);
    return true;
}

void NumberPuzzleParams::AutoChoose()
{
    m_bNumbers = RandomBool() ? 1 : 0;
    m_bBorders = RandomBool() ? 1 : 0;
    m_iTilesAcross = RandomIntRange(9, 15);
    m_dScramblePower = RandomReal(50.0, 100.0);
    m_crTile = RandomColor();
    m_crNumber = RandomColor();
}

std::optional<gdi::Font> CreateTileFont(gdi::DC& dc, unsigned cellHeight)
{
    gdi::LOGFONT lf = DefaultEffectFont();
    // Height 0 would ask for the font's default size.
    lf.lfHeight = int32_t(std::clamp(cellHeight / 3, 1u, 65536u));
    gdi::Font font;
    if (!font.CreateFontIndirect(gdi::ToLogFont(lf))) {
        TheLog().Log(1, "Could not create font indirect\n");
        return std::nullopt;
    }
    // The new font stays selected; the caller must select the returned one again when done.
    return dc.SelectObject(font);
}

void DrawTileNumber(gdi::DC& dc, gdi::POINT centre, int number)
{
    const std::string text = FormatText("%d", number);
    const gdi::SIZE extent = dc.GetTextExtent(text);
    dc.TextOut(centre.x - extent.cx / 2, centre.y - extent.cy / 2, text);
}

void DrawTileBevel(gdi::DC& dc, const gdi::RECT& r, const NumberPuzzleParams& p, int A)
{
    const gdi::Pen old = dc.SelectObject(gdi::Pen(gdi::PS_SOLID, 2 * A, p.m_crTile));
    dc.MoveTo(r.left, r.bottom);
    dc.LineTo(r.left, r.top);
    dc.LineTo(r.right, r.top);
    // The pen changes at the top right corner but the current position stays, so the dark half
    // carries on from there, down and back to the bottom left.
    dc.SelectObject(gdi::Pen(gdi::PS_SOLID, 2 * A, ScaleColor(p.m_crTile, 0.666)));
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.left, r.bottom);
    dc.SelectObject(old);
}

bool ApplyNumberPuzzleFilter(const NumberPuzzleParams& record, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    NumberPuzzleParams p = record;
    p.GoodParams();
    const int A = context.GetAntiAliasLevel();
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    context.Progress(0, 5, 100, "Scrambling tiles...");
    const CSquareGrid G(SIZE{in.Width(), in.Height()}, p.m_iTilesAcross);
    const CSquareGrid D(SIZE{out.Width(), out.Height()}, p.m_iTilesAcross);
    // Without borders neighbouring tiles overlap, so that no seams show.
    const int grow = p.m_bBorders ? 0 : A;
    const int dw = int(D.m_uCellWidth) + grow, dh = int(D.m_uCellHeight) + grow;
    const int sw = int(G.m_uCellWidth), sh = int(G.m_uCellHeight);
    const int across = int(G.m_uAcross), down = int(G.m_uDown);
    const int n = across * down;
    std::vector<int> table(static_cast<size_t>(n));
    std::iota(table.begin(), table.end(), 0);
    // 81 tiles at 50 percent: 4050 / 100 = 40 exchanges. Swapping keeps the table a permutation,
    // so no two tiles share a place; a pair with a = b changes nothing.
    const int exchanges = int(std::trunc(n * p.m_dScramblePower)) / 100;
    for (int e = 0; e < exchanges; ++e) {
        const int a = RandomIntRange(0, n - 1);
        const int b = RandomIntRange(0, n - 1);
        std::swap(table[size_t(a)], table[size_t(b)]);
    }
    context.Progress(0, 10, 100, "Scrambled tiles...");
    gdi::DC drawing(out.Dib());
    const gdi::DC original(in.Dib());
    const COLORREF oldColour = drawing.SetTextColor(p.m_crNumber);
    const int oldMode = drawing.SetBkMode(gdi::TRANSPARENT);
    std::optional<gdi::Font> oldFont;
    if (p.m_bNumbers) {
        context.Progress(0, 20, 100, "Preparing letters...");
        oldFont = CreateTileFont(drawing, unsigned(dh));
        if (!oldFont) {
            AbortFlag() = 1; // the idea ends as stopped
            return false;
        }
    }
    const int oldStretch = drawing.SetStretchBltMode(gdi::COLORONCOLOR);
    for (int r = 0; r < down; ++r) {
        for (int c = 0; c < across; ++c) {
            // Cell i of the original goes to place t: with 9 across, t = 20 is column 2, row 2.
            // The label drawn is i, counted from 0.
            const int i = c + r * across;
            const int t = table[size_t(i)];
            const int tc = t % across, tr = t / across;
            const gdi::RECT from = G.GetCellRect(c, r), to = D.GetCellRect(tc, tr);
            drawing.StretchBlt(to.left, to.top, dw, dh, original, from.left, from.top, sw, sh, gdi::SRCCOPY);
            if (p.m_bNumbers)
                DrawTileNumber(drawing, D.GetCellCentreChecked(tc, tr), i);
            if (p.m_bBorders)
                DrawTileBevel(drawing, to, p, A);
        }
        context.Progress(20, 100, r * 100 / down);
        // Leaves the loop rather than the function, so that the old settings are still restored
        // below.
        if (context.Stopped())
            break;
    }
    SetStatusText("");
    if (oldFont)
        drawing.SelectObject(*oldFont);
    drawing.SetTextColor(oldColour);
    drawing.SetBkMode(oldMode);
    drawing.SetStretchBltMode(oldStretch);
    return !context.Stopped();
}
