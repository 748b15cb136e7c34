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

struct Pictures {
    CDADC in{2000, 1500}, out{8000, 6000}, view{2000, 1500};
    Pictures() { PaintPhoto(in); }
};

Pictures& Shared()
{
    static Pictures p;
    return p;
}

// Args: effect, seed.
void BM_Idea(benchmark::State& state)
{
    Pictures& p = Shared();
    CFilSpec spec;
    spec.SetType(int(state.range(0)));
    const int seed = int(state.range(1));
    spec.SetAllWizardFlags(seed != 0 ? 1 : 0);
    if (int32_t* flag = spec.WizardFlag(spec.GetType()); flag && seed == 0)
        *flag = 0;
    spec.m_bWizardChoosesAll = seed != 0;
    SeedRandom(uint32_t(seed));
    spec.GoodParams(SIZE{2000, 1500});
    spec.AutoChooseParams(&p.in);
    spec.m_iSeed = seed;
    spec.SetDCs(&p.view, &p.out, &p.in);
    spec.Context().progress = nullptr;
    AbortFlag() = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(spec.Apply());
}
BENCHMARK(BM_Idea)
    ->ArgsProduct({{1, 6, 8, 18, 36}, {0, 1, 2, 3, 4, 5, 6, 7}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
