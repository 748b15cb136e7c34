// The plain values every drawing call speaks in: packed colours, points,
// rectangles, the mode and raster-operation numbers, and the one safe way
// to turn a computed double into a coordinate.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace gdi {

using COLORREF = std::uint32_t; // red in bits 0-7, green 8-15, blue 16-23
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct POINT {
    int x = 0;
    int y = 0;
    bool operator==(const POINT&) const = default;
};

struct SIZE {
    int cx = 0;
    int cy = 0;
    bool operator==(const SIZE&) const = default;
};

// Left and top inclusive, right and bottom exclusive.
struct RECT {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const RECT&) const = default;
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// Pen styles. Any style other than PS_NULL draws solid.
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

// Brush styles.
constexpr int BS_SOLID = 0;
constexpr int BS_NULL = 1;

// Binary raster operations on pen strokes and brush interiors, numbered as
// the programs know them: R2_BLACK = 1 through R2_WHITE = 16.
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Ternary raster operations of the blits, on the source S and the
// destination D. The blits take any operation of S and D alone.
constexpr std::uint32_t SRCCOPY = 0x00CC0020;   // S
constexpr std::uint32_t SRCINVERT = 0x00660046; // S xor D
constexpr std::uint32_t SRCAND = 0x008800C6;    // S and D

// Polygon fill modes.
constexpr int ALTERNATE = 1; // even-odd
constexpr int WINDING = 2;   // non-zero

// Arc directions, as seen on the screen.
constexpr int AD_COUNTERCLOCKWISE = 1;
constexpr int AD_CLOCKWISE = 2;

// Background modes of text: OPAQUE fills the text's cell with the
// background colour first.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Text alignment: which point of the text the reference point names, one
// horizontal and one vertical choice or-ed together.
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;
constexpr unsigned GDI_ERROR = 0xFFFFFFFF;

// Stretch modes. Every mode stretches by plain deletion and repetition of
// rows and columns; the mode is kept because callers set and save it.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// Region kinds: empty, one rectangle, anything else.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// Coordinates are pinned into ±kCoordLimit before drawing, so that every
// product of the rasteriser fits in 64 bits (the same 28-bit device space
// the originals drew in).
constexpr int kCoordLimit = 1 << 27;

constexpr int PinCoord(int v)
{
    return v < -kCoordLimit ? -kCoordLimit : (v > kCoordLimit ? kCoordLimit : v);
}

// A double turned into an int by truncation toward zero, as the programs
// convert; NaN gives 0 and values beyond the int range give its ends, so no
// NaN or infinity ever reaches the conversion itself.
inline int TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

} // namespace gdi
