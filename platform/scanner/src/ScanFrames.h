// The frames (passes) of one scanned page turned into a picture, apart from
// the SANE session, so that frames from anywhere can be checked the same way.
// Threads: any thread; it keeps no state between calls.
#pragma once

#include "Dib.h"

#include <sane/sane.h>

#include <cstdint>
#include <string>
#include <vector>

namespace scanner {

struct ScanFrame {
    SANE_Parameters params{};
    std::vector<uint8_t> bytes;
};

// One page from its frames: a grey, line-art or colour frame alone, or the
// red, green and blue frames of a three-pass scanner. Every frame's line
// length is checked against its width and depth before a byte is read.
// False with `error` set when the frames cannot make a picture.
bool FramesToPicture(const std::vector<ScanFrame>& frames, dib::Dib& picture, std::string& error);

} // namespace scanner
