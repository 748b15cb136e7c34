/*
 * Repeats a free-hand stroke as an ornament while it is drawn or after it ends.
 * ReadOrnamentSettings comes first, then OrnamentBegin, OrnamentMove for each mouse move, and
 * OrnamentEnd. Mirror and polar modes stamp their copies with every move; the path modes record
 * the stroke's points and redraw them turned, and for trees scaled, at the end. Every copy is made
 * by writing a segment into the engine's StrokeX, StrokeY, StrokeLastX and StrokeLastY and calling
 * Stamp, so these fields must be set before each stamp.
 */
#include "Imageorna.h"

#include "Imagenoise.h"

#include <algorithm>
#include <cmath>

TOrnamentEngine::TOrnamentEngine(TStrokeEngine& engine) : e_(engine) {}

bool TOrnamentEngine::ReadOrnamentSettings(const OrnamentSettings& settings)
{
    S = settings;
    S.Mode = std::clamp(S.Mode, 0, 11);
    S.ColorSource = std::clamp(S.ColorSource, 0, 5);
    S.DecrPercent = std::clamp(S.DecrPercent, 0, 90);
    S.Angle = std::clamp(S.Angle, 5, 90);
    S.Depth = std::clamp(S.Depth, 1, 10);
    S.CopyAngle = std::clamp(S.CopyAngle, 5, 90);
    OrnaMode = S.Mode;
    // Ornaments use no draw mode; the Draw page's painters do the rest.
    e_.DrawPage = DrawPageSettings{0, S.ColorSource, false, 0, false};
    return e_.PrepareDraw();
}

void TOrnamentEngine::OrnamentBegin(int x, int y)
{
    if (!e_.HasDocument())
        return;
    e_.StrokeX = e_.StrokeLastX = x;
    e_.StrokeY = e_.StrokeLastY = y;
    e_.DabPainter = PixelPainter::Of<&TStrokeEngine::DrawShape>(&e_);
    OrnaPrevX.fill(x);
    OrnaPrevY.fill(y);
    OrnaCopies = 0;
    // The mode is an index into both tables, so the four polar modes must stay consecutive and in
    // this order. Copies plus the hand's own stroke fill the turn: 3 copies at 90 degrees land at
    // 90, 180 and 270.
    if (OrnaMode >= OrnaPolar120 && OrnaMode <= OrnaPolar60) {
        static constexpr int32_t kCopies[4] = {2, 3, 4, 5};
        static constexpr double kAngles[4] = {120, 90, 72, 60};
        OrnaCopies = kCopies[OrnaMode - OrnaPolar120];
        OrnaStepAngle = kAngles[OrnaMode - OrnaPolar120];
    } else if (OrnaMode >= OrnaTree) {
        PathPointsCounted = 0;
        PathFull = false;
        PathX[0] = x;
        PathY[0] = y;
        PathCount = 0;
        PathMax = kPathMax;
        OrnaScale = 1.0;
        e_.Plot.PathPointClosure = [this](int, int) { CountPathPoint(); };
    }
    if (S.ImageCentre) {
        OrnaCentreX = e_.ImageWidth / 2;
        OrnaCentreY = e_.ImageHeight / 2;
        OrnaLine = PainterState::LineGeometry(OrnaCentreX, OrnaCentreY, x, y);
        // Around the picture's centre each copy needs its own start. With the centre at (100, 100)
        // and a press at (150, 100), the copy at 180 degrees starts at (50, 100). Without
        // ImageCentre the copies all start at the press.
        for (int i = 0; i < OrnaCopies; ++i) {
            const LineRecord r = PainterState::RotatePoint(OrnaLine, (i + 1) * OrnaStepAngle);
            OrnaPrevX[size_t(i)] = r.RotX;
            OrnaPrevY[size_t(i)] = r.RotY;
        }
    } else {
        OrnaCentreX = x;
        OrnaCentreY = y;
    }
    // The free-hand stroke's start.
    e_.Plot.SpacingCounter = e_.Brush.Step + 1;
    e_.Plot.PatternCount = 0;
    e_.Plot.ContourStopped = false;
    MGL_makeCurrentDC(e_.MaskDC.get());
    MGL_setColorCI(255);
    e_.Plot.RoundDabs = e_.Brush.RoundTip;
    e_.Jittered = S.JitteredHand;
    e_.BeginStrokeRules(false);
    // A caller's counter replaces the engine's own. Otherwise strokes share undo steps: with
    // UndoStrokes = 3 the count goes from 3 to 4, a snapshot is pushed, and the count restarts at
    // 1 for this stroke.
    if (e_.OnCountStroke) {
        e_.OnCountStroke();
    } else if (++e_.StrokeCounter > e_.UndoStrokes) {
        if (e_.OnPushUndo)
            e_.OnPushUndo();
        e_.StrokeCounter = 1;
    }
    if (e_.ClearMasks) {
        iplSet(e_.LevelImage.get(), 0);
        iplSet(e_.MaskImage.get(), 0);
        // An inside-out rectangle means an empty changed area, which the first dab can then widen
        // in every direction.
        e_.ChangedRowFrom = e_.ImageHeight;
        e_.ChangedRowTo = 0;
        e_.ChangedColFrom = e_.ImageWidth;
        e_.ChangedColTo = 0;
    }
    e_.BeginDrag(25, x, y);
}

