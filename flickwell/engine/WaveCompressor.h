// The audio compressor of the end of a take: converts the recorded sound to
// the movie's audio format in up to three stages (through PCM where the codecs
// need it), one second of source at a time, between a source and a sink.
// Engine code; used by one thread.
#pragma once

#include "AudioCodecs.h"
#include "WaveFiles.h"

#include <memory>
#include <vector>

namespace flickwell {

class CWaveCompressor : public CWaveSink, public CWaveSourceLink {
public:
    // Plans the stages: 1, or -1 when no PCM format can be suggested.
    int Setup(const WaveFormat& source, const WaveFormat& target);
    int Begin() override;
    int Write(const uint8_t* bytes, size_t count) override;
    int End() override;

    int StageCount() const { return int(formats_.size()) - 1; }
    const std::vector<WaveFormat>& Formats() const { return formats_; }

private:
    // Runs `data` through stages from `first` on and hands the result to the
    // sink; `used` is what stage `first` took.
    int Convert(size_t first, const uint8_t* data, size_t size, bool aligned, size_t& used);
    int Flush();
    void Release();

    std::vector<WaveFormat> formats_; // stage k converts formats_[k] to formats_[k + 1]
    std::vector<std::unique_ptr<audio::Converter>> streams_;
    // Output a later stage could not take yet (a partial block), fed first
    // next time so that no sound is lost between seconds.
    std::vector<std::vector<uint8_t>> pending_;
    std::vector<uint8_t> input_; // one second of source
    size_t inputSize_ = 0, fill_ = 0;
};

} // namespace flickwell
