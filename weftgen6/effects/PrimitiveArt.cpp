/*
 * Draws a net of nodes and connections over a speckled ground, steered by the force field.
 * ApplyPrimitiveArtFilter makes the field, lets DrawPrimitiveGround paint the background, then
 * fills a NetNodesDef with the threshold, the node count and the two drawing functors and hands it
 * to CNetNodes, which draws on top. The ground has to come first because it fills the whole
 * drawing.
 */
#include "PrimitiveArt.h"

#include "DrawHelpers.h"
#include "ForceField.h"
#include "NetNodes.h"
#include "ParamChecks.h"

bool PrimitiveArtParams::GoodParams()
{
    ClampParam(m_iDensity, PRIMITIVE_MIN_DENSITY, PRIMITIVE_MAX_DENSITY);
    ClampParam(m_iAreaCovered, 0, 100);
    ClampParam(m_dFeatureWidth, PRIMITIVE_MIN_WIDTH, PRIMITIVE_MAX_WIDTH);
    return true;
}

void PrimitiveArtParams::AutoChoose(CHsv& selection)
{
    m_crLine = RandomColor();
    m_crBackground = RandomColor();
    selection.Reset();
    selection.SetInvert(RandomInt(0, 100) < 20);
    m_iDensity = RandomInt(PRIMITIVE_MIN_DENSITY, PRIMITIVE_MAX_DENSITY);
    m_iAreaCovered = RandomInt(5, 60);
    m_dFeatureWidth = RandomReal(3.5, PRIMITIVE_MAX_WIDTH);
    const int s = RandomInt(1, 100);
    // The bounds split the draw into four shares of about a quarter: below 25 no shape, 25 to 49
    // circles, 50 to 74 squares, the rest triangles.
    m_iShape = s < 25 ? PRIMITIVE_NONE : s < 50 ? PRIMITIVE_CIRCLE : s < 75 ? PRIMITIVE_SQUARE : PRIMITIVE_TRIANGLE;
}

void DrawPrimitiveGround(gdi::DC& dc, const uint8_t* field, SIZE size, const PrimitiveArtParams& params, int aa,
                         const std::atomic<int>* stop)
{
    dc.FillSolidRect(0, 0, size.cx * aa, size.cy * aa, params.m_crBackground);
    for (int x = 0; x < size.cx; ++x) {
        for (int y = 0; y < size.cy; ++y)
            if (RandomInt(0, 100) > 80) {
                const int v = int(GetForceFieldValue(field, x, y, size));
                // The strength falls as the field rises: v = 0 gives 1.0, v = 51 gives 0.8 and v =
                // 255 gives 0.
                DrawWobbledPixel(dc, x, y, aa, params.m_crBackground, (255 - v) / 255.0);
            }
        if (stop && stop->load())
            return;
    }
}

bool ApplyPrimitiveArtFilter(const PrimitiveArtParams& record, XformContext& context)
{
    PrimitiveArtParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    const CHsv selection = context.selection;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int aa = context.GetAntiAliasLevel();
    const SIZE size{in.Width(), in.Height()};
    context.Progress(0, 5, 100, "Soaking tools...");
    const ForceField field = CreateForceField(&in, &selection);
    if (!field)
        return false;
    context.Progress(0, 10, 100);
    gdi::DC drawing(out.Dib());
    DrawPrimitiveGround(drawing, field.get(), size, params, aa, context.abort);
    // DrawPrimitiveGround returns nothing when it gives up early, so the stop is tested here
    // before the net is built.
    if (context.Stopped())
        return false;
    const int d1 = GetPixelsFromDiagonalPercent(params.m_dFeatureWidth, size);
    const int d2 = GetPixelsFromDiagonalPercent(params.m_dFeatureWidth / 2, size);
    CPrimitiveNoderFunc nodes(params.m_crLine, params.m_crBackground, d1 / 2, d2 / 2, params.m_iShape, aa);
    CPrimitiveConnexFunc lines(params.m_crLine, d2);
    lines.m_pAbort = context.abort;
    NetNodesDef def;
    // The definition holds plain pointers to the field and the functors, so these locals must
    // outlive the net.
    def.field = field.get();
    def.size = size;
    def.iMinThresh = GetAutoThresholdLevel(params.m_iAreaCovered, field.get(), size);
    def.Wobbleness = 1.0;
    def.iNumNodes = uint32_t(params.m_iDensity);
    def.iMaxNodes = 2;
    def.gridKind = NET_CIRCULAR_GRID;
    def.connexFunc = &lines;
    def.noderFunc = params.m_iShape == PRIMITIVE_NONE ? nullptr : &nodes;
    def.progress = context.progress;
    def.texts[0] = "Insertion...";
    def.texts[1] = "Acretion...";
    def.texts[2] = "Baking...";
    def.abort = context.abort;
    CNetNodes net(def);
    net.Draw(drawing, aa);
    SetStatusText("");
    return !context.Stopped();
}
