// The jittered mesh of nodes that Crazy Paving, Cubist and Futurist cut the
// picture with, and reading the original at a node. Worker thread.
#pragma once

#include "DC.h"
#include "XformContext.h"

#include <vector>

// (nx + 1) × (ny + 1) nodes over a W × H original, column by column
// (index = column × (ny + 1) + row). Border nodes lie on 0 and W − 1 or
// H − 1; every inner coordinate is i × size / n + RandomInt(−jitter,
// jitter), x drawn before y. After each column the stage start..end shows
// the share of nodes made with `text`. Empty when the user stopped: a
// mesh left half made draws nothing.
std::vector<gdi::POINT> MakeJitteredMesh(int W, int H, int nx, int ny, int jitter, const XformContext& context,
                                         int stageStart, int stageEnd, const char* text);

// The original's colour at p, with p first brought into the picture: the
// jitter of a flat picture's rows comes from its width, so nodes may lie
// outside it.
COLORREF ColourAtClamped(const gdi::DC& original, gdi::POINT p);
