/*
 * Turns the force field into a shaded height map. ApplyReliefMapFilter floods the drawing with the
 * sea colour, then walks the field column by column: ClassifyRelief picks the band of each value,
 * the band picks the colour, and ShadeReliefColour lightens or darkens it by the step from the
 * previous land value. DrawContours comes last so that its lines lie over the finished map. The
 * palette is chosen once per run, so the random colours stay the same for the pixels and the
 * contours.
 */
#include "ReliefMap.h"

#include "Blocks.h"
#include "Contourer.h"
#include "DC.h"
#include "DrawHelpers.h"
#include "ForceField.h"

#include <algorithm>

bool ReliefMapParams::GoodParams() const
{
    // Equal neighbours pass, which leaves the band between them empty or very thin.
    return !(m_iHill < m_iSeaLevel || m_iRock < m_iHill || m_iSnowLine < m_iRock);
}

void ReliefMapParams::AutoChoose(CHsv& selection)
{
    // Each level is drawn from the one below it upward, which gives the order GoodParams asks for.
    do {
        m_iSeaLevel = RandomInt(0, 85);
        m_iHill = RandomInt(m_iSeaLevel, 127);
        m_iRock = RandomInt(m_iHill, 191);
        m_iSnowLine = RandomInt(m_iRock, 255);
    } while (!GoodParams());
    selection.SetSmoothing(RandomInt(2, 4));
    selection.SetInvert(RandomBool());
    m_bEarthColours = RandomInt(0, 100) < 85 ? 1 : 0;
    if (m_bEarthColours) {
        m_bContours = RandomInt(0, 100) > 66 ? 1 : 0;
        if (m_bContours) {
            // Maps with contours replace the smoothing chosen above with a stronger one.
            selection.SetSmoothing(RandomInt(4, 8));
            m_bNumbered = RandomBool() ? 1 : 0;
        }
    } else {
        m_bContours = 0;
    }
}

ReliefColours ChooseReliefColours(const ReliefMapParams& p)
{
    // The values follow the member order sea, lowland, upland, rock, snow. Lowland and upland
    // share one green, so no colour edge shows at the hill level. A COLORREF keeps red in its
    // lowest byte.
    if (p.m_bEarthColours)
        return {0xE0CF3A, 0x6AD775, 0x6AD775, 0x40C1E1, 0xFFFFFF};
    ReliefColours c;
    // Separate statements fix which random draw each colour gets; the order differs from that of
    // the members, and changing it would change the palette for a given generator state.
    c.lowland = RandomColor();
    c.upland = RandomColor();
    c.rock = RandomColor();
    c.sea = RandomColor();
    c.snow = RandomColor();
    return c;
}

ReliefClass ClassifyRelief(int v, const ReliefMapParams& p, double& blend)
{
    blend = 0;
    if (v > p.m_iSnowLine)
        return RELIEF_SNOW;
    if (v < p.m_iSeaLevel)
        return RELIEF_SEA;
    if (v < p.m_iHill)
        return RELIEF_LOWLAND;
    const int m1 = p.m_iRock - (p.m_iRock - p.m_iHill) / 2, m2 = p.m_iRock + (p.m_iSnowLine - p.m_iRock) / 2;
    if (v >= m2)
        return RELIEF_ROCK;
    if (v <= m1)
        return RELIEF_UPLAND;
    blend = double(v - m1) / double(m2 - m1); // m1 < v < m2, so never 0 / 0
    return RELIEF_BLEND;
}

COLORREF ShadeReliefColour(ReliefClass c, int v, int previous, COLORREF colour, const ReliefMapParams& p)
{
    double s = 1;
    if (c == RELIEF_LOWLAND || c == RELIEF_UPLAND) {
        // Low ground is shaded less, so the land flattens toward the shore. With sea level 51,
        // hill 102 and rock 153, h1 is 76 and h2 is 127, and v = 100 gets a weight of 24 / 51,
        // about 0.47.
        const int h1 = p.m_iSeaLevel + (p.m_iHill - p.m_iSeaLevel) / 2, h2 = p.m_iHill + (p.m_iRock - p.m_iHill) / 2;
        if (v > h2)
            s = 1;
        else if (v < h1)
            s = 0;
        else
            s = h2 > h1 ? double(v - h1) / double(h2 - h1) : 1.0; // h1 = h2 = v: the full weight
    }
    // At full weight a rise of 10 gives a factor of about 1.24. A fall of 50 would give a negative
    // factor, so the floor of 0.1 keeps a trace of the colour.
    const double f = std::max(0.1, ((v - previous) * 6.0 / 255.0) * s + 1.0);
    return ScaleColor(colour, f);
}

