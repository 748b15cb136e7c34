// Ideas of Fallen Leaves, Ivy, Pearls, Peeling Plaster and Primitive Art on
// a 2000 × 1500 photo-like picture at quality 4: the record a new idea
// chooses from its seed, drawn as the worker draws it before the mix. Seed
// 0 draws the effect's default record. Then the heaviest record each dialog
// can set.
#include "EffectBench.h"
#include "FallenLeaves.h"
#include "FilSpec.h"
#include "Ivy.h"
#include "Pearls.h"
#include "PeelingPlaster.h"
#include "PrimitiveArt.h"

namespace {

// The most and largest leaves, the densest ivy with the largest leaves on
// a wall of the smallest bricks, the most and largest pearls, plaster
// mixed half and half with a wall of small bricks, the densest net with
// the widest glowing circles.
void Heaviest(CFilSpec& spec)
{
    auto& leaves = RecordOf<13>(spec);
    leaves.m_iLeaves = LEAVES_MAX_COUNT;
    leaves.m_dLeafSize = LEAVES_MAX_SIZE;
    leaves.m_bPiling = 0;
    leaves.m_Background.m_bUseOriginal = 1;
    auto& ivy = RecordOf<20>(spec);
    ivy.m_iDensity = IVY_MAX_DENSITY;
    ivy.m_dLeafSize = IVY_MAX_LEAF;
    ivy.m_iAreaCovered = 90;
    ivy.m_bWall = 1;
    ivy.m_BrickWall.m_dBrickSize = 5.0;
    ivy.m_BrickWall.m_dGeomRegularity = 0.0;
    auto& pearls = RecordOf<32>(spec);
    pearls.m_iPearls = PEARLS_MAX_COUNT;
    pearls.m_dSize = PEARLS_MAX_SIZE;
    auto& plaster = RecordOf<33>(spec);
    plaster.m_iThickness = 50;
    plaster.m_BrickWall.m_dBrickSize = 5.0;
    auto& primitive = RecordOf<37>(spec);
    primitive.m_iDensity = PRIMITIVE_MAX_DENSITY;
    primitive.m_dFeatureWidth = PRIMITIVE_MAX_WIDTH;
    primitive.m_iAreaCovered = 90;
    primitive.m_iShape = PRIMITIVE_CIRCLE;
}

} // namespace

BENCHMARK(effectbench::DrawSeededIdea)
    ->ArgsProduct({{13, 20, 32, 33, 37}, {0, 1, 2, 3, 4, 5, 6, 7}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(effectbench::DrawHeaviest<Heaviest>)->Arg(13)->Arg(20)->Arg(32)->Arg(33)->Arg(37)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
