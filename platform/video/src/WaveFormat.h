// The format record of a sound stream, laid out as the 18-byte WAVEFORMATEX
// followed by its extra bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace video {

inline constexpr uint16_t kWaveFormatPcm = 1;

struct WaveFormat {
    uint16_t formatTag = kWaveFormatPcm;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 22050;
    uint32_t avgBytesPerSec = 44100;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
    std::vector<uint8_t> extra; // the bytes after the record (cbSize of them)

    // 18 bytes plus the extra ones, little-endian.
    std::vector<uint8_t> Bytes() const;
    // At least 16 bytes; a 16-byte record has no extra bytes, and the extra
    // size must fit in what is there.
    static std::optional<WaveFormat> FromBytes(const uint8_t* data, size_t size);
    // PCM with the derived block alignment and byte rate.
    static WaveFormat Pcm(uint32_t samplesPerSec, uint16_t channels, uint16_t bitsPerSample);

    bool operator==(const WaveFormat&) const = default;
};

} // namespace video
