// Live output: instead of a movie file, each frame of a take goes into the
// shared memory of a consumer (a virtual camera outside this program). The
// consumer creates two mappings: a control block named "VidloreLiveMMF" and
// the pixel buffer the block names; the recorder only opens them. The take's
// frame size and depth follow the consumer's block.
//
// Control block, little-endian: 0 frame ready (16 bits), 4 width, 8 height
// (32 bits), 12 bits per pixel (16 bits), 16 frame byte size (32 bits),
// 24 consumer active (32 bits), 28 the pixel buffer's name, zero-terminated.
// The pixel buffer takes the rows of a bottom-up DIB of that size and depth.
//
// Threads: the capture thread's; the other side is another process, so
// every field is read as untrusted and bounded before use.
#pragma once

#include "FrameView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sharedmem {
class Mapping;
}

namespace flickwell {

inline constexpr const char* kLiveControlName = "VidloreLiveMMF";

// Offsets of the control block's fields.
enum LiveBlock : size_t {
    kLiveReady = 0,
    kLiveWidth = 4,
    kLiveHeight = 8,
    kLiveBits = 12,
    kLiveBytes = 16,
    kLiveActive = 24,
    kLiveName = 28,
};

// The frames a live take makes without a consumer.
struct LiveFormat {
    int width = 320, height = 240, bits = 16;
    bool operator==(const LiveFormat&) const = default;
};

class CLiveOutput {
public:
    explicit CLiveOutput(std::string controlName = kLiveControlName);
    ~CLiveOutput();
    CLiveOutput(const CLiveOutput&) = delete;
    CLiveOutput& operator=(const CLiveOutput&) = delete;

    // Start of a live take: the consumer's size and depth when it is active
    // (its pixel buffer is opened then), 320 × 240 at 16 bits otherwise.
    // A size beyond what a take can capture is no consumer's: the default.
    LiveFormat Start();

    enum class Result {
        Delivered,     // the frame is in the consumer's buffer, frame ready set
        NotDelivered,  // no consumer (yet): the take goes on
        FormatChanged, // the consumer wants another size: the take must end
    };
    // One frame of the take's output size (24 or 32 bits, rows in view order).
    Result Deliver(const dib::FrameView& frame);
    // Stop, delete and size changes clear the frame-ready flag.
    void ClearReady();

    // The frame byte size a width × height × bits DIB has (rows padded to 4
    // bytes); 0 for an impossible size.
    static uint64_t DibBytes(int width, int height, int bits);

private:
    bool OpenControl();
    bool OpenPixels();
    uint32_t Read32(size_t at) const;
    // The frame in the consumer's depth, bottom row first.
    const std::vector<uint8_t>& Converted(const dib::FrameView& frame, int bits);

    std::string controlName_;
    std::unique_ptr<sharedmem::Mapping> control_, pixels_;
    uint32_t keptBytes_ = 0; // the block's byte size when the buffer was opened
    int width_ = 320, height_ = 240;
    std::vector<uint8_t> converted_;
};

} // namespace flickwell
