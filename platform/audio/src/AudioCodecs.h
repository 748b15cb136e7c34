// The audio compression manager: the catalogue of sound formats this system
// can write (by wave format tag), format suggestions, and conversion streams
// between any two of them. Everything goes through libavcodec and
// libswresample; a format FFmpeg cannot encode here is not in the catalogue.
//
// Threads: the free functions may be called from any thread; one Converter is
// used by one thread at a time.
#pragma once

#include "WaveFormat.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace audio {

using video::WaveFormat;

inline constexpr uint16_t kTagPcm = 0x0001;
inline constexpr uint16_t kTagMsAdpcm = 0x0002;
inline constexpr uint16_t kTagALaw = 0x0006;
inline constexpr uint16_t kTagMuLaw = 0x0007;
inline constexpr uint16_t kTagImaAdpcm = 0x0011;
inline constexpr uint16_t kTagGsm610 = 0x0031;
inline constexpr uint16_t kTagMp3 = 0x0055;

struct FormatTagInfo {
    uint16_t tag;
    std::string name;
};

// The tags that can be written here, PCM first.
std::vector<FormatTagInfo> FormatTags();
// The version of the codec library the compressors sit on, as major and
// minor numbers.
void CodecsVersion(unsigned& major, unsigned& minor);
// The tag's name, or empty when it is not in the catalogue.
std::string FormatTagName(uint16_t tag);
// The formats the chooser offers for one tag.
std::vector<WaveFormat> FormatsOfTag(uint16_t tag);
// "22,050 Hz, 16 Bit, Mono" and the like; compressed formats add their rate.
std::string FormatDetails(const WaveFormat& f);
// The largest format record (18 bytes and the extra ones) of the catalogue.
size_t MaxFormatSize();

// The format of `tag` nearest to `source`: its rate and channels where the
// codec takes them. PCM suggestions for compressed sources have 16 bits.
std::optional<WaveFormat> SuggestFormat(const WaveFormat& source, uint16_t tag);

// True when a conversion stream from `from` to `to` opens.
bool CanConvert(const WaveFormat& from, const WaveFormat& to);

// One conversion stream. Keeps what a codec holds back between calls (a
// partial frame, a resampler's tail, an encoder's delay) until Flush.
class Converter {
public:
    static std::unique_ptr<Converter> Open(const WaveFormat& from, const WaveFormat& to, std::string& error);
    ~Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // A size the output of `inputBytes` of input will not exceed.
    size_t OutputSize(size_t inputBytes) const;
    // Converts from `data`, appending to `out`. With `blockAligned` only whole
    // source blocks are taken and `used` may stay below `size`; without it
    // everything is taken. False on a codec failure.
    bool Convert(const uint8_t* data, size_t size, bool blockAligned, size_t& used, std::vector<uint8_t>& out);
    // Ends the stream: appends what is still held back.
    bool Flush(std::vector<uint8_t>& out);
    const std::string& Error() const;

private:
    struct Impl;
    explicit Converter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Reads a whole sound file of any format FFmpeg knows, converted to the PCM
// format `to`. Files that would give more than `maxBytes` are refused.
bool ReadSoundFile(const std::filesystem::path& path, const WaveFormat& to, std::vector<uint8_t>& out,
                   std::string& error, size_t maxBytes = size_t(64) << 20);

} // namespace audio
