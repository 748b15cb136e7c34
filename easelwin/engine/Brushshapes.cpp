// Brush shape rendering: the six brush types drawn as levels into the stroke
// mask, as segments, circles, rectangles and ellipses, filled or outlined;
// the scratches over a shape, the mask blur and the filling of a dab's box.
#include "Strokeengine.h"

#include <algorithm>
#include <vector>

namespace {

inline int Level(int64_t accumulator) { return int(std::clamp<int64_t>(accumulator >> kCapacityShift, 0, 255)); }

// Bounds are inclusive, so left == right is still one pixel wide. Shrinking a small shape can turn
// its box inside out, and the test drops it: columns 10 to 13 shrunk by 3 on both sides would run
// from 13 to 10.
void FillBox(const SegmentRect& b)
{
    if (b.left <= b.right && b.top <= b.bottom)
        MGL_fillRectCoord(b.left, b.top, b.right, b.bottom);
}

void FillEllipseBox(const SegmentRect& b)
{
    if (b.left <= b.right && b.top <= b.bottom)
        MGL_fillEllipse(MGL_defRect(b.left, b.top, b.right, b.bottom));
}

} // namespace

// Scheme A: nested filled rings from the outside in, ring k at level
// (k * step) >> 22, stopping before a level above 255.
void TStrokeEngine::FalloffRings(int32_t step, int w, int R, const std::function<void(int)>& ring)
{
    // Each ring is a filled shape that overwrites the middle of the one before, so only a thin rim
    // of each level survives. Going outwards instead would leave just the largest ring.
    int64_t st = step;
    int last = R - w + 1;
    // A width of 1 or less fades over the whole radius instead of over the width: R = 4 gives
    // rings 4, 3, 2, 1 at levels 63, 127, 191 and 255.
    if (w <= 1) {
        // Radius 0 is a single full-level ring, not a division by zero.
        st = R > 0 ? int64_t(255) * Capacity / R : int64_t(255) * Capacity;
        last = std::min(1, R);
    }
    int64_t k = 0;
    for (int r = R; r >= last; --r) {
        ++k;
        const int64_t level = (k * st) >> CapacityShift;
        // The area inside the last ring drawn keeps that ring's level. With w = 5, a step worth
        // 100 levels draws 100 and 200, stops at 300, and the middle stays at 200.
        if (level > 255)
            break;
        MGL_setColorCI(int(level));
        ring(r);
    }
}

// Scheme B: a band whose cross-section rises from the outer edge, stays at
// 255 and falls the same way towards the inner edge.
void TStrokeEngine::FalloffBand(int32_t step, int w, const std::function<void(int)>& ring)
{
    // FalloffRings spends one step per ring; doubled, the rise peaks halfway and leaves room for
    // the fall. With w = 4 and a step worth 63.75 levels, rings 4 to 1 get 127, 255, 255 and 127.
    const int64_t inc = 2 * int64_t(step);
    int64_t acc = inc;
    int dir = 1, turn = -1;
    for (int i = w; i >= 1; --i) {
        MGL_setColorCI(Level(acc));
        ring(i);
        if (turn >= 0 && i - 1 <= turn)
            dir = -1;
        acc += inc * dir;
        if (turn < 0 && (acc >> CapacityShift) > 255) {
            acc = int64_t(255) * Capacity;
            turn = w - (i - 1);
        }
    }
}

void TStrokeEngine::HardCircle(int x, int y, bool outlined, int w, int R)
{
    const int yy = MglY(y);
    // Adding w to the inner radius keeps the band w wide for odd widths too: R = 10 and w = 5 give
    // 13 and 8. The disc takes whatever colour is current.
    const int outer = R - w / 2 + w;
    if (outer >= 0)
        MGL_fillEllipseCoord(x, yy, outer, outer);
    // The outline is made by erasing: level 0 wipes the middle, along with anything the mask
    // already held there. A negative inner radius leaves the full disc.
    if (outlined && R - w / 2 >= 0) {
        MGL_setColorCI(0);
        MGL_fillEllipseCoord(x, yy, R - w / 2, R - w / 2);
    }
}

void TStrokeEngine::FalloffCircle(int x, int y, int32_t step, int w, int R)
{
    const int yy = MglY(y);
    FalloffRings(step, w, R, [&](int r) {
        const int radius = w / 2 + r;
        if (radius >= 0)
            MGL_fillEllipseCoord(x, yy, radius, radius);
    });
}

