// Picture file speed on a 4000 x 3000 photo-like picture: our PNG and BMP
// readers and writers, and libpng's own simplified API on the same pixels as
// the reference for PNG.
#include "Bmpfilt.h"
#include "Dib.h"
#include "Iestream.h"
#include "Imageio.h"
#include "Pngfilt.h"
#include "Pngfiltw.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace imageio;

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// Smooth gradients with a little grain, which compresses like a photograph.
const dib::Dib& Photo()
{
    static dib::Dib picture = [] {
        dib::Dib d;
        d.Create(kWidth, kHeight, 24);
        uint32_t seed = 12345;
        for (int r = 0; r < kHeight; ++r) {
            uint8_t* p = d.Row(r);
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 214013u + 2531011u;
                const int grain = int((seed >> 16) & 7) - 3;
                const double v = 128 + 90 * std::sin(x * 0.004) * std::cos(r * 0.003);
                p[x * 3] = uint8_t(std::clamp(int(v) + grain, 0, 255));
                p[x * 3 + 1] = uint8_t(std::clamp(int(v * 0.8 + x % 256 * 0.2) + grain, 0, 255));
                p[x * 3 + 2] = uint8_t(std::clamp(int(255 - v) + grain, 0, 255));
            }
        }
        return d;
    }();
    return picture;
}

std::vector<uint8_t> OurPng()
{
    dib::Dib picture = Photo();
    TIOParamsVals params;
    bool aborting = false;
    TProgressRec progress;
    progress.AbortFlag = &aborting;
    TMemoryStream out;
    WritePNGStream(out, picture, params, progress);
    return out.Data();
}

void OurPngEncode(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OurPng());
}

void OurPngDecode(benchmark::State& state)
{
    const std::vector<uint8_t> file = OurPng();
    for (auto _ : state) {
        TMemoryStream in(file);
        dib::Dib picture;
        TIOParamsVals params;
        bool aborting = false;
        TProgressRec progress;
        progress.AbortFlag = &aborting;
        ReadPNGStream(in, picture, params, progress, false);
        benchmark::DoNotOptimize(picture.Bits8());
    }
}

// libpng's simplified API over the same pixels (top-down BGR rows).
void LibpngEncode(benchmark::State& state)
{
    const dib::Dib& d = Photo();
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kWidth;
        image.height = kHeight;
        image.format = PNG_FORMAT_BGR;
        // A negative stride reads the rows bottom-up, as the picture keeps them.
        png_alloc_size_t size = 0;
        const auto stride = -png_int_32(d.Stride());
        const void* last = d.Row(d.MaxY());
        png_image_write_to_memory(&image, nullptr, &size, 0, last, stride, nullptr);
        std::vector<uint8_t> out(size);
        png_image_write_to_memory(&image, out.data(), &size, 0, last, stride, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}

void LibpngDecode(benchmark::State& state)
{
    const std::vector<uint8_t> file = OurPng();
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        image.format = PNG_FORMAT_BGR;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void OurBmpEncodeDecode(benchmark::State& state)
{
    for (auto _ : state) {
        dib::Dib picture = Photo();
        TIOParamsVals params;
        bool aborting = false;
        TProgressRec progress;
        progress.AbortFlag = &aborting;
        TMemoryStream out;
        BMPWriteStream(out, picture, params, progress);
        out.Seek(0);
        dib::Dib back;
        BMPReadStream(out, back, out.Size(), false, params, progress);
        benchmark::DoNotOptimize(back.Bits8());
    }
}

} // namespace

BENCHMARK(OurPngEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(LibpngEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(OurPngDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(LibpngDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(OurBmpEncodeDecode)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
