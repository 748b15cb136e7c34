// The generators of Banya, Clouds, Ethnic, Haaisi, Liquid Energy, Vessaline
// Gostrel, Mist, Warp Print, Web Fade and Wood on a 2000 × 1500 photo-like
// picture: the ideas a new seed chooses at quality 4, drawn as the worker
// draws them before the mix (seed 0 the default record); each effect with
// its default record and with the heaviest record its dialog or wizard can
// choose, at anti-alias levels 1 and 4; and the mix that follows every
// drawing.
#include "Banya.h"
#include "Clouds.h"
#include "EffectBench.h"
#include "Ethnic.h"
#include "FilSpec.h"
#include "Haaisi.h"
#include "LiquidEnergy.h"
#include "Mist.h"
#include "Mixer.h"
#include "VessalineGostrel.h"
#include "WarpPrint.h"
#include "WebFade.h"
#include "Wood.h"
#include "XformContext.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>

namespace {

// Smooth areas of colour with edges and a fine grain, as a photograph has.
void Photo(CDADC& p)
{
    const int w = p.Width(), h = p.Height();
    for (int y = 0; y < h; ++y) {
        uint8_t* row = p.Dib().ViewRow(y);
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            const double sky = 0.5 + 0.5 * std::sin(6.0 * u + 3.0 * v);
            const double hill = v > 0.55 + 0.1 * std::sin(9.0 * u) ? 1.0 : 0.0;
            const uint32_t n = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u);
            const int grain = int(n % 17) - 8;
            auto clamp = [](double c) { return uint8_t(c < 0 ? 0 : c > 255 ? 255 : c); };
            row[3 * x + 0] = clamp(200 * sky * (1 - hill) + 40 * hill + grain);
            row[3 * x + 1] = clamp(120 + 60 * sky - 30 * hill + grain);
            row[3 * x + 2] = clamp(60 + 150 * hill * u + 40 * sky + grain);
        }
    }
}

struct Pictures {
    CDADC in, out, view;
    XformContext ctx;
    explicit Pictures(int a) : in(2000, 1500), out(2000 * a, 1500 * a), view(2000, 1500)
    {
        Photo(in);
        ctx.pdcIn = &in;
        ctx.pdcFil = &out;
        ctx.pdcDrw = &view;
        ctx.progress = nullptr;
    }
};

// Args: effect, seed.
void BM_Idea(benchmark::State& state)
{
    static Pictures p(4);
    effectbench::DrawSeededIdeaOn(state, p.in, p.out, p.view);
}
BENCHMARK(BM_Idea)
    ->ArgsProduct({{0, 3, 11, 17, 22, 24, 25, 47, 48, 49}, {0, 1, 2, 3, 4, 5, 6, 7}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Args: level, record (0 the defaults, 1 the heaviest).
template <typename Params, bool (*Apply)(const Params&, XformContext&), void (*Heaviest)(Params&)>
void BM_Effect(benchmark::State& state)
{
    Pictures p(int(state.range(0)));
    Params params;
    if (state.range(1))
        Heaviest(params);
    AbortFlag() = 0;
    for (auto _ : state) {
        SeedRandom(1);
        benchmark::DoNotOptimize(Apply(params, p.ctx));
    }
}

void BanyaHeaviest(BanyaParams& p)
{
    p.m_iSquaresAcross = BANYA_MAX_SQUARES;
    p.m_iShapeKind = 2;
}
void CloudsHeaviest(CloudsParams& p)
{
    p.m_iDetail = CLOUDS_MAX_DETAIL;
}
void EthnicHeaviest(EthnicParams& p)
{
    p.m_iPattern = ETHNIC_ELLIPSE;
    p.m_uHorizontalRepeats = p.m_uVerticalRepeats = 10;
}
void HaaisiHeaviest(HaaisiParams& p)
{
    p.m_iRings = HAAISI_MAX_RINGS;
}
void LiquidHeaviest(LiquidEnergyParams& p)
{
    p.m_iRippleWidth = LIQUID_MIN_RIPPLE;
}
void VessalineHeaviest(VessalineGostrelParams& p)
{
    p.m_iCopiesAcross = p.m_iCopiesDown = VESSALINE_MAX_COPIES;
    p.m_iInks = VESSALINE_MAX_INKS;
    p.m_iSteadiness = 1;
    p.m_iSplodge = 100;
}
void MistHeaviest(MistParams& p)
{
    p.m_dHorizontalFrequency = 1.1;
    p.m_dVerticalFrequency = 22;
}
void WarpHeaviest(WarpPrintParams& p)
{
    p.m_iWarpLines = WARPPRINT_MAX_LINES;
    p.m_dLineLength = WARPPRINT_MAX_LENGTH;
}
void WebFadeHeaviest(WebFadeParams& p)
{
    p.m_Mix.m_iMixType = 7;
}
void WoodHeaviest(WoodParams& p)
{
    p.m_iStrokes = WOOD_MAX_STROKES;
    p.m_iGrainDirection = 2;
}

#define EFFECT_BENCH(Name, Params, Apply, Heaviest)                                                                  \
    void BM_##Name(benchmark::State& state) { BM_Effect<Params, Apply, Heaviest>(state); }                          \
    BENCHMARK(BM_##Name)->ArgsProduct({{1, 4}, {0, 1}})->Unit(benchmark::kMillisecond)

EFFECT_BENCH(Banya, BanyaParams, ApplyBanyaFilter, BanyaHeaviest);
EFFECT_BENCH(Clouds, CloudsParams, ApplyCloudsFilter, CloudsHeaviest);
EFFECT_BENCH(Ethnic, EthnicParams, ApplyEthnicFilter, EthnicHeaviest);
EFFECT_BENCH(Haaisi, HaaisiParams, ApplyHaaisiFilter, HaaisiHeaviest);
EFFECT_BENCH(LiquidEnergy, LiquidEnergyParams, ApplyLiquidEnergyFilter, LiquidHeaviest);
EFFECT_BENCH(VessalineGostrel, VessalineGostrelParams, ApplyVessalineGostrelFilter, VessalineHeaviest);
EFFECT_BENCH(Mist, MistParams, ApplyMistFilter, MistHeaviest);
EFFECT_BENCH(WarpPrint, WarpPrintParams, ApplyWarpPrintFilter, WarpHeaviest);
EFFECT_BENCH(WebFade, WebFadeParams, ApplyWebFadeFilter, WebFadeHeaviest);
EFFECT_BENCH(Wood, WoodParams, ApplyWoodFilter, WoodHeaviest);

// The mix of a level-4 drawing into the view picture that follows every
// drawing: plain (arg 0) and the wizard's vignette (arg 9).
void BM_MixAfterDrawing(benchmark::State& state)
{
    Pictures p(4);
    MixParams mix;
    mix.m_iMixType = int(state.range(0));
    mix.m_iPercentOrig = 80;
    for (auto _ : state)
        benchmark::DoNotOptimize(AAMixBlit(&p.view, &p.out, mix.m_iMixType ? &p.in : nullptr, &mix, nullptr));
}
BENCHMARK(BM_MixAfterDrawing)->Arg(0)->Arg(9)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
