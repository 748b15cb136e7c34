// Frames drawn straight onto the screen with exclusive-or, so that drawing
// the same frame a second time takes it away again without a repaint.
#pragma once

#include "XConnection.h"

#include <cstdint>

namespace screen {

// Draws `thickness` nested one-pixel rectangles, the outermost on `r`'s
// edges, over every window, xor-ing the screen with `rgb` (0xRRGGBB).
// Nothing is drawn unless the rectangle is wider and taller than 1 pixel.
void DrawXorFrame(const Connection& c, const Rect& r, int thickness, uint32_t rgb);

} // namespace screen
