// Plot operations that the drawing-context library's line engine calls for
// every point of a segment: single pixels, round and square dabs, dabs at the
// brush's spacing, sprays, hairs, the spray and line patterns, and the spacing
// wrappers that hand points on to the stroke-rule and ornament steps. They
// draw into whichever context is current, in its current colour.
#pragma once

#include "Mgl.h"
#include "Pixelpainter.h"

#include <array>
#include <cstdint>
#include <functional>

// Left, top, right, bottom in memory rows (top is the smaller row).
struct SegmentRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// The box of the segment (x0, y0) - (x1, y1) given in view coordinates, in
// memory rows of a picture whose last row is maxY, grown by r on every side.
SegmentRect SegmentBounds(int x0, int y0, int x1, int y1, int maxY, int r);

class TDabPlotter {
public:
    using Plot = void (TDabPlotter::*)(int x, int y);
    static constexpr int kPatternSize = 100;

    explicit TDabPlotter(PainterState& owner) : S(owner) {}

    // Unit state; callers set what they need before walking a segment.
    int DabDiameter = 0;
    int DabRadius = 0;
    int SpacingCounter = 0;
    int DabCount = 0;
    bool RoundDabs = true;
    bool ContourStopped = false;
    std::array<std::array<int, 2>, kPatternSize> PatternOffsets{};
    std::array<int, kPatternSize> PatternLevels{};
    int PatternCount = 0;
    // Line-pattern recorder.
    int PatternWalked = 0, PatternSinceLast = 0, PatternBetween = 0;
    int64_t PatternLevel = 0;
    std::function<void(int, int)> RulePointClosure;
    std::function<void(int, int)> PathPointClosure;
    // Contour test (set while a contour is on): true refuses the point.
    std::function<bool(int, int)> ContourBlocks;

    // Walks the segment, in memory rows, with one plot operation.
    void Walk(int x0, int y0, int x1, int y1, Plot plot)
    {
        MGL_lineEngine(MGL_TOFIX(x0), MGL_TOFIX(y0), MGL_TOFIX(x1), MGL_TOFIX(y1),
                       [this, plot](int x, int y) { (this->*plot)(x, y); });
    }

    void PlotPixelFast(int x, int y);
    void PlotPixel(int x, int y);
    void PlotRoundDab(int x, int y);
    void PlotSquareDab(int x, int y);
    void PlotRoundDabSpaced(int x, int y);
    void PlotSquareDabSpaced(int x, int y);
    void PlotSpray(int x, int y);
    void PlotHairs(int x, int y);
    void PlotSprayPattern(int x, int y);
    void RecordLinePattern(int x, int y);
    void PlotRecordPath(int x, int y);
    void PlotRuleStep(int x, int y);

    void PrepareSprayPattern();
    // Records the line pattern across the segment (x0, y0) - (x1, y1), pairs
    // every `between` points, when none is recorded yet; the first segment's
    // stays for the whole stroke.
    void PrepareLinePattern(int x0, int y0, int x1, int y1, int between);
    // A random offset within DabDiameter (the disc when RoundDabs).
    std::array<int, 2> RandomOffset();

private:
    // Contour and spacing test shared by the spaced plotters: true plots.
    bool Accept(int x, int y);
    bool Spaced();
    void Dab(int x, int y);
    int VariedLevel();

    PainterState& S;
};
