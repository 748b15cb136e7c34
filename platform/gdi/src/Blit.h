// Block transfers between pictures of 24 and 1 bits: nearest-neighbour
// stretching along a map of source rows and columns, the conversion
// between the two depths, and the raster operation of the blit.
#pragma once

#include "Dib.h"
#include "GdiTypes.h"
#include "Region.h"

#include <vector>

namespace gdi::blit {

// Destination column or row i (0, 1, ...) reads source index from[i], or
// nothing when from[i] < 0. Along each axis the read indices move
// monotonically, so the columns that read something form one run.
struct StretchMap {
    int destX0 = 0, destY0 = 0; // first destination pixel; the maps run right and down
    std::vector<int> fromX, fromY;
};

// How source pixels become destination pixels.
struct Op {
    unsigned table = 0xC; // the raster operation (rop::TableOf)
    // A one-bit source in a colour destination: bit 0 gives zeroColour
    // (the destination's text colour), bit 1 oneColour (its background).
    COLORREF zeroColour = 0, oneColour = 0xFFFFFF;
    // A colour source in a one-bit destination: this colour (the source's
    // background) gives 1, every other colour 0.
    COLORREF sourceBk = 0xFFFFFF;
};

// Writes the mapped pixels of `source` into `dest` (both 24 or 1 bits),
// only those within `clip` when one is given. `source` must not be `dest`
// (callers snapshot an overlapping source).
void Stretch(dib::Dib& dest, const dib::Dib& source, const StretchMap& map, const Op& op, const Region* clip);

} // namespace gdi::blit
