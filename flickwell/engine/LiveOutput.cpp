#include "LiveOutput.h"

#include "SharedMapping.h"

#include <algorithm>
#include <cstring>

namespace flickwell {

namespace {

// The largest frame side a live take accepts from a consumer.
constexpr int kMaxLiveSide = 16384;

// 8-bit frames index a 6 × 6 × 6 colour cube from entry 10, leaving entries
// 0 to 9 and 246 to 255 to the twenty static system colours.
uint8_t CubeIndex(uint8_t b, uint8_t g, uint8_t r)
{
    auto level = [](uint8_t v) { return (v * 5 + 127) / 255; };
    return uint8_t(10 + level(r) * 36 + level(g) * 6 + level(b));
}

} // namespace

CLiveOutput::CLiveOutput(std::string controlName) : controlName_(std::move(controlName)) {}

CLiveOutput::~CLiveOutput() = default;

uint64_t CLiveOutput::DibBytes(int width, int height, int bits)
{
    if (width <= 0 || height <= 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return 0;
    return (uint64_t(width) * uint64_t(bits) + 31) / 32 * 4 * uint64_t(height);
}

uint32_t CLiveOutput::Read32(size_t at) const
{
    const uint8_t* p = control_->Data() + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool CLiveOutput::OpenControl()
{
    if (control_)
        return true;
    std::string error;
    auto control = sharedmem::Mapping::Open(controlName_, error);
    // A block too small for its fixed fields is no consumer's.
    if (!control || control->Size() < kLiveName + 1)
        return false;
    control_ = std::move(control);
    return true;
}

bool CLiveOutput::OpenPixels()
{
    if (pixels_)
        return true;
    if (!control_ || !control_->StillWhole() || Read32(kLiveActive) == 0)
        return false;
    // The name is bounded by the block and by the longest name a mapping has.
    const size_t room = std::min(control_->Size() - kLiveName, sharedmem::kMaxNameLength + 1);
    const char* text = reinterpret_cast<const char*>(control_->Data() + kLiveName);
    const size_t length = strnlen(text, room);
    if (length == room)
        return false;
    std::string error;
    pixels_ = sharedmem::Mapping::Open(std::string(text, length), error);
    if (!pixels_)
        return false;
    keptBytes_ = Read32(kLiveBytes);
    return true;
}

LiveFormat CLiveOutput::Start()
{
    LiveFormat f;
    if (OpenControl() && control_->StillWhole() && Read32(kLiveActive) != 0) {
        const uint32_t w = Read32(kLiveWidth), h = Read32(kLiveHeight);
        const int bits = control_->Data()[kLiveBits] | control_->Data()[kLiveBits + 1] << 8;
        // A consumer that asks for more than a take can capture would only
        // restart it again and again.
        if (w >= 1 && h >= 1 && w <= uint32_t(kMaxLiveSide) && h <= uint32_t(kMaxLiveSide) &&
            DibBytes(int(w), int(h), bits) != 0) {
            f = LiveFormat{int(w), int(h), bits};
            OpenPixels();
        }
    }
    width_ = f.width;
    height_ = f.height;
    return f;
}

void CLiveOutput::ClearReady()
{
    if (control_ && control_->StillWhole())
        control_->Data()[kLiveReady] = 0, control_->Data()[kLiveReady + 1] = 0;
}

const std::vector<uint8_t>& CLiveOutput::Converted(const dib::FrameView& frame, int bits)
{
    const size_t stride = size_t(DibBytes(frame.width, 1, bits));
    converted_.resize(stride * size_t(frame.height));
    const int from = frame.bits / 8;
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* s = frame.Row(frame.height - 1 - y);
        uint8_t* t = converted_.data() + stride * size_t(y);
        for (int x = 0; x < frame.width; ++x, s += from) {
            switch (bits) {
            case 8: *t++ = CubeIndex(s[0], s[1], s[2]); break;
            case 16: {
                // 5-5-5, as 16-bit DIBs without masks have it.
                const unsigned v = unsigned(s[2] >> 3) << 10 | unsigned(s[1] >> 3) << 5 | unsigned(s[0] >> 3);
                *t++ = uint8_t(v), *t++ = uint8_t(v >> 8);
                break;
            }
            case 24: *t++ = s[0], *t++ = s[1], *t++ = s[2]; break;
            default: *t++ = s[0], *t++ = s[1], *t++ = s[2], *t++ = from == 4 ? s[3] : 0; break;
            }
        }
    }
    return converted_;
}

CLiveOutput::Result CLiveOutput::Deliver(const dib::FrameView& frame)
{
    if (!control_) {
        OpenControl();
        return Result::NotDelivered;
    }
    if (!control_->StillWhole())
        return Result::NotDelivered;
    if (Read32(kLiveActive) == 0 || (!pixels_ && !OpenPixels()))
        return Result::NotDelivered;
    if (Read32(kLiveBytes) != keptBytes_ || Read32(kLiveWidth) != uint32_t(width_) ||
        Read32(kLiveHeight) != uint32_t(height_)) {
        ClearReady();
        return Result::FormatChanged;
    }
    if (frame.Empty() || (frame.bits != 24 && frame.bits != 32) || !pixels_->StillWhole())
        return Result::NotDelivered;
    const int bits = control_->Data()[kLiveBits] | control_->Data()[kLiveBits + 1] << 8;
    if (DibBytes(frame.width, frame.height, bits) == 0)
        return Result::NotDelivered;
    const std::vector<uint8_t>& rows = Converted(frame, bits);
    // Never more than the frame has, nor than the consumer's buffer holds.
    const size_t n = std::min({size_t(keptBytes_), rows.size(), pixels_->Size()});
    std::memcpy(pixels_->Data(), rows.data(), n);
    control_->Data()[kLiveReady] = 1, control_->Data()[kLiveReady + 1] = 0;
    return Result::Delivered;
}

} // namespace flickwell
