// Picture file speed on a 4000 x 3000 photo-like picture: our PNG and BMP
// readers and writers, and libpng's own simplified API on the same pixels as
// the reference for PNG.
//
// Both PNG sides are run with the same deflate work, in two settings that
// libpng's simplified API can express:
//   fast:    no row filter, zlib level 3 (PNG_IMAGE_FLAG_FAST; ours with
//            PNG_Filter = none and PNG_Compression = 3);
//   default: libpng's adaptive choice among all row filters, zlib level 6
//            (the simplified API's default; ours with a PNG_Filter value
//            outside none/sub/Paeth, which leaves the library's choice, and
//            PNG_Compression = 6).
// Each side reads the file the other wrote in the same setting, and each
// decode delivers a fresh, zeroed picture, as loading a file does. Output
// buffers are reserved once outside the timed loop on both sides.
#include "Bmpfilt.h"
#include "Dib.h"
#include "Iestream.h"
#include "Imageio.h"
#include "Pngfilt.h"
#include "Pngfiltw.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

using namespace imageio;

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// Smooth gradients with a little grain, which compresses like a photograph.
dib::Dib& Photo()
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

// A read-only stream over bytes it does not own, so that a decode does not
// time a copy of the whole file; it lends its bytes as a mapped file does.
class ViewStream : public TStream {
public:
    explicit ViewStream(const std::vector<uint8_t>& data) : data_(data) {}
    size_t Read(void* buffer, size_t count) override
    {
        const size_t n = std::min(count, data_.size() - pos_);
        std::memcpy(buffer, data_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    size_t Write(const void*, size_t) override { return 0; }
    bool Seek(int64_t position) override
    {
        if (position < 0 || uint64_t(position) > data_.size())
            return false;
        pos_ = size_t(position);
        return true;
    }
    int64_t Position() const override { return int64_t(pos_); }
    int64_t Size() const override { return int64_t(data_.size()); }
    // As a file opened for reading is mapped.
    const uint8_t* Mapped(int64_t position, size_t& count) const override
    {
        count = position >= 0 && uint64_t(position) <= data_.size() ? data_.size() - size_t(position) : 0;
        return position >= 0 && uint64_t(position) <= data_.size() ? data_.data() + position : nullptr;
    }

private:
    const std::vector<uint8_t>& data_;
    size_t pos_ = 0;
};

enum Setting { kFast = 0, kDefault = 1 };

void OurPngWrite(Setting setting, TMemoryStream& out)
{
    TIOParamsVals params;
    params.PNG_Filter = setting == kFast ? ioPNG_FILTER_NONE : 0xff;
    params.PNG_Compression = setting == kFast ? 3 : 6;
    bool aborting = false;
    TProgressRec progress;
    progress.AbortFlag = &aborting;
    out.Clear();
    WritePNGStream(out, Photo(), params, progress);
    if (aborting)
        throw std::runtime_error("our PNG writer failed");
}

png_alloc_size_t LibpngWrite(Setting setting, std::vector<uint8_t>& out)
{
    const dib::Dib& d = Photo();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_BGR;
    image.flags = setting == kFast ? PNG_IMAGE_FLAG_FAST : 0;
    // A negative stride says the rows are stored bottom-up; the buffer is
    // still the start of the pixel memory (libpng finds the top row itself).
    const auto stride = -png_int_32(d.Stride());
    png_alloc_size_t size = out.size();
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, d.Bits8(), stride, nullptr))
        throw std::runtime_error(std::string("libpng write failed: ") + image.message);
    return size;
}

std::vector<uint8_t> OurFile(Setting setting)
{
    static std::map<int, std::vector<uint8_t>> files;
    auto& file = files[setting];
    if (file.empty()) {
        TMemoryStream out;
        OurPngWrite(setting, out);
        file = out.CopyOfData();
    }
    return file;
}

std::vector<uint8_t> LibpngFile(Setting setting)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_BGR;
    std::vector<uint8_t> out(PNG_IMAGE_PNG_SIZE_MAX(image));
    out.resize(LibpngWrite(setting, out));
    return out;
}

void OurPngEncode(benchmark::State& state)
{
    const auto setting = Setting(state.range(0));
    TMemoryStream out;
    out.Data().reserve(OurFile(setting).size() * 2);
    for (auto _ : state) {
        OurPngWrite(setting, out);
        benchmark::DoNotOptimize(out.Data().data());
    }
    state.counters["bytes"] = double(out.Size());
}

void LibpngEncode(benchmark::State& state)
{
    const auto setting = Setting(state.range(0));
    std::vector<uint8_t> out(OurFile(setting).size() * 2);
    png_alloc_size_t size = 0;
    for (auto _ : state) {
        size = LibpngWrite(setting, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(size);
}

void OurPngDecode(benchmark::State& state)
{
    const std::vector<uint8_t> file = LibpngFile(Setting(state.range(0)));
    for (auto _ : state) {
        ViewStream in(file);
        dib::Dib picture;
        TIOParamsVals params;
        bool aborting = false;
        TProgressRec progress;
        progress.AbortFlag = &aborting;
        ReadPNGStream(in, picture, params, progress, false);
        if (aborting)
            state.SkipWithError("our PNG reader failed");
        benchmark::DoNotOptimize(picture.Bits8());
    }
}

void LibpngDecode(benchmark::State& state)
{
    const std::vector<uint8_t> file = OurFile(Setting(state.range(0)));
    for (auto _ : state) {
        // A fresh zeroed picture each time, as our reader makes.
        std::vector<uint8_t> pixels(dib::RowStride(kWidth, 24) * kHeight);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        image.format = PNG_FORMAT_BGR;
        const auto stride = -png_int_32(dib::RowStride(kWidth, 24));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), stride, nullptr))
            state.SkipWithError(image.message);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void OurBmpEncode(benchmark::State& state)
{
    TMemoryStream out;
    out.Data().reserve(size_t(kWidth) * kHeight * 3 + 4096);
    for (auto _ : state) {
        TIOParamsVals params;
        bool aborting = false;
        TProgressRec progress;
        progress.AbortFlag = &aborting;
        out.Clear();
        BMPWriteStream(out, Photo(), params, progress);
        benchmark::DoNotOptimize(out.Data().data());
    }
}

void OurBmpDecode(benchmark::State& state)
{
    TMemoryStream file;
    {
        TIOParamsVals params;
        bool aborting = false;
        TProgressRec progress;
        progress.AbortFlag = &aborting;
        BMPWriteStream(file, Photo(), params, progress);
    }
    const std::vector<uint8_t> bytes = file.CopyOfData();
    for (auto _ : state) {
        ViewStream in(bytes);
        TIOParamsVals params;
        bool aborting = false;
        TProgressRec progress;
        progress.AbortFlag = &aborting;
        dib::Dib back;
        BMPReadStream(in, back, in.Size(), false, params, progress);
        if (aborting)
            state.SkipWithError("our BMP reader failed");
        benchmark::DoNotOptimize(back.Bits8());
    }
}

} // namespace

BENCHMARK(OurPngEncode)->Arg(kFast)->Arg(kDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(LibpngEncode)->Arg(kFast)->Arg(kDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(OurPngDecode)->Arg(kFast)->Arg(kDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(LibpngDecode)->Arg(kFast)->Arg(kDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(OurBmpEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(OurBmpDecode)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    // Every buffer comes from the heap and stays there between runs, as in
    // the codec benchmark: a block of this size would otherwise be fresh
    // pages from the system each run, faulted in inside the timed loop on
    // one side (our output stream grows into reserved room) and outside it
    // on the other (libpng's buffers are zeroed before the loop).
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
