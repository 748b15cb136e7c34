// Editing the gradient table: one entry is set to a colour and its
// neighbours blend towards it, the entries below with a linear or quadratic
// fall-off, the entries above always linearly up to entry 255.
#pragma once

#include "Pixelpainter.h"

#include <array>

enum class GradientFall { Linear, Quadratic };

// Blends the table towards entry k (0..255), which keeps its colour.
void InterpolateGradient(std::array<ColorSpec, 256>& palette, int k, GradientFall fall);

// Entry k := the colour (0x00BBGGRR, factor 1), then the blend towards it.
void SetGradientEntry(std::array<ColorSpec, 256>& palette, int k, uint32_t colour, GradientFall fall);
