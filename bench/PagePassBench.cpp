// The whole-picture passes of the Adjust and Warp pages on a 4000 x 3000
// photo-like picture, single-threaded: Adjust in its HSV mode (saturation
// +20 %, value +10 %, as ImageMagick's -modulate 110,120,100 changes
// brightness and saturation) and the Warp page's "Full twirl" (a quarter
// turn about the centre, as -swirl 90). page-bench.sh runs ImageMagick on the
// same picture for the ratios; --write-ppm=FILE writes the picture and ends.
// The 3x3 page's pass and the 7x7 page's convolution, each with its first
// preset (the one start-up loads), run on a picture document, as the window
// runs them.
#include "Colorexchange.h"
#include "Dib.h"
#include "Filter3painter.h"
#include "Imagewarp.h"
#include "Iplfilters.h"
#include "PictureDocument.h"
#include "Pixelpainter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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
        // Smooth gradients with a little grain, as in a photograph.
        uint32_t seed = 12345;
        for (int r = 0; r < kHeight; ++r) {
            uint8_t* p = work.Row(r);
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 214013u + 2531011u;
                const int grain = int((seed >> 16) & 15) - 7;
                const double v = 128 + 90 * std::sin(x * 0.004) * std::cos(r * 0.003);
                p[x * 3] = uint8_t(std::clamp(int(v) + grain, 0, 255));
                p[x * 3 + 1] = uint8_t(std::clamp(int(v * 0.8 + x % 256 * 0.2) + grain, 0, 255));
                p[x * 3 + 2] = uint8_t(std::clamp(int(255 - v) + grain, 0, 255));
            }
        }
        std::memcpy(display.Bits8(), work.Bits8(), work.ByteSize());
        state.AttachPicture(display, work, level, mask);
        state.Random = random.Ref();
        state.LowColor = MakeColourRecord(0);
        state.HighColor = MakeColourRecord(0xFFFFFF);
    }
};

Picture& Shared()
{
    static Picture picture;
    return picture;
}

bool WritePpm(const char* path)
{
    const dib::Dib& im = Shared().work;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path, "wb"), std::fclose);
    if (!f)
        return false;
    std::fprintf(f.get(), "P6\n%d %d\n255\n", kWidth, kHeight);
    std::vector<uint8_t> row(std::size_t(kWidth) * 3);
    for (int top = 0; top < kHeight; ++top) {
        const uint8_t* p = im.ViewRow(top);
        for (int x = 0; x < kWidth; ++x) {
            row[std::size_t(x) * 3] = p[x * 3 + 2];
            row[std::size_t(x) * 3 + 1] = p[x * 3 + 1];
            row[std::size_t(x) * 3 + 2] = p[x * 3];
        }
        if (std::fwrite(row.data(), 1, row.size(), f.get()) != row.size())
            return false;
    }
    return true;
}

void BM_AdjustHsv(benchmark::State& state)
{
    Picture& p = Shared();
    TColourPages pages(p.state);
    RestrictBlock block;
    block.Adjust = {int32_t(AdjustMode::Hsv), 0, 10, 20, 0}; // V +10, S +20, H 0
    for (auto _ : state) {
        pages.AdjustImage(block);
        benchmark::DoNotOptimize(p.display.Bits8()[0]);
    }
}

void BM_WarpFullTwirl(benchmark::State& state)
{
    Picture& p = Shared();
    TWarpEngine warp(p.state);
    warp.Antialias = true;
    // From the centre, a drag whose angle is 90 degrees.
    const WarpDrag drag{kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2 - 100};
    for (auto _ : state) {
        warp.WarpTwirl(2, drag);
        benchmark::DoNotOptimize(p.display.Bits8()[0]);
    }
}

// The picture document the window's passes run on, over the shared picture.
TPictureDocument& Document()
{
    static TPictureDocument doc;
    static dib::Dib display;
    if (!doc.HasDocument()) {
        Picture& p = Shared();
        display.Create(kWidth, kHeight, 24);
        std::memcpy(display.Bits8(), p.work.Bits8(), p.work.ByteSize());
        doc.LayDocument(display);
    }
    return doc;
}

void BM_Filter3Image(benchmark::State& state)
{
    TPictureDocument& doc = Document();
    TFilter3Painter filter(doc);
    FilterBlock block{};
    LoadFilter3Preset(block, 0);
    filter.Install(block);
    for (auto _ : state) {
        filter.Filter3Image(doc.WorkImage.get(), doc.DisplayImage.get());
        benchmark::DoNotOptimize(doc.DisplayBits[0]);
    }
}

// The 7x7 page's first preset (the one start-up loads) over the whole
// picture in one call, from the work picture into the display.
void BM_Convolve7Image(benchmark::State& state)
{
    TPictureDocument& doc = Document();
    FilterBlock block{};
    LoadConvolvePreset(block, 0);
    for (auto _ : state) {
        Convolve7(block, doc.WorkImage.get(), doc.DisplayImage.get());
        benchmark::DoNotOptimize(doc.DisplayBits[0]);
    }
}

} // namespace

BENCHMARK(BM_AdjustHsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarpFullTwirl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter3Image)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convolve7Image)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    constexpr const char* kWrite = "--write-ppm=";
    if (argc == 2 && std::strncmp(argv[1], kWrite, std::strlen(kWrite)) == 0)
        return WritePpm(argv[1] + std::strlen(kWrite)) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
