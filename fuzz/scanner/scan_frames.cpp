// The frames a scanner delivers for one page, with any parameters and any
// bytes: one to three frames, each a 9-byte header (format, depth, pixels
// and bytes per line, data length) followed by its data.
#include "ScanFrames.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<scanner::ScanFrame> frames;
    size_t at = 0;
    while (frames.size() < 3 && size - at >= 9) {
        const uint8_t* h = data + at;
        scanner::ScanFrame f;
        f.params.format = SANE_Frame(h[0] % 5);
        f.params.last_frame = h[0] >= 128;
        static const SANE_Int kDepths[] = {1, 8, 16, 4};
        f.params.depth = kDepths[h[1] % 4];
        f.params.pixels_per_line = SANE_Int(int16_t(h[2] | h[3] << 8));
        f.params.bytes_per_line = SANE_Int(int16_t(h[4] | h[5] << 8));
        const size_t length = std::min<size_t>(size_t(h[6] | h[7] << 8 | (h[8] & 1) << 16), size - at - 9);
        f.params.lines = f.params.bytes_per_line > 0 ? SANE_Int(length / size_t(f.params.bytes_per_line)) : -1;
        f.bytes.assign(h + 9, h + 9 + length);
        at += 9 + length;
        frames.push_back(std::move(f));
    }
    dib::Dib picture;
    std::string error;
    scanner::FramesToPicture(frames, picture, error);
    return 0;
}
