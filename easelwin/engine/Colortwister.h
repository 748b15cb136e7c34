// The colour twist page's data and its step without a window: the three
// scalings of the typed matrix into the library's integers, the 17 preset
// matrices, the texts the sixteen boxes show for a preset, and the twist
// from the boxes' values.
#pragma once

#include "Ipl.h"

#include <array>
#include <string>
#include <string_view>

// Rows 0..2 make blue, green, red (memory order); columns weight blue,
// green, red and add a constant. Row 3 belongs to a fourth channel.
using TwistMatrix = std::array<double, 16>;

struct TwistScaling {
    std::string_view radio;
    double multiplier;
    int scaleFactor; // the library divides by 2^scaleFactor
};
// Mode 0 "[-1,1]", 1 "(-256,256)", 2 "no scaling".
extern const std::array<TwistScaling, 3> kTwistScalings;

struct TwistPreset {
    std::string_view name;
    TwistMatrix matrix;
    int scaling; // index into kTwistScalings
};
extern const std::array<TwistPreset, 17> kTwistPresets;

// What the boxes show after preset `index`: every box "0" and box 15 "1",
// then the preset's values as the shortest decimal text; index -1 writes
// the identity; any other index only the zeros and box 15.
std::array<std::string, 16> TwistPresetTexts(int index);

// The library's integers: trunc(value * multiplier of the mode), a product
// beyond the 32-bit range held at its end. A mode outside 0..2 counts as 0.
std::array<int, 16> TwistIntegers(const TwistMatrix& values, int mode);
// Builds the twist from the values with the mode's scaling and applies it
// from src into dst.
void ApplyColorTwist(const TwistMatrix& values, int mode, const IplImage* src, IplImage* dst);
