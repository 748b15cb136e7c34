// The Shift page: every pixel combined, by a draw mode, with the work pixel
// a chosen offset away (or with its most or least different 3x3 neighbour),
// blended in by the brush (strokes) or by the transparency (whole picture).
#pragma once

#include "Pixelpainter.h"

#include <cstdint>

class TShiftCombiner {
public:
    explicit TShiftCombiner(PainterState& state) : s_(state) {}

    // The offset the painters use: dx > 0 to the right, dy > 0 up.
    int32_t ShiftDX = 0, ShiftDY = 0;
    // 0 the offset; 1 the least, 2 the most different neighbour.
    int32_t NeighbourMode = 0;

    // Takes the offset (the neighbour mode follows from it and `highest`),
    // sets the paint colour to the foreground and installs ShiftCombinePixel.
    // The draw mode, its parameter, "Complement" and the bump factor are the
    // state's fields, set by the caller.
    void Install(int32_t dx, int32_t dy, bool highest);

    // The displaced pixel of (x, memory row y) in `base` (24-bit, or 8-bit).
    // With a neighbour mode, the chosen 3x3 neighbour of (x, y) instead.
    const uint8_t* PixelAddress(int32_t x, int32_t y, const uint8_t* base, bool eightBit, bool wrap,
                                int32_t mode) const;

    void ShiftCombinePixel();
    // Every display pixel combined with its displaced work pixel and blended
    // with the transparency; false when stopped (the rows done stay).
    bool ShiftCombineImage();

private:
    PainterState& s_;
};
