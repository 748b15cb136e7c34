// Gradient geometry of the strokes: the "Linear Gradient" shape, which fills
// the stroke mask with levels rising from 0 at the drag's start to 255 at its
// end, across the whole picture, so that the page's painter fades in along
// the drag; and the default table of the gradient colour sources.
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
