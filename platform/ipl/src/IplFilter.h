// Neighbourhood filters and morphology on 8u images (1 or 3 channels, each
// channel on its own).
//
// A filter of nCols x nRows cells puts cell (anchorX, anchorY) over each
// output pixel; cell row 0 is the top of the picture as seen (for the
// document's bottom-left images: the highest image row of the window).
// Neighbours beyond the source image come from its border modes
// (iplSetBorderMode); inside the image they are the real pixels, also
// outside the region of interest. Source and destination may be the same
// image. A window without cells, wider or taller than 255 cells, or with
// its anchor outside, does nothing and sets IPL_StsBadArg.
#pragma once

#include "IplCore.h"

// Mean of the window, rounded to nearest.
void iplBlur(const IplImage* src, IplImage* dst, int nCols, int nRows, int anchorX, int anchorY);
// The middle of the window's sorted values: element n / 2 of the n sorted
// values (the upper one of the two middles when n is even).
void iplMedianFilter(const IplImage* src, IplImage* dst, int nCols, int nRows, int anchorX, int anchorY);
void iplMaxFilter(const IplImage* src, IplImage* dst, int nCols, int nRows, int anchorX, int anchorY);
void iplMinFilter(const IplImage* src, IplImage* dst, int nCols, int nRows, int anchorX, int anchorY);

// Morphology with the 3x3 square, `nIterations` times (0 copies the source;
// counts below 0 or above 127 are refused). Each pass sees the previous one's result as
// a whole picture with the source's border modes, so a region of interest
// gets what the same operation on the whole picture gives there.
// Erode: minimum; dilate: maximum; open: erode then dilate; close: dilate
// then erode.
void iplErode(const IplImage* src, IplImage* dst, int nIterations);
void iplDilate(const IplImage* src, IplImage* dst, int nIterations);
void iplOpen(const IplImage* src, IplImage* dst, int nIterations);
void iplClose(const IplImage* src, IplImage* dst, int nIterations);
