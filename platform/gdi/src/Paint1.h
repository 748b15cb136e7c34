// Writing pixels of one-bit pictures (masks): spans under a binary raster
// operation, rectangle fills and single pixels. A colour becomes the bit of
// the nearest palette entry. Callers have clipped everything already.
#pragma once

#include "Dib.h"
#include "GdiTypes.h"
#include "Spans.h"

#include <vector>

namespace gdi::paint1 {

// The palette index (0 or 1) nearest to the colour; a tie gives 0.
int BitOf(const dib::Dib& picture, COLORREF colour);
// The colour of palette entry `bit`.
COLORREF ColourOf(const dib::Dib& picture, int bit);

// Every pixel of the spans becomes rop2(bit, pixel).
void Spans(dib::Dib& picture, const std::vector<Span>& spans, int bit, int rop2);

// Every pixel of r becomes the bit.
void Rect(dib::Dib& picture, const RECT& r, int bit);

int Get(const dib::Dib& picture, int x, int y);
void Set(dib::Dib& picture, int x, int y, int bit);

// Pixel x of a row: bit 7 of the first byte is the leftmost pixel.
inline int BitAt(const uint8_t* row, int x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

inline void SetBitAt(uint8_t* row, int x, int bit)
{
    const uint8_t mask = uint8_t(0x80 >> (x & 7));
    row[x >> 3] = uint8_t(bit ? row[x >> 3] | mask : row[x >> 3] & ~mask);
}

} // namespace gdi::paint1
