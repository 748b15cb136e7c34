// The watermark as one of the take's overlays, drawn on the movie's frames.
#pragma once

#include "TakeOverlay.h"

namespace flickwell {

// Row of the overlay list: the watermark when the settings include it; the
// take does not start when its file cannot be read.
std::unique_ptr<ITakeOverlay> PrepareWatermarkOverlay(const RecorderSetup& setup, std::string& error);

} // namespace flickwell
