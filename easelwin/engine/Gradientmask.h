// Gradient geometry of the strokes: the "Linear Gradient" shape, which fills
// the stroke mask with levels rising from 0 at the drag's start to 255 at its
// end, across the whole picture, so that the page's painter fades in along
// the drag; the default table of the gradient colour sources; the 3x3
// neighbour pick of the Shift page and the luminance centroid that steers
// automatic brushing.
#pragma once

#include "Pixelpainter.h"

#include <array>

// Draws the gradient of the drag `rec` (LineGeometry of anchor and end, in
// view coordinates: y from the top) into the current drawing context, a
// mask of width x height: one line of one level per pixel step, from the
// anchor's line (level 0) towards the end; the part behind the anchor is
// left as it is and from the end line on the level stays 255. False, and
// nothing drawn, when the drag is shorter than a tenth of a pixel.
bool DrawLinearGradient(const LineRecord& rec, int width, int height);

// The gradient table the program starts with (and the gradient dialog's
// "Default" restores): red at entry 0 through green at 127 to purple at 255.
void SetDefaultGradient(std::array<ColorSpec, 256>& palette);

// The 3x3 neighbours of (x, memory row y) as byte offsets from the buffer's
// start, in the order top-left, top, top-right, left, centre, right,
// bottom-left, bottom, bottom-right ("top" is the next memory row, y + 1).
// At the edges the neighbours wrap round the picture, or repeat the edge.
// For the 8-bit buffers (one byte a pixel) or the 24-bit ones (three).
using NeighbourTable = std::array<int32_t, 9>;
NeighbourTable NeighbourOffsets(const PainterState& s, int32_t x, int32_t y, bool wrap, bool eightBit);

// The neighbour (0..8) of (x, y) whose value differs least (mode 1) or most
// (any other mode) from the centre's: the stroke mask's byte, or the work
// pixel's three bytes summed. The first wins a tie; with no difference at
// all the most different is the centre (4) and the least different 0.
int PickNeighbour(const PainterState& s, int32_t x, int32_t y, bool wrap, int mode, bool mask8);

// The luminance-difference centroid of the work picture around (x, memory
// row y) within `radius`, as offsets from (x, y); (0, 0) on a uniform area.
void WeightedCentroid(const PainterState& s, int32_t x, int32_t y, int32_t radius, double& colOffset,
                      double& rowOffset);
