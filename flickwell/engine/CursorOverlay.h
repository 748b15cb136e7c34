// The mouse cursor in the recorded frames, since a screen copy does not
// contain it: the pointer's own picture (or the custom cursor) at its place,
// hot spot on the point, with its highlight shape, the growing rings or
// discs of a click, and the click sounds.
#pragma once

#include "TakeOverlay.h"

namespace flickwell {

// Row of the overlay list: the cursor when the settings draw it, or when
// clicks sound.
std::unique_ptr<ITakeOverlay> PrepareCursorOverlay(const RecorderSetup& setup, std::string& error);

// Frames a click figure lasts: a third of a second at `rate` frames a
// second, at least one.
int ClickEffectFrames(double rate);

} // namespace flickwell
