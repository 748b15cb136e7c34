/*
 * Turns a picture into a grid of palette-coloured rectangles. ApplyFendlawFilter lays one grid
 * over the original and another with the same tile count over the drawing, takes a cell's colour
 * from the first and its rectangle from the second, and keeps both in one row-major vector. The
 * merge passes rewrite rectangles and flags in that vector, and the last loop paints the cells
 * still visible. Merging compares finished colours, so it has to follow classification and precede
 * painting.
 */
#include "Fendlaw.h"

#include "DC.h"
#include "DrawHelpers.h"
#include "Grids.h"

#include <algorithm>
#include <vector>

bool FendlawParams::GoodParams()
{
    // A damaged tile count would size the grid's rows, and so the cells, at will.
    m_iTiles = std::clamp(m_iTiles, int32_t(FENDLAW_MIN_TILES), int32_t(FENDLAW_MAX_TILES));
    // Out-of-range counts are repaired, not refused, so this check cannot fail: 3 becomes 8 and
    // 500 becomes 100.
    return true;
}

void FendlawParams::AutoChoose(SIZE original)
{
    const bool small = original.cx < FENDLAW_SMALL_SIDE || original.cy < FENDLAW_SMALL_SIDE;
    // With the present limits the upper end is (8 + 100) / 2 = 54 for a small picture and 100
    // otherwise.
    const int upper = small ? (FENDLAW_MIN_TILES + FENDLAW_MAX_TILES) / 2 : FENDLAW_MAX_TILES;
    m_iTiles = RandomIntRange(FENDLAW_MIN_TILES, upper);
    m_bBordered = RandomBool();
    if (RandomBool()) {
        m_crBorder = 0x000000;
        std::copy(std::begin(kFendlawPalette), std::end(kFendlawPalette), m_crPalette);
    } else {
        m_crBorder = RandomColor();
        for (COLORREF& c : m_crPalette)
            c = RandomColor();
    }
}

COLORREF ClassifyFendlawColor(const FendlawParams& params, COLORREF colour)
{
    CHsv hsv;
    hsv.SetFromRgb(colour);
    // Value is tested before hue, so very dark and very light colours get their own entries
    // whatever their hue. Exactly 0.1 or 0.9 goes on to the hue tests.
    if (hsv.GetValue() < 0.1)
        return params.m_crPalette[0];
    if (hsv.GetValue() > 0.9)
        return params.m_crPalette[1];
    if (hsv.GetHue() < 120)
        return params.m_crPalette[2];
    if (hsv.GetHue() < 240)
        return params.m_crPalette[3];
    return params.m_crPalette[4];
}

// The merged flag keeps a cell already in a pair from starting another, so in a fresh row five
// equal cells become 0+1, 2+3 and a single 4. Colours are compared, not palette positions, so two
// entries set to the same colour join as well.
bool MergeCellsAcross(FendlawCell* cells, int columns, int rows, int start, int end, const XformContext& context)
{
    for (int y = 0; y < rows; ++y) {
        FendlawCell* row = cells + size_t(y) * size_t(columns);
        for (int x = 0; x + 1 < columns; ++x) {
            FendlawCell& a = row[x];
            FendlawCell& b = row[x + 1];
            if (!a.merged && a.colour == b.colour) {
                b.merged = 1;
                b.visible = 0;
                a.merged = 1;
                a.rect.right = b.rect.right;
            }
        }
        if (context.Stopped())
            return false;
        context.Progress(start, end, y * 100 / rows);
    }
    return true;
}

// The same pairing, with the upper cell growing downwards. The loop ends one row early because the
// last row has none below it to read.
bool MergeCellsDown(FendlawCell* cells, int columns, int rows, int start, int end, const XformContext& context)
{
    for (int y = 0; y + 1 < rows; ++y) {
        FendlawCell* row = cells + size_t(y) * size_t(columns);
        FendlawCell* below = row + columns;
        for (int x = 0; x < columns; ++x) {
            if (!row[x].merged && row[x].colour == below[x].colour) {
                row[x].merged = 1;
                row[x].rect.bottom = below[x].rect.bottom;
                below[x].merged = 1;
                below[x].visible = 0;
            }
        }
        if (context.Stopped())
            return false;
        context.Progress(start, end, y * 100 / rows);
    }
    return true;
}

