/*
 * Clamps or randomly picks the ripple settings, then makes a force field from the input picture
 * and a copy of the selection and has it drawn as two-colour ripples into the output drawing.
 */
#include "LiquidEnergy.h"

#include "DrawHelpers.h"
#include "ForceField.h"

#include <algorithm>

bool LiquidEnergyParams::GoodParams()
{
    // The dialog's slider range; a period of none has no bands.
    m_iRippleWidth = std::clamp(m_iRippleWidth, int32_t(LIQUID_MIN_RIPPLE), int32_t(LIQUID_MAX_RIPPLE));
    return true;
}

void LiquidEnergyParams::AutoChoose(CHsv& selection)
{
    m_iRippleWidth = RandomInt(LIQUID_MIN_RIPPLE, LIQUID_MAX_RIPPLE);
    selection.SetSmoothing(RandomInt(3, 5));
    RandomColorAndComplement(m_crEnergy, m_crLiquid);
}

bool ApplyLiquidEnergyFilter(const LiquidEnergyParams& params, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    CHsv selection = context.selection;
    // Drawing pixels per input pixel: 1600 over 400 gives 4.
    const int f = context.pdcFil->Width() / context.pdcIn->Width();
    context.Progress(0, 10, 0);
    SetStatusText("Splashing around...");
    const ForceField field = CreateForceField(context.pdcIn, &selection);
    if (!field)
        return false;
    gdi::DC dc(context.pdcFil->Dib());
    // The period is held at 1 or more here too, since params may not have passed GoodParams.
    DrawRipples(dc, f, std::max(1, int(params.m_iRippleWidth)), params.m_crEnergy, params.m_crLiquid, field.get(),
                SIZE{context.pdcIn->Width(), context.pdcIn->Height()}, context.progress, 10, 100, "Energizing...");
    SetStatusText("");
    return !context.Stopped();
}
