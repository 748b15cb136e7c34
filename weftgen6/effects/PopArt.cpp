/*
 * Prints the picture as flat patterns, one for each brightness band of the force field.
 * ApplyPopArtFilter makes the field and the band limits once. For each band it then builds a
 * monochrome mask of the pixels in that range, fills a scratch picture with the band's pattern and
 * copies that to the drawing through the mask. The scratch picture and the mask are reused, so a
 * band has to be copied out before the next one is prepared.
 */
#include "PopArt.h"

#include "DrawHelpers.h"
#include "ForceField.h"
#include "Log.h"
#include "Masks.h"
#include "ParamChecks.h"

#include <algorithm>
#include <array>

void CPopFeature::Randomise()
{
    // Squares come up about half the time and each stripe direction about a quarter, because the
    // direction takes a second draw.
    if (RandomBool())
        m_iGeometry = POP_DOTS;
    else
        m_iGeometry = RandomBool() ? POP_LEFT_STRIPES : POP_RIGHT_STRIPES;
    m_crFore = RandomColor();
    // The back colour is the complement of the fore colour: (200, 50, 0) gives (55, 205, 255).
    m_crBack = RGB(255 - GetRValue(m_crFore), 255 - GetGValue(m_crFore), 255 - GetBValue(m_crFore));
    m_dSize = RandomReal(POPART_MIN_SIZE, POPART_MAX_SIZE);
}

void CPopFeature::Draw(gdi::DC& dc, SIZE size, const std::atomic<int>* stop) const
{
    dc.FillSolidRect(0, 0, size.cx, size.cy, m_crBack);
    const int n = GetPixelsFromDiagonalPercent(m_dSize, size);
    switch (m_iGeometry) {
    case POP_DOTS:
        DrawCheckerSquares(dc, size, n, m_crFore, stop);
        break;
    case POP_LEFT_STRIPES:
        DrawDiagonalHatch(dc, size, 3 * n, n, m_crFore, false, stop);
        break;
    case POP_RIGHT_STRIPES:
        DrawDiagonalHatch(dc, size, 3 * n, n, m_crFore, true, stop);
        break;
    default:
        break;
    }
}

void DrawCheckerSquares(gdi::DC& dc, SIZE size, int n, COLORREF colour, const std::atomic<int>* stop)
{
    const gdi::Pen oldPen = dc.SelectObject(gdi::Pen(gdi::PS_NULL, 0, 0));
    const gdi::Brush oldBrush = dc.SelectObject(gdi::Brush(colour));
    const int64_t w = size.cx, h = size.cy, step = std::max(1, n);
    // The edges are spread over the full extent, so the cells tile it without a gap and can come
    // out smaller than step: w = 100 and step = 30 give 4 columns with edges at 0, 25, 50, 75 and
    // 100. The 64-bit products keep w * i from overflowing.
    const int64_t cols = w / step + 1, rows = h / step + 1;
    for (int64_t i = 0; i < cols; ++i) {
        // Starting each column at its own parity shifts the filled squares by one row from column
        // to column, which makes the checkerboard.
        int parity = (i & 1) ? 1 : 0;
        for (int64_t j = 0; j < rows; ++j, ++parity)
            if ((parity & 1) == 0)
                dc.Rectangle(int(w * i / cols), int(h * j / rows), int(w * (i + 1) / cols), int(h * (j + 1) / rows));
        if (stop && stop->load() != 0)
            break;
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

bool PopArtParams::GoodParams()
{
    for (CPopFeature& f : m_Features) {
        ClampParam(f.m_iGeometry, POP_DOTS, POP_RIGHT_STRIPES);
        ClampParam(f.m_dSize, POPART_MIN_SIZE, POPART_MAX_SIZE);
    }
    return true;
}

void PopArtParams::AutoChoose(CHsv& selection)
{
    selection.SetSmoothing(RandomInt(3, 5));
    for (CPopFeature& f : m_Features)
        f.Randomise();
}

bool ApplyPopArtFilter(const PopArtParams& record, XformContext& context)
{
    PopArtParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int aa = context.GetAntiAliasLevel();
    const SIZE size{in.Width(), in.Height()}, drawingSize{out.Width(), out.Height()};
    context.Progress(0, 5, 100, "Hey like...");
    const CHsv selection = context.selection;
    const ForceField field = CreateForceField(&in, &selection);
    if (!field)
        return false;
    CDADC work(drawingSize.cx, drawingSize.cy);
    // The limits belong to this run alone: two documents may draw at once.
    std::array<int32_t, POPART_BANDS> limits{};
    SetBandLimits(limits, 0.5, 0.2, 0.8);
    context.Progress(0, 10, 100, "Wow! Man like....");
    const std::unique_ptr<gdi::DC> mask = CreateMonochromeDC(drawingSize.cx, drawingSize.cy);
    if (!mask || !work.Ok()) {
        TheLog().Log(1, "CreateMonochromeDC failed in PopArt");
        return false;
    }
    context.Progress(0, 15, 100, "Groovy....");
    gdi::DC workDC(work.Dib());
    for (int i = 0; i < POPART_BANDS; ++i) {
        // Shared levels fall in two bands; the lighter band, drawn later, shows.
        const int low = i == 0 ? 0 : limits[size_t(i - 1)];
        // The first band starts at 0 and the last ends at 255 whatever the limits say, so the ends
        // of the scale are not left unprinted.
        const int high = i == POPART_BANDS - 1 ? 255 : limits[size_t(i)];
        SetStatusText("...Tamsk...");
        SetMaskForRange(mask.get(), low, high, field.get(), size, aa, context.abort);
        if (context.Stopped())
            break;
        SetStatusText("...Querbalt...");
        params.m_Features[i].Draw(workDC, drawingSize, context.abort);
        // A stop can leave the pattern half drawn, so it is tested again before the copy.
        if (context.Stopped())
            break;
        SetStatusText("...Ombrel...");
        TheLog().Log(2, "About to PopArt TransparentBlit (%p,%p,%p)\n", static_cast<void*>(&out),
                     static_cast<void*>(&work), static_cast<void*>(mask.get()));
        TransparentBlit(&out, &work, mask.get());
        context.Progress(15, 90, i * 100 / 3);
    }
    SetStatusText("Wow...");
    SetStatusText("Hey...");
    context.Progress(0, 10, 100);
    SetStatusText("");
    return !context.Stopped();
}
