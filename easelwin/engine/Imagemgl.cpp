/*
 * Draws brush strokes point by point: a line walk hands each point to a plot operation, which may
 * refuse it for the contour or the spacing before it draws pixels, dabs, hairs or a burst of
 * random dabs. Spray and line patterns are recorded once into shared arrays and then stamped at
 * accepted points, so a Prepare call has to come before PlotSprayPattern. A new pattern is
 * recorded only after PatternCount is back at zero.
 */
#include "Imagemgl.h"

#include <algorithm>
#include <cstdlib>

// View y runs against memory rows, so the larger y gives the top: with maxY 99, y from 10 to 30
// and r 2, the rows are 67 to 91. Nothing is clipped, so a side can be negative.
SegmentRect SegmentBounds(int x0, int y0, int x1, int y1, int maxY, int r)
{
    SegmentRect b;
    b.left = std::min(x0, x1) - r;
    b.top = maxY - std::max(y0, y1) - r;
    b.right = std::max(x0, x1) + r;
    b.bottom = maxY - std::min(y0, y1) + r;
    return b;
}

// After a plot the counter restarts at 2: with Step 3 it goes 2, 3, 4, so two points are refused
// and the third is plotted. Step 1 then plots every point.
bool TDabPlotter::Spaced()
{
    if (S.Brush.Step >= SpacingCounter) {
        ++SpacingCounter;
        return false;
    }
    SpacingCounter = 2;
    return true;
}

bool TDabPlotter::Accept(int x, int y)
{
    // A blocked point leaves the spacing counter alone and sets a flag that nothing here clears.
    if (ContourBlocks && ContourBlocks(x, y)) {
        ContourStopped = true;
        return false;
    }
    return Spaced();
}

void TDabPlotter::PlotPixelFast(int x, int y) { MGL_pixelCoordFast(x, y); }
void TDabPlotter::PlotPixel(int x, int y) { MGL_pixelCoord(x, y); }

void TDabPlotter::PlotRoundDab(int x, int y)
{
    if (DabRadius <= 0)
        MGL_pixelCoord(x, y);
    else
        MGL_fillEllipseCoord(x, y, DabRadius, DabRadius);
}

void TDabPlotter::PlotSquareDab(int x, int y)
{
    if (DabRadius <= 0)
        MGL_pixelCoord(x, y);
    else
        MGL_fillRectCoord(x - DabRadius, y - DabRadius, x + DabRadius, y + DabRadius);
}

void TDabPlotter::PlotRoundDabSpaced(int x, int y)
{
    if (Accept(x, y))
        PlotRoundDab(x, y);
}

void TDabPlotter::PlotSquareDabSpaced(int x, int y)
{
    if (Accept(x, y))
        PlotSquareDab(x, y);
}

std::array<int, 2> TDabPlotter::RandomOffset()
{
    const int d = DabDiameter, c = d / 2;
    for (;;) {
        const int u = S.Random.Mod(d), v = S.Random.Mod(d);
        const int du = c - u, dv = c - v;
        // Offsets outside the disc are drawn again: with c 2, (1, 1) gives 2 against 4 and passes,
        // (2, 1) gives 5 and does not.
        if (!RoundDabs || c * c >= du * du + dv * dv)
            return {du, dv};
    }
}

// Callers check IntensityVary > 0 first, so Mod is not asked for a range of zero.
int TDabPlotter::VariedLevel() { return 255 - S.Random.Mod(S.Brush.IntensityVary); }

void TDabPlotter::Dab(int x, int y) { PlotRoundDab(x, y); }

void TDabPlotter::PlotSpray(int x, int y)
{
    if (!Accept(x, y))
        return;
    for (int i = 0; i < DabCount; ++i) {
        const auto o = RandomOffset();
        if (S.Brush.IntensityVary > 0)
            MGL_setColorCI(VariedLevel());
        Dab(x + o[0], y + o[1]);
    }
}

