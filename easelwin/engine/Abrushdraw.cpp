/*
 * Repeats one brush gesture at each point of a grid over the picture. RunAutoBrush turns the drag
 * left in the stroke engine into a vector, chooses a generator and calls it for each grid point.
 * The generator sets stroke ends, size and pick point and hands over to AutoBrushDab, which draws
 * directly or calls the engine's DabPainter. All of them work on the stroke engine's shared
 * coordinates and brush, so the run puts the brush sizes back after each point.
 */
#include "Abrushdraw.h"

#include "Gradientmask.h"
#include "Imagenoise.h"

#include <algorithm>
#include <cmath>

namespace {

// Cuts towards zero, so -2.7 becomes -2. The clamp comes first because casting a double outside
// the int range is undefined.
int32_t Trunc(double v)
{
    return int32_t(std::clamp(v, -1.0e9, 1.0e9));
}

} // namespace

TAutoBrushEngine::TAutoBrushEngine(TStrokeEngine& engine, TRetouchEngine& retouch) : e_(engine), retouch_(retouch) {}

// ---------------------------------------------------------------- grid

void TAutoBrushEngine::DrawGrid(int32_t g)
{
    // The lines are g + 1 pixels apart, so a g of -1 would give a step of 0 and loops that never
    // end.
    if (!e_.HasDocument() || g < 0)
        return;
    dib::Dib& d = *e_.DisplayBitmap;
    // View y counts from the top while the bitmap's rows count from the bottom, hence MaxY -
    // viewY.
    auto flip = [&](int x, int viewY) {
        uint8_t* p = d.Row(e_.MaxY - viewY) + size_t(x) * 3;
        p[0] ^= 0xFF, p[1] ^= 0xFF, p[2] ^= 0xFF;
    };
    // Each line on its own, as XOR lines are drawn: crossings flip twice.
    for (int y = 0; y < e_.ImageHeight; y += g + 1)
        for (int x = 0; x < e_.ImageWidth; ++x)
            flip(x, y);
    for (int x = 0; x < e_.ImageWidth; x += g + 1)
        for (int y = 0; y < e_.ImageHeight; ++y)
            flip(x, y);
    if (e_.OnRefreshView)
        e_.OnRefreshView();
}

void TAutoBrushEngine::ShowGrid(int32_t g)
{
    // The old grid has to go while GridCell still holds its spacing; XOR with another spacing
    // would leave both sets of lines in the picture.
    if (GridShown)
        HideGrid();
    GridCell = std::clamp(g, kMinGrid, kMaxGrid);
    DrawGrid(GridCell);
    GridShown = e_.HasDocument();
}

void TAutoBrushEngine::HideGrid()
{
    if (GridShown)
        DrawGrid(GridCell);
    GridShown = false;
}

void TAutoBrushEngine::ResizeGrid(int32_t g)
{
    if (GridShown) {
        // Erase with the old cell, change it, then draw with the new one; this order keeps the XOR
        // pairs matched.
        DrawGrid(GridCell);
        GridCell = std::clamp(g, kMinGrid, kMaxGrid);
        DrawGrid(GridCell);
    } else {
        GridCell = std::clamp(g, kMinGrid, kMaxGrid);
    }
}

int32_t TAutoBrushEngine::DragShapeSize(int32_t style, int32_t dx, int32_t dy)
{
    dx = std::abs(dx), dy = std::abs(dy);
    // A drag of (30, -12) gives a circle size of 30 and a rectangle size of 12 / 2 = 6. A drag of
    // (1, 1) gives 0 for a rectangle, which the last line raises to 1.
    const int32_t size = style == 1 ? std::max(dx, dy) : std::min(dx, dy) / 2;
    return std::max(size, 1);
}

// ---------------------------------------------------------------- run