void TOrnamentEngine::Stamp()
{
    e_.StampDab(S.JitteredHand);
}

bool TOrnamentEngine::CountPathPoint()
{
    // The answer tells whether the path was full before this point, so the point that fills it
    // still gets false.
    const bool wasFull = PathFull;
    if (!PathFull && ++PathPointsCounted >= PathMax)
        PathFull = true;
    return wasFull;
}

void TOrnamentEngine::OrnamentMove(int x, int y)
{
    if (!e_.HasDocument() || e_.DragMode != 25)
        return;
    e_.StrokeLastX = x;
    e_.StrokeLastY = y;
    Stamp();
    switch (OrnaMode) {
    case OrnaMirrorX: MirrorX(), Stamp(); break;
    case OrnaMirrorY: MirrorY(), Stamp(); break;
    case OrnaMirrorXY:
        // The calls build on one another: mirrored in X, then in both, then the second X takes
        // back the first and leaves Y alone.
        MirrorX(), Stamp();
        MirrorY(), Stamp();
        MirrorX(), Stamp();
        break;
    case OrnaPolar180: MirrorX(), MirrorY(), Stamp(); break;
    case OrnaPolar120: case OrnaPolar90: case OrnaPolar72: case OrnaPolar60: {
        // The hand's segment is measured before the loop overwrites the stroke fields. Each copy
        // adds the turned movement to its own last end: a move of (10, 0) becomes (-10, 0) at 180
        // degrees. Only the stamped coordinates are rounded, so the rounding does not add up along
        // the stroke.
        OrnaLine = PainterState::LineGeometry(e_.StrokeX, e_.StrokeY, e_.StrokeLastX, e_.StrokeLastY);
        for (int i = 0; i < OrnaCopies; ++i) {
            const LineRecord r = PainterState::RotatePoint(OrnaLine, (i + 1) * OrnaStepAngle);
            const double endX = OrnaPrevX[size_t(i)] + (r.RotX - OrnaLine.X0);
            const double endY = OrnaPrevY[size_t(i)] + (r.RotY - OrnaLine.Y0);
            e_.StrokeX = RoundToInt(OrnaPrevX[size_t(i)]);
            e_.StrokeY = RoundToInt(OrnaPrevY[size_t(i)]);
            e_.StrokeLastX = RoundToInt(endX);
            e_.StrokeLastY = RoundToInt(endY);
            Stamp();
            OrnaPrevX[size_t(i)] = endX;
            OrnaPrevY[size_t(i)] = endY;
        }
        break;
    }
    default:
        e_.Plot.Walk(e_.StrokeX, e_.MaxY - e_.StrokeY, e_.StrokeLastX, e_.MaxY - e_.StrokeLastY,
                     &TDabPlotter::PlotRecordPath);
        // PathCount counts segments, so the points run from 0 to PathCount. Once the path is full
        // the hand still draws, but nothing more is recorded for the copies.
        if (!PathFull && PathCount < kPathMax) {
            ++PathCount;
            PathX[size_t(PathCount)] = x;
            PathY[size_t(PathCount)] = y;
        }
        break;
    }
    e_.StepStrokeRules();
    if (e_.OnRefreshView)
        e_.OnRefreshView();
    // The copies have moved the stroke fields, so the next segment's start is taken from the
    // arguments.
    e_.StrokeX = x;
    e_.StrokeY = y;
}

