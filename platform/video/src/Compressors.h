// The video compressor manager: the compressors this system can write into
// AVI files (FFmpeg's encoders under their AVI four-character codes), their
// capabilities and settings, their state blocks, and compressing frame by
// frame. Dialogs that edit the settings are the program's own.
#pragma once

#include "Dib.h"
#include "FrameView.h"
#include "FourCC.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace video {

// The program's own lossless screen codec code; it is served by lossless
// H.264 in RGB (ZMBV where x264 is missing) and written under that codec's
// code so that every player reads the files.
inline constexpr uint32_t kScreenCodec = FourCC("qvsc");
// Lossless H.264 in RGB through x264, written as "H264": the screen codec,
// and the compressor of the automatic configuration.
inline constexpr uint32_t kLosslessH264 = FourCC("X264");

enum CompressorFlag : unsigned {
    kCanQuality = 1,   // takes a quality from 0 to 10000
    kCanKeyFrames = 2, // temporal: frames between key frames can be set
    kCanDataRate = 4,  // can aim at a data rate
    kCanConfigure = 8, // has settings of its own (Options below)
};

struct CompressorInfo {
    uint32_t fourcc = 0;     // the code written into the file
    std::string name;        // short name ("ZMBV")
    std::string description; // what the list shows
    std::string driver;      // the FFmpeg encoder behind it
    unsigned flags = 0;      // CompressorFlag bits
    int defaultQuality = -1; // 0..10000 with kCanQuality, else -1
};

// Every compressor present here, in a fixed order (uncompressed "DIB " is not
// among them: it needs no compressor).
std::vector<CompressorInfo> ListCompressors();

// The code a handler is written as ("qvsc" and "X264" become "H264"; others
// unchanged).
uint32_t WrittenFourCC(uint32_t handler);

// One setting of a compressor. Integer settings take min..max; choice
// settings take an index into `choices`.
struct CompressorOption {
    std::string name;  // key in the state block
    std::string label; // for the settings dialog
    bool isChoice = false;
    int64_t min = 0, max = 0, defaultValue = 0;
    std::vector<std::string> choices;
};

// How a compression run is set up. Quality -1 means the compressor's
// default; key-frame interval 0 leaves key frames to the compressor; data
// rate 0 means no target.
struct CompressSettings {
    int quality = -1;
    int keyFrameEvery = 0;
    int64_t dataRateBytesPerSec = 0;
};

// What the AVI writer needs to describe the compressed stream.
struct VideoStreamFormat {
    uint32_t fourcc = kDib;
    int width = 0, height = 0, bits = 24;
    int codecId = 0; // FFmpeg's codec id; 0 for uncompressed frames
    std::vector<uint8_t> extradata;
};

// One compressed frame, for the frame index it belongs to.
struct Sample {
    int64_t index = 0;
    bool keyFrame = false;
    std::vector<uint8_t> data;
};

// One compressor opened for settings and for one run at a time. Not
// thread-safe: one thread uses it at a time (the dialog's, then the
// capture thread's).
class Compressor {
public:
    // Null when the handler is neither "DIB " nor a compressor present here.
    static std::unique_ptr<Compressor> Open(uint32_t handler);
    ~Compressor();
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    const CompressorInfo& Info() const;

    // Whether frames of this size and depth (24 or 32 bits) can be compressed.
    bool Accepts(int width, int height, int bits) const;
    // The depth (24 or 32) this compressor takes with the least work.
    int PreferredBits() const;

    // Settings and their current values.
    std::vector<CompressorOption> Options() const;
    std::optional<int64_t> Option(const std::string& name) const;
    // False for an unknown name or a value out of range.
    bool SetOption(const std::string& name, int64_t value);

    // The settings as a block to keep, and back. The block's first 32-bit
    // word carries nothing, so a keeper that rewrites it loses no setting. A
    // block that is not one of ours (foreign, damaged, another compressor's)
    // is refused and changes nothing.
    std::vector<uint8_t> State() const;
    bool SetState(const std::vector<uint8_t>& block);

    // Starts a run for frames of `width` × `height` at `bits` (24 or 32) and
    // rate / scale frames a second. False, with the reason in Error(), when
    // the compressor refuses.
    bool Begin(int width, int height, int bits, int rate, int scale, const CompressSettings& settings);
    // Compresses the frame of index `index` (which must grow from call to
    // call). Appends the samples that are ready to `out` — one per frame for
    // every compressor listed here, which are run without frame delay.
    bool Compress(const dib::Dib& frame, int64_t index, bool forceKeyFrame, std::vector<Sample>& out);
    // The same for rows wherever they lie (a grab still in the server's
    // shared memory); the compressor reads them only during the call.
    bool Compress(const dib::FrameView& frame, int64_t index, bool forceKeyFrame, std::vector<Sample>& out);
    // Ends the run, appending samples still held back.
    bool End(std::vector<Sample>& out);
    // The stream description; valid after Begin.
    VideoStreamFormat Format() const;

    const std::string& Error() const;

    struct Impl;
    explicit Compressor(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace video
