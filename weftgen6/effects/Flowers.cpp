/*
 * Paints a bed of leaves and flowers steered by the force field of the original.
 * ApplyFlowersFilter makes the field, fills the ground and bundles what the painters share in a
 * Bed; GrowLeaves then covers the whole drawing, and GrowFlowers paints over it where the field
 * reaches a threshold. Positions are picked in original pixels, where the field and the colours
 * are read, and multiplied by A for drawing. Leaves have to come first, or they would cover the
 * flowers.
 */
#include "Flowers.h"

#include "DC.h"
#include "DrawHelpers.h"
#include "ForceField.h"
#include "Geometry.h"

#include <algorithm>
#include <cmath>

namespace {

double ClampReal(double v, double lo, double hi)
{
    // NaN compares false with everything, so std::clamp would hand it back unchanged; it becomes
    // the lower limit instead.
    return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

COLORREF PixelAt(const CDADC& picture, int x, int y)
{
    const uint8_t* p = picture.Bits() + size_t(picture.Height() - 1 - y) * size_t(picture.RowBytes()) + size_t(x) * 3;
    return RGB(p[2], p[1], p[0]);
}

} // namespace

bool FlowersParams::GoodParams()
{
    m_dCentreSize = ClampReal(m_dCentreSize, FLOWERS_MIN_CENTRE, FLOWERS_MAX_CENTRE);
    m_dLeafSize = ClampReal(m_dLeafSize, FLOWERS_MIN_SIZE, FLOWERS_MAX_SIZE);
    m_dLeafWidth = ClampReal(m_dLeafWidth, FLOWERS_MIN_WIDTH, FLOWERS_MAX_WIDTH);
    m_dPetalSize = ClampReal(m_dPetalSize, FLOWERS_MIN_SIZE, FLOWERS_MAX_SIZE);
    m_dPetalWidth = ClampReal(m_dPetalWidth, FLOWERS_MIN_WIDTH, FLOWERS_MAX_WIDTH);
    m_dVariability = ClampReal(m_dVariability, FLOWERS_MIN_VARIABILITY, FLOWERS_MAX_VARIABILITY);
    m_iFlowers = std::clamp(m_iFlowers, int32_t(0), int32_t(FLOWERS_MAX_FLOWERS));
    m_iPetals = std::clamp(m_iPetals, int32_t(FLOWERS_MIN_PETALS), int32_t(FLOWERS_MAX_PETALS));
    m_iFlowerArea = std::clamp(m_iFlowerArea, int32_t(FLOWERS_MIN_AREA), int32_t(FLOWERS_MAX_AREA));
    return true;
}

void FlowersParams::AutoChoose(CHsv& selection)
{
    // Each channel is drawn in its own statement, which fixes the order of the calls; inside one
    // expression C++ would leave that order open.
    const int lr = RandomInt(0, 64), lg = RandomInt(64, 128), lb = RandomInt(0, 64);
    m_crLeaf = RGB(lr, lg, lb);
    const int pr = RandomInt(100, 200), pg = RandomInt(64, 200), pb = RandomInt(64, 200);
    m_crPetal = RGB(pr, pg, pb);
    const int fr = RandomInt(100, 255), fg = RandomInt(100, 255), fb = RandomInt(100, 255);
    m_crFlower = RGB(fr, fg, fb);
    m_dLeafSize = RandomReal(3, 5);
    m_dLeafWidth = RandomReal(5, 40);
    m_dPetalSize = RandomReal(1, 2.5);
    // The petal size has to be drawn first, as it is the upper end here; it keeps the centre's
    // diameter from exceeding the petal's length.
    m_dCentreSize = RandomReal(1, m_dPetalSize);
    m_dVariability = RandomReal(0.225, 0.45);
    m_iFlowers = RandomInt(175, 350);
    m_iPetals = RandomInt(4, 9);
    // Four petals leave wide gaps, so they get at least 20 percent width instead of 5.
    m_dPetalWidth = m_iPetals == 4 ? RandomReal(20, 40) : RandomReal(5, 40);
    selection.SetInvert(RandomBool());
    m_iFlowerArea = RandomInt(10, 95);
    const bool derived = RandomBool();
    // Image colours are used only when the selection was not inverted just above, so SetInvert has
    // to come before this.
    m_bDerivedFromImage = derived && !selection.GetInvert() ? 1 : 0;
}

namespace {

// What the painters share for one run. It holds references and a bare field pointer, so it must
// not outlive the locals of ApplyFlowersFilter. A is drawing pixels per original pixel, D the
// drawing's diagonal in drawing pixels.
struct Bed {
    const FlowersParams& params;
    const XformContext& context;
    const uint8_t* field;
    const CDADC& original;
    SIZE size;
    gdi::DC& dc;
    int A;
    double D;
};

void GrowLeaves(const Bed& bed)
{
    const FlowersParams& p = bed.params;
    SetStatusText("Growing...");
    const auto shape = MakeLeafShape(0, 0.0);
    PolyStyle style;
    style.m_bFilled = 1;
    style.m_dOutlineWidth = bed.A;
    const double L = bed.D * p.m_dLeafSize / 100, Wd = L * p.m_dLeafWidth / 100;
    const CVec scale(L, Wd, 1.0);
    const double base = RandomReal(0, PI);
    const double area = double(bed.dc.Width()) * bed.dc.Height();
    // Number of leaves that would cover the drawing once, taking a leaf as its bounding box. On a
    // 4000 × 3000 drawing D is 5000; size 3 and width 22.5 give 150 × 33.75, so cover is 2370 and
    // two to three layers make about 4740 to 7110 leaves. The limits of 50 and 8000 bound the work
    // when leaves are tiny.
    const double cover = std::trunc(std::min(area / (L * Wd), 1e9));
    const int n = int(std::clamp(std::trunc(cover * RandomReal(2, 3)), double(FLOWERS_MIN_LEAVES),
                                 double(FLOWERS_MAX_LEAVES)));
    for (int i = 0; i < n; ++i) {
        const int x = RandomIntRange(0, bed.size.cx - 1), y = RandomIntRange(0, bed.size.cy - 1);
        const unsigned v = GetForceFieldValue(bed.field, x, y, bed.size);
        // Field values 0 to 255 turn a leaf through 0 to 90 degrees. The base angle is common to
        // all leaves, so areas of equal brightness keep a common direction, loosened by up to 30
        // degrees either way.
        const double angle = v * PI / 2 / 255 + base + RandomReal(-PI / 6, PI / 6);
        if (p.m_bDerivedFromImage) {
            const COLORREF c = BlendColors(0.5, PixelAt(bed.original, x, y), p.m_crLeaf);
            style.m_crFill = WobbleColor(c, 0.15);
            style.m_crOutline = WobbleColor(c, 0.15);
        } else {
            style.m_crFill = WobbleColor(p.m_crLeaf, p.m_dVariability);
            style.m_crOutline = WobbleColor(p.m_crLeaf, p.m_dVariability);
        }
        DrawTransformedPolygon(bed.dc, *shape, style, scale, angle, CVec(bed.A * x, bed.A * y, 0.0));
        if (bed.context.Stopped())
            return;
        bed.context.Progress(10, 75, (i + 1) * 100 / n);
    }
}

// Paints one flower: evenly spaced petals from a random starting angle, then the centre over their
// inner ends. Variability can only add petals: 6 petals at 0.45 give 6 to 8.
void DrawFlower(const Bed& bed, const CVertexList& petal, const PolyStyle& style, const CVec& position,
                const CVec& scale, double r, COLORREF centre)
{
    const FlowersParams& p = bed.params;
    const int m = int(p.m_iPetals + RandomReal(0, p.m_dVariability) * p.m_iPetals);
    const double start = RandomReal(0, HALF_PI);
    for (int k = 0; k < m; ++k)
        DrawTransformedPolygon(bed.dc, petal, style, scale, k * TWO_PI / m + start, position);
    // SelectPenAndBrush replaces the current pair, so both are kept and put back for the caller.
    const gdi::Pen oldPen = bed.dc.GetCurrentPen();
    const gdi::Brush oldBrush = bed.dc.GetCurrentBrush();
    SelectPenAndBrush(bed.dc, gdi::PS_SOLID, 1, centre, centre);
    bed.dc.Ellipse(gdi::TruncToInt(position.x - r), gdi::TruncToInt(position.y - r), gdi::TruncToInt(position.x + r),
                   gdi::TruncToInt(position.y + r));
    bed.dc.SelectObject(oldPen);
    bed.dc.SelectObject(oldBrush);
}

void GrowFlowers(const Bed& bed)
{
    const FlowersParams& p = bed.params;
    SetStatusText("Blossoming...");
    // The flower area percentage counts only when the field's histogram yields no threshold of its
    // own; see GetAutoThresholdLevel.
    const int T = GetAutoThresholdLevel(p.m_iFlowerArea, bed.field, bed.size);
    const auto petal = MakeLeafShape(1, 0.5);
    PolyStyle style;
    style.m_bFilled = 1;
    style.m_dOutlineWidth = bed.A;
    const double P = bed.D * p.m_dPetalSize / 100;
    const CVec scale(P, P * p.m_dPetalWidth / 100, 1.0);
    int made = 0;
    // Tries are counted apart from flowers, because a spot below the threshold yields none.
    // Without the limit a picture with few bright spots could keep the loop running almost without
    // end.
    for (int tries = 0; made < p.m_iFlowers && tries < FLOWERS_MAX_TRIES;) {
        if (bed.context.Stopped())
            return;
        ++tries;
        const int x = RandomInt(0, bed.size.cx - 1), y = RandomInt(0, bed.size.cy - 1);
        if (int(GetForceFieldValue(bed.field, x, y, bed.size)) < T)
            continue;
        COLORREF centre;
        if (p.m_bDerivedFromImage) {
            const COLORREF o = PixelAt(bed.original, x, y);
            style.m_crFill = WobbleColor(o, p.m_dVariability / 2);
            style.m_crOutline = WobbleColor(o, p.m_dVariability / 2);
            centre = WobbleColor(o, p.m_dVariability / 2);
        } else {
            style.m_crFill = WobbleColor(p.m_crPetal, p.m_dVariability);
            style.m_crOutline = WobbleColor(p.m_crPetal, p.m_dVariability);
            centre = WobbleColor(p.m_crFlower, p.m_dVariability);
        }
        // Centre size is a diameter, hence the extra halving: D = 5000 and size 2 give a radius of
        // 50, varied to between 42.5 and 57.5.
        const double r = bed.D * p.m_dCentreSize / 100 / 2 * RandomReal(0.85, 1.15);
        DrawFlower(bed, *petal, style, CVec(bed.A * x, bed.A * y, 0.0), scale, r, centre);
        ++made;
        bed.context.Progress(75, 100, made * 100 / p.m_iFlowers);
    }
}

} // namespace

bool ApplyFlowersFilter(const FlowersParams& record, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    FlowersParams params = record;
    // The record is const, so a copy is brought into range; the leaf count and the divisions below
    // rely on sizes above zero.
    params.GoodParams();
    const CDADC& in = *context.pdcIn;
    const SIZE size{in.Width(), in.Height()};
    CDADC& drawing = *context.pdcFil;
    // Whole-number division: the drawing is taken to be a whole multiple of the original.
    const int A = drawing.Width() / size.cx;
    const double D = std::sqrt(double(drawing.Width()) * drawing.Width() + double(drawing.Height()) * drawing.Height());
    context.Progress(0, 5, 100, "Planting...");
    CHsv selection = context.selection;
    const ForceField field = CreateForceField(context.pdcIn, &selection);
    if (!field)
        return false;
    context.Progress(0, 10, 100);
    gdi::DC dc(drawing.Dib());
    // Half-strength leaf colour, so gaps between leaves look like shade.
    dc.FillSolidRect(0, 0, drawing.Width(), drawing.Height(), ScaleColor(params.m_crLeaf, 0.5));
    const Bed bed{params, context, field.get(), in, size, dc, A, D};
    GrowLeaves(bed);
    if (params.m_iFlowers > 0 && !context.Stopped())
        GrowFlowers(bed);
    SetStatusText("");
    return !context.Stopped();
}
