// Resizing (each interpolation) and rotation of a 4000 x 3000 photo-like
// picture, single-threaded: resize to 3000 x 2250 and to 5000 x 3750, and a
// turn by 30 degrees about the centre (cubic, smooth edges) into a picture
// of the same size. geometry-bench.sh runs ImageMagick's -resize and
// -rotate on the same picture for the ratios; --write-ppm=FILE writes the
// picture for it and ends.
#include "Ipl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

IplImagePtr NewPicture(int w = kWidth, int h = kHeight)
{
    IplImagePtr im = iplCreateImageHeader(3, 0, IPL_DEPTH_8U, "RGB", "BGR", IPL_DATA_ORDER_PIXEL, IPL_ORIGIN_BL,
                                          IPL_ALIGN_4BYTES, w, h);
    iplAllocateImage(im.get(), 0, 0);
    return im;
}

// Smooth gradients with a little grain, as in a photograph.
const IplImage& Photo()
{
    static const IplImagePtr picture = [] {
        IplImagePtr im = NewPicture();
        uint32_t seed = 12345;
        for (int r = 0; r < kHeight; ++r) {
            uint8_t* p = im->imageData + std::size_t(r) * im->widthStep;
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 214013u + 2531011u;
                const int grain = int((seed >> 16) & 15) - 7;
                const double v = 128 + 90 * std::sin(x * 0.004) * std::cos(r * 0.003);
                p[x * 3] = uint8_t(std::clamp(int(v) + grain, 0, 255));
                p[x * 3 + 1] = uint8_t(std::clamp(int(v * 0.8 + x % 256 * 0.2) + grain, 0, 255));
                p[x * 3 + 2] = uint8_t(std::clamp(int(255 - v) + grain, 0, 255));
            }
        }
        return im;
    }();
    return *picture;
}

bool WritePpm(const char* path)
{
    const IplImage& im = Photo();
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path, "wb"), std::fclose);
    if (!f)
        return false;
    std::fprintf(f.get(), "P6\n%d %d\n255\n", kWidth, kHeight);
    std::vector<uint8_t> row(std::size_t(kWidth) * 3);
    for (int top = 0; top < kHeight; ++top) {
        const uint8_t* p = im.imageData + std::size_t(kHeight - 1 - top) * im.widthStep;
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

// Resize to (w, h) with interpolation `mode` (state.range: w, h, mode).
void BM_Resize(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1)), mode = int(state.range(2));
    const IplImage& src = Photo();
    IplImagePtr dst = NewPicture(w, h);
    iplSetErrStatus(IPL_StsOk);
    for (auto _ : state) {
        iplResize(&src, dst.get(), w, kWidth, h, kHeight, mode);
        benchmark::DoNotOptimize(dst->imageData[0]);
    }
    if (iplGetErrStatus() != IPL_StsOk)
        state.SkipWithError("the library refused the pass");
}

void BM_Rotate30(benchmark::State& state)
{
    const IplImage& src = Photo();
    IplImagePtr dst = NewPicture();
    double xs = 0, ys = 0;
    iplGetRotateShift(kWidth / 2.0, kHeight / 2.0, 30.0, &xs, &ys);
    iplSetErrStatus(IPL_StsOk);
    for (auto _ : state) {
        iplRotate(&src, dst.get(), 30.0, xs, ys, IPL_INTER_CUBIC | IPL_SMOOTH_EDGE);
        benchmark::DoNotOptimize(dst->imageData[0]);
    }
    if (iplGetErrStatus() != IPL_StsOk)
        state.SkipWithError("the library refused the pass");
}

} // namespace

// Names: BM_Resize/<w>/<h>/<mode>, mode 0 nearest, 1 linear, 2 cubic, 3 super-sampling.
BENCHMARK(BM_Resize)
    ->Args({3000, 2250, 0})->Args({3000, 2250, 1})->Args({3000, 2250, 2})->Args({3000, 2250, 3})
    ->Args({5000, 3750, 0})->Args({5000, 3750, 1})->Args({5000, 3750, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate30)->Unit(benchmark::kMillisecond);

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
