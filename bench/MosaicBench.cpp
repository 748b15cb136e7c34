// The generators of Mosaic and of the background designer's shadings on a
// 2000 × 1500 picture at anti-alias levels 1, 2 and 4: the drawing alone,
// as the worker makes it before the mix.
#include "Background.h"
#include "Mosaic.h"
#include "XformContext.h"

#include <benchmark/benchmark.h>

namespace {

struct Pictures {
    CDADC in, out, view;
    XformContext ctx;
    explicit Pictures(int a) : in(2000, 1500), out(2000 * a, 1500 * a), view(2000, 1500)
    {
        for (size_t i = 0; i < in.ImageBytes(); ++i)
            in.Bits()[i] = uint8_t(i * 31);
        ctx.pdcIn = &in;
        ctx.pdcFil = &out;
        ctx.pdcDrw = &view;
        ctx.progress = nullptr;
    }
};

// A shading from a dark blue to a light beige.
BackgroundParams Shading(int geometry)
{
    BackgroundParams bg;
    bg.m_iGeometry = geometry;
    bg.m_crColor1 = 0x102030;
    bg.m_crColor2 = 0xF0E0D0;
    return bg;
}

// Args: level, geometry (0 rectangular, 1 circular, 2 both), over a
// circular shading.
void BM_Mosaic(benchmark::State& state)
{
    Pictures p(int(state.range(0)));
    MosaicParams params;
    params.m_eGeom = int(state.range(1));
    params.m_Background = Shading(BG_CIRCULAR);
    for (auto _ : state) {
        SeedRandom(1);
        benchmark::DoNotOptimize(ApplyMosaicFilter(params, p.ctx));
    }
}
BENCHMARK(BM_Mosaic)->ArgsProduct({{1, 2, 4}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// Args: level, geometry of the shading (1 left-right to 4 elliptical).
void BM_BackgroundShading(benchmark::State& state)
{
    Pictures p(int(state.range(0)));
    const BackgroundParams bg = Shading(int(state.range(1)));
    for (auto _ : state)
        bg.DrawOnPicture(p.out);
    benchmark::DoNotOptimize(p.out.Bits()[0]);
}
BENCHMARK(BM_BackgroundShading)->ArgsProduct({{1, 2, 4}, {1, 2, 3, 4}})->Unit(benchmark::kMillisecond);

// The same rings drawn one outline after the other, as they are for a
// context whose raster operation mixes them (circular 3, elliptical 4).
void BM_ShadingRingByRing(benchmark::State& state)
{
    Pictures p(int(state.range(0)));
    const BackgroundParams bg = Shading(int(state.range(1)));
    gdi::DC dc(p.out.Dib());
    dc.SetROP2(gdi::R2_MERGEPEN);
    for (auto _ : state)
        bg.Draw(dc, gdi::RECT{0, 0, p.out.Width(), p.out.Height()}, nullptr);
    benchmark::DoNotOptimize(p.out.Bits()[0]);
}
BENCHMARK(BM_ShadingRingByRing)->ArgsProduct({{1, 2, 4}, {3}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
