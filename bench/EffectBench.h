// What the effect benchmarks share: a 2000 × 1500 photo-like original with
// its drawing at quality 4, and drawing one idea of an effect from a seed
// as the worker draws it before the mix (seed 0: the effect's defaults).
#pragma once

#include "FilSpec.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <functional>

namespace effectbench {

// Smooth shapes with edges and fine texture, as a photo has.
inline void PaintPhoto(CDADC& p)
{
    const int w = p.Width(), h = p.Height();
    for (int y = 0; y < h; ++y) {
        uint8_t* row = p.Bits() + size_t(h - 1 - y) * size_t(p.RowBytes());
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            const bool disc = (u - 0.6) * (u - 0.6) + (v - 0.4) * (v - 0.4) < 0.04;
            const double sky = 1.0 - v;
            const int texture = (x * 7 + y * 13 + (x ^ y)) & 15;
            int r = int(60 + 150 * sky + 30 * std::sin(u * 9)) + texture;
            int g = int(80 + 120 * sky * (0.5 + 0.5 * std::cos(v * 7))) + texture;
            int b = int(140 + 100 * sky) - texture;
            if (disc)
                r = 230, g = 200 - texture, b = 60;
            row[3 * x] = uint8_t(std::clamp(b, 0, 255));
            row[3 * x + 1] = uint8_t(std::clamp(g, 0, 255));
            row[3 * x + 2] = uint8_t(std::clamp(r, 0, 255));
        }
    }
}

struct Pictures {
    CDADC in{2000, 1500}, out{8000, 6000}, view{2000, 1500};
    Pictures() { PaintPhoto(in); }
};

inline Pictures& Shared()
{
    static Pictures p;
    return p;
}

// Draws effect range(0) of `state` as a new idea of seed range(1) chooses
// it from `in` (seed 0: the effect's defaults), once `adjust`, when given,
// has changed the chosen record.
inline void DrawSeededIdeaOn(benchmark::State& state, CDADC& in, CDADC& out, CDADC& view,
                             const std::function<void(CFilSpec&)>& adjust = {})
{
    CFilSpec spec;
    spec.SetType(int(state.range(0)));
    const int seed = int(state.range(1));
    spec.SetAllWizardFlags(seed != 0 ? 1 : 0);
    if (int32_t* flag = spec.WizardFlag(spec.GetType()); flag && seed == 0)
        *flag = 0;
    spec.m_bWizardChoosesAll = seed != 0;
    SeedRandom(uint32_t(seed));
    spec.GoodParams(SIZE{2000, 1500});
    spec.AutoChooseParams(&in);
    if (adjust)
        adjust(spec);
    spec.m_iSeed = seed;
    spec.SetDCs(&view, &out, &in);
    spec.Context().progress = nullptr;
    AbortFlag() = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(spec.Apply());
}

// The same on the shared pictures. Args: effect, seed.
inline void DrawSeededIdea(benchmark::State& state)
{
    Pictures& p = Shared();
    DrawSeededIdeaOn(state, p.in, p.out, p.view);
}

// Draws the effect's record as `heaviest` sets it. Args: effect.
template <void (*heaviest)(CFilSpec&)>
void DrawHeaviest(benchmark::State& state)
{
    Pictures& p = Shared();
    CFilSpec spec;
    spec.SetType(int(state.range(0)));
    spec.SetAllWizardFlags(0);
    spec.m_bWizardChoosesAll = 0;
    heaviest(spec);
    SeedRandom(1);
    spec.GoodParams(SIZE{2000, 1500});
    spec.SetDCs(&p.view, &p.out, &p.in);
    spec.Context().progress = nullptr;
    AbortFlag() = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(spec.Apply());
}

} // namespace effectbench
