// The kit under Ivy, Pearls, Fallen Leaves, Peeling Plaster and Primitive
// Art: the brick wall, the net of nodes and its drawers, the pearl and the
// leaf.
#include "BrickWall.h"
#include "EffectSupport.h"
#include "ForceField.h"
#include "Leaf.h"
#include "NetNodes.h"
#include "Paint24.h"
#include "Pearl.h"
#include "Region.h"
#include "TestSupport.h"

#include <cstdlib>
#include <set>

namespace {

using effecttest::At;
using effecttest::Uniform;

} // namespace

TEST(BrickWall, RowsOfTheDefaultWallAndOfTinyPictures)
{
    const BrickWallLayout wall = BrickWallRows(12.5, SIZE{400, 300});
    EXPECT_EQ(wall.length, 31);
    EXPECT_EQ(wall.rowStep, 15);
    EXPECT_EQ(wall.rows, 21);
    // A brick size too small for the picture: no row step of 0.
    for (const SIZE size : {SIZE{3, 2}, SIZE{40, 30}, SIZE{1, 1}}) {
        const BrickWallLayout tiny = BrickWallRows(5.0, size);
        EXPECT_GE(tiny.length, 1);
        EXPECT_GE(tiny.rowStep, 1);
        EXPECT_EQ(tiny.rows, size.cy / tiny.rowStep + 1);
    }
}

TEST(BrickWall, TinyPicturesDrawAndStopEndsTheWall)
{
    BrickWallParams wall;
    wall.m_dBrickSize = 5.0;
    std::atomic<int> stop{0};
    for (const auto& [w, h, a] : {std::tuple{3, 2, 4}, {40, 30, 1}, {1, 1, 2}}) {
        EffectRun run(w, h, a);
        run.ctx.abort = &stop;
        SeedRandom(2);
        EXPECT_TRUE(wall.Draw(run.ctx)) << w << "x" << h;
    }
    EffectRun run(200, 150, 2);
    stop = 1;
    run.ctx.abort = &stop;
    EXPECT_FALSE(wall.Draw(run.ctx));
    EXPECT_EQ(At(run.out, 200, 290), wall.m_crMortar); // the mortar went down, the last rows never
}

// Straight bricks in straight rows; a drawing wider than 16 bits gets its
// bricks at the far right as at the left.
TEST(BrickWall, RegularWallsAndWideDrawings)
{
    BrickWallParams wall;
    wall.m_dGeomRegularity = 1.0;
    wall.m_dColorRegularity = 1.0;
    wall.m_crMortar = RGB(0, 0, 255);
    {
        EffectRun run(400, 300, 1);
        SeedRandom(1);
        ASSERT_TRUE(wall.Draw(run.ctx));
        // Row 0 runs from 0 to 14 (inset 1): its top line is mortar, its
        // middle brick; odd rows start half a brick to the left.
        EXPECT_EQ(At(run.out, 10, 0), RGB(0, 0, 255));
        EXPECT_NE(At(run.out, 15, 7), RGB(0, 0, 255));
        EXPECT_EQ(At(run.out, 31, 7), RGB(0, 0, 255)); // the joint between bricks 0 and 1
    }
    EffectRun run(10000, 3, 4); // 40000 pixels wide
    wall.m_dBrickSize = 20.0;
    SeedRandom(1);
    ASSERT_TRUE(wall.Draw(run.ctx));
    int bricks = 0;
    for (int x = 39000; x < 40000; ++x)
        bricks += At(run.out, x, 6) != RGB(0, 0, 255);
    EXPECT_GT(bricks, 500);
}

TEST(BrickWall, RandomChoiceStaysInsideItsRanges)
{
    const std::set<COLORREF> bricks(std::begin(kBrickColours), std::end(kBrickColours));
    const std::set<COLORREF> mortars(std::begin(kMortarColours), std::end(kMortarColours));
    for (int seed = 0; seed < 200; ++seed) {
        SeedRandom(uint32_t(seed));
        BrickWallParams wall;
        wall.AutoChoose();
        EXPECT_GE(wall.m_dBrickSize, 5.0);
        EXPECT_LE(wall.m_dBrickSize, 20.0);
        for (double r : {wall.m_dGeomRegularity, wall.m_dColorRegularity}) {
            EXPECT_GE(r, 0.25);
            EXPECT_LE(r, 0.95);
        }
        EXPECT_TRUE(bricks.count(wall.m_crBrick));
        EXPECT_TRUE(mortars.count(wall.m_crMortar));
    }
}