void TDabPlotter::PlotHairs(int x, int y)
{
    if (!Accept(x, y))
        return;
    for (int i = 0; i < DabCount; ++i) {
        const auto o = RandomOffset();
        if (S.Brush.IntensityVary > 0)
            MGL_setColorCI(VariedLevel());
        const int16_t ax = int16_t(x + o[0]), ay = int16_t(y + o[1]);
        const int16_t bx = int16_t(x - o[0]), by = int16_t(y - o[1]);
        // The points of a hair skip Accept: spacing applies to the centres, and the hair itself
        // stays unbroken.
        MGL_lineEngine(MGL_TOFIX(ax), MGL_TOFIX(ay), MGL_TOFIX(bx), MGL_TOFIX(by), [this](int px, int py) {
            if (DabRadius > 0)
                PlotRoundDab(px, py);
            else
                PlotPixel(px, py);
        });
    }
}

void TDabPlotter::PrepareSprayPattern()
{
    if (PatternCount != 0)
        return;
    const int n = std::min(DabCount, kPatternSize);
    for (int i = 0; i < n; ++i) {
        const auto o = RandomOffset();
        PatternOffsets[size_t(i)] = o;
        PatternLevels[size_t(i)] = S.Brush.IntensityVary > 0 ? VariedLevel() : 255;
        ++PatternCount;
    }
}

void TDabPlotter::PlotSprayPattern(int x, int y)
{
    if (!Accept(x, y))
        return;
    const bool levels = S.Brush.IntensityVary > 0 || S.Brush.FalloffPercent > 0;
    for (int i = 0; i < PatternCount; ++i) {
        if (levels)
            MGL_setColorCI(PatternLevels[size_t(i)]);
        Dab(x + PatternOffsets[size_t(i)][0], y + PatternOffsets[size_t(i)][1]);
    }
}

void TDabPlotter::RecordLinePattern(int x, int y)
{
    if (PatternWalked >= DabDiameter / 2)
        return;
    // PatternSinceLast starts at PatternBetween, so the first point is recorded at once; with 3,
    // points 3 and 6 come next.
    if (PatternSinceLast < PatternBetween) {
        ++PatternSinceLast;
    } else if (PatternCount + 2 <= kPatternSize) {
        int level = 255;
        if (S.Brush.IntensityVary > 0)
            level = VariedLevel();
        // Falloff replaces the random level and drops once per recorded pair, not once per point.
        if (S.Brush.FalloffPercent > 0)
            level = int(std::clamp<int64_t>(PatternLevel >> PainterState::CapacityShift, 0, 255));
        PatternOffsets[size_t(PatternCount)] = {x, y};
        PatternLevels[size_t(PatternCount)] = level;
        PatternOffsets[size_t(PatternCount) + 1] = {-x, -y};
        PatternLevels[size_t(PatternCount) + 1] = level;
        PatternCount += 2;
        PatternSinceLast = 1;
        PatternLevel -= S.Brush.FalloffStep;
    }
    ++PatternWalked;
}

void TDabPlotter::PrepareLinePattern(int x0, int y0, int x1, int y1, int between)
{
    if (PatternCount != 0)
        return;
    PatternBetween = between;
    PatternSinceLast = PatternBetween;
    PatternWalked = 0;
    PatternLevel = int64_t(PainterState::Capacity) * 255;
    // Across the stroke: the segment's direction turned by a right angle.
    int h = y0 - y1, l = x0 - x1;
    if (h < 0) {
        h = -h;
        l = -l;
    }
    const int w = DabDiameter;
    // A short segment is stretched so that the walk reaches the DabDiameter / 2 points the
    // recorder takes: with w 20, (3, 1) becomes (60, 20).
    if (std::abs(h) < w && std::abs(l) < w) {
        h *= w;
        l *= w;
    }
    Walk(0, 0, h, l, &TDabPlotter::RecordLinePattern);
}

void TDabPlotter::PlotRecordPath(int x, int y)
{
    if (Spaced() && PathPointClosure)
        PathPointClosure(x, y);
}

void TDabPlotter::PlotRuleStep(int x, int y)
{
    if (Spaced() && RulePointClosure)
        RulePointClosure(x, y);
}
