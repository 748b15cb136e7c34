// The mouse cursor in the recorded frames, since a screen copy does not
// contain it: the pointer's own picture at its place, hot spot on the point.
#pragma once

#include "TakeOverlay.h"

namespace flickwell {

// Row of the overlay list: the cursor when the settings capture it.
std::unique_ptr<ITakeOverlay> PrepareCursorOverlay(const RecorderSetup& setup, std::string& error);

} // namespace flickwell