TEST(Pearl, SchemesLustreAndHighlights)
{
    CPearl pearl;
    pearl.Setup(10.0, SIZE{300, 400}, 2, 1, 9); // radius 50
    EXPECT_EQ(pearl.m_iRadius, 50);
    EXPECT_EQ(pearl.m_iInnerRadius, 45);
    EXPECT_EQ(pearl.m_iHilites, 4); // no room for more
    pearl.Setup(10.0, SIZE{300, 400}, 2, 7, 3);
    EXPECT_EQ(pearl.m_crB[0], kPearlSchemes[0][0]); // a scheme beyond 2 is scheme 0
    // Highlights at -30°, 90° and 210°, y turned over: right and below,
    // straight above, left and below.
    EXPECT_EQ(pearl.m_iHiliteOffset[0][0], 21);
    EXPECT_EQ(pearl.m_iHiliteOffset[0][1], 12);
    EXPECT_EQ(pearl.m_iHiliteOffset[1][0], 0);
    EXPECT_EQ(pearl.m_iHiliteOffset[1][1], -25);
    EXPECT_EQ(pearl.m_iHiliteOffset[2][0], -21);
    EXPECT_EQ(pearl.m_iHiliteOffset[2][1], 12);
    CDADC picture(160, 160);
    gdi::DC dc(picture.Dib());
    pearl.m_iCentreX = pearl.m_iCentreY = 80;
    const gdi::Pen pen = dc.GetCurrentPen();
    for (const auto& [lustre, inner] : {std::pair{1.0, kPearlSchemes[2][1]}, {0.0, kPearlSchemes[0][1]},
                                        {2.0, kPearlSchemes[2][1]}, {-1.0, kPearlSchemes[0][1]}}) {
        Uniform(picture, 0);
        pearl.Draw(dc, lustre, RGB(200, 0, 0));
        EXPECT_EQ(At(picture, 80, 80), inner) << lustre;
        EXPECT_EQ(At(picture, 130, 90), ScaleColor(RGB(200, 0, 0), 0.5)) << lustre; // the shadow
        EXPECT_EQ(At(picture, 80 + 21, 80 + 12), BlendColors(lustre > 0.5 ? 1.0 : 0.0, kPearlSchemes[2][2],
                                                                kPearlSchemes[0][2]));
    }
    EXPECT_EQ(dc.GetCurrentPen().Color(), pen.Color());
}

TEST(Leaf, WithoutWobbleTheOutlineIsTheTableAndTheDrawsAreSpent)
{
    SeedRandom(11);
    for (int i = 0; i < 28; ++i)
        RandomRaw();
    const int after = RandomRaw();
    SeedRandom(11);
    const CLeaf leaf(0.0, LEAF_MAPLE);
    EXPECT_EQ(RandomRaw(), after);
    EXPECT_EQ(leaf.m_Upper.GetVertex(3).x, -0.08);
    EXPECT_EQ(leaf.m_Upper.GetVertex(3).y, -0.46);
    EXPECT_EQ(leaf.m_Lower.GetVertex(3).y, 0.46);
    EXPECT_EQ(leaf.m_Spine.GetVertex(4).x, -0.18); // maple veins all start near the base
    EXPECT_EQ(leaf.m_Spine.m_iClosed, 0);
    const CLeaf ordinary(0.0, 9);
    EXPECT_EQ(ordinary.m_Spine.GetVertex(4).x, 0.1);
}

TEST(Leaf, ColoursBlendTwoSchemesAndDrawingFillsBothHalves)
{
    CLeaf leaf(0.0, LEAF_ORDINARY);
    SeedRandom(3);
    leaf.SetColours(1.0, 4, 2, 0.0);
    EXPECT_NE(leaf.m_crColours[0], kLeafSchemes[0][0]);
    CLeaf odd(0.0, LEAF_ORDINARY);
    odd.SetColours(7.0, 9, 2, 5.0); // lustre 0.5, schemes 0 and 1, wobble 0.05
    CDADC picture(200, 100);
    Uniform(picture, RGB(0, 0, 0));
    gdi::DC dc(picture.Dib());
    leaf.SetColours(1.0, 4, 4, -1.0);
    const COLORREF upper = leaf.m_crColours[0], lower = leaf.m_crColours[1];
    leaf.Draw(dc, CVec(160, 160, 1), 0.0, CVec(100, 50, 0), 1);
    EXPECT_EQ(At(picture, 110, 40), upper); // y down: the upper half lies above the spine
    EXPECT_EQ(At(picture, 110, 60), lower);
    EXPECT_EQ(At(picture, 100, 10), RGB(0, 0, 0));
}