namespace {

COLORREF PixelAt(const CDADC& picture, int x, int y)
{
    // Rows are stored bottom up, so y = 0 of a 100-row picture is stored row 99.
    const uint8_t* p = picture.Bits() + size_t(picture.Height() - 1 - y) * size_t(picture.RowBytes()) + size_t(x) * 3;
    return RGB(p[2], p[1], p[0]);
}

} // namespace

bool ApplyFendlawFilter(const FendlawParams& params, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    const int aa = context.GetAntiAliasLevel();
    const CDADC& in = *context.pdcIn;
    const SIZE original{in.Width(), in.Height()};
    context.Progress(0, 5, 100, "Reading <De Stijl>...");
    const int tiles = std::clamp(int(params.m_iTiles), FENDLAW_MIN_TILES, FENDLAW_MAX_TILES);
    const CSquareGrid grid(original, tiles);
    const CSquareGrid drawingGrid(SIZE{context.pdcFil->Width(), context.pdcFil->Height()}, tiles);
    // The grids come from pictures of different sizes and may disagree on the number of rows; the
    // smaller number keeps y inside both.
    const int columns = int(grid.m_uAcross), rows = int(std::min(grid.m_uDown, drawingGrid.m_uDown));
    std::vector<FendlawCell> cells(size_t(columns) * size_t(rows));
    context.Progress(5, 10, 100);

    for (int y = 0; y < rows && !context.Stopped(); ++y) {
        for (int x = 0; x < columns; ++x) {
            FendlawCell& cell = cells[size_t(y) * size_t(columns) + size_t(x)];
            const gdi::POINT c = grid.GetCellCentre(x, y);
            cell.colour = ClassifyFendlawColor(params, PixelAt(in, c.x, c.y));
            cell.rect = drawingGrid.GetCellRect(x, y);
        }
        context.Progress(10, 20, y * 100 / rows);
    }
    if (!context.Stopped()) {
        // The order shows in the result: a 2 × 2 block of one colour becomes two wide bars when
        // across runs first and two tall ones when down does.
        if (RandomBool()) {
            if (MergeCellsAcross(cells.data(), columns, rows, 20, 30, context))
                MergeCellsDown(cells.data(), columns, rows, 30, 50, context);
        } else {
            if (MergeCellsDown(cells.data(), columns, rows, 20, 30, context))
                MergeCellsAcross(cells.data(), columns, rows, 30, 50, context);
        }
    }

    gdi::DC dc(context.pdcFil->Dib());
    for (int y = 0; y < rows && !context.Stopped(); ++y) {
        for (int x = 0; x < columns; ++x) {
            const FendlawCell& cell = cells[size_t(y) * size_t(columns) + size_t(x)];
            if (!cell.visible)
                continue;
            if (params.m_bBordered) {
                // The pen width grows with the anti-alias level: level 4 gives 8 drawing pixels.
                const gdi::Pen oldPen = dc.SelectObject(gdi::Pen(gdi::PS_SOLID, 2 * aa, params.m_crBorder));
                const gdi::Brush oldBrush = dc.SelectObject(gdi::Brush(cell.colour));
                dc.Rectangle(cell.rect);
                dc.SelectObject(oldPen);
                dc.SelectObject(oldBrush);
            } else {
                dc.FillSolidRect(cell.rect.left, cell.rect.top, cell.rect.right - cell.rect.left,
                                 cell.rect.bottom - cell.rect.top, cell.colour);
            }
        }
        context.Progress(50, 100, y * 100 / rows);
    }
    return !context.Stopped();
}
