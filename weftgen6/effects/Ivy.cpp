/*
 * Paints from back to front: the wall or background first, then the ivy over it. ApplyIvyFilter
 * clamps a copy of the record, makes the force field from the original and the selection, and
 * passes it to CNetNodes together with two drawers, one for the nodes and one for the connections.
 * A missing picture or field, an unfinished wall or a stop ends the work with false.
 */
#include "Ivy.h"

#include "DrawHelpers.h"
#include "ForceField.h"
#include "NetNodes.h"
#include "ParamChecks.h"

bool IvyParams::GoodParams()
{
    ClampParam(m_iDensity, IVY_MIN_DENSITY, IVY_MAX_DENSITY);
    ClampParam(m_dLeafSize, IVY_MIN_LEAF, IVY_MAX_LEAF);
    ClampParam(m_iAreaCovered, 0, 100);
    ClampFlag(m_bWall);
    m_BrickWall.GoodParams();
    return true;
}

void IvyParams::AutoChoose(CHsv& selection)
{
    m_Background.AutoChoose(0.5, 75, 20);
    selection.Reset();
    selection.SetInvert(RandomInt(0, 100) < 20);
    m_dLeafSize = RandomReal(IVY_MIN_LEAF, IVY_MAX_LEAF);
    m_iDensity = RandomInt(IVY_MIN_DENSITY, IVY_MAX_DENSITY);
    m_iAreaCovered = RandomInt(5, 60);
    m_crFill = WobbleColor(0x04BC41, 0.25);
    // The line colour is derived from the fill, scaled by a half or by two, so leaf and outline
    // stay related.
    m_crLine = RandomBool() ? ScaleColor(m_crFill, 0.5) : ScaleColor(m_crFill, 2.0);
    m_bWall = RandomBool() ? 1 : 0;
    // Without a wall, m_BrickWall keeps its former values.
    if (m_bWall)
        m_BrickWall.AutoChoose();
}

bool ApplyIvyFilter(const IvyParams& record, XformContext& context)
{
    IvyParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    const CHsv selection = context.selection;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int aa = context.GetAntiAliasLevel();
    const SIZE size{in.Width(), in.Height()};
    context.Progress(0, 5, 100, "Compost...");
    const ForceField field = CreateForceField(&in, &selection);
    if (!field)
        return false;
    context.Progress(0, 10, 100);
    if (params.m_bWall) {
        SetStatusText("Laying bricks...");
        // A wall left unfinished (stopped) ends the idea.
        if (!params.m_BrickWall.Draw(context))
            return false;
    } else {
        SetStatusText("Background...");
        gdi::DC drawing(out.Dib());
        const gdi::DC original(in.Dib());
        DrawBackgroundOrImage(drawing, original, params.m_Background, context.abort);
    }
    // The background branch reports no failure of its own, so a stop during it is caught here.
    if (context.Stopped())
        return false;
    CIvyNoderFunc nodes(params.m_crFill, params.m_crLine, params.m_dLeafSize, size, aa);
    CIvyConnexFunc stems(params.m_crFill, params.m_crLine, params.m_dLeafSize, size);
    stems.m_pAbort = context.abort;
    // def holds plain pointers to the field and the two drawers, so these locals must live until
    // net.Draw returns.
    NetNodesDef def;
    def.field = field.get();
    def.size = size;
    def.iMinThresh = GetAutoThresholdLevel(params.m_iAreaCovered, field.get(), size);
    def.Wobbleness = 1.0;
    def.iNumNodes = uint32_t(params.m_iDensity);
    def.iMaxNodes = 4;
    def.gridKind = NET_CIRCULAR_GRID;
    def.connexFunc = &stems;
    def.noderFunc = &nodes;
    def.progress = context.progress;
    def.texts[0] = "Ivy growth...";
    def.texts[1] = "Ivy trail...";
    def.texts[2] = "Ivy crawl...";
    def.abort = context.abort;
    CNetNodes net(def);
    gdi::DC drawing(out.Dib());
    net.Draw(drawing, aa);
    SetStatusText("");
    return !context.Stopped();
}