namespace {

// A field with the given bright points (255) on 0.
ForceField FieldWith(SIZE size, std::initializer_list<gdi::POINT> bright)
{
    ForceField f = CreateBlankForceField(size);
    for (const gdi::POINT p : bright)
        SetForceFieldValue(f.get(), p.x, p.y, size, 255);
    return f;
}

} // namespace

TEST(NetNodes, ADarkFieldGrowsNothingAndFarNodesStayApart)
{
    const SIZE size{200, 100};
    const ForceField dark = CreateBlankForceField(size);
    NetNodesDef def;
    def.field = dark.get();
    def.size = size;
    def.Wobbleness = 0.0;
    for (int grid : {0, NET_CIRCULAR_GRID}) {
        def.gridKind = grid;
        const CNetNodes net(def);
        EXPECT_TRUE(net.Nodes().empty());
        EXPECT_TRUE(net.Connections().empty());
    }
    // Two bright cells of a 10-across grid: 20 pixels, about 1.1 cells
    // between neighbours, so only neighbours join.
    def.gridKind = 0;
    def.iNumNodes = 10;
    const ForceField near = FieldWith(size, {{10, 10}, {30, 10}, {190, 90}});
    def.field = near.get();
    const CNetNodes net(def);
    ASSERT_EQ(net.Nodes().size(), 3u);
    EXPECT_EQ(net.MaxConnectionLength(), 22);
    ASSERT_EQ(net.Connections().size(), 1u);
    EXPECT_EQ(net.Connections()[0].a, 0);
    EXPECT_EQ(net.Connections()[0].b, 1);
}

TEST(NetNodes, NoNodeHasMoreConnectionsThanAllowedAndTheLimitsHold)
{
    const SIZE size{300, 300};
    ForceField bright = CreateBlankForceField(size);
    std::fill(bright.get(), bright.get() + 300 * 300, uint8_t(200));
    for (uint32_t perNode : {2u, 4u, 8u, 1u}) {
        NetNodesDef def;
        def.field = bright.get();
        def.size = size;
        def.iNumNodes = 749;
        def.iMaxNodes = perNode;
        def.gridKind = NET_CIRCULAR_GRID;
        SeedRandom(5);
        const CNetNodes net(def);
        const uint32_t c = perNode == 1 ? 3 : perNode; // out of range: 3
        std::vector<int> counts(net.Nodes().size());
        for (const NetConnex& k : net.Connections()) {
            ++counts[size_t(k.a)];
            ++counts[size_t(k.b)];
            EXPECT_NE(k.a, k.b);
        }
        for (int n : counts)
            EXPECT_LE(n, int(c));
        EXPECT_LE(net.Connections().size(), NET_MAX_CONNECTIONS + 8);
        EXPECT_LE(net.Nodes().size(), size_t(NET_MAX_NODE_INDEX) + 2 + 50);
    }
}

// One pass: each line once, aa pixels wide, in the full colour. Three:
// the wide dark passes are merged into the ground, the narrowest copied
// in the full colour down the middle.
TEST(NetNodes, PrimitiveLinesGlowWithTheirColourAtTheCentre)
{
    const std::vector<NetNode> nodes = {{200, 10, 20}, {200, 90, 20}};
    const std::vector<NetConnex> lines = {{0, 1}};
    const COLORREF ground = RGB(0x10, 0x40, 0x02), colour = RGB(0xC0, 0x30, 0x81);
    for (const int aa : {1, 2}) {
        CDADC picture(100 * aa, 40 * aa);
        gdi::DC dc(picture.Dib());
        Uniform(picture, ground);
        CPrimitiveConnexFunc glow(colour, 3);
        glow.Draw(dc, lines, nodes, aa);
        const int y = 20 * aa, x = 50 * aa;
        EXPECT_EQ(At(picture, x, y), colour) << aa;
        // Off the centre the wider, darker passes are merged into the ground.
        const COLORREF third = ScaleColor(colour, 1.0 / 3), off = At(picture, x, y + aa);
        EXPECT_EQ(off & ground, ground) << aa;
        EXPECT_EQ(off & third, third) << aa;
        EXPECT_NE(off, colour) << aa;
        EXPECT_EQ(At(picture, x, y + 3 * aa), ground) << aa;
        EXPECT_EQ(dc.GetROP2(), gdi::R2_COPYPEN);

        Uniform(picture, ground);
        CPrimitiveConnexFunc once(colour, 1);
        once.Draw(dc, lines, nodes, aa);
        int wide = 0;
        for (int yy = 0; yy < 40 * aa; ++yy)
            wide += At(picture, x, yy) == colour;
        EXPECT_EQ(wide, aa);
    }
}