void TStrokeEngine::FalloffRingCircle(int x, int y, int32_t step, int w, int R)
{
    const int yy = MglY(y);
    FalloffBand(step, w, [&](int i) {
        const int radius = R - w / 2 + i;
        if (radius >= 0)
            MGL_fillEllipseCoord(x, yy, radius, radius);
    });
    if (R - w / 2 >= 0) {
        MGL_setColorCI(0);
        MGL_fillEllipseCoord(x, yy, R - w / 2, R - w / 2);
    }
}

void TStrokeEngine::HardRect(int x0, int y0, bool outlined, int w, int x1, int y1)
{
    FillBox(SegmentBounds(x0, y0, x1, y1, MaxY, w / 2));
    if (outlined) {
        MGL_setColorCI(0);
        FillBox(SegmentBounds(x0, y0, x1, y1, MaxY, w / 2 - w));
    }
}

void TStrokeEngine::FalloffRect(int x0, int y0, int32_t step, int w, int R, int x1, int y1)
{
    // The offset turns a ring radius into a growth of the box: r = R grows it by w / 2, and each
    // later ring by one less. For w = 6 that runs from 3 down to -2.
    FalloffRings(step, w, R, [&](int r) { FillBox(SegmentBounds(x0, y0, x1, y1, MaxY, r - (R - w / 2))); });
}

void TStrokeEngine::FalloffRingRect(int x0, int y0, int32_t step, int w, int x1, int y1)
{
    // The hole lies one pixel inside the last ring, so it erases none of the band's rings
    // entirely: w = 5 grows the box by 3 down to -1, then cuts at -2.
    FalloffBand(step, w, [&](int i) { FillBox(SegmentBounds(x0, y0, x1, y1, MaxY, i - w / 2)); });
    MGL_setColorCI(0);
    FillBox(SegmentBounds(x0, y0, x1, y1, MaxY, -(w / 2)));
}

void TStrokeEngine::HardEllipse(int x0, int y0, bool outlined, int w, int x1, int y1)
{
    FillEllipseBox(SegmentBounds(x0, y0, x1, y1, MaxY, w / 2));
    if (outlined) {
        MGL_setColorCI(0);
        FillEllipseBox(SegmentBounds(x0, y0, x1, y1, MaxY, w / 2 - w));
    }
}

void TStrokeEngine::FalloffEllipse(int x0, int y0, int32_t step, int w, int R, int x1, int y1)
{
    FalloffRings(step, w, R,
                 [&](int r) { FillEllipseBox(SegmentBounds(x0, y0, x1, y1, MaxY, r - (R - w / 2))); });
}

void TStrokeEngine::FalloffRingEllipse(int x0, int y0, int32_t step, int w, int x1, int y1)
{
    FalloffBand(step, w, [&](int i) { FillEllipseBox(SegmentBounds(x0, y0, x1, y1, MaxY, i - w / 2)); });
    MGL_setColorCI(0);
    FillEllipseBox(SegmentBounds(x0, y0, x1, y1, MaxY, -(w / 2)));
}

void TStrokeEngine::HardLine(int x0, int y0, int w, int x1, int y1)
{
    Plot.DabDiameter = w;
    Plot.DabRadius = w / 2;
    Plot.Walk(x0, MglY(y0), x1, MglY(y1),
              Plot.RoundDabs ? &TDabPlotter::PlotRoundDabSpaced : &TDabPlotter::PlotSquareDabSpaced);
}

void TStrokeEngine::FalloffLine(int x0, int y0, int32_t step, int w, int x1, int y1)
{
    const TDabPlotter::Plot plot =
        Plot.RoundDabs ? &TDabPlotter::PlotRoundDabSpaced : &TDabPlotter::PlotSquareDabSpaced;
    // Each pass starts from the same spacing count so that the smaller dabs stack on the larger
    // ones. Only the last pass leaves its count for the next segment.
    const int counter = Plot.SpacingCounter;
    // Diameters fall as levels rise: w = 4 with a step worth 64 levels draws 4, 3 and 2 at levels
    // 64, 128 and 192, then stops at 256. A width of 0 still gets one pass of diameter 1.
    for (int64_t k = 1; k <= std::max(w, 1); ++k) {
        const int64_t level = (k * step) >> CapacityShift;
        if (level > 255)
            break;
        MGL_setColorCI(int(level));
        const int d = std::max(int(w - k + 1), 1);
        Plot.DabDiameter = d;
        Plot.DabRadius = d / 2;
        Plot.SpacingCounter = counter;
        Plot.Walk(x0, MglY(y0), x1, MglY(y1), plot);
    }
}