void TOrnamentEngine::OrnamentRedrawPath(int& x, int& y, double angle)
{
    double fx = x, fy = y;
    for (int32_t i = 0; i < PathCount; ++i) {
        const LineRecord seg = PainterState::LineGeometry(PathX[size_t(i)], PathY[size_t(i)], PathX[size_t(i) + 1],
                                                          PathY[size_t(i) + 1]);
        const LineRecord r = PainterState::RotatePoint(seg, angle);
        // Each segment is turned about its own start and only its offset is used, which chains the
        // copy from the given point wherever the original lay. The clamps below keep the integer
        // conversions defined.
        double ox = r.RotX - PathX[size_t(i)], oy = r.RotY - PathY[size_t(i)];
        if (LengthDecr)
            ox *= OrnaScale, oy *= OrnaScale;
        e_.StrokeX = int32_t(std::clamp(fx, -1.0e9, 1.0e9));
        e_.StrokeY = int32_t(std::clamp(fy, -1.0e9, 1.0e9));
        e_.StrokeLastX = RoundToInt(std::clamp(fx + ox, -1.0e9, 1.0e9));
        e_.StrokeLastY = RoundToInt(std::clamp(fy + oy, -1.0e9, 1.0e9));
        fx += ox;
        fy += oy;
        Stamp();
        e_.StepStrokeRules();
    }
    if (PathCount > 0) {
        // The end goes back to the caller, who can grow the next branch or copy from it; an empty
        // path leaves the point as it was.
        x = e_.StrokeLastX;
        y = e_.StrokeLastY;
    }
}

bool TOrnamentEngine::PathDrawnStops()
{
    ++PathsDrawn;
    if (!stopped_ && Stop && Stop(PathsDrawn, PathsTotal))
        stopped_ = true;
    return stopped_;
}

bool TOrnamentEngine::OrnamentBranch(int x, int y, double direction, double a, int level)
{
    if (stopped_)
        return false;
    // Levels count down from OrnaDepth to 1. With a 10 percent decrease and depth 3 the scales are
    // 0.9, 0.81 and 0.729. Size and capacity are worked out from the base values, so a pen of 20
    // becomes 18, 16 and 15 without accumulated rounding.
    OrnaScale = std::pow(DecrFactor, OrnaDepth - level + 1);
    if (SizeDecr)
        e_.Brush.PenSize = std::max(RoundToInt(OrnaScale * BaseSize), 1);
    if (CapDecr)
        e_.Brush.BrushCapacity = RoundToInt(BaseCapacity * OrnaScale);
    int x1 = x, y1 = y, x2 = x, y2 = y;
    // Both branches of this level are drawn before the recursion, because deeper levels overwrite
    // OrnaScale and the brush.
    e_.BeginStrokeRules(false);
    OrnamentRedrawPath(x1, y1, direction + a);
    e_.RestoreStrokeState();
    if (PathDrawnStops())
        return false;
    e_.BeginStrokeRules(false);
    OrnamentRedrawPath(x2, y2, direction - a);
    e_.RestoreStrokeState();
    if (PathDrawnStops())
        return false;
    if (level == 1)
        return true;
    return OrnamentBranch(x1, y1, direction + a, a, level - 1) &&
           OrnamentBranch(x2, y2, direction - a, a, level - 1);
}

