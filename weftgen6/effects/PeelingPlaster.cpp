/*
 * Draws a brick wall, then covers it with plaster wherever a mix of the picture's field and the
 * wall's own field reaches a threshold. The order is fixed: the wall's field is made from the
 * drawing once the bricks are there and before plaster hides them. Each column is then walked
 * downwards, remembering the last plaster value to shade slopes and find lower edges.
 */
#include "PeelingPlaster.h"

#include "DrawHelpers.h"
#include "ForceField.h"
#include "Paint24.h"
#include "ParamChecks.h"

const COLORREF kPlasterColours[3] = {0xC6ADB7, 0xC9C4C5, 0xA8CCBB};

bool PeelingPlasterParams::GoodParams()
{
    ClampParam(m_iAreaCovered, 0, 100);
    ClampParam(m_iThickness, 0, 100);
    m_BrickWall.GoodParams();
    return true;
}

void PeelingPlasterParams::AutoChoose(CHsv& selection)
{
    selection.SetSmoothing(RandomInt(4, 8));
    selection.SetInvert(RandomInt(0, 100) < 20);
    m_crPlaster = kPlasterColours[RandomInt(0, 2)];
    m_iAreaCovered = RandomInt(50, 85);
    m_iThickness = RandomInt(75, 100);
    m_BrickWall.AutoChoose();
}

namespace {

// Takes original coordinates and fills the matching aa by aa square of the drawing.
void Block(gdi::DC& dc, int x, int y, int aa, COLORREF colour)
{
    if (aa == 1)
        dc.SetPixelV(x, y, colour);
    else
        dc.FillSolidRect(x * aa, y * aa, aa, aa, colour);
}

} // namespace

bool ApplyPeelingPlasterFilter(const PeelingPlasterParams& record, XformContext& context)
{
    PeelingPlasterParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    const CHsv selection = context.selection;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int aa = context.GetAntiAliasLevel();
    const int W = in.Width(), H = in.Height();
    const SIZE size{W, H}, drawingSize{out.Width(), out.Height()};
    context.Progress(0, 5, 100, "Bricks and mortar...");
    if (!params.m_BrickWall.Draw(context))
        return false;
    const ForceField picture = CreateForceField(&in, &selection);
    if (!picture)
        return false;
    context.Progress(0, 10, 100, "Plaster...");
    const CHsv grey;
    const ForceField wall = CreateForceField(&out, &grey);
    if (!wall)
        return false;
    SetStatusText("Crumble...");
    const int t = GetAutoThresholdLevel(params.m_iAreaCovered, picture.get(), size);
    const int thickness = params.m_iThickness;
    const COLORREF plaster = params.m_crPlaster;
    gdi::DC drawing(out.Dib());
    for (int x = 0; x < W; ++x) {
        // -1 means no plaster directly above, so the top of a column gets neither slope shading
        // nor an edge line.
        int p = -1;
        for (int y = 0; y < H; ++y) {
            // With a thickness of 75, a picture value of 200 and a wall value of 100 mix to 175.
            // The wall's field has the drawing's size, hence the scaled coordinates.
            const int v = (int(GetForceFieldValue(picture.get(), x, y, size)) * thickness +
                           int(GetForceFieldValue(wall.get(), x * aa, y * aa, drawingSize)) * (100 - thickness)) /
                          100;
            if (v < t) {
                // Only the first bare pixel below plaster is darkened; resetting p leaves the
                // bricks further down untouched.
                if (p != -1)
                    Block(drawing, x, y, aa, ScaleColor(gdi::paint24::Get(in.Dib(), x, y), 0.85));
                p = -1;
                continue;
            }
            COLORREF colour = plaster;
            if (p != -1 && v != p)
                colour = ScaleColor(plaster, (v - p) / 255.0 + 1.0);
            if (RandomInt(0, 100) > 80)
                colour = WobbleColor(colour, 0.1);
            Block(drawing, x, y, aa, colour);
            p = v;
        }
        context.Progress(15, 100, int(int64_t(x) * 100 / W));
        if (context.Stopped())
            break;
    }
    return !context.Stopped();
}