void TStrokeEngine::InvertedBase(int x0, int y0, int w, int x1, int y1)
{
    // The full-width line at level 1 keeps the gaps of a sparse pattern from staying at 0. The
    // counter is put back so that the pattern starts its spacing where the base did. An early
    // return leaves counter and colour alone.
    if (Brush.BlurMask || !Brush.InvertIntensity)
        return;
    const int counter = Plot.SpacingCounter;
    MGL_setColorCI(1);
    HardLine(x0, y0, w, x1, y1);
    Plot.SpacingCounter = counter;
    MGL_setColorCI(255);
}

void TStrokeEngine::SprayLine(int x0, int y0, int points, int thickness, int w, int x1, int y1)
{
    InvertedBase(x0, y0, w, x1, y1);
    // These must follow InvertedBase, whose HardLine overwrites diameter and radius. The diameter
    // is the whole brush width, while the radius is half of one point's thickness. The same holds
    // for the hairs and pattern lines below.
    Plot.DabDiameter = w;
    Plot.DabRadius = thickness / 2;
    Plot.DabCount = points;
    // A ring step below 1 would never shrink the spray: one pass per pixel.
    const int ringStep = std::max(Brush.SprayRingStep, 1);
    for (int d = w; d > 0; d -= ringStep) {
        const int counter = Plot.SpacingCounter;
        Plot.Walk(x0, MglY(y0), x1, MglY(y1), &TDabPlotter::PlotSpray);
        // True exactly when another pass follows, so all passes share one starting count and only
        // the last one's advance is kept. w = 10 with a ring step of 4 makes passes at d = 10, 6
        // and 2.
        if (d - ringStep > 0)
            Plot.SpacingCounter = counter;
        --Plot.DabDiameter;
    }
}

void TStrokeEngine::HairsLine(int x0, int y0, int points, int thickness, int w, int x1, int y1)
{
    InvertedBase(x0, y0, w, x1, y1);
    Plot.DabDiameter = w;
    Plot.DabRadius = thickness / 2;
    Plot.DabCount = points;
    Plot.Walk(x0, MglY(y0), x1, MglY(y1), &TDabPlotter::PlotHairs);
}

void TStrokeEngine::SprayPatternLine(int x0, int y0, int points, int thickness, int w, int x1, int y1)
{
    InvertedBase(x0, y0, w, x1, y1);
    Plot.DabDiameter = w;
    Plot.DabRadius = thickness / 2;
    Plot.DabCount = points;
    Plot.PrepareSprayPattern();
    Plot.Walk(x0, MglY(y0), x1, MglY(y1), &TDabPlotter::PlotSprayPattern);
}

void TStrokeEngine::LinePatternLine(int x0, int y0, int spacing, int thickness, int w, int x1, int y1)
{
    InvertedBase(x0, y0, w, x1, y1);
    Plot.DabDiameter = w;
    // The radius changes role here: half the full width while the pattern is prepared, then half
    // of one line's thickness for plotting. Swapping the two assignments would mix up both sizes.
    Plot.DabRadius = w / 2;
    Plot.PrepareLinePattern(x0, y0, x1, y1, spacing + thickness);
    Plot.DabRadius = thickness / 2;
    Plot.Walk(x0, MglY(y0), x1, MglY(y1), &TDabPlotter::PlotSprayPattern);
}

void TStrokeEngine::AfterShape(int x0, int y0, int x1, int y1)
{
    // Scratches go in before the blur so that they are softened with the shape. The colour is
    // reset afterwards because shapes can leave 0 or a ring level behind, and HardLine draws with
    // whatever is current.
    if (Brush.ScratchKind > 0)
        StampBrushShape(Brush.ScratchKind, x0, y0, x1, y1);
    BlurStrokeMask();
    MGL_setColorCI(255);
}

void TStrokeEngine::DrawLineShape(int type, int x0, int y0, int x1, int y1, int w, int32_t step)
{
    // Each line meets the contour afresh.
    ContourHit = false;
    switch (type) {
    case 1: FalloffLine(x0, y0, step, w, x1, y1); break;
    case 2: HardLine(x0, y0, w, x1, y1); break;
    case 3: SprayLine(x0, y0, Brush.PointCount, Brush.LineThickness, w, x1, y1); break;
    case 4: HairsLine(x0, y0, Brush.PointCount, Brush.LineThickness, w, x1, y1); break;
    case 5: SprayPatternLine(x0, y0, Brush.PointCount, Brush.LineThickness, w, x1, y1); break;
    case 6: LinePatternLine(x0, y0, Brush.LineSpacing, Brush.LineThickness, w, x1, y1); break;
    // An unknown type draws no line, yet the scratches and the blur still run.
    default: break;
    }
    AfterShape(x0, y0, x1, y1);
}

