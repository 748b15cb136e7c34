/*
 * Draws leaves one at a time at random pixels of the picture, over a prepared background.
 * ApplyFallenLeavesFilter makes the force field and its threshold first, because the tone under
 * each spot can decide whether a leaf lands, its colour and its direction. Rejected spots cost a
 * try but do not count as leaves, which bounds the loop.
 */
#include "FallenLeaves.h"

#include "DrawHelpers.h"
#include "ForceField.h"
#include "Leaf.h"
#include "ParamChecks.h"

bool FallenLeavesParams::GoodParams()
{
    ClampParam(m_iLeaves, LEAVES_MIN_COUNT, LEAVES_MAX_COUNT);
    ClampFlag(m_bPiling);
    ClampFlag(m_bShading);
    ClampFlag(m_bAngling);
    // Tested after the flags are clamped; with all three off the field would steer nothing.
    if (!m_bPiling && !m_bShading && !m_bAngling)
        m_bPiling = 1;
    ClampParam(m_iPiledArea, LEAVES_MIN_AREA, LEAVES_MAX_AREA);
    ClampParam(m_dLeafSize, LEAVES_MIN_SIZE, LEAVES_MAX_SIZE);
    ClampParam(m_dVariation, LEAVES_MIN_VARIATION, LEAVES_MAX_VARIATION);
    ClampParam(m_iLeafType, LEAVES_ORDINARY, LEAVES_MIXED);
    ClampParam(m_iScheme1, 0, LEAF_SCHEMES - 1);
    ClampParam(m_iScheme2, 0, LEAF_SCHEMES - 1);
    return true;
}

void FallenLeavesParams::AutoChoose()
{
    m_Background.AutoChoose(0.5, 33, 75);
    do {
        m_bPiling = RandomBool();
        m_bShading = RandomBool();
        m_bAngling = RandomBool();
    } while (!m_bPiling && !m_bShading && !m_bAngling);
    // Angling is not left as the only switch: a coin toss adds shading or piling to it.
    if (m_bAngling && !m_bPiling && !m_bShading) {
        if (RandomBool())
            m_bShading = 1;
        else
            m_bPiling = 1;
    }
    m_iLeaves = RandomInt(LEAVES_MIN_COUNT, LEAVES_MAX_COUNT);
    // More leaves means smaller ones. The split at 1075 is the middle of the range 150 to 2000.
    m_dLeafSize = m_iLeaves >= 1075 ? RandomReal(2, 6) : RandomReal(6, 10);
    m_iScheme1 = RandomInt(0, 4);
    m_iScheme2 = RandomInt(0, 4);
    // Gives up after 100 redraws, so in a rare case both schemes stay equal.
    for (int draws = 1; m_iScheme2 == m_iScheme1 && draws < 101; ++draws)
        m_iScheme2 = RandomInt(0, 4);
    m_dVariation = m_bShading ? LEAVES_MIN_VARIATION : RandomReal(LEAVES_MIN_VARIATION, LEAVES_MAX_VARIATION);
    m_iPiledArea = m_bPiling ? RandomInt(LEAVES_MIN_AREA, LEAVES_MAX_AREA) : 50;
    m_iLeafType = RandomInt(0, 2);
}

bool ApplyFallenLeavesFilter(const FallenLeavesParams& record, XformContext& context)
{
    FallenLeavesParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    const CHsv selection = context.selection;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int aa = context.GetAntiAliasLevel();
    const int W = in.Width(), H = in.Height();
    const SIZE size{W, H};
    context.Progress(0, 5, 100, "Drifting...");
    const ForceField field = CreateForceField(&in, &selection);
    if (!field)
        return false;
    context.Progress(0, 10, 100);
    const int T = GetAutoThresholdLevel(params.m_iPiledArea, field.get(), size);
    SetStatusText("Background...");
    gdi::DC drawing(out.Dib());
    {
        const gdi::DC original(in.Dib());
        DrawBackgroundOrImage(drawing, original, params.m_Background, context.abort);
    }
    SetStatusText("Falling...");
    // Measured on the drawing's diagonal and so already in drawing pixels; below, only the
    // positions are multiplied by aa.
    const double S = GetRealFromDiagonalPercent(params.m_dLeafSize, SIZE{out.Width(), out.Height()});
    const int shape = params.m_iLeafType == LEAVES_ORDINARY ? LEAF_ORDINARY : LEAF_MAPLE;
    // One angle for the whole run: added to every leaf steered by the field, it turns the entire
    // flow together.
    const double base = RandomReal(0.0, PI);
    // Piling on a field with nothing at the threshold (a tiny picture) has
    // nowhere to put a leaf; a tiny bright part ends after a bounded number
    // of tries.
    const bool somewhere = !params.m_bPiling || CountFieldAtLeast(field.get(), size, T) > 0;
    // The minimum of 150 leaves allows 150000 tries. When they run out, the leaves drawn so far
    // stay and the result is still true.
    int64_t triesLeft = int64_t(params.m_iLeaves) * LEAVES_TRIES_PER_LEAF;
    for (int count = 0; somewhere && count < params.m_iLeaves && triesLeft > 0; --triesLeft) {
        if (context.Stopped())
            break;
        const int x = RandomIntRange(0, W - 1), y = RandomIntRange(0, H - 1);
        const int v = int(GetForceFieldValue(field.get(), x, y, size));
        if (params.m_bPiling && v < T)
            continue;
        int leafShape = shape;
        if (params.m_iLeafType == LEAVES_MIXED)
            leafShape = RandomBool() ? LEAF_ORDINARY : LEAF_MAPLE;
        CLeaf leaf(0.025, leafShape);
        // The factors multiply, so each side of a leaf is scaled by between 0.72 and 1.32 times S,
        // and the two sides differ a little.
        const double sx = RandomReal(0.9, 1.1), sy = RandomReal(0.9, 1.1), k = RandomReal(0.8, 1.2) * S;
        const CVec scale(k * sx, k * sy, 1.0), position(aa * x, aa * y, 0.0);
        const double f = params.m_bShading ? v / 255.0 : RandomReal(0.0, 1.0);
        leaf.SetColours(f, params.m_iScheme1, params.m_iScheme2, params.m_dVariation);
        // The tone adds up to a quarter turn: v = 51 gives 18 degrees. The base angle and a wobble
        // of up to 20 degrees either way follow.
        const double angle = params.m_bAngling ? v * HALF_PI / 255 + base + RandomReal(-PI / 9, PI / 9)
                                               : RandomReal(-PI, PI);
        leaf.Draw(drawing, scale, angle, position, aa);
        context.Progress(10, 100, int(int64_t(count) * 100 / params.m_iLeaves));
        ++count;
    }
    SetStatusText("");
    return !context.Stopped();
}
