// The colour twist: every pixel of a 3-channel 8u image through an integer
// 4x4 matrix with a power-of-two scale.
#pragma once

#include "IplCore.h"

#include <array>

struct IplColorTwist {
    std::array<int, 16> data{}; // row r, column c at 4r + c
    int scalingValue = 0;       // the sums are divided by 2^scalingValue
};
using IplColorTwistPtr = std::unique_ptr<IplColorTwist>;

// Null (IPL_StsBadArg) when scalingValue is outside 0..62.
IplColorTwistPtr iplCreateColorTwist(const int data[16], int scalingValue);
// For channel i (0..2, memory order B, G, R) of every pixel in the regions:
//   out_i = clamp(round((m[i][0]*b + m[i][1]*g + m[i][2]*r + m[i][3]) / 2^s), 0, 255)
// accumulated in 64 bits (half rounds up). The fourth row belongs to a fourth
// channel these images do not have. Both images 8u with 3 channels; the
// channel of interest is not used. `offset` is kept for the callers' form and
// must be 0. Source and destination may be the same image.
void iplApplyColorTwist(const IplImage* src, IplImage* dst, const IplColorTwist* twist, int offset);
void iplDeleteColorTwist(IplColorTwistPtr& twist);
