// Writing pixels of 24-bit pictures: spans under a binary raster operation,
// plain rectangle fills and single pixels. Callers have clipped everything
// to the picture already.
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

} // namespace gdi::paint24
