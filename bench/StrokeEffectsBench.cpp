// Ideas of Bubble, Explode, Zemvo, Mad Painter, Net, Old Film, Drubwick,
// Quivenne and Swarms, and of the region and mesh effects (Crazy Paving,
// Cubist, Futurist, Phases, Tekno Frag, Welkrin, Vorticist), on a
// 2000 × 1500 photo-like picture at quality 4:
// the record a new idea chooses from its seed, drawn as the worker draws it
// before the mix. Seed 0 draws the effect's default record. Also how soon
// Stop is answered in the middle of the longest Mad Painter and Swarms.
// Medians: --benchmark_repetitions=N (one drawing a run).
#include "EffectBench.h"
#include "FilSpec.h"
#include "MadPainter.h"
#include "Swarms.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <thread>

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
    ->ArgsProduct({{2, 12, 21, 23, 28, 30, 35, 39, 42}, {0, 1, 2, 3, 4, 5, 6, 7}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Idea)
    ->ArgsProduct({{5, 7, 16, 34, 43, 45, 46}, {0, 1, 2, 3, 4, 5, 6, 7}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Args: effect (23 Mad Painter at 9,000 strokes, 42 Swarms at 30,000
// sticks). The idea is drawn on a thread of its own and Stop is pressed
// once it is half done; stop_ms is how long the drawing then takes to
// give up (the answer the window waits for), stopped is 1 when it did.
void BM_StopLatency(benchmark::State& state)
{
    Pictures& p = Shared();
    const int effect = int(state.range(0));
    double latency = 0;
    bool stopped = false;
    for (auto _ : state) {
        CFilSpec spec;
        spec.SetType(effect);
        spec.m_bWizardChoosesAll = 0;
        if (int32_t* flag = spec.WizardFlag(effect))
            *flag = 0;
        if (effect == 23)
            RecordOf<23>(spec).m_iStrokes = 9000;
        else
            RecordOf<42>(spec).m_iStickCount = 30000;
        SeedRandom(1);
        spec.GoodParams(SIZE{2000, 1500});
        spec.m_iSeed = 1;
        spec.SetDCs(&p.view, &p.out, &p.in);
        std::atomic<int> percent{0};
        std::atomic<bool> finished{false};
        spec.Context().progress = &percent;
        AbortFlag() = 0;
        bool drawn = true;
        std::chrono::steady_clock::time_point done;
        std::thread worker([&] {
            drawn = spec.Apply();
            done = std::chrono::steady_clock::now();
            finished = true;
        });
        while (percent.load() < 50 && !finished.load())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto pressed = std::chrono::steady_clock::now();
        AbortFlag() = 1;
        worker.join();
        AbortFlag() = 0;
        latency = std::chrono::duration<double, std::milli>(done - pressed).count();
        stopped = !drawn;
    }
    state.counters["stop_ms"] = latency;
    state.counters["stopped"] = stopped ? 1 : 0;
}
BENCHMARK(BM_StopLatency)->Arg(23)->Arg(42)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