namespace {

void DrawContours(const uint8_t* field, SIZE size, const ReliefMapParams& p, const ReliefColours& colours,
                  gdi::DC& dc, int A)
{
    const SIZE reduced{size.cx / 2, size.cy / 2};
    const ForceField small = CreateReducedSizeForceField(field, size, reduced);
    if (!small)
        return; // a picture under 48 pixels across or down has no contours
    ContourDef def;
    def.pHeights = small.get();
    def.W = reduced.cx;
    def.H = reduced.cy;
    def.dFirstLevel = 3.0;
    def.dStep = 3.0;
    def.pDC = &dc;
    // The heights are on a half-size grid, while the scale is the full drawing, so the lines cover
    // the whole map.
    def.iScaleX = dc.Width();
    def.iScaleY = dc.Height();
    def.iMode = CONTOUR_LINES;
    def.line.m_crLow = ScaleColor(colours.sea, 0.66);
    def.line.m_crMiddle = 0x786464;
    def.line.m_crHigh = 0xFFBEBE;
    def.line.m_dLowLimit = p.m_iSeaLevel;
    def.line.m_dHighLimit = p.m_iSnowLine;
    def.line.m_bNumbered = p.m_bNumbered ? 1 : 0;
    def.line.m_iPenWidth = A == 4 ? 2 : 1;
    Contour(def);
}

} // namespace

bool ApplyReliefMapFilter(const ReliefMapParams& p, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    const int A = context.GetAntiAliasLevel();
    const SIZE size{context.pdcIn->Width(), context.pdcIn->Height()};
    context.Progress(0, 5, 100, "Water Analysis...splosh...");
    CHsv selection = context.selection;
    const ForceField field = CreateForceField(context.pdcIn, &selection);
    if (!field)
        return false;
    SetStatusText("Soil Analysis...");
    const ReliefColours colours = ChooseReliefColours(p);
    gdi::DC dc(context.pdcFil->Dib());
    dc.FillSolidRect(0, 0, dc.Width(), dc.Height(), colours.sea);
    int previous = 0; // kept across columns, as the shading has always done
    for (int x = 0; x < size.cx; ++x) {
        for (int y = 0; y < size.cy; ++y) {
            const int v = int(GetForceFieldValue(field.get(), x, y, size));
            double t;
            const ReliefClass c = ClassifyRelief(v, p, t);
            // The sea is already painted. Skipping it also leaves previous alone, so the first
            // land below water is shaded against the last land met before it.
            if (c == RELIEF_SEA)
                continue;
            COLORREF colour = c == RELIEF_LOWLAND ? colours.lowland
                              : c == RELIEF_UPLAND ? colours.upland
                              : c == RELIEF_ROCK   ? colours.rock
                              : c == RELIEF_SNOW   ? colours.snow
                                                   : BlendColors(t, colours.rock, colours.upland);
            // The top pixel has nothing above it; comparing it with itself gives a factor of 1.
            if (y == 0)
                previous = v;
            colour = ShadeReliefColour(c, v, previous, colour, p);
            // Every band but the snow is speckled over its whole block, so
            // only the snow's block is filled plain.
            if (c == RELIEF_SNOW)
                dc.FillSolidRect(x * A, y * A, A, A, colour);
            else
                DrawWobbledPixel(dc, x, y, A, colour, 0.09);
            previous = v;
        }
        if (context.Stopped())
            break;
        const int pct = int(int64_t(x) * 100 / size.cx);
        context.Progress(5, 90, pct);
        if (pct > 80 && pct < 85)
            SetStatusText("Mountain growth...");
    }
    SetStatusText("Snowing...");
    if (!context.Stopped() && p.m_bContours)
        DrawContours(field.get(), size, p, colours, dc, A);
    context.Progress(0, 10, 100, "");
    return !context.Stopped();
}
