// Ideas of Dice, Embroidery, Flowers, Fendlaw, Op Art, Spider's Web and
// StarDust on a 2000 × 1500 photo-like picture at quality 4: the record a
// new idea chooses from its seed, drawn as the worker draws it before the
// mix. Seed 0 draws the effect's default record. Then the heaviest record
// each dialog can set.
#include "EffectBench.h"
#include "Dice.h"
#include "Embroidery.h"
#include "Fendlaw.h"
#include "FilSpec.h"
#include "Flowers.h"
#include "OpArt.h"
#include "SpiderWeb.h"
#include "StarDust.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>

namespace {

using effectbench::PaintPhoto;

// Args: effect, seed.
void BM_Idea(benchmark::State& state)
{
    effectbench::DrawSeededIdea(state);
}
BENCHMARK(BM_Idea)
    ->ArgsProduct({{9, 10, 15, 26, 31, 40, 41}, {0, 1, 2, 3, 4, 5, 6, 7}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The wizard's most stars, with its largest spikes for that many, and no
// background glow (every star then gets all its glow rings); the densest web with the most dew; the
// most leaves (smallest and thinnest), flowers and petals; the finest grids.
void Heaviest(CFilSpec& spec)
{
    auto& stars = RecordOf<41>(spec);
    stars.m_iStars = STARDUST_MAX_STARS;
    stars.m_iBackgroundEnergy = 0;
    stars.m_iSpiked = 5; // the wizard's most for 2000 stars and more
    stars.m_dSpikeSize = 3.0;
    auto& web = RecordOf<40>(spec);
    web.m_uRings = SPIDERWEB_MAX_RINGS;
    web.m_uSpokes = SPIDERWEB_MAX_SPOKES;
    web.m_uDewArea = SPIDERWEB_MAX_DEW;
    web.m_dDropSize = SPIDERWEB_MIN_DROP;
    web.m_iThreadColouring = web.m_iDropColouring = WEBCOL_FROM_IMAGE;
    auto& flowers = RecordOf<15>(spec);
    flowers.m_dLeafSize = FLOWERS_MIN_SIZE;
    flowers.m_dLeafWidth = FLOWERS_MIN_WIDTH;
    flowers.m_iFlowers = FLOWERS_MAX_FLOWERS;
    flowers.m_iPetals = FLOWERS_MAX_PETALS;
    flowers.m_dVariability = FLOWERS_MAX_VARIABILITY;
    flowers.m_dPetalSize = FLOWERS_MAX_SIZE;
    auto& embroidery = RecordOf<10>(spec);
    embroidery.m_uStitchesAcross = EMBROIDERY_MAX_STITCHES;
    embroidery.m_iAge = EMBROIDERY_MAX_AGE;
    RecordOf<9>(spec).m_uDiceAcross = DICE_MAX;
    RecordOf<9>(spec).m_uAreaCovered = 100;
    RecordOf<31>(spec).m_iSquaresAcross = OPART_MAX_SQUARES;
    RecordOf<26>(spec).m_iTiles = FENDLAW_MAX_TILES;
}

BENCHMARK(effectbench::DrawHeaviest<Heaviest>)->Arg(9)->Arg(10)->Arg(15)->Arg(26)->Arg(31)->Arg(40)->Arg(41)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