bool TOrnamentEngine::OrnamentEnd(int x, int y)
{
    if (!e_.HasDocument() || e_.DragMode != 25)
        return true;
    if (e_.OnShowRubber)
        e_.OnShowRubber(RubberFigure{});
    e_.StrokeLastX = x;
    e_.StrokeLastY = y;
    // The tree modes overwrite fields of the brush below, so the user's brush is kept and put back
    // at the end.
    const BrushSpec savedBrush = e_.Brush;
    // Cleared before the long redraw, so that a move arriving while Stop is being called is
    // ignored.
    e_.DragMode = 0;
    e_.RestoreStrokeState();
    stopped_ = false;
    PathsDrawn = 0;
    PathsTotal = 0;
    if (OrnaMode == OrnaTree || OrnaMode == OrnaBush) {
        LengthDecr = S.LengthDecr;
        SizeDecr = S.SizeDecr;
        CapDecr = S.CapDecr;
        OrnaStepAngle = S.Angle;
        DecrFactor = 1.0 - S.DecrPercent * 0.01;
        OrnaDepth = S.Depth;
        if (e_.Brush.SizeVary == 0)
            e_.Brush.SizeVary = 0.01f;
        BaseSize = e_.Brush.PenSize;
        BaseCapacity = e_.Brush.BrushCapacity;
        const int trees = OrnaMode == OrnaBush ? 2 : 1;
        // Depth 3 gives 2 + 4 + 8 = 14 paths, and a bush draws twice as many, the second half from
        // the stroke's start.
        PathsTotal = trees * ((2 << OrnaDepth) - 2);
        if (Stop)
            Stop(0, PathsTotal);
        if (OrnamentBranch(x, y, 0, OrnaStepAngle, OrnaDepth) && OrnaMode == OrnaBush)
            OrnamentBranch(PathX[0], PathY[0], 0, OrnaStepAngle, OrnaDepth);
    } else if (OrnaMode == OrnaCloser || OrnaMode == OrnaRepeater) {
        LengthDecr = false;
        OrnaScale = 1.0;
        const double a = S.CopyAngle;
        // The hand's stroke is the first of the turn: 60 degrees leave 5 copies. Closer starts
        // each copy where the last one ended, while Repeater goes back to the stroke's start every
        // time.
        const int n = RoundToInt(360.0 / a) - 1;
        PathsTotal = std::max(n, 0);
        if (Stop && PathsTotal > 0)
            Stop(0, PathsTotal);
        int sx = OrnaMode == OrnaCloser ? x : PathX[0];
        int sy = OrnaMode == OrnaCloser ? y : PathY[0];
        for (int k = 1; k <= n; ++k) {
            e_.BeginStrokeRules(false);
            OrnamentRedrawPath(sx, sy, k * a);
            e_.RestoreStrokeState();
            if (OrnaMode == OrnaRepeater)
                sx = PathX[0], sy = PathY[0];
            if (PathDrawnStops())
                break;
        }
    }
    if (Stop && PathsTotal > 0 && !stopped_)
        Stop(PathsTotal, PathsTotal);
    // A stopped ornament is committed too, with the copies drawn so far. The shadow is asked for
    // before the commit.
    if (e_.ActionKind != 2) {
        if (e_.OnCompositeShadow)
            e_.OnCompositeShadow();
        e_.CommitImage();
    }
    e_.Brush = savedBrush;
    e_.RestoreStrokeState();
    if (e_.OnRefreshView)
        e_.OnRefreshView();
    return !stopped_;
}
