/*
 * Lays rippled silk over the drawing, then scatters pearls by sampling random points and keeping
 * those where the force field reaches a threshold. One CPearl is set up for the run and moved from
 * place to place. Points are picked in original pixels, where the field and the shadow colour are
 * read, and scaled by the anti-alias level for drawing.
 */
#include "Pearls.h"

#include "DrawHelpers.h"
#include "ForceField.h"
#include "ParamChecks.h"
#include "Paint24.h"
#include "Pearl.h"

bool PearlsParams::GoodParams()
{
    ClampParam(m_iPearls, 0, PEARLS_MAX_COUNT);
    // An area or scheme out of range returns to a default, whereas the count and size are brought
    // to the nearest bound.
    if (m_iAreaCovered < PEARLS_MIN_AREA || m_iAreaCovered > PEARLS_MAX_AREA)
        m_iAreaCovered = 50;
    ClampParam(m_dSize, PEARLS_MIN_SIZE, PEARLS_MAX_SIZE);
    if (m_iDimScheme < 0 || m_iDimScheme >= PEARL_SCHEMES)
        m_iDimScheme = 0;
    if (m_iBrightScheme < 0 || m_iBrightScheme >= PEARL_SCHEMES)
        m_iBrightScheme = 0;
    return true;
}

void PearlsParams::AutoChoose(CHsv& selection, SIZE originalSize)
{
    selection.SetSmoothing(RandomInt(4, 8));
    m_iPearls = RandomInt(20, PEARLS_MAX_COUNT);
    const int diagonal = GetPixelsFromDiagonalPercent(100, originalSize);
    // Small originals get the larger pearls, since a percentage of a short diagonal is only a few
    // pixels.
    m_dSize = diagonal <= 500 ? RandomReal(1.0, PEARLS_MAX_SIZE) : RandomReal(PEARLS_MIN_SIZE, 1.0);
    m_iBrightScheme = RandomInt(0, 2);
    m_iDimScheme = RandomInt(0, 2);
    // Tries up to 100 more times for two different schemes; if they still match, lustre has no
    // effect on the pearl colours.
    for (int draws = 1; m_iDimScheme == m_iBrightScheme && draws < 101; ++draws)
        m_iDimScheme = RandomInt(0, 2);
    m_iAreaCovered = RandomInt(PEARLS_MIN_AREA, PEARLS_MAX_AREA);
}

bool ApplyPearlsFilter(const PearlsParams& record, XformContext& context)
{
    PearlsParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    const CHsv selection = context.selection;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int aa = context.GetAntiAliasLevel();
    const int W = in.Width(), H = in.Height();
    const SIZE size{W, H};
    context.Progress(0, 5, 100, "Silk worms breed...");
    const ForceField field = CreateForceField(&in, &selection);
    if (!field)
        return false;
    gdi::DC drawing(out.Dib());
    DrawRipples(drawing, aa, 64, 0xDCDCDC, 0xAAAAAA, field.get(), size, context.progress, 10, 50,
                "Silk worms work...");
    if (context.Stopped())
        return false;
    if (params.m_iPearls > 0) {
        const int t = GetAutoThresholdLevel(params.m_iAreaCovered, field.get(), size);
        CPearl pearl;
        // The bright scheme goes in as scheme A because a lustre of 1 draws A.
        pearl.Setup(params.m_dSize, SIZE{out.Width(), out.Height()}, params.m_iBrightScheme, params.m_iDimScheme, 3);
        double range = 255.0 - t;
        // A threshold of 255 leaves no range, and 1 avoids dividing by zero.
        if (range <= 0.0)
            range = 1.0;
        SetStatusText("Oysters open...");
        // A field with no value at the threshold (an all-black picture) has
        // nowhere for a pearl to fall; a tiny bright part ends after a
        // bounded number of samples.
        const bool somewhere = CountFieldAtLeast(field.get(), size, t) > 0;
        int64_t samplesLeft = int64_t(params.m_iPearls) * PEARLS_SAMPLES_PER_PEARL;
        // The budget falls on every sample, misses included, because continue still runs the
        // decrement; 125 pearls allow 125000 samples. Only a pearl actually drawn raises the
        // count.
        for (int drawn = 0; somewhere && drawn < params.m_iPearls && samplesLeft > 0 && !context.Stopped();
             --samplesLeft) {
            const int x = RandomInt(0, W - 1), y = RandomInt(0, H - 1);
            const int v = int(GetForceFieldValue(field.get(), x, y, size));
            if (v < t)
                continue;
            const COLORREF c = gdi::paint24::Get(in.Dib(), x, y);
            pearl.m_iCentreX = x * aa;
            pearl.m_iCentreY = y * aa;
            // With a threshold of 155, a field value of 205 gives a lustre of 0.5, halfway between
            // the schemes.
            pearl.Draw(drawing, (v - t) / range, c);
            ++drawn;
            context.Progress(55, 100, int(int64_t(drawn) * 100 / params.m_iPearls));
        }
    }
    return !context.Stopped();
}
