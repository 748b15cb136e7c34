// A 2000-pixel free-hand stroke with a 50-pixel brush, moved in 10-pixel
// mouse steps, through the whole stroke road (mask dabs and the painter's
// blends from the work copy): dabs per second for the soft and the hard type.
#include "Dib.h"
#include "Strokeengine.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 2200, kHeight = 300, kLength = 2000, kMove = 10;

void BM_FreeHandStroke(benchmark::State& s)
{
    dib::Dib display;
    display.Create(kWidth, kHeight, 24);
    for (size_t i = 0; i < display.ByteSize(); ++i)
        display.Bits8()[i] = uint8_t(i * 7 + (i >> 11));
    TStrokeEngine e;
    e.LayDocument(display);
    Random31 random(7);
    e.Random = random.Ref();
    e.Brush.BrushType = int32_t(s.range(0));
    e.Brush.PenSize = 50;
    e.Brush.FalloffStep = PainterState::FallOff(50, 100);
    e.ForeColor = MakeColourRecord(0x3080F0);
    e.ShapeMenuItem = ShapeFreeHand;
    e.PrepareDraw();
    for (auto _ : s) {
        e.ClearMasks = true;
        e.StrokeBegin(100, kHeight / 2, false);
        for (int x = 100 + kMove; x <= 100 + kLength; x += kMove)
            e.StrokeMove(x, kHeight / 2 + (x / kMove) % 7 - 3);
        e.StrokeEnd(100 + kLength, kHeight / 2);
        benchmark::ClobberMemory();
    }
    // One dab every Step line points, as the spacing counter plots them.
    const double dabs = double(kLength) / e.Brush.Step;
    s.counters["dabs/s"] = benchmark::Counter(double(s.iterations()) * dabs, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FreeHandStroke)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