bool TAutoBrushEngine::RunAutoBrush(const AutoBrushSettings& in, bool directRequested)
{
    // Comes before RestoreImage: the XOR lines can only be removed while they are still in the
    // display picture.
    HideGrid();
    if (!e_.HasDocument())
        return false;
    DragDX = double(e_.StrokeLastX) - e_.StrokeX;
    DragDY = double(e_.StrokeLastY) - e_.StrokeY;
    // A drag without length would make StepCount 0, and the forced direction divides by it.
    // Leaving here also avoids an undo step for a run that draws nothing.
    if (std::abs(Trunc(DragDX)) + std::abs(Trunc(DragDY)) == 0)
        return false;
    PickJittered = in.PickJittered;
    DrawOverPrevious = in.DrawOverPrevious;
    e_.RestoreImage();
    if (e_.OnPushUndo)
        e_.OnPushUndo();
    if (e_.OnRefreshView)
        e_.OnRefreshView();

    retouchKind_ = retouch_.RetouchKindNow;
    AutoStrokeStyle = std::clamp(in.StrokeStyle, 0, 2);
    AutoLineStyle = std::clamp(in.LineStyle, 0, 2);
    const BrushSpec& b = e_.Brush;
    // Direct drawing skips DabPainter, so one setting that needs more than the plain pattern rules
    // it out: a Chalk of 1, for example, sends every dab through the painter.
    DirectDraw = directRequested && retouchKind_ == RetouchSpread && b.PlainBrush && b.Chalk == 0 &&
                 e_.Channels.PixelVary == 0 && b.ScratchKind == 0 && b.FalloffPercent == 0 &&
                 e_.Channels.Mutation == 0 && b.IntensityVary == 0 && DrawOverPrevious;
    if (retouchKind_ == RetouchPush)
        e_.DabPainter = PixelPainter::Of<&TAutoBrushEngine::AutoPushDab>(this);
    else if (retouchKind_ == RetouchSmudge)
        e_.DabPainter = PixelPainter::Of<&TAutoBrushEngine::AutoSmudgeDab>(this);
    AutoJitter = std::clamp(in.Jitter, 0, kMaxJitter);
    AutoJitterRepeat = std::clamp(in.JitterRepeat, 0, 20);
    JitterRule = std::clamp(in.JitterRule, 0, 2);
    const int32_t penSize = e_.Brush.PenSize, shapeSize = e_.ShapeSize, falloffStep = e_.Brush.FalloffStep;
    e_.Plot.PatternCount = 0;
    HalfPen = std::max(penSize, 1) * 0.5;
    // Contour tracking moves half a pen at a time. A drag of (30, 40) is 50 long, so a pen of 10
    // gives 50 / 5 = 10 steps. HalfPen is at least 0.5, so the division is always defined.
    StepCount = std::sqrt(DragDX * DragDX + DragDY * DragDY) / HalfPen;
    Curvature = std::clamp(in.Curvature, 0.01, 1.0);
    MGLDC* previous = MGL_makeCurrentDC(DirectDraw ? e_.DisplayDC.get() : e_.MaskDC.get());

    ForcedDirX = ForcedDirY = 0;
    if (AutoStrokeStyle == 1) {
        AutoGenerator = &TAutoBrushEngine::AutoCircles;
    } else if (AutoStrokeStyle == 2) {
        AutoGenerator = &TAutoBrushEngine::AutoRectangles;
    } else if (JitterRule == 0) {
        AutoGenerator = &TAutoBrushEngine::AutoDirectedStrokes;
    } else {
        AutoGenerator = &TAutoBrushEngine::AutoContourTracking;
        if (JitterRule == 2) {
            // The drag divided by the number of steps: (30, 40) over 10 steps gives (3, 4). With
            // free tracking both stay 0, which TrackFrom reads as no direction yet.
            ForcedDirX = DragDX / StepCount;
            ForcedDirY = DragDY / StepCount;
        }
    }
    if (in.ClearImage) {
        const uint32_t c = e_.BackColor.Color;
        e_.DisplayBitmap->Fill(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    }

    DabsLaid = 0;
    bool stopped = false;
    for (int32_t row = 0; row < e_.ImageHeight && !stopped; row += GridCell + 1) {
        // Asked once per grid row, before the row is drawn; true means stop.
        if (e_.Progress && e_.Progress(row, e_.ImageHeight)) {
            stopped = true;
            break;
        }
        for (int32_t col = 0; col < e_.ImageWidth; col += GridCell + 1) {
            e_.StrokeX = PickX = col;
            e_.StrokeY = PickY = row;
            (this->*AutoGenerator)();
            if (in.Watch && e_.OnRefreshView)
                e_.OnRefreshView();
            // The generators change these in place. Without the reset, size variation would build
            // up from point to point, and circles and rectangles would leave the pen at 1.
            e_.Brush.PenSize = penSize;
            e_.ShapeSize = shapeSize;
            e_.Brush.FalloffStep = falloffStep;
        }
    }
    // Must come before the early return, so that a stopped run also gives the previous device
    // context back.
    MGL_makeCurrentDC(previous);
    if (stopped)
        return false;
    if (e_.Progress)
        e_.Progress(100, 100);
    // With UpdateOnDemand the run still returns true, but the drawing stays uncommitted and
    // Modified untouched.
    if (!in.UpdateOnDemand) {
        e_.Modified = true;
        e_.CommitImage();
    }
    return true;
}

// ---------------------------------------------------------------- generators

void TAutoBrushEngine::VarySize(int32_t& size)
{
    const double v = e_.Brush.SizeVary;
    if (v <= 0)
        return;
    // Size 10 with a variation of 0.5 gives m = 10; a remainder of 3 then makes the new size 5 - 3
    // + 10 = 12, and a remainder of 8 makes it 7.
    const int32_t m = Trunc(size * v * 2);
    const int32_t r = e_.Random.Mod(m);
    size = Trunc(size * v - r + size);
    if (e_.Brush.FalloffSizeAdjust && !e_.Brush.PlainBrush)
        e_.Brush.FalloffStep = PainterState::FallOff(size, e_.Brush.FalloffPercent);
}

int32_t TAutoBrushEngine::JitterOffset()
{
    // With a jitter of 5, a remainder of 0 gives 5 and one of 9 gives -4. Callers handle a jitter
    // of 0 on their own, so the divisor is at least 2 here.
    return AutoJitter - e_.Random.Mod(2 * AutoJitter);
}

void TAutoBrushEngine::PickWork(int32_t x, int32_t y)
{
    // Jitter and stroke ends can lie outside the picture; clamping picks the nearest border pixel
    // instead of reading past the buffer.
    x = std::clamp(x, 0, e_.MaxX);
    y = std::clamp(y, 0, e_.MaxY);
    const uint8_t* p = e_.WorkBits + size_t(e_.MaxY - y) * size_t(e_.RowStride24) + size_t(x) * 3;
    ColorSpec c;
    c.Bgr = {p[0], p[1], p[2], 0};
    e_.PaintColor = PainterState::SetColourRecordBgr(c);
}

void TAutoBrushEngine::PickLeftEnd()
{
    // The pick point is the left end whichever way the stroke runs: from x = 50 to x = 20 it is
    // the end at 20. With equal x it is the start.
    const bool endFirst = e_.StrokeLastX < e_.StrokeX;
    PickX = endFirst ? e_.StrokeLastX : e_.StrokeX;
    PickY = endFirst ? e_.StrokeLastY : e_.StrokeY;
}

void TAutoBrushEngine::ApplyJitter(int32_t fx, int32_t fy)
{
    // Style 0 moves the ends in opposite directions and keeps the middle: (10, 10) to (20, 20)
    // with offset (3, -2) becomes (7, 12) to (23, 18). Style 1 moves the start alone, the default
    // the end alone.
    switch (AutoLineStyle) {
    case 0:
        e_.StrokeX -= fx, e_.StrokeY -= fy;
        e_.StrokeLastX += fx, e_.StrokeLastY += fy;
        break;
    case 1: e_.StrokeX += fx, e_.StrokeY += fy; break;
    default: e_.StrokeLastX += fx, e_.StrokeLastY += fy; break;
    }
}

void TAutoBrushEngine::AutoDirectedStrokes()
{
    VarySize(e_.Brush.PenSize);
    e_.StrokeLastX = Trunc(e_.StrokeX + DragDX);
    e_.StrokeLastY = Trunc(e_.StrokeY + DragDY);
    e_.DrawShapeKind = 1;
    PickLeftEnd();
    PickWork(PickX, PickY);
    if (AutoJitter == 0) {
        AutoBrushDab();
        return;
    }
    // The bound is inclusive, so a repeat of 0 still lays one dab and 3 lays four. ApplyJitter
    // changes the ends in place, so each offset adds to those before it.
    for (int32_t i = 0; i <= AutoJitterRepeat; ++i) {
        const int32_t fx = JitterOffset();
        const int32_t fy = JitterOffset();
        ApplyJitter(fx, fy);
        PickLeftEnd();
        AutoBrushDab();
    }
}

void TAutoBrushEngine::ShapeDabs()
{
    if (AutoJitter == 0) {
        AutoBrushDab();
        return;
    }
    for (int32_t i = 0; i <= AutoJitterRepeat; ++i) {
        const int32_t fx = JitterOffset();
        const int32_t fy = JitterOffset();
        // Both corners and the pick point shift together: the shape keeps its size, and a circle,
        // which is drawn around the pick point, moves too.
        e_.StrokeX += fx, e_.StrokeLastX += fx, PickX += fx;
        e_.StrokeY += fy, e_.StrokeLastY += fy, PickY += fy;
        AutoBrushDab();
    }
}

void TAutoBrushEngine::AutoCircles()
{
    const int32_t x = e_.StrokeX, y = e_.StrokeY;
    // Set before VarySize, which leaves the falloff alone when there is no variation or
    // FalloffSizeAdjust is off.
    if (!e_.Brush.PlainBrush)
        e_.Brush.FalloffStep = PainterState::FallOff(e_.ShapeSize, e_.Brush.FalloffPercent);
    VarySize(e_.ShapeSize);
    const int32_t R = e_.ShapeSize;
    PickX = x, PickY = y;
    // The box reaches two pixels beyond the radius: R = 10 at x = 100 spans 88 to 112.
    e_.StrokeLastX = x + R + 2, e_.StrokeLastY = y + R + 2;
    e_.StrokeX = x - R - 2, e_.StrokeY = y - R - 2;
    e_.DrawShapeKind = 0;
    e_.Brush.PenSize = 1;
    PickWork(x, y);
    ShapeDabs();
}

void TAutoBrushEngine::AutoRectangles()
{
    const int32_t x = e_.StrokeX, y = e_.StrokeY;
    PickX = x, PickY = y;
    e_.StrokeLastX = Trunc(x + DragDX);
    e_.StrokeLastY = Trunc(y + DragDY);
    int32_t R = std::min(std::abs(e_.StrokeLastY - y), std::abs(e_.StrokeLastX - x)) / 2;
    if (!e_.Brush.PlainBrush)
        e_.Brush.FalloffStep = PainterState::FallOff(R, e_.Brush.FalloffPercent);
    const double v = e_.Brush.SizeVary;
    if (v > 0) {
        const int32_t m = Trunc(R * v * 2);
        const int32_t r = e_.Random.Mod(m);
        // Positive g grows the rectangle on every side, negative g shrinks it: R = 10 and a
        // variation of 0.5 give g = 2 for a remainder of 3 and g = -3 for 8.
        const int32_t g = Trunc(R * v - r);
        // The references are bound before a corner moves, so growing works for a drag in any
        // direction and start and end keep their roles.
        int32_t& lowX = e_.StrokeX <= e_.StrokeLastX ? e_.StrokeX : e_.StrokeLastX;
        int32_t& highX = e_.StrokeX <= e_.StrokeLastX ? e_.StrokeLastX : e_.StrokeX;
        int32_t& lowY = e_.StrokeY <= e_.StrokeLastY ? e_.StrokeY : e_.StrokeLastY;
        int32_t& highY = e_.StrokeY <= e_.StrokeLastY ? e_.StrokeLastY : e_.StrokeY;
        lowX -= g, highX += g, lowY -= g, highY += g;
        R = std::min(std::abs(e_.StrokeLastY - e_.StrokeY), std::abs(e_.StrokeLastX - e_.StrokeX)) / 2;
        if (e_.Brush.FalloffSizeAdjust && !e_.Brush.PlainBrush)
            e_.Brush.FalloffStep = PainterState::FallOff(R, e_.Brush.FalloffPercent);
    }
    e_.ShapeSize = R;
    e_.DrawShapeKind = 3;
    e_.Brush.PenSize = 1;
    PickWork(x, y);
    ShapeDabs();
}

// Walks along an edge in half-pen steps, one dab per step. px and py carry the direction in and
// out, so the next repeat goes on from the last heading; NaN tells the caller that none was found.
void TAutoBrushEngine::TrackFrom(double& px, double& py)
{
    const int32_t W = RoundToInt(HalfPen);
    int32_t x = e_.StrokeX, y = e_.StrokeY;
    for (int32_t i = 0; i < StepCount; ++i) {
        if (x < 0 || x > e_.MaxX || y < 0 || y > e_.MaxY)
            return;
        double colOffset = 0, rowOffset = 0;
        // Memory rows run against view y, so swapping the two offsets without a sign change
        // already gives the right angle.
        WeightedCentroid(e_, x, e_.MaxY - y, W, colOffset, rowOffset);
        // The centroid turned by a right angle: along the edge, not across.
        double vx = rowOffset, vy = colOffset;
        // A flat spot has no edge to follow, so the previous direction is kept.
        if (vx == 0 && vy == 0) {
            if (px == 0 && py == 0) {
                px = py = std::nan("");
                return;
            }
            vx = px, vy = py;
        }
        // An edge can be followed either way; choosing the sign that agrees with the last step
        // stops the track from doubling back.
        if (vx * px + vy * py < 0)
            vx = -vx, vy = -vy;
        // A Curvature of 1 follows the edge alone; 0.25 takes a quarter of the edge vector and
        // three quarters of the last direction. The edge vector is not normalised first, so a
        // larger centroid offset weighs more.
        double dx = Curvature * vx + (1 - Curvature) * px, dy = Curvature * vy + (1 - Curvature) * py;
        const double len = std::sqrt(dx * dx + dy * dy);
        // Written as a negation so that NaN ends the track as well as zero.
        if (!(len > 0))
            return;
        dx /= len, dy /= len;
        px = dx, py = dy;
        e_.StrokeX = x;
        e_.StrokeY = y;
        // With HalfPen 5 and direction (0.6, 0.8) the segment ends 3 pixels across and 4 down,
        // where the next step begins.
        e_.StrokeLastX = x + RoundToInt(dx * HalfPen);
        e_.StrokeLastY = y + RoundToInt(dy * HalfPen);
        AutoBrushDab();
        if (e_.Plot.ContourStopped)
            return;
        x = e_.StrokeLastX;
        y = e_.StrokeLastY;
    }
}

void TAutoBrushEngine::AutoContourTracking()
{
    VarySize(e_.Brush.PenSize);
    e_.DrawShapeKind = 1;
    const int32_t gx = e_.StrokeX, gy = e_.StrokeY;
    PickWork(gx, gy);
    e_.Plot.ContourStopped = false;
    e_.StrokeLastX = gx + Trunc(DragDX);
    e_.StrokeLastY = gy + Trunc(DragDY);
    PickX = gx, PickY = gy;
    double px = ForcedDirX, py = ForcedDirY;
    auto inside = [this](int32_t x, int32_t y) { return x >= 0 && x <= e_.MaxX && y >= 0 && y <= e_.MaxY; };
    if (AutoJitter == 0) {
        if (inside(gx, gy))
            TrackFrom(px, py);
        return;
    }
    for (int32_t i = 0; i <= AutoJitterRepeat; ++i) {
        const int32_t fx = JitterOffset();
        const int32_t fy = JitterOffset();
        ApplyJitter(fx, fy);
        PickLeftEnd();
        e_.Plot.ContourStopped = false;
        // TrackFrom overwrites the stroke ends as it walks; they are saved here so that the next
        // repeat jitters the line and not the last small segment.
        const int32_t sx = e_.StrokeX, sy = e_.StrokeY, ex = e_.StrokeLastX, ey = e_.StrokeLastY;
        if (!inside(sx, sy))
            continue;
        e_.StrokeX = PickX, e_.StrokeY = PickY;
        TrackFrom(px, py);
        e_.StrokeX = sx, e_.StrokeY = sy, e_.StrokeLastX = ex, e_.StrokeLastY = ey;
        // A flat start without a direction ends the generator for every repeat.
        if (std::isnan(px))
            return;
    }
}

void TAutoBrushEngine::AutoBrushDab()
{
    ++DabsLaid;
    if (PickJittered)
        PickWork(PickX, PickY);
    // The result replaces PaintColor, so without a fresh pick each dab starts from the colour the
    // last one left.
    e_.PaintColor = e_.JitterColour(e_.PaintColor);
    if (DirectDraw) {
        AutoBrushPattern(e_.PaintColor);
        return;
    }
    if (e_.DabPainter)
        e_.DabPainter();
    // The To bounds are exclusive and rows become view y: with MaxY 99, rows 10 up to 20 are
    // passed as 89 and 80. An empty box is skipped.
    if (DrawOverPrevious && e_.DabRowFrom < e_.DabRowTo && e_.DabColFrom < e_.DabColTo)
        e_.FillDabBox(e_.DabColFrom, e_.MaxY - e_.DabRowFrom, 0, e_.Brush.PenSize, e_.MaxY - (e_.DabRowTo - 1),
                      e_.DabColTo - 1);
}

void TAutoBrushEngine::AutoBrushPattern(const ColorSpec& colour)
{
    e_.ContourHit = false;
    const BrushSpec& b = e_.Brush;
    const int type = b.BrushType;
    const int32_t R = e_.ShapeSize;
    switch (e_.DrawShapeKind) {
    // A circle is a line from the pick point to itself with the diameter as its width. For a
    // ShapeSize of 10 and a PointCount of 6, spray gets 60 points and width 20. Type 6 has no case
    // of its own here and falls to the filled circle.
    case 0:
        switch (type) {
        case 3: e_.AutoSprayLine(PickX, PickY, PickX, PickY, colour, R * b.PointCount, b.LineThickness, 2 * R); break;
        case 4: e_.AutoHairsLine(PickX, PickY, PickX, PickY, colour, 2 * b.PointCount, b.LineThickness, 2 * R); break;
        case 5:
            e_.AutoPatternLine(PickX, PickY, PickX, PickY, colour, 2 * b.PointCount, b.LineThickness, 2 * R);
            break;
        default: e_.AutoFilledCircle(PickX, PickY, PickX, PickY, colour, b.PenSize, R); break;
        }
        break;
    case 1: {
        const int x0 = e_.StrokeX, y0 = e_.StrokeY, x1 = e_.StrokeLastX, y1 = e_.StrokeLastY;
        switch (type) {
        case 3: e_.AutoSprayLine(x0, y0, x1, y1, colour, b.PointCount, b.LineThickness, b.PenSize); break;
        case 4: e_.AutoHairsLine(x0, y0, x1, y1, colour, b.PointCount, b.LineThickness, b.PenSize); break;
        case 5: e_.AutoPatternLine(x0, y0, x1, y1, colour, b.PointCount, b.LineThickness, b.PenSize); break;
        case 6: e_.AutoLinePatternLine(x0, y0, x1, y1, colour, b.LineSpacing, b.LineThickness, b.PenSize); break;
        default: e_.AutoDabLine(x0, y0, x1, y1, colour, b.PenSize); break;
        }
        break;
    }
    case 3: e_.AutoFilledRect(e_.StrokeX, e_.StrokeY, e_.StrokeLastX, e_.StrokeLastY, colour, b.PenSize); break;
    default: break;
    }
}

void TAutoBrushEngine::AutoPushDab()
{
    // The generator's segment end is kept across the retouch calls and put back, so that
    // PushAlongSegment works on that segment.
    const int32_t ex = e_.StrokeLastX, ey = e_.StrokeLastY;
    iplSet(e_.MaskImage.get(), 0);
    retouch_.ReleaseFloatImages();
    retouch_.BeginDab();
    e_.StrokeLastX = ex, e_.StrokeLastY = ey;
    retouch_.PushAlongSegment();
}

void TAutoBrushEngine::AutoSmudgeDab()
{
    retouch_.SmudgeDab();
}
