// One Color TV idea on a 2000 × 1500 picture at anti-alias levels 1, 2 and 4.
#include "ColorTV.h"
#include "FilterThread.h"
#include "Mixer.h"

#include <benchmark/benchmark.h>

static void BM_ColorTV(benchmark::State& state)
{
    const int a = int(state.range(0));
    CDADC in(2000, 1500), out(2000 * a, 1500 * a), view(2000, 1500);
    for (size_t i = 0; i < in.ImageBytes(); ++i)
        in.Bits()[i] = uint8_t(i * 31);
    XformContext ctx;
    ctx.pdcIn = &in;
    ctx.pdcFil = &out;
    ctx.pdcDrw = &view;
    ctx.progress = nullptr;
    ColorTVParams params;
    for (auto _ : state)
        benchmark::DoNotOptimize(ApplyColorTVFilter(params, ctx));
}
BENCHMARK(BM_ColorTV)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// The whole idea as the worker makes it: the generator, then the mix of the
// drawing into the view picture (plain, and half with the original).
static void BM_ColorTVIdea(benchmark::State& state)
{
    const int a = int(state.range(0));
    CDADC in(2000, 1500), out(2000 * a, 1500 * a), view(2000, 1500);
    for (size_t i = 0; i < in.ImageBytes(); ++i)
        in.Bits()[i] = uint8_t(i * 31);
    XformContext ctx;
    ctx.pdcIn = &in;
    ctx.pdcFil = &out;
    ctx.pdcDrw = &view;
    ctx.progress = nullptr;
    ColorTVParams params;
    MixParams mix;
    mix.m_iMixType = int(state.range(1));
    for (auto _ : state) {
        ApplyColorTVFilter(params, ctx);
        benchmark::DoNotOptimize(AAMixBlit(&view, &out, mix.m_iMixType ? &in : nullptr, &mix, nullptr));
    }
}
BENCHMARK(BM_ColorTVIdea)->ArgsProduct({{1, 2, 4}, {0, 1}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
