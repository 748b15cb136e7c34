// The zoomed take's scaling: a third of a full-HD screen (640 x 360) scaled
// smooth to 1920 x 1080, once a frame, against libswscale's bilinear scaler
// on the same 32-bit pixels (the reference); and the plain scaler beside it.
// Pictures: a seeded desktop of flat panels and text-like strokes.
#include "FrameScaler.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

dib::Dib Desktop(int w, int h, int bits)
{
    dib::Dib d;
    d.Create(w, h, bits);
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const int bpp = bits / 8;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = d.ViewRow(y);
        for (int x = 0; x < w; ++x) {
            const bool panel = (x / 97 + y / 61) % 3 == 0;
            const bool stroke = (y % 16 < 9) && (next() % 5 == 0);
            const uint8_t v = stroke ? 0x20 : panel ? 0xF0 : 0xA5;
            row[x * bpp] = v;
            row[x * bpp + 1] = uint8_t(panel ? 0xF0 : 0x6E);
            row[x * bpp + 2] = uint8_t(stroke ? 0x20 : 0x3A);
        }
    }
    return d;
}

constexpr int kSw = 640, kSh = 360, kDw = 1920, kDh = 1080;

void ZoomDesktop(benchmark::State& state, int bits, bool smooth)
{
    const dib::Dib src = Desktop(kSw, kSh, bits);
    dib::Dib out;
    flickwell::CFrameScaler scaler;
    for (auto _ : state) {
        scaler.Scale(src, out, kDw, kDh, smooth);
        benchmark::DoNotOptimize(out.Bits8());
    }
    state.SetItemsProcessed(state.iterations() * kDw * kDh);
}

void BM_SmoothZoom(benchmark::State& state)
{
    ZoomDesktop(state, int(state.range(0)), true);
}
BENCHMARK(BM_SmoothZoom)->Arg(32)->Arg(24)->Unit(benchmark::kMillisecond);

void BM_PlainZoom(benchmark::State& state)
{
    ZoomDesktop(state, 32, false);
}
BENCHMARK(BM_PlainZoom)->Unit(benchmark::kMillisecond);

// Reference: libswscale, bilinear, 32-bit to 32-bit.
void BM_SwscaleBilinear(benchmark::State& state)
{
    const dib::Dib src = Desktop(kSw, kSh, 32);
    dib::Dib out;
    out.Create(kDw, kDh, 32);
    std::unique_ptr<SwsContext, void (*)(SwsContext*)> sws(
        sws_getContext(kSw, kSh, AV_PIX_FMT_BGR0, kDw, kDh, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr),
        sws_freeContext);
    const uint8_t* in[1] = {src.ViewRow(0)};
    const int inStride[1] = {-int(src.Stride())};
    uint8_t* to[1] = {out.ViewRow(0)};
    const int toStride[1] = {-int(out.Stride())};
    for (auto _ : state) {
        sws_scale(sws.get(), in, inStride, 0, kSh, to, toStride);
        benchmark::DoNotOptimize(out.Bits8());
    }
    state.SetItemsProcessed(state.iterations() * kDw * kDh);
}
BENCHMARK(BM_SwscaleBilinear)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
