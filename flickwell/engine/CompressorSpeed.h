// How many frames a second a compressor keeps on this computer, measured on
// frames like a take's before the take: the user learns that a choice cannot
// keep the rate asked for while it can still be changed. Runs on the calling
// thread for at most the time it is given.
#pragma once

#include "Compressors.h"
#include "Dib.h"

#include <cstdint>
#include <string>
#include <vector>

namespace flickwell {

struct CompressorSpeed {
    double framesPerSecond = 0; // 0 when the compressor could not be tried
    std::string error;          // why it could not be tried
};

// Compresses a short run of frames made from `sample` (a picture of the
// screen at the take's size and the compressor's depth; a part of it moves
// from frame to frame, as on a busy screen) the way a take does, and answers
// the frames a second the run kept after its first frame. Stops early once
// `budgetMs` has passed: a compressor that slow is measured well enough.
CompressorSpeed MeasureCompressor(uint32_t handler, const std::vector<uint8_t>& state,
                                  const video::CompressSettings& settings, const dib::Dib& sample,
                                  int64_t budgetMs = 3000);

// The warning for a compressor (by its description) that keeps `keeps`
// frames a second of `width` × `height` where `asked` are asked for; empty
// when it keeps up.
std::string CompressorSpeedWarning(const std::string& compressor, int width, int height, double keeps,
                                   double asked);

} // namespace flickwell
