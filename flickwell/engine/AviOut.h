// Files of a take: the compression its movie is written with, the messages
// of opening the movie, and moving the finished temporary movie to where the
// user wants it. Safe on any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace registry {
class Key;
}

namespace flickwell {

class CRecorderSettings;

// The compression a take's movie is written with, fixed when the take starts.
struct AviCompression {
    uint32_t handler = 0; // never 0: a missing choice becomes the depth's default
    int quality = -1;     // -1: the compressor's default
    int keyFrameEvery = 0;
    int64_t dataRateBytesPerSec = 0; // 0: no target
    std::vector<uint8_t> state;      // the compressor's kept settings; may be empty
};

// "qvsc" for 8, 16, 24 and 32 bits, else "DIB ".
uint32_t DefaultHandlerForDepth(int bits);

// The compressor of the automatic configuration: lossless H.264 where x264
// is present, else the depth's default.
uint32_t AutoConfigHandler(int bits);

// With "AviAutoConfig" the automatic configuration's compressor at its
// default quality with a key frame every 80 frames; otherwise the user's "AviHandler" (the depth's
// default when 0), "AviQuality", "AviKeyframeRate" and "AviDataRate" (KB a
// second). The state is the kept block from `key` ("qvsc" has a built-in one
// even without a key), and for "qvsc" its first word is 6016.
AviCompression AviCompressionFor(const CRecorderSettings& s, int captureBits, const registry::Key* key);

// Texts of opening the take's movie; `code` is the system's error number.
std::string AviOpenFileError(const std::filesystem::path& path, int code);
std::string AviStreamError(const std::filesystem::path& path, int code);
// The compressor cannot be had at all.
std::string AviNoCompressorError(const std::filesystem::path& path);
// The compressor refuses the captured frames.
inline constexpr const char* kAviCompressionRefused =
    "Unable to set AVI file compression.\r\nYou may need to choose different AVI compression options.\nAlso, some AVI "
    "compressors require the captured region size to be a multiple of 160x120.";

// Moves `from` to `to`, replacing `to`. A rename when both lie on one file
// system; otherwise a copy that is flushed to disk before the original is
// removed, so a failure part-way leaves the original in place. False with the
// reason in `error` (and `from` untouched) on failure.
bool MoveTakeFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);

} // namespace flickwell
