#include "CompressorSpeed.h"

#include "FrameTiming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace flickwell {

namespace {

constexpr int kFrames = 8;

// Frame `k` of the run: the sample with a band a quarter of its height
// shifted across by 16 pixels a frame, so every frame differs from the one
// before as much as a busy screen does.
void MoveBand(const dib::Dib& sample, dib::Dib& frame, int k)
{
    std::memcpy(frame.Bits8(), sample.Bits8(), sample.ByteSize());
    const int bpp = sample.Bits() / 8, w = sample.Width(), h = sample.Height();
    const int shift = (16 * k) % std::max(1, w);
    const size_t rowBytes = size_t(w) * bpp, moved = size_t(shift) * bpp;
    for (int y = h / 4; y < h / 2; ++y) {
        const uint8_t* src = sample.ViewRow(y);
        uint8_t* dst = frame.ViewRow(y);
        std::memcpy(dst + moved, src, rowBytes - moved);
        std::memcpy(dst, src + rowBytes - moved, moved);
    }
}

} // namespace

CompressorSpeed MeasureCompressor(uint32_t handler, const std::vector<uint8_t>& state,
                                  const video::CompressSettings& settings, const dib::Dib& sample, int64_t budgetMs)
{
    CompressorSpeed speed;
    const auto compressor = video::Compressor::Open(handler == 0 ? video::kScreenCodec : handler);
    if (!compressor) {
        speed.error = "The compressor is not present.";
        return speed;
    }
    if (!state.empty())
        compressor->SetState(state);
    if (sample.Empty() || !compressor->Begin(sample.Width(), sample.Height(), sample.Bits(), 30, 1, settings)) {
        speed.error = compressor->Error().empty() ? "The compressor refuses these frames." : compressor->Error();
        return speed;
    }
    dib::Dib frame;
    if (!frame.CreateForOverwrite(sample.Width(), sample.Height(), sample.Bits())) {
        speed.error = "Out of memory";
        return speed;
    }
    std::vector<video::Sample> samples;
    const int64_t start = SteadyNowMs();
    int64_t firstDone = 0;
    int timed = 0;
    for (int k = 0; k < kFrames; ++k) {
        MoveBand(sample, frame, k);
        if (!compressor->Compress(frame, k, false, samples)) {
            speed.error = compressor->Error();
            return speed;
        }
        samples.clear();
        const int64_t now = SteadyNowMs();
        // The first frame pays for starting the encoder: not timed.
        if (k == 0)
            firstDone = now;
        else
            ++timed;
        if (now - start >= budgetMs)
            break;
    }
    compressor->End(samples);
    const int64_t spent = SteadyNowMs() - firstDone;
    if (timed == 0) // the first frame alone used the budget
        speed.framesPerSecond = 1000.0 / double(std::max<int64_t>(1, firstDone - start));
    else
        speed.framesPerSecond = 1000.0 * timed / double(std::max<int64_t>(1, spent));
    return speed;
}

std::string CompressorSpeedWarning(const std::string& compressor, int width, int height, double keeps, double asked)
{
    // A few per cent below is measuring noise, not a movie that skips.
    if (keeps <= 0 || keeps >= asked * 0.95)
        return {};
    char figures[160];
    std::snprintf(figures, sizeof figures, "At %d x %d it keeps about %.0f frames a second on this computer, ",
                  width, height, std::floor(keeps));
    char rate[64];
    std::snprintf(rate, sizeof rate, "%g", asked);
    return "The compressor \"" + compressor + "\" cannot keep the frame rate asked for.\n\n" + figures +
           "fewer than the " + rate +
           " asked for: the movie would skip frames.\n\nChoose a lower frame rate, a smaller area to record, or the "
           "screen codec (H.264 lossless RGB).";
}

} // namespace flickwell
