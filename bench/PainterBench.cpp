// Per-pixel painter cost over a 4000 x 3000 picture: the Draw page's
// whole-picture pass (draw mode, then the colour blend), the brush painter
// walked through the painter slot as strokes and mask passes call it, and a
// bare fixed-point blend of the same picture as the reference.
#include "Dib.h"
#include "Pixelpainter.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

struct Picture {
    dib::Dib display, work, level, mask;
    PainterState state;
    Random31 random{42};

    Picture()
    {
        display.Create(kWidth, kHeight, 24);
        work.Create(kWidth, kHeight, 24);
        level.Create(kWidth, kHeight, 8);
        mask.Create(kWidth, kHeight, 8);
        for (size_t i = 0; i < work.ByteSize(); ++i)
            work.Bits8()[i] = uint8_t(i * 7 + (i >> 11));
        std::memcpy(display.Bits8(), work.Bits8(), work.ByteSize());
        for (size_t i = 0; i < mask.ByteSize(); ++i)
            mask.Bits8()[i] = uint8_t(1 + i % 255);
        state.AttachPicture(display, work, level, mask);
        state.Random = random.Ref();
        state.PaintColor = MakeColourRecord(0x3080F0);
        state.Channels.Transparency = 0x100000;
    }
};

void SetPixels(benchmark::State& s)
{
    s.SetItemsProcessed(int64_t(s.iterations()) * kWidth * kHeight);
    s.counters["pixels/s"] = benchmark::Counter(double(s.iterations()) * kWidth * kHeight, benchmark::Counter::kIsRate);
}

// The Draw page applied to the whole picture, as its "Image" runs it: one
// draw-mode combination and one colour blend per pixel (Normal, XOR, ADD,
// Equalize).
void BM_DrawPageWholePicture(benchmark::State& s)
{
    static Picture pic;
    PainterState& st = pic.state;
    st.DrawMode = int32_t(s.range(0));
    for (auto _ : s) {
        st.DrawModePass();
        benchmark::ClobberMemory();
    }
    SetPixels(s);
}
BENCHMARK(BM_DrawPageWholePicture)->Arg(0)->Arg(1)->Arg(4)->Arg(13)->Unit(benchmark::kMillisecond);

// The same pass with the work copy brought level as the editor's "Image"
// keeps it: 0 copies each group of finished rows after the pass handed it
// on, 1 lets the pass write each row into the work copy itself.
void BM_DrawPageIntoWorkCopy(benchmark::State& s)
{
    static Picture pic;
    PainterState& st = pic.state;
    st.DrawMode = 0;
    const bool mirror = s.range(0) != 0;
    const size_t stride = pic.display.Stride();
    auto copyRows = [&](int32_t rowFrom, int32_t rowTo) {
        std::memcpy(pic.work.Bits8() + stride * size_t(rowFrom), pic.display.Bits8() + stride * size_t(rowFrom),
                    stride * size_t(rowTo - rowFrom));
    };
    for (auto _ : s) {
        if (mirror)
            st.DrawModePass({}, pic.work.Bits8());
        else
            st.DrawModePass(copyRows);
        benchmark::ClobberMemory();
    }
    SetPixels(s);
}
BENCHMARK(BM_DrawPageIntoWorkCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The brush painter through the painter slot over the whole mask.
void BM_BrushPainterThroughSlot(benchmark::State& s)
{
    static Picture pic;
    PainterState& st = pic.state;
    st.Brush.BrushCapacity = 0x300000;
    st.Channels.PixelVary = int32_t(s.range(0));
    st.Painter = PixelPainter::Of<&PainterState::BlendBrushPixel>(&st);
    for (auto _ : s) {
        std::memset(pic.level.Bits8(), 0, pic.level.ByteSize());
        st.PaintArea(0, st.ImageHeight, 0, st.ImageWidth);
        benchmark::ClobberMemory();
    }
    SetPixels(s);
}
BENCHMARK(BM_BrushPainterThroughSlot)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

// Reference: a bare fixed-point blend of a constant colour, no engine.
void BM_ReferenceBlend(benchmark::State& s)
{
    static Picture pic;
    const int64_t a = 0x100000;
    const uint8_t colour[3] = {0xF0, 0x80, 0x30};
    for (auto _ : s) {
        uint8_t* row = pic.display.Bits8();
        for (int y = 0; y < kHeight; ++y, row += pic.display.Stride())
            for (int x = 0; x < kWidth * 3; x += 3)
                for (int i = 0; i < 3; ++i)
                    row[x + i] = uint8_t(((colour[i] * (0x400000 - a)) >> 22) + ((row[x + i] * a) >> 22));
        benchmark::ClobberMemory();
    }
    SetPixels(s);
}
BENCHMARK(BM_ReferenceBlend)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
