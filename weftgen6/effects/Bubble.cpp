/*
 * Scatters columns of circle outlines over a background. ApplyBubbleFilter picks random points and
 * accepts one when the force field there reaches a random threshold; DrawBubbleColumn then climbs
 * from it under the same threshold until the field falls below it or the top is passed. High field
 * values therefore get both more and longer columns. The hollow brush stays selected for the whole
 * run, while the pens change from bubble to bubble.
 */
#include "Bubble.h"

#include "DrawHelpers.h"
#include "ForceField.h"
#include "ParamChecks.h"

bool BubbleParams::GoodParams()
{
    ClampParam(m_iNumBubbles, BUBBLE_MIN_COUNT, BUBBLE_MAX_COUNT);
    ClampParam(m_dSize, BUBBLE_MIN_SIZE, BUBBLE_MAX_SIZE);
    ClampParam(m_iHilitePos, 0, 8);
    return true;
}

void BubbleParams::AutoChoose(CHsv& selection)
{
    m_iNumBubbles = RandomInt(3800, 7500);
    // Starting at 1 leaves out 0, so a random choice always has a highlight.
    m_iHilitePos = RandomInt(1, 8);
    RandomColorAndComplement(m_crBubble, m_Background.m_crColor1);
    m_Background.m_bUseOriginal = 0;
    m_Background.m_crColor1 = ScaleColor(m_Background.m_crColor1, 0.25);
    m_crHilite = ScaleColor(RandomColor(), 2.0);
    m_dSize = RandomReal(0.5, 1.5);
    selection.SetInvert(RandomBool());
}

void HiliteEllipse(gdi::DC& dc, const gdi::Pen& pen, const gdi::RECT& box, int position)
{
    // Start and end corners of each arc, drawn counter-clockwise.
    struct Corners {
        bool startRight, startBottom, endRight, endBottom;
    };
    // Row 0 is a filler so that the position is the index. Odd positions give half circles and
    // even ones quarters: 1 runs from the top right corner over the top to the bottom left, 2
    // covers the top quarter only.
    static constexpr Corners kArcs[9] = {
        {},
        {true, false, false, true},  {true, false, false, false}, {true, true, false, false},
        {true, true, true, false},   {false, true, true, false},  {false, true, true, true},
        {false, false, true, true},  {false, false, false, true},
    };
    if (position < 1 || position > 8)
        return;
    const Corners& c = kArcs[position];
    dc.SelectObject(pen);
    dc.Arc(box.left, box.top, box.right, box.bottom, c.startRight ? box.right : box.left,
           c.startBottom ? box.bottom : box.top, c.endRight ? box.right : box.left, c.endBottom ? box.bottom : box.top);
}

namespace {

// Borrows everything it refers to from ApplyBubbleFilter, so it must not outlive that call.
struct Column {
    gdi::DC& dc;
    const gdi::Pen& bubblePen;
    const gdi::Pen& hilitePen;
    const uint8_t* field;
    SIZE size; // the original's
    int aa;
    double r0; // base radius, drawing pixels
    int hilite;
};

// One column of bubbles climbing from (x, y) while the field stays at
// `threshold` or above; the number of bubbles drawn.
int DrawBubbleColumn(const Column& c, int x, int y, unsigned threshold)
{
    int cx = c.aa * x, cy = c.aa * y, row = y;
    // The step is in original pixels, the radius in drawing pixels. Radius 10 at anti-alias level
    // 2 gives 2 * 10 / 2 + 1 = 11, or 22 when doubled.
    int step = gdi::TruncToInt(2 * c.r0 / c.aa + 1.0);
    if (RandomBool())
        step *= 2;
    int count = 0;
    unsigned v = 0;
    do {
        const int r = std::max(1, gdi::TruncToInt(c.r0 * RandomReal(0.9, 1.1)));
        const gdi::RECT box{cx - r, cy - r, cx + r, cy + r};
        // Selected again for each bubble, because HiliteEllipse leaves its own pen in place.
        c.dc.SelectObject(c.bubblePen);
        c.dc.Ellipse(box);
        if (c.hilite != 0)
            HiliteEllipse(c.dc, c.hilitePen, box, c.hilite);
        ++count;
        row -= step;
        cy = c.aa * row;
        // Tested before the field is read, as there is no row above 0.
        if (row < 0)
            break;
        v = GetForceFieldValue(c.field, x, row, c.size);
        // Gaps widen on the way up: 11, 13, 15 and so on.
        step += 2;
    } while (v >= threshold);
    return count;
}

} // namespace

bool ApplyBubbleFilter(const BubbleParams& record, XformContext& context)
{
    BubbleParams params = record;
    // The clamp also keeps the bubble count above 0 for the progress division below.
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const SIZE size{in.Width(), in.Height()};
    const int aa = context.GetAntiAliasLevel();
    // The size is a diameter in percent, so 200 gives the radius: 1 percent of a drawing 2000 wide
    // is 10.
    const double r0 = out.Width() * params.m_dSize / 200.0;

    context.Progress(0, 5, 100, "Analysing soap...");
    const CHsv selection = context.selection;
    const ForceField field = CreateForceField(&in, &selection);
    if (!field)
        return false;
    context.Progress(0, 10, 100, "Background...");
    gdi::DC drawing(out.Dib());
    const gdi::DC original(in.Dib());
    DrawBackgroundOrImage(drawing, original, params.m_Background, context.abort);

    SetStatusText("Blowing bubbles...");
    const gdi::Pen oldPen = drawing.GetCurrentPen();
    const gdi::Brush oldBrush = drawing.GetCurrentBrush();
    const gdi::Pen bubblePen(gdi::PS_SOLID, aa, params.m_crBubble);
    const gdi::Pen hilitePen(gdi::PS_SOLID, aa, params.m_crHilite);
    drawing.SelectObject(gdi::StockBrush(gdi::HOLLOW_BRUSH));
    const Column column{drawing, bubblePen, hilitePen, field.get(), size, aa, r0, params.m_iHilitePos};
    int64_t total = 0;
    while (!context.Stopped()) {
        const int x = RandomInt(0, size.cx - 1);
        const int y = RandomInt(0, size.cy - 1);
        const unsigned v = GetForceFieldValue(field.get(), x, y, size);
        // A field value of 127 passes for about half of the thresholds. Even a value of 0 passes
        // when the threshold is 0, so a field of zeros still reaches the count in time.
        const unsigned t = unsigned(RandomInt(0, 253));
        if (v >= t) {
            // Each column counts one more than its bubbles: four bubbles add 5. A column is
            // finished once begun, so the total may pass the limit.
            total += DrawBubbleColumn(column, x, y, t) + 1;
            context.Progress(10, 100, int(std::min<int64_t>(total * 100 / params.m_iNumBubbles, 100)));
        }
        if (total >= params.m_iNumBubbles)
            break;
    }
    drawing.SelectObject(oldPen);
    drawing.SelectObject(oldBrush);
    SetStatusText("");
    return !context.Stopped();
}