void TStrokeEngine::DrawEllipseShape(int type, int x, int y, bool outlined, int32_t step, int w, int R)
{
    Plot.RoundDabs = true;
    switch (type) {
    case 1:
        if (outlined)
            FalloffRingCircle(x, y, step, w, R);
        else
            FalloffCircle(x, y, step, w, R);
        break;
    // The spray is a line of no length at the centre, its width w + 2 * R spanning the disc and
    // its edge. The + 1 keeps the divisor above 0 for thin pens: R = 20, 10 points and w = 6 give
    // 200 / 4 = 50 points.
    case 3: SprayLine(x, y, R * Brush.PointCount / (w / 2 + 1), Brush.LineThickness, w + 2 * R, x, y); break;
    case 4: HairsLine(x, y, 2 * Brush.PointCount, Brush.LineThickness, w + 2 * R, x, y); break;
    case 5: SprayPatternLine(x, y, 2 * Brush.PointCount, Brush.LineThickness, 2 * R, x, y); break;
    default: HardCircle(x, y, outlined, w, R); break;
    }
    // Types 3 to 5 cover the middle as well, so their hole is cut here; HardCircle and
    // FalloffRingCircle cut their own.
    if (outlined && type >= 3 && type <= 5 && R - w / 2 >= 0) {
        MGL_setColorCI(0);
        MGL_fillEllipseCoord(x, MglY(y), R - w / 2, R - w / 2);
    }
    Plot.RoundDabs = Brush.RoundTip;
    AfterShape(x - R, y + R, x + R, y - R);
}

void TStrokeEngine::DrawRectShape(int type, int x0, int y0, int x1, int y1, bool outlined, int32_t step, int w, int R)
{
    Plot.RoundDabs = false;
    if (type == 1) {
        if (outlined)
            FalloffRingRect(x0, y0, step, w, x1, y1);
        else
            FalloffRect(x0, y0, step, w, R, x1, y1);
    } else if (type == 3 && !outlined) {
        const int cx = x0 + R + 2, cy = y0 + R + 2;
        SprayLine(cx, cy, R * Brush.PointCount / (w / 2 + 1), Brush.LineThickness, w + 2 * R, cx, cy);
    } else {
        HardRect(x0, y0, outlined, w, x1, y1);
    }
    Plot.RoundDabs = Brush.RoundTip;
    AfterShape(x0, y0, x1, y1);
}

void TStrokeEngine::DrawEllipseShapeRect(int type, int x0, int y0, int x1, int y1, bool outlined, int32_t step, int w,
                                         int R)
{
    if (type == 1) {
        if (outlined)
            FalloffRingEllipse(x0, y0, step, w, x1, y1);
        else
            FalloffEllipse(x0, y0, step, w, R, x1, y1);
    } else {
        HardEllipse(x0, y0, outlined, w, x1, y1);
    }
    AfterShape(x0, y0, x1, y1);
}

void TStrokeEngine::BlurStrokeMask()
{
    if (!Brush.BlurMask || !MaskBits)
        return;
    const int k = std::max(Brush.BlurKernel, 1);
    const int anchor = (k - 1) / 2;
    const int r0 = std::max(DabRowFrom, 0), r1 = std::min(DabRowTo, ImageHeight);
    const int c0 = std::max(DabColFrom, 0), c1 = std::min(DabColTo, ImageWidth);
    if (r0 >= r1 || c0 >= c1 || k == 1)
        return;
    // Reading past the edge repeats the border pixel, so every sum has k * k terms and the divisor
    // below also holds at the edges.
    auto at = [&](int row, int col) {
        row = std::clamp(row, 0, MaxY);
        col = std::clamp(col, 0, MaxX);
        return int(MaskBits[size_t(row) * size_t(RowStride8) + size_t(col)]);
    };
    // Horizontal sums over the rows the vertical pass needs, then the box.
    const int rowsFrom = r0 - anchor, rowsTo = r1 - anchor + k - 1;
    const int width = c1 - c0;
    std::vector<int> rows(size_t(rowsTo - rowsFrom) * size_t(width));
    for (int row = rowsFrom; row < rowsTo; ++row)
        for (int col = c0; col < c1; ++col) {
            int sum = 0;
            for (int i = 0; i < k; ++i)
                sum += at(row, col - anchor + i);
            rows[size_t(row - rowsFrom) * size_t(width) + size_t(col - c0)] = sum;
        }
    for (int row = r0; row < r1; ++row) {
        uint8_t* out = MaskBits + size_t(row) * size_t(RowStride8);
        for (int col = c0; col < c1; ++col) {
            int sum = 0;
            for (int i = 0; i < k; ++i)
                sum += rows[size_t(row - anchor + i - rowsFrom) * size_t(width) + size_t(col - c0)];
            // The division truncates: a lone 255 among zeros with k = 3 becomes 255 / 9 = 28.
            out[col] = uint8_t(sum / (k * k));
        }
    }
}

