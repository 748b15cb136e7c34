// Alpha compositing of two 8u images of the same kind through an alpha
// image (8u, one channel, 255 = opaque).
#pragma once

#include "IplCore.h"

inline constexpr int IPL_COMPOSITE_OVER = 0;
inline constexpr int IPL_COMPOSITE_PLUS = 5;

// dst := A over B, each pixel weighted by alphaA: A a + B (255 - a), over
// 255 and rounded. B is opaque; with "plus" B's share is what A leaves, so
// both types give the same picture for an opaque B. The images' regions of
// interest correspond position by position (as in every pointwise
// operation). alphaB, alphaDst, premulAlpha and divideMode must be null /
// false: the editor composites onto opaque pictures only.
void iplAlphaComposite(const IplImage* srcA, const IplImage* srcB, IplImage* dst, int compositeType,
                       const IplImage* alphaA, const IplImage* alphaB = nullptr, const IplImage* alphaDst = nullptr,
                       bool premulAlpha = false, bool divideMode = false);
