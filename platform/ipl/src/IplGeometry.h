// Geometric operations of the image-processing library: remapping through
// two coordinate maps and warping a rectangle onto a quadrangle (perspective
// or bilinear). 8u images of 1 or 3 channels; maps are 32f, one channel.
//
// Coordinates are pixel centres in the images' row order (row 0 first in
// memory): a source rectangle of w x h pixels at (x0, y0) has its corners at
// (x0, y0), (x0 + w - 1, y0), (x0 + w - 1, y0 + h - 1), (x0, y0 + h - 1).
// The source's region of interest gives the rectangle (the whole image
// without one); the destination's region limits what is written. A
// destination pixel whose source position falls outside the rectangle (by
// more than half a pixel) keeps its value.
#pragma once

#include "IplCore.h"

// Interpolation: nearest neighbour, linear, cubic; IPL_SMOOTH_EDGE may be
// added, which blends the warped picture's outline into the destination by
// how much of each border pixel it covers.
inline constexpr int IPL_INTER_NN = 0;
inline constexpr int IPL_INTER_LINEAR = 1;
inline constexpr int IPL_INTER_CUBIC = 2;
inline constexpr int IPL_SMOOTH_EDGE = 16;

// The direction of a quadrangle warp: the source rectangle onto the
// quadrangle (the only one the editor uses), or the quadrangle onto the
// destination's rectangle.
inline constexpr int IPL_R_TO_Q = 0;
inline constexpr int IPL_Q_TO_R = 1;

// dst(x, y) := src(xMap(x, y), yMap(x, y)) for every pixel of the
// destination's region; the maps have the destination's size. A map value
// that is not finite leaves its pixel as it is.
void iplRemap(const IplImage* src, const IplImage* xMap, const IplImage* yMap, IplImage* dst, int interpolate);

// The source rectangle onto the quadrangle quad[0..3] of the destination
// (corner k of the rectangle, in the order above, goes to quad[k]). A
// quadrangle that is not convex, or whose corners fall on a line or a point,
// or a rectangle of one row or column, is refused (IPL_StsBadArg) and
// nothing is written.
void iplWarpPerspectiveQ(const IplImage* src, IplImage* dst, const double quad[4][2], int warpFlag,
                         int interpolate);
void iplWarpBilinearQ(const IplImage* src, IplImage* dst, const double quad[4][2], int warpFlag, int interpolate);

// Resizing: the source's region scaled by xDst/xSrc across and yDst/ySrc
// down into the destination's region (what lies past the destination's
// region is not written). Pixel centres keep their places: destination
// column x samples source column (x + 0.5) * xSrc / xDst - 0.5 of the
// region, edge pixels repeated outward. Interpolation: nearest neighbour,
// linear, cubic convolution (a = -0.5), or IPL_INTER_SUPER: each destination
// pixel the mean of the source area it covers (meant for shrinking). Factors
// must be positive (IPL_StsBadArg).
inline constexpr int IPL_INTER_SUPER = 3;
void iplResize(const IplImage* src, IplImage* dst, int xDst, int xSrc, int yDst, int ySrc, int interpolate);

// Rotation by `angle` degrees about the regions' origins, then a shift: destination point d = R(angle) s + shift,
// s and d measured from each region's first pixel. Destination pixels that
// receive no source pixel keep their value; with IPL_SMOOTH_EDGE the
// picture's outline is blended into them by coverage. Rows count upward
// (row 0 is the bottom of a bottom-up picture), so a positive angle turns
// the picture counter-clockwise on the screen.
void iplRotate(const IplImage* src, IplImage* dst, double angle, double xShift, double yShift, int interpolate);
// The shifts that make iplRotate turn about (xCenter, yCenter).
void iplGetRotateShift(double xCenter, double yCenter, double angle, double* xShift, double* yShift);

// Mirroring of the source's region into the destination's region (same
// size; they may be the same image): flipAxis 0 exchanges the top and
// bottom rows, 1 the left and right columns, -1 both.
void iplMirror(const IplImage* src, IplImage* dst, int flipAxis);
