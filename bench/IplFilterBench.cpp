// Whole-picture passes of the filter pages on a 4000 x 3000 photo-like
// picture, single-threaded: the 3x3 filter (Blur, divisor 9), the 7x7
// convolution (Blur 7x7: divisor 147, a shift by 7), the 3x3 median and the
// colour twist ("Sature colors a bit" at the (-256,256) scaling).
// filter-bench.sh runs ImageMagick on the same picture for the ratios;
// --write-ppm=FILE writes the picture for it and ends.
#include "Ipl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// Source and destination both come from here, so every pass sees the same layout: interleaved
// 8-bit BGR, rows stored bottom-up and padded to 4 bytes. The header must exist before
// iplAllocateImage can give it pixels.
IplImagePtr NewPicture()
{
    IplImagePtr im = iplCreateImageHeader(3, 0, IPL_DEPTH_8U, "RGB", "BGR", IPL_DATA_ORDER_PIXEL, IPL_ORIGIN_BL,
                                          IPL_ALIGN_4BYTES, kWidth, kHeight);
    iplAllocateImage(im.get(), 0, 0);
    return im;
}

// Smooth gradients with a little grain, as in a photograph.
const IplImage& Photo()
{
    // Built on the first call and then shared; Run calls this before its loop, so the build is
    // never timed.
    static const IplImagePtr picture = [] {
        IplImagePtr im = NewPicture();
        uint32_t seed = 12345;
        for (int r = 0; r < kHeight; ++r) {
            uint8_t* p = im->imageData + std::size_t(r) * im->widthStep;
            for (int x = 0; x < kWidth; ++x) {
                // Unsigned arithmetic wraps, and the fixed seed gives the same picture on every
                // run. Bits 16 to 19 become grain from -7 to 8.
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

// Returns false if the file can't be opened or a row is written short; the unique_ptr closes the
// file on each path once it is open.
bool WritePpm(const char* path)
{
    const IplImage& im = Photo();
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path, "wb"), std::fclose);
    if (!f)
        return false;
    std::fprintf(f.get(), "P6\n%d %d\n255\n", kWidth, kHeight);
    std::vector<uint8_t> row(std::size_t(kWidth) * 3);
    for (int top = 0; top < kHeight; ++top) {
        // PPM rows run from the top down, so the first one written is stored row 2999.
        const uint8_t* p = im.imageData + std::size_t(kHeight - 1 - top) * im.widthStep;
        for (int x = 0; x < kWidth; ++x) {
            // PPM wants red first, while the picture holds blue first.
            row[std::size_t(x) * 3] = p[x * 3 + 2];
            row[std::size_t(x) * 3 + 1] = p[x * 3 + 1];
            row[std::size_t(x) * 3 + 2] = p[x * 3];
        }
        if (std::fwrite(row.data(), 1, row.size(), f.get()) != row.size())
            return false;
    }
    return true;
}

// Both pictures are made before the loop, so only the pass is timed. The library's error status is
// read once, after the loop.
template <class Pass>
void Run(benchmark::State& state, Pass pass)
{
    const IplImage& src = Photo();
    IplImagePtr dst = NewPicture();
    for (auto _ : state) {
        pass(&src, dst.get());
        benchmark::DoNotOptimize(dst->imageData[0]);
    }
    if (iplGetErrStatus() != IPL_StsOk)
        state.SkipWithError("the library refused the pass");
}

void BM_Filter3x3(benchmark::State& state)
{
    // The weights sum to the divisor, so flat areas keep their value: 9 * 100 / 9 = 100.
    const int blur[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    Run(state, [&](const IplImage* s, IplImage* d) { iplFilter3x3(s, d, blur, 9, 0); });
}

void BM_Convolve7x7(benchmark::State& state)
{
    const std::vector<int> threes(49, 3);
    IplConvKernelPtr k = iplCreateConvKernel(7, 7, 3, 3, threes.data(), 7);
    // The list only borrows the kernel, so k must live until Run returns.
    const IplConvKernel* ks[] = {k.get()};
    Run(state, [&](const IplImage* s, IplImage* d) { iplConvolve2D(s, d, ks, 1, IPL_SUM); });
}

void BM_Median3x3(benchmark::State& state)
{
    Run(state, [](const IplImage* s, IplImage* d) { iplMedianFilter(s, d, 3, 3, 1, 1); });
}

void BM_ColorTwist(benchmark::State& state)
{
    // Each colour row sums to 1, which leaves greys unchanged.
    const double m[16] = {1.1, -0.05, -0.05, 0, -0.05, 1.1, -0.05, 0, -0.05, -0.05, 1.1, 0, 0, 0, 0, 1};
    int t[16];
    // Fixed point with 23 fraction bits, matching the 23 passed below: 1.1 becomes 9227468 and
    // -0.05 becomes -419430, so a colour row still sums to exactly 8388608.
    for (int i = 0; i < 16; ++i)
        t[i] = int(std::trunc(m[i] * 8388608.0));
    IplColorTwistPtr twist = iplCreateColorTwist(t, 23);
    Run(state, [&](const IplImage* s, IplImage* d) { iplApplyColorTwist(s, d, twist.get(), 0); });
}

} // namespace

BENCHMARK(BM_Filter3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convolve7x7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Median3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorTwist)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    constexpr const char* kWrite = "--write-ppm=";
    // Handled before the benchmark library sees the arguments, and only when it is the sole one.
    if (argc == 2 && std::strncmp(argv[1], kWrite, std::strlen(kWrite)) == 0)
        return WritePpm(argv[1] + std::strlen(kWrite)) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
