/*
 * Builds the cloth in two passes over one force field. ApplyIndigoFilter clamps a copy of the
 * parameters, makes the field, a mask and a scratch picture, and hands them on in a Dye.
 * PrintIndigoPattern fills the drawing with the background and stamps the dot pattern where the
 * field is low; DyeIndigoContours then lays dotted contour lines over the high part. Both passes
 * refill the shared mask and scratch, so they must run one after the other, and the print must be
 * first because it overwrites the whole drawing.
 */
#include "Indigo.h"

#include "Contourer.h"
#include "DrawHelpers.h"
#include "ForceField.h"
#include "Grids.h"
#include "Log.h"
#include "Masks.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

// Searched in this order.
const struct {
    // Rows are found by `kind`, not by position: INDIGO_VERTICAL is 2 but stands second.
    int kind;
    const char* desc;
} kDecorations[] = {
    {INDIGO_SINGLE_DOT, "Single dot"},
    {INDIGO_VERTICAL, "2 vertical dots"},
    {INDIGO_HORIZONTAL, "2 horizontal dots"},
    {INDIGO_DIAMOND, "Diamond (4 dots)"},
};

// std::clamp hands a NaN back unchanged, since its comparisons are all false; here it becomes the
// lower bound.
double ClampReal(double v, double lo, double hi)
{
    return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

} // namespace

bool IndigoParams::GoodParams()
{
    m_iBackgroundLevel = std::clamp(m_iBackgroundLevel, int32_t(0), int32_t(255));
    m_iBackgroundDensity = std::clamp(m_iBackgroundDensity, int32_t(INDIGO_MIN_DENSITY), int32_t(INDIGO_MAX_DENSITY));
    m_iLineDensity = std::clamp(m_iLineDensity, int32_t(INDIGO_MIN_LINE_DENSITY), int32_t(INDIGO_MAX_LINE_DENSITY));
    m_dColorVariation = ClampReal(m_dColorVariation, 0.0, INDIGO_MAX_VARIATION);
    m_dDotSize = ClampReal(m_dDotSize, INDIGO_MIN_DOT, INDIGO_MAX_DOT);
    m_iBackgroundPattern = std::clamp(m_iBackgroundPattern, int32_t(INDIGO_SINGLE_DOT), int32_t(INDIGO_DIAMOND));
    return true;
}

void IndigoParams::AutoChoose(CHsv& selection)
{
    selection.SetSmoothing(8);
    selection.SetInvert(RandomBool());
    // Each pair is chosen as a whole, so that a pale decoration meets a darker blue. COLORREF
    // keeps red in the low byte: 0x91482F is red 0x2F, green 0x48, blue 0x91.
    if (RandomBool()) {
        m_crBackground = 0x91482F;
        m_crDecoration = 0xFFFFD9;
    } else {
        m_crBackground = 0xBC704B;
        m_crDecoration = 0xE9FEFC;
    }
    m_iBackgroundLevel = RandomIntRange(25, 100);
    m_dColorVariation = RandomReal(0.0, 0.2);
    m_dDotSize = RandomReal(0.2, 0.4);
    m_iBackgroundDensity = RandomIntRange(10, 50);
    m_iLineDensity = RandomIntRange(7, 10);
    m_iBackgroundPattern = RandomIntRange(0, 3);
}

const char* GetIndDecTypeDesc(int kind)
{
    for (const auto& d : kDecorations)
        if (d.kind == kind)
            return d.desc;
    TheLog().Log(0, "GetIndDecTypeDesc could not match type%d\n", kind);
    return "Single dot";
}

int GetIndDecTypeFromDesc(const char* text)
{
    // strcasecmp must not be given null, so a null text matches no row and ends in the log line
    // like an unknown one.
    for (const auto& d : kDecorations)
        if (text && strcasecmp(text, d.desc) == 0)
            return d.kind;
    TheLog().Log(0, "GetIndDecTypeFromDesc(%s) could not match\n", text ? text : "");
    return 0;
}

void DrawIndigoDecoration(gdi::DC& dc, gdi::POINT c, int r, int b, int kind)
{
    // `b` is the distance from the decoration's centre to the centre of each dot in a group. With
    // r = 5 and b = 10, the vertical pair round y = 100 covers 85 to 95 and 105 to 115, leaving a
    // gap one dot wide.
    const auto dot = [&dc, r](int x, int y) { dc.Ellipse(x - r, y - r, x + r, y + r); };
    switch (kind) {
    case INDIGO_SINGLE_DOT: dot(c.x, c.y); break;
    case INDIGO_VERTICAL: dot(c.x, c.y - b), dot(c.x, c.y + b); break;
    case INDIGO_HORIZONTAL: dot(c.x - b, c.y), dot(c.x + b, c.y); break;
    case INDIGO_DIAMOND: dot(c.x - b, c.y), dot(c.x + b, c.y), dot(c.x, c.y - b), dot(c.x, c.y + b); break;
    default: TheLog().Log(1, "Bad Indigo Decoration: %d\n", kind); break;
    }
}

