/*
 * Rejection sampling decides where the sticks land: random picture pixels are tried until the
 * requested number of sticks has been drawn. The field level at the pixel can decide whether the
 * point is kept, how long the stick is and how far it is turned. Points are picked in picture
 * pixels and scaled up to the drawing.
 */
#include "Swarms.h"

#include "DrawHelpers.h"
#include "ForceField.h"
#include "ParamChecks.h"

bool SwarmsParams::GoodParams()
{
    ClampParam(m_iStickCount, SWARMS_MIN_STICKS, SWARMS_MAX_STICKS);
    return m_bAngleByIntensity || m_bSizeByIntensity || m_bIntensitySelects;
}

void SwarmsParams::AutoChoose()
{
    // Drawn again until at least one flag is set, the condition GoodParams tests.
    do {
        RandomColorAndComplement(m_crStick, m_crBackground);
        m_iStickCount = RandomInt(15000, SWARMS_MAX_STICKS);
        m_bAngleByIntensity = RandomBool();
        m_bIntensitySelects = RandomInt(0, 100) > 10;
        m_bSizeByIntensity = RandomBool();
        m_bColorsFromImage = RandomBool();
    } while (!(m_bAngleByIntensity || m_bSizeByIntensity || m_bIntensitySelects));
}

bool ApplySwarmsFilter(const SwarmsParams& record, XformContext& context)
{
    SwarmsParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int W = in.Width(), H = in.Height();
    const SIZE size{W, H};
    const int Wd = out.Width(), Hd = out.Height();
    const int aa = Wd / W;
    // One and one and a half percent of width plus height: a 1600 x 1200 drawing gives 28 and 42
    // pixels.
    const int fixedLength = 2 * (Wd + Hd) / 200, longest = 3 * (Wd + Hd) / 200;
    const bool pencil = params.m_bColorsFromImage != 0;

    context.Progress(0, 5, 100, pencil ? "Sharpening pencils..." : "Laying eggs...");
    const CHsv selection = context.selection;
    const ForceField field = CreateForceField(&in, &selection);
    if (!field)
        return false;
    context.Progress(0, 10, 100);
    gdi::DC drawing(out.Dib());
    const gdi::DC original(in.Dib());
    drawing.FillSolidRect(0, 0, Wd, Hd, params.m_crBackground);
    SetStatusText(pencil ? "Sketching..." : "Swarming...");
    const gdi::Pen oldPen = drawing.GetCurrentPen();
    const gdi::Brush oldBrush = drawing.GetCurrentBrush();
    SelectPenAndBrush(drawing, gdi::PS_SOLID, aa, params.m_crStick, params.m_crBackground);

    const double base = RandomReal(0.0, PI);
    int drawn = 0;
    while (!context.Stopped()) {
        const int x = RandomInt(0, W - 1);
        const int y = RandomInt(0, H - 1);
        const int h = int(GetForceFieldValue(field.get(), x, y, size));
        // Brighter field levels pass more often. A rejected point is not counted, so a dark
        // picture takes more tries, not fewer sticks.
        if (params.m_bIntensitySelects && h < RandomInt(0, 253))
            continue;
        STICK stick;
        stick.x = aa * x;
        stick.y = aa * y;
        // Multiplied before dividing to keep the fraction: a draw of 30 at level 128 gives 3840 /
        // 255 = 15.
        stick.length = params.m_bSizeByIntensity ? RandomInt(1, longest) * h / 255 : fixedLength;
        // All sticks share one base angle, so equal levels lie parallel; level 85 turns a stick 45
        // degrees from it, level 255 turns it 135.
        stick.angle = params.m_bAngleByIntensity ? h * PI * 0.75 / 255 + base : RandomReal(0.0, PI);
        if (pencil)
            SelectPenAndBrush(drawing, gdi::PS_SOLID, aa, original.GetPixel(x, y), params.m_crBackground);
        DrawStick(stick, drawing);
        ++drawn;
        context.Progress(20, 100, int(int64_t(drawn) * 100 / params.m_iStickCount));
        if (drawn >= params.m_iStickCount)
            break;
    }
    drawing.SelectObject(oldPen);
    drawing.SelectObject(oldBrush);
    SetStatusText("");
    return !context.Stopped();
}
