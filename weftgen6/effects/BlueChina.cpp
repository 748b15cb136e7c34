/*
 * Builds the plate by drawing four patterns in turn on a scratch picture and blitting each through
 * a mask into the drawing. ApplyBlueChinaFilter derives the band limits from the density, makes
 * the mask for a band from the force field, and calls the kPatterns entry with the same index.
 * DrawFrame comes last because its border must lie over the finished bands, and it reuses the same
 * scratch picture and mask, overwriting what they held.
 */
#include "BlueChina.h"

#include "DrawHelpers.h"
#include "ForceField.h"
#include "Log.h"
#include "Masks.h"
#include "ParamChecks.h"

#include <array>

bool BlueChinaParams::GoodParams()
{
    ClampParam(m_dFrameWidth, BLUECHINA_MIN_FRAME, BLUECHINA_MAX_FRAME);
    ClampParam(m_dDensity, BLUECHINA_MIN_DENSITY, BLUECHINA_MAX_DENSITY);
    ClampParam(m_iFrameKind, BC_RECTANGULAR, BC_NO_FRAME);
    ClampParam(HatchGeom, 0, 1);
    return true;
}

void BlueChinaParams::AutoChoose()
{
    m_dFrameWidth = RandomReal(BLUECHINA_MIN_FRAME, BLUECHINA_MAX_FRAME);
    // A tenth of the density range is 0.06, so the wizard stays between 0.44 and 0.56, near the
    // middle of what the dialog's limits allow.
    const double h = (BLUECHINA_MAX_DENSITY - BLUECHINA_MIN_DENSITY) / 10.0;
    m_dDensity = 0.5 + RandomReal(-h, h);
    m_iFrameKind = RandomInt(1, 4) - 1;
    HatchGeom = RandomBool() ? 1 : 0;
}

namespace {

// What a pattern function needs to draw on the scratch picture. It holds references to the context
// and parameters, so it must not outlive them. The hatch lengths are multiplied by aa to look the
// same at any anti-alias level: 4 and 1 become 8 and 2 when aa is 2.
struct Pattern {
    gdi::DC& dc;
    SIZE size;
    const BlueChinaParams& params;
    int aa;
    const std::atomic<int>* stop;

    void Fill(COLORREF c) const { dc.FillSolidRect(0, 0, size.cx, size.cy, c); }
    void Diagonal(bool fallingLeft) const
    {
        DrawDiagonalHatch(dc, size, 4 * aa, aa, params.m_crBlue, fallingLeft, stop);
    }
    void Vertical() const { DrawVerticalHatch(dc, size, 4 * aa, aa, params.m_crBlue, stop); }
    void Horizontal() const { DrawHorizontalHatch(dc, size, 4 * aa, aa, params.m_crBlue, stop); }
};

void SolidBlue(const Pattern& p)
{
    p.Fill(p.params.m_crBlue);
}

void CrossHatch(const Pattern& p)
{
    p.Fill(p.params.m_crWhite);
    if (p.params.HatchGeom == 0) {
        p.Diagonal(true);
        p.Diagonal(false);
    } else if (p.params.HatchGeom == 1) {
        p.Vertical();
        p.Horizontal();
    }
}

void SingleHatch(const Pattern& p)
{
    p.Fill(p.params.m_crWhite);
    if (p.params.HatchGeom == 1)
        p.Vertical();
    else
        p.Diagonal(true);
}

void SolidWhite(const Pattern& p)
{
    p.Fill(p.params.m_crWhite);
}

// Darkest band first; each later band wins where two ranges share a level.
constexpr std::array<void (*)(const Pattern&), 4> kPatterns = {SolidBlue, CrossHatch, SingleHatch, SolidWhite};

// The hatched border outside the frame's shape.
void DrawFrame(CDADC& drawing, CDADC& scratch, gdi::DC& mask, const BlueChinaParams& params, int aa,
               const std::atomic<int>* stop)
{
    SetStatusText("Calbranting....");
    const int Wd = drawing.Width(), Hd = drawing.Height();
    const SIZE size{Wd, Hd};
    // The inset is the same on all four sides and grows with the drawing: 4 percent of a 1000 ×
    // 750 drawing, whose diagonal is 1250, is 50 pixels.
    const int f = GetPixelsFromDiagonalPercent(params.m_dFrameWidth, size);
    gdi::DC dc(scratch.Dib());
    dc.FillSolidRect(0, 0, Wd, Hd, params.m_crWhite);
    SetStatusText("Diagonaling....");
    DrawDiagonalHatch(dc, size, 4 * aa, aa, params.m_crBlue, true, stop);
    // The mask still holds the last band, so it is cleared to black first. The white shape drawn
    // next marks where the plate stays visible, and the hatch goes on around it.
    mask.FillSolidRect(0, 0, Wd, Hd, 0);
    const gdi::Pen oldPen = mask.SelectObject(gdi::Pen(gdi::PS_NULL, 0, 0));
    const gdi::Brush oldBrush = mask.SelectObject(gdi::Brush(0xFFFFFF));
    switch (params.m_iFrameKind) {
    case BC_RECTANGULAR:
        SetStatusText("Rectangoling....");
        mask.Rectangle(f, f, Wd - f, Hd - f);
        break;
    case BC_OCTAGONAL: {
        SetStatusText("Octagonaling....");
        // The corners are cut at the quarter points: on 800 × 600 with f = 20 the top edge runs
        // from (200, 20) to (600, 20), then slopes to (780, 150).
        const gdi::POINT octagon[] = {{Wd / 4, f},           {Wd - Wd / 4, f},      {Wd - f, Hd / 4},
                                      {Wd - f, Hd - Hd / 4}, {Wd - Wd / 4, Hd - f}, {Wd / 4, Hd - f},
                                      {f, Hd - Hd / 4},      {f, Hd / 4}};
        mask.Polygon(octagon, 8);
        break;
    }
    // Draws the elliptical frame; the caller has already ruled out BC_NO_FRAME, which would
    // otherwise land here too.
    default:
        SetStatusText("Ellipsing....");
        mask.Ellipse(f, f, Wd - f, Hd - f);
        break;
    }
    mask.SelectObject(oldPen);
    mask.SelectObject(oldBrush);
    SetStatusText("Transing....");
    TheLog().Log(2, "About to Calbrant Diadonal TransparentBlit (%p,%p,%p)\n", static_cast<void*>(&drawing),
                 static_cast<void*>(&scratch), static_cast<void*>(&mask));
    TransparentBlit(&drawing, &scratch, &mask);
}

} // namespace