namespace {

// Borrows its pictures, mask and field by reference or pointer, so the locals of ApplyIndigoFilter
// have to outlive both passes.
struct Dye {
    const IndigoParams& p;
    XformContext& context;
    CDADC& drawing;
    gdi::DC& mask;
    const uint8_t* field;
    SIZE size; // the original's
    int aa;
    int r; // dot radius in the drawing
    CDADC& scratch; // the drawing's size: each pass paints here, then through the mask
};

void PrintIndigoPattern(const Dye& d)
{
    d.context.Progress(5, 80, 0, "real vegetable dye...");
    gdi::DC out(d.drawing.Dib());
    out.FillSolidRect(0, 0, out.Width(), out.Height(), d.p.m_crBackground);
    SetMaskForRange(&d.mask, 0, d.p.m_iBackgroundLevel, d.field, d.size, d.aa, d.context.abort);
    CDADC& scratch = d.scratch;
    gdi::DC dc(scratch.Dib());
    dc.FillSolidRect(0, 0, dc.Width(), dc.Height(), d.p.m_crBackground);
    const gdi::Pen oldPen = dc.SelectObject(gdi::StockPen(gdi::NULL_PEN));
    const gdi::Brush oldBrush = dc.GetCurrentBrush();
    const CSquareGrid grid(SIZE{dc.Width(), dc.Height()}, d.p.m_iBackgroundDensity);
    const int columns = int(grid.m_uAcross), rows = int(grid.m_uDown);
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            // One brush per decoration: its dots share a colour, while neighbouring decorations
            // can differ by the wobble.
            dc.SelectObject(gdi::Brush(WobbleColor(d.p.m_crDecoration, d.p.m_dColorVariation)));
            DrawIndigoDecoration(dc, grid.GetCellCentre(x, y), d.r, 2 * d.r, d.p.m_iBackgroundPattern);
        }
        // Checked once a column; the columns finished so far are still blitted below.
        if (d.context.Stopped())
            break;
        d.context.Progress(5, 80, (x + 1) * 100 / columns);
    }
    dc.SelectObject(oldBrush);
    TransparentBlit(&d.drawing, &scratch, &d.mask);
    dc.SelectObject(oldPen);
}

void DyeIndigoContours(const Dye& d)
{
    d.context.Progress(80, 95, 10, "dyed genuine indigo blue...");
    // Starts ten levels below the print's upper limit, with 0 as the floor: level 32 gives 0 to 32
    // for the print and 22 to 255 here, and where they overlap this later pass lies on top.
    SetMaskForRange(&d.mask, std::max(0, d.p.m_iBackgroundLevel - 10), 255, d.field, d.size, d.aa, d.context.abort);
    d.context.Progress(80, 95, 50);
    CDADC& scratch = d.scratch;
    gdi::DC dc(scratch.Dib());
    dc.FillSolidRect(0, 0, dc.Width(), dc.Height(), d.p.m_crBackground);
    // The contours follow a field a quarter the original's size; a picture
    // too small for that (under 96 pixels a side) uses half, or the whole.
    SIZE reduced{d.size.cx / 4, d.size.cy / 4};
    ForceField small = CreateReducedSizeForceField(d.field, d.size, reduced);
    if (!small) {
        reduced = {d.size.cx / 2, d.size.cy / 2};
        small = CreateReducedSizeForceField(d.field, d.size, reduced);
    }
    // Borrowed from `small` or from the full field, so `small` may be released only after Contour
    // has returned.
    const uint8_t* heights = small.get();
    if (!heights) {
        reduced = d.size;
        heights = d.field;
    }
    d.context.Progress(80, 95, 60);
    d.context.Progress(80, 95, 70);
    ContourDef def;
    def.pHeights = heights;
    def.W = reduced.cx;
    def.H = reduced.cy;
    def.dFirstLevel = d.p.m_iBackgroundLevel + 2;
    // The division is whole: level 32 gives 223 / 4 = 55, and adding 4 makes a step of 59, so the
    // lines lie at 34, 93, 152 and 211. The added 4 keeps the step above zero even at level 255.
    def.dStep = double((255 - d.p.m_iBackgroundLevel) / 4 + 4);
    def.pDC = &dc;
    def.iScaleX = dc.Width();
    def.iScaleY = dc.Height();
    def.iMode = CONTOUR_DOTS;
    def.dots.m_crColor = d.p.m_crDecoration;
    def.dots.m_iRadius = d.r;
    def.dots.m_iDensity = d.p.m_iLineDensity;
    def.dots.m_dColorWobble = d.p.m_dColorVariation;
    Contour(def);
    small.reset();
    TransparentBlit(&d.drawing, &scratch, &d.mask);
    d.context.Progress(80, 95, 100);
}

} // namespace

bool ApplyIndigoFilter(const IndigoParams& record, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    IndigoParams p = record;
    p.GoodParams();
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int aa = context.GetAntiAliasLevel();
    const SIZE size{in.Width(), in.Height()};
    const CHsv selection = context.selection;
    context.Progress(0, 5, 100, "Collecting the plant matter...");
    const ForceField field = CreateForceField(&in, &selection);
    if (!field)
        return false;
    const std::unique_ptr<gdi::DC> mask = CreateMonochromeDC(out.Width(), out.Height());
    if (!mask) {
        TheLog().Log(1, "CreateMonochromeDC failed in Indigo");
        return false;
    }
    // One scratch picture serves both passes: each fills it afresh.
    CDADC scratch(out.Width(), out.Height());
    if (!scratch.Ok()) {
        TheLog().Log(1, "Indigo: no memory for the scratch picture");
        return false;
    }
    // Measured on the drawing, which already includes the anti-alias scale, so r is not multiplied
    // by aa.
    const int r = GetPixelsFromDiagonalPercent(p.m_dDotSize, SIZE{out.Width(), out.Height()});
    const Dye dye{p, context, out, *mask, field.get(), size, aa, r, scratch};
    PrintIndigoPattern(dye);
    DyeIndigoContours(dye);
    context.Progress(95, 100, 97, "indigofera");
    context.Progress(0, 100, 101, "");
    return !context.Stopped();
}