// The glowing lines and nodes drawn at once on an unclipped picture are
// the same pixels as drawn pass after pass through a clip, over a noisy
// ground: crossing lines, lines off the picture, every shape, odd and even
// pens.
TEST(NetNodes, PrimitiveGlowsDrawnAtOnceMatchPassAfterPass)
{
    const std::vector<NetNode> nodes = {{200, 10, 20}, {90, 90, 25}, {250, 50, 2}, {130, 20, 38},
                                        {40, 118, 30}, {255, 70, 5}, {160, 60, 45}, {180, 140, 60}};
    const std::vector<NetConnex> lines = {{0, 1}, {2, 4}, {3, 5}, {1, 6}, {0, 6}, {5, 5}, {6, 7}};
    const int w = 120, h = 50;
    for (const int aa : {1, 2, 4})
        for (const int passes : {1, 2, 7}) {
            CDADC fast(w * aa, h * aa), slow(w * aa + 3, h * aa + 2);
            SeedRandom(9);
            for (int y = 0; y < h * aa; ++y)
                for (int x = 0; x < w * aa; ++x) {
                    const COLORREF c = RGB(RandomInt(0, 255), RandomInt(0, 255), RandomInt(0, 255));
                    gdi::paint24::Set(fast.Dib(), x, y, c);
                    gdi::paint24::Set(slow.Dib(), x, y, c);
                }
            gdi::DC a(fast.Dib()), b(slow.Dib());
            const gdi::Region clip = gdi::Region::CreateRect(0, 0, w * aa, h * aa);
            b.SelectClipRgn(&clip);
            CPrimitiveConnexFunc glow(RGB(0xC0, 0x31, 0x8A), passes);
            glow.Draw(a, lines, nodes, aa);
            glow.Draw(b, lines, nodes, aa);
            for (const int shape : {1, 2, 3}) {
                CPrimitiveNoderFunc node(RGB(0x35, 0xA2, 0x1C), RGB(0x08, 0x10, 0x60), 12, passes, shape, aa);
                SeedRandom(uint32_t(shape));
                for (const NetNode& n : nodes)
                    node.Draw(a, n);
                SeedRandom(uint32_t(shape));
                for (const NetNode& n : nodes)
                    node.Draw(b, n);
            }
            int differ = 0;
            for (int y = 0; y < h * aa; ++y)
                for (int x = 0; x < w * aa; ++x)
                    differ += At(fast, x, y) != At(slow, x, y);
            EXPECT_EQ(differ, 0) << aa << " " << passes;
        }
}

TEST(NetNodes, IvyDrawersGrowLeavesAndStemsAndStop)
{
    const SIZE size{120, 90};
    ForceField f = CreateBlankForceField(size);
    std::fill(f.get(), f.get() + 120 * 90, uint8_t(220));
    CDADC picture(240, 180);
    Uniform(picture, RGB(0, 0, 0));
    gdi::DC dc(picture.Dib());
    CIvyNoderFunc leaves(RGB(0, 200, 0), RGB(0, 90, 0), 4.0, size, 2);
    CIvyConnexFunc stems(RGB(0, 200, 0), RGB(0, 90, 0), 4.0, size);
    EXPECT_EQ(leaves.m_iLeafSize, 6); // 4 % of 150
    EXPECT_EQ(IvySizeFromPercent(1.0, size), 3);
    EXPECT_EQ(IvySizeFromPercent(9.0, size), 9);
    NetNodesDef def;
    def.field = f.get();
    def.size = size;
    def.iNumNodes = 60;
    def.iMaxNodes = 4;
    def.gridKind = NET_CIRCULAR_GRID;
    def.Wobbleness = 1.0;
    def.connexFunc = &stems;
    def.noderFunc = &leaves;
    SeedRandom(8);
    CNetNodes net(def);
    EXPECT_FALSE(net.Connections().empty());
    net.Draw(dc, 2);
    int black = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 240; ++x)
            black += At(picture, x, y) == RGB(0, 0, 0);
    EXPECT_LT(black, 240 * 180 - 3000);
    EXPECT_EQ(leaves.m_iSavedDC, 0);

    // Stopped: the stems end, no leaf cluster is drawn.
    std::atomic<int> stop{1};
    def.abort = &stop;
    stems.m_pAbort = &stop;
    Uniform(picture, RGB(0, 0, 0));
    SeedRandom(8);
    CNetNodes stopped(def);
    stopped.Draw(dc, 2);
    int lit = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 240; ++x)
            lit += At(picture, x, y) != RGB(0, 0, 0);
    EXPECT_LT(lit, 2000);
}
