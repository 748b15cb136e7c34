// Writing pixels of 24-bit pictures: spans under a binary raster operation,
// plain rectangle fills, single pixels and block copies. Callers have
// clipped everything to the picture already.
#pragma once

#include "Dib.h"
#include "GdiTypes.h"
#include "Spans.h"

#include <vector>

namespace gdi::paint24 {

// Every pixel of the spans becomes rop2(colour, pixel), channel by channel.
void Spans(dib::Dib& picture, const std::vector<Span>& spans, COLORREF colour, int rop2);

// Every pixel of r becomes the colour.
void Rect(dib::Dib& picture, const RECT& r, COLORREF colour);

COLORREF Get(const dib::Dib& picture, int x, int y);
void Set(dib::Dib& picture, int x, int y, COLORREF colour);

// Destination column or row i (0, 1, ...) of a stretch reads source index
// from[i], or nothing when from[i] < 0.
struct StretchMap {
    int destX0 = 0, destY0 = 0; // first destination pixel; the maps run right and down
    std::vector<int> fromX, fromY;
};

// Copies pixels of `source` into `dest` as the map says. `source` must not
// be `dest` (callers snapshot an overlapping source first).
void Stretch(dib::Dib& dest, const dib::Dib& source, const StretchMap& map);

} // namespace gdi::paint24
