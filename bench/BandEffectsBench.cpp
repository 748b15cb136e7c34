// Ideas of Blue China, Cross Stitch, Dalmation Illusion, Image Chaos Order
// and Pop-Art on a 2000 × 1500 photo-like picture at quality 4:
// the record a new idea chooses from its seed, drawn as the worker draws it
// before the mix. Seed 0 draws the effect's default record.
#include "EffectBench.h"
#include "FilSpec.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using effectbench::PaintPhoto;

using effectbench::Pictures;
using effectbench::Shared;

// Args: effect, seed.
void BM_Idea(benchmark::State& state)
{
    effectbench::DrawSeededIdea(state);
}
BENCHMARK(BM_Idea)
    ->ArgsProduct({{1, 6, 8, 18, 36}, {0, 1, 2, 3, 4, 5, 6, 7}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