bool ApplyBlueChinaFilter(const BlueChinaParams& record, XformContext& context)
{
    // The caller's record is const, so a copy is clamped, and the drawing never depends on
    // GoodParams having been called beforehand.
    BlueChinaParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int aa = context.GetAntiAliasLevel();
    const SIZE size{in.Width(), in.Height()}, drawingSize{out.Width(), out.Height()};
    context.Progress(0, 5, 100, "Digging the clay...");
    const CHsv selection = context.selection;
    const ForceField field = CreateForceField(&in, &selection);
    if (!field)
        return false;
    CDADC scratch(drawingSize.cx, drawingSize.cy);
    // The levels belong to this run alone: two documents may draw at once.
    std::array<int32_t, 4> levels{};
    SetBandLimits(levels, params.m_dDensity, BLUECHINA_MIN_DENSITY, BLUECHINA_MAX_DENSITY);
    context.Progress(0, 10, 100, "Forming the plate....");
    const std::unique_ptr<gdi::DC> mask = CreateMonochromeDC(drawingSize.cx, drawingSize.cy);
    if (!mask || !scratch.Ok()) {
        TheLog().Log(1, "CreateMonochromeDC failed in Calbrant");
        return false;
    }
    context.Progress(0, 15, 100, "Delicately drawing....");
    gdi::DC scratchDC(scratch.Dib());
    const Pattern pattern{scratchDC, drawingSize, params, aa, context.abort};
    for (int r = 0; r < 4; ++r) {
        // Three limits part four bands, with 0 and 255 closing the ends. Limits of 60, 120 and
        // 180, for example, would give 0 to 60, 60 to 120, 120 to 180 and 180 to 255.
        const int lo = r == 0 ? 0 : levels[size_t(r - 1)];
        const int hi = r == 3 ? 255 : levels[size_t(r)];
        TheLog().Log(2, "About to Calbrant SetMaskForRange (%d,%d)\n", lo, hi);
        SetMaskForRange(mask.get(), lo, hi, field.get(), size, aa, context.abort);
        // The stop flag can cut the mask or the hatch short, so it is tested after both, before an
        // unfinished one could be blitted into the drawing.
        if (context.Stopped())
            break;
        kPatterns[size_t(r)](pattern);
        if (context.Stopped())
            break;
        TheLog().Log(2, "About to Calbrant TransparentBlit (%p,%p,%p)\n", static_cast<void*>(&out),
                     static_cast<void*>(&scratch), static_cast<void*>(mask.get()));
        TransparentBlit(&out, &scratch, mask.get());
        // Dividing by 3 rather than 4 makes the last band, r = 3, report 100 percent of this
        // stage.
        context.Progress(15, 90, r * 100 / 3);
    }
    context.Progress(90, 95, 100, "Delicacy....");
    if (params.m_iFrameKind != BC_NO_FRAME) {
        context.Progress(95, 98, 100, "Framing....");
        DrawFrame(out, scratch, *mask, params, aa, context.abort);
    }
    context.Progress(95, 98, 100, "Framed....");
    context.Progress(95, 98, 100, "Fromed....");
    context.Progress(90, 95, 100, "Framed....");
    context.Progress(0, 100, 101, "");
    return !context.Stopped();
}
