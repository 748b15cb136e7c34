// Drawing through one-bit masks: a pattern is painted into a scratch
// picture and copied into the drawing only where a mask is black. The mask
// of the pixels whose force-field value lies in a range, the masked copies
// (whole picture and stretched rectangles), the brightness limits of the
// band effects, and vertical, horizontal and diagonal hatching. Worker
// thread, on pictures private to the running generator.
#pragma once

#include "Dadc.h"
#include "DC.h"
#include "Utils.h"
#include "XformContext.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

// A one-bit mask of width × height (black 0 copies, white 1 keeps), its
// contents undefined until drawn; null, with a line in the log, when it
// cannot be made.
std::unique_ptr<gdi::DC> CreateMonochromeDC(int width, int height);

// The mask turns white over (0, 0, cell × W, cell × H), then black in the
// cell × cell block of every field value v with low <= v <= high. A missing
// mask or field is logged and leaves the mask as it was; a stop ends it
// after the current row.
void SetMaskForRange(gdi::DC* mask, int low, int high, const uint8_t* field, SIZE fieldSize, int cell,
                     const std::atomic<int>* stop = &AbortFlag());

// The destination takes the source's pixels where the mask is black and
// keeps its own where it is white. Both pictures have one size and the mask
// is at least as large; otherwise the mismatch is logged and nothing drawn.
bool TransparentBlit(CDADC* destination, const CDADC* source, const gdi::DC* mask);

// The same for rectangles, each copy stretched: the source rectangle onto
// the destination rectangle where the mask (from its origin, at the
// destination's size) is black.
bool TransparentBlitRect(gdi::DC& destination, gdi::POINT destOrigin, SIZE destSize, const gdi::DC& source,
                         gdi::POINT sourceOrigin, SIZE sourceSize, const gdi::DC& mask);

// Brightness limits for limits.size() bands around the middle v (kept
// within minimum..maximum): the first half rises evenly to 255 v, the
// second from 255 v (1 + 1 / r) towards 255, r the rows of the second half.
void SetBandLimits(std::span<int32_t> limits, double v, double minimum, double maximum);

// Lines `spacing` apart with a solid pen `penWidth` wide over (0, 0, W, H).
// Each looks for a stop after every line.
void DrawVerticalHatch(gdi::DC& dc, SIZE size, int spacing, int penWidth, COLORREF colour,
                       const std::atomic<int>* stop = &AbortFlag());
void DrawHorizontalHatch(gdi::DC& dc, SIZE size, int spacing, int penWidth, COLORREF colour,
                         const std::atomic<int>* stop = &AbortFlag());
// fallingLeft: lines from (x, 0) to (x - H, H) for x = 0, s, ... below
// W + H; else from (x, 0) to (x + H, H) for x = -H, -H + s, ... below W.
void DrawDiagonalHatch(gdi::DC& dc, SIZE size, int spacing, int penWidth, COLORREF colour, bool fallingLeft,
                       const std::atomic<int>* stop = &AbortFlag());