void TStrokeEngine::StampBrushShape(int kind, int x0, int y0, int x1, int y1)
{
    const SegmentRect b = SegmentBounds(x0, y0, x1, y1, MaxY, Brush.PenSize / 2);
    const int W = std::max(DabColTo - DabColFrom, 0), H = std::max(DabRowTo - DabRowFrom, 0);
    // The count is a density per 10000 pixels of the dab box: 20 on a 200 by 100 box gives 40
    // marks. An empty box gives n = 0, so the loops never call rx or ry with a range of 0.
    const int64_t n = int64_t(Brush.ScratchCount) * W * H / 10000;
    const int t = Brush.ScratchThickness;
    Plot.DabDiameter = t;
    Plot.DabRadius = t / 2;
    MGL_setColorCI(0);
    auto rx = [&] { return Random.Mod(W); };
    auto ry = [&] { return Random.Mod(H); };
    auto line = [&](int ax, int ay, int bx, int by, TDabPlotter::Plot plot) { Plot.Walk(ax, ay, bx, by, plot); };
    switch (kind) {
    case 1:
        for (int64_t i = 0; i < n / 2; ++i) {
            const int ax = b.left + rx(), ay = b.top + ry();
            line(ax, ay, b.right - rx(), b.bottom - ry(), &TDabPlotter::PlotRoundDab);
        }
        break;
    case 2:
        for (int64_t i = 0; i < n; ++i) {
            const int ax = b.left + rx(), ay = b.top + ry();
            const int dx = Random.Mod(Brush.PenSize), dy = Random.Mod(Brush.PenSize);
            line(ax, ay, ax + dx, ay + dy, &TDabPlotter::PlotRoundDab);
        }
        break;
    case 3:
        for (int64_t i = 0; i < n; ++i) {
            const int ax = b.left + rx(), ay = b.top + ry();
            MGL_fillEllipseCoord(ax, ay, t, t);
            const int bx = b.right - rx(), by = b.bottom - ry();
            MGL_fillEllipseCoord(bx, by, t, t);
        }
        break;
    case 4:
        if (Brush.ScratchCount > 0) {
            const int every = std::max(200 / Brush.ScratchCount, 1);
            for (int o = 0; o < W; o += every)
                line(b.left + o, b.top, b.left + o, b.bottom, &TDabPlotter::PlotSquareDab);
            for (int o = 0; o < H; o += every)
                line(b.left, b.top + o, b.right, b.top + o, &TDabPlotter::PlotSquareDab);
        }
        break;
    case 5:
        for (int64_t i = 0; i < n; ++i) {
            const int ax = b.left + rx(), ay = b.top + ry();
            // The first square extends right and down from its point, the second left and up: with
            // t = 3, column 10 gives 10 to 12 here and 8 to 10 there.
            MGL_fillRectCoord(ax, ay, ax + t - 1, ay + t - 1);
            const int bx = b.right - rx(), by = b.bottom - ry();
            MGL_fillRectCoord(bx - t + 1, by - t + 1, bx, by);
        }
        break;
    default:
        break;
    }
    MGL_setColorCI(255);
}

void TStrokeEngine::FillDabBox(int colFrom, int y, int level, int w, int y2, int colTo)
{
    MGLDC* previous = MGL_getCurrentDC();
    const SegmentRect b = SegmentBounds(colFrom, y, colTo, y2, MaxY, w / 2);
    // Both bitmaps get the same box, so level and mask agree over it. The colour is set after each
    // switch because it belongs to the current context, and the caller's context is put back at
    // the end.
    for (MGLDC* dc : {LevelDC.get(), MaskDC.get()}) {
        MGL_makeCurrentDC(dc);
        MGL_setColorCI(level);
        FillBox(b);
        MGL_setColorCI(255);
    }
    MGL_makeCurrentDC(previous);
}
