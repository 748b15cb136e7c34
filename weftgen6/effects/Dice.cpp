/*
 * Draws a board of dice over a background, with brightness taken from a force field made from the
 * input picture. ApplyDiceFilter lays the background first, builds the field, turns the wanted
 * coverage into a threshold and hands the square cells that reach it to DrawDie. The grid and the
 * field work in the input picture's pixels, while DrawDie gets rectangles scaled by the antialias
 * level. The null pen chosen before the loop stays selected in DrawDie, so faces and dots have no
 * outline.
 */
#include "Dice.h"

#include "DC.h"
#include "DrawHelpers.h"
#include "ForceField.h"
#include "Grids.h"
#include "Log.h"

#include <algorithm>

bool DiceParams::GoodParams()
{
    // A value outside the range moves to the nearest bound instead of being refused: 0 becomes 5
    // and 400 becomes 100.
    m_uDiceAcross = std::clamp(m_uDiceAcross, uint32_t(DICE_MIN), uint32_t(DICE_MAX));
    m_uAreaCovered = std::clamp(m_uAreaCovered, uint32_t(DICE_MIN), uint32_t(DICE_MAX));
    return true;
}

void DiceParams::AutoChoose()
{
    // The random numbers are drawn in the order background, count, area; changing it gives other
    // choices from the same random sequence. The die and dot colours are left alone.
    m_Background.AutoChoose(1.0, 50, 75);
    m_uDiceAcross = uint32_t(RandomIntRange(20, 50));
    m_uAreaCovered = uint32_t(RandomIntRange(40, 100));
}

namespace {

struct DotOffset {
    double x, y;
};

// About 0.313 of a side. With the dot radius of about 0.147 this leaves 0.02 between neighbouring
// dots and 0.04 at the face's edge. Row n - 1 of the table holds the n dots of that number.
constexpr double d = kDiceDotOffset;
// Up to six dots for each number, y downward.
constexpr DotOffset kDots[6][6] = {
    {{0, 0}},
    {{-d, +d}, {+d, -d}},
    {{-d, +d}, {+d, -d}, {0, 0}},
    {{-d, +d}, {+d, +d}, {+d, -d}, {-d, -d}},
    {{-d, +d}, {+d, +d}, {+d, -d}, {-d, -d}, {0, 0}},
    {{-d, +d}, {+d, +d}, {+d, -d}, {-d, -d}, {0, +d}, {0, -d}},
};

} // namespace

void DrawDie(gdi::DC& dc, const gdi::RECT& face, COLORREF faceColour, COLORREF dotColour, int n)
{
    // The number picks a row of kDots, so it must lie in 1 to 6 before the loop.
    n = std::clamp(n, 1, 6);
    const gdi::Brush faceBrush(faceColour), dotBrush(dotColour);
    const gdi::Brush old = dc.SelectObject(faceBrush);
    const gdi::POINT corners[4] = {
        {face.left, face.top}, {face.right, face.top}, {face.right, face.bottom}, {face.left, face.bottom}};
    dc.Polygon(corners, 4);
    dc.SelectObject(dotBrush);
    const double w = face.right - face.left + 1.0, h = face.bottom - face.top + 1.0;
    const double cx = (face.right + face.left) / 2.0, cy = (face.bottom + face.top) / 2.0;
    // The radius comes from the mean of width and height: 20 by 20 pixels gives 2.93, cut to 2, an
    // ellipse box 5 wide. Below 14 by 14 it falls under 2 and each dot is a single pixel.
    const int q = gdi::TruncToInt((w + h) * kDiceDotSize / 2);
    for (int k = 0; k < n; ++k) {
        const int x = gdi::TruncToInt(kDots[n - 1][k].x * w + cx);
        const int y = gdi::TruncToInt(kDots[n - 1][k].y * h + cy);
        if (q < 2)
            dc.SetPixelV(x, y, dotColour);
        else
            dc.Ellipse(x - q, y - q, x + q + 1, y + q + 1);
    }
    dc.SelectObject(old);
}

bool ApplyDiceFilter(const DiceParams& params, XformContext& context)
{
    TheLog().Log(2, "ApplyDiceFilter starting\n");
    if (!context.CheckDCsOK())
        return false;
    const CDADC& in = *context.pdcIn;
    const SIZE size{in.Width(), in.Height()};
    const int A = context.GetAntiAliasLevel();
    context.Progress(0, 5, 100, "Juggle...");
    gdi::DC dc(context.pdcFil->Dib());
    const gdi::DC original(context.pdcIn->Dib());
    DrawBackgroundOrImage(dc, original, params.m_Background, context.abort);
    TheLog().Log(2, "ApplyDiceFilter background done\n");

    CHsv selection = context.selection;
    const ForceField field = CreateForceField(context.pdcIn, &selection);
    if (!field)
        return false;
    const unsigned area = params.m_uAreaCovered;
    // Full coverage skips the search: with threshold 0 every cell passes.
    const int t = area >= 100 ? 0 : GetAutoThresholdLevel(int(area), field.get(), size);
    TheLog().Log(2, "ApplyDiceFilter ff and thresh done\n");
    // The range of field values above the threshold, later a divisor, so zero has to leave here.
    const unsigned r = unsigned(255 - t);
    if (r == 0) {
        TheLog().Log(2, "iDelta == 0 in Dice Effect, abandoning\n");
        AbortFlag() = 1; // the idea ends as stopped
        return false;
    }

    const gdi::Pen oldPen = dc.SelectObject(gdi::StockPen(gdi::NULL_PEN));
    const gdi::Brush oldBrush = dc.GetCurrentBrush();
    const CSquareGrid grid(size, int(std::clamp<uint32_t>(params.m_uDiceAcross, DICE_MIN, DICE_MAX)));
    const int columns = int(grid.m_uAcross), rows = int(grid.m_uDown);
    TheLog().Log(2, "ApplyDiceFilter x loop for %d tiles (ytiles = %d)\n", columns, rows);
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            const gdi::POINT c = grid.GetCellCentre(i, j);
            const unsigned v = GetForceFieldValue(field.get(), c.x, c.y, size);
            if (int(v) < t)
                continue;
            const gdi::RECT cell = grid.GetCellRect(i, j);
            // The face is drawn in by one input pixel on each side, which leaves the background
            // showing between dice.
            const gdi::RECT face{(cell.left + 1) * A, (cell.top + 1) * A, (cell.right - 1) * A, (cell.bottom - 1) * A};
            // With t = 105 the range is 150: v = 105 gives 1 dot, v = 130 gives 2, and v = 255
            // would give 7, hence the limit of 6. The test above keeps the unsigned subtraction
            // from wrapping.
            const unsigned n = std::min((v - unsigned(t)) * 6u / r + 1u, 6u);
            DrawDie(dc, face, params.m_crDice, params.m_crDot, int(n));
        }
        context.Progress(5, 100, i * 100 / columns, "Tumble...");
        if (context.Stopped())
            break;
    }
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    SetStatusText("");
    TheLog().Log(2, "ApplyDiceFilter ending\n");
    return !context.Stopped();
}
