// The contour: an 8-bit grey image of the picture's edges made by one of
// seven edge detectors, the clipping test that stops brush lines where they
// meet it, and the pass that applies the active page's painter through it.
// Plain C++ over the stroke engine; the contour dialog drives it.
#pragma once

#include "Filter3painter.h"
#include "Strokeengine.h"

#include <array>
#include <cstdint>

// The detectors' captions, by style 1..7 (index style - 1).
inline constexpr const char* kContourStyleNames[7] = {
    "Sobel 3x3 horizontal ",   "Sobel 3x3 vertical ",      "Gauss 3x3  + Laplace 3x3  ",
    "Blur 7x7 + HighPass 5x5", "Median 9x9 + Laplace 5x5 ", "Gauss 5x5 + ContourDiff",
    "Contour 7x7"};

// What the "ContourDiff" detector borrows from the painter while it runs the
// 3x3 filter over the whole picture, by name, so that its own settings can
// be put back exactly whatever the other fields of the engine are.
struct ContourDiffSaved {
    PixelPainter Painter;
    ColorSpec PaintColor;
    PixelCursor Cursor;
    ChannelSpec Channels;
    RestrictBlock Restrict;
    int32_t StrokeX = 0, StrokeY = 0, StrokeLastX = 0, StrokeLastY = 0;
    int32_t DabRowFrom = 0, DabRowTo = 0, DabColFrom = 0, DabColTo = 0;
    int32_t ChangedRowFrom = 0, ChangedRowTo = 0, ChangedColFrom = 0, ChangedColTo = 0;

    static ContourDiffSaved Take(const TStrokeEngine& e);
    void PutBack(TStrokeEngine& e) const;
};

class TContourImage {
public:
    explicit TContourImage(TStrokeEngine& engine);
    ~TContourImage();
    TContourImage(const TContourImage&) = delete;
    TContourImage& operator=(const TContourImage&) = delete;

    // Computes ContourImage from the work picture with detector `style`
    // (1..7) and grey weight `weight`; the display picture is left showing
    // the grey edge image. False without a picture or for another style.
    bool DetectContour(int style, double weight);
    // Every channel of `display` := weight * (B + G + R), saturated.
    static void TwistToGray(IplImage* display, double weight);
    // The brush plotters' test at (x, memory row): true once the line being
    // drawn has met a contour level above the threshold.
    bool ContourBlocks(int x, int row);
    // The contour becomes the stroke mask, when one is ready.
    void ContourToMask();
    // Forgets the contour.
    void ResetContour();
    // The installed painter over the whole picture at the contour's levels
    // (throughContour), or at the levels strokes have left (otherwise).
    // False when stopped by Escape or when there is no contour to go through.
    bool ApplyThroughContour(bool throughContour);
    // "OK" of the dialog: clipping on or off and the blocking level from
    // the tolerance in percent.
    void SetClipping(bool clip, int tolerancePercent);

private:
    void DetectInto(int style, IplImage* result);
    void ContourDifference();

    TStrokeEngine& e_;
    TFilter3Painter filter_;
};
