// Picture helpers the format units share: creating pictures of checked size,
// converting between 1-bit and 24-bit pictures, two-colour reduction,
// black-and-white dithering and the nearest palette colour.
#pragma once

#include "Dib.h"
#include "Imageio.h"

namespace imageio {

// Creates a zero-filled picture after checking the size against
// gIEMaxPixels and the picture memory limits; false when it is refused.
bool IECreatePicture(dib::Dib& bitmap, int width, int height, int bits);

// A 24-bit copy of a 1-, 4-, 8-, 24- or 32-bit picture (palette applied).
bool IECopyTo24(const dib::Dib& source, dib::Dib& target);
// Converts a picture that is neither 24 nor 1 bit to 24 bits in place.
void IEMake24Or1(dib::Dib& bitmap);

// When a 24-bit picture holds at most two distinct colours, makes a 1-bit
// picture of it (bit 0 the darker colour, bit 1 the lighter) and returns the
// two colours; false when it holds more.
bool IEReduceToTwoColors(const dib::Dib& source, dib::Dib& target, TRGB& dark, TRGB& light);
// A black-and-white 1-bit copy of a 24-bit picture by ordered dithering
// (palette black, white).
void IEDitherToBW(const dib::Dib& source, dib::Dib& target);

// Index of the palette colour nearest to `color` (squared distance, first on ties).
int IEFindNearestColor(const TRGB* palette, int count, TRGB color);

// Rounds to the nearest integer, halves to even.
int IERound(double value);

} // namespace imageio
