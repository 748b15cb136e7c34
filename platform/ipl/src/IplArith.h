// Per-channel logic and arithmetic on 8u images, region by region, with
// saturation. Source and destination may be the same image.
#pragma once

#include "IplCore.h"

// dst := srcA XOR srcB. A grey srcA combines with one channel of colour
// images when their region's channel of interest names it.
void iplXor(const IplImage* srcA, const IplImage* srcB, IplImage* dst);
// dst := src XOR (value & 255).
void iplXorS(const IplImage* src, IplImage* dst, unsigned int value);
// dst := clamp(src + value, 0, 255).
void iplAddS(const IplImage* src, IplImage* dst, int value);
// dst := clamp(round(src * value / 255), 0, 255); value 255 leaves src as it is.
void iplMultiplySScale(const IplImage* src, IplImage* dst, int value);
