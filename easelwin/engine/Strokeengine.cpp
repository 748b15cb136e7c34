/*
 * Turns mouse input into levels in the 8-bit stroke mask, then runs the installed Painter over the
 * mask pixels that are not zero. StrokeBegin resets the stroke state, StrokeMove stamps free-hand
 * segments as they arrive, and StrokeEnd draws the other shapes from anchor to release before
 * committing. DrawShape joins the two halves: StrokeBounds fixes the dab rectangle, a shape drawer
 * fills the mask, and ApplyMaskRegion walks that rectangle. Mouse y counts downwards and mask rows
 * upwards, so a row is MaxY - y. A painter has to be installed beforehand, as PrepareDraw does, or
 * the mask is drawn without any pixel being painted.
 */
#include "Strokeengine.h"

#include "Dib.h"
#include "Gradientmask.h"

#include <algorithm>
#include <cstdlib>

TStrokeEngine::TStrokeEngine() = default;

TStrokeEngine::~TStrokeEngine() = default;

// Both free-hand items end up as mode 22, so the jitter survives only in the Jittered flag that
// StrokeBegin takes from ShapeMenuItem. With two colours the filled items move to modes of their
// own, for example 9 to 14; lines, text and outlined shapes keep their number.
int32_t TStrokeEngine::ShapeDragMode(int32_t item, bool twoColourShapes)
{
    if (item == ShapeJitteredHand)
        return 22;
    if (twoColourShapes) {
        switch (item) {
        case ShapeRectFilled: return 12;
        case ShapeEllipseFilled: return 13;
        case ShapeCircleFilled: return 14;
        default: break;
        }
    }
    return item;
}

void TStrokeEngine::StrokeBegin(int x, int y, bool twoColourShapes)
{
    if (!HasDocument())
        return;
    StrokeX = x;
    StrokeY = y;
    StrokeLastX = x;
    StrokeLastY = y;
    DabPainter = PixelPainter::Of<&TStrokeEngine::DrawShape>(this);
    Plot.SpacingCounter = Brush.Step + 1;
    Plot.PatternCount = 0;
    Plot.ContourStopped = false;
    MGL_makeCurrentDC(MaskDC.get());
    MGL_setColorCI(255);
    Plot.RoundDabs = Brush.RoundTip;
    Jittered = ShapeMenuItem == ShapeJitteredHand;
    dabStamped_ = false;
    const int32_t d = ShapeDragMode(ShapeMenuItem, twoColourShapes);
    BeginStrokeRules(d != 22);
    if (OnCountStroke) {
        OnCountStroke();
    } else {
        ++StrokeCounter;
        // With UndoStrokes at 3, the first stroke takes a snapshot because of the large start
        // value and sets the count to 1. Strokes two and three raise it to 3, and the fourth
        // reaches 4 and takes the next snapshot. This has to happen before anything is painted.
        if (StrokeCounter > UndoStrokes) {
            if (OnPushUndo)
                OnPushUndo();
            StrokeCounter = 1;
        }
    }
    if (ClearMasks) {
        iplSet(LevelImage.get(), 0);
        iplSet(MaskImage.get(), 0);
        // An empty range is stored inside out, so the first min and max in StrokeBounds replace it
        // with real bounds. When ClearMasks is off, levels and range carry over from stroke to
        // stroke.
        ChangedRowFrom = ImageHeight;
        ChangedRowTo = 0;
        ChangedColFrom = ImageWidth;
        ChangedColTo = 0;
    }
    BeginDrag(d, x, y);
}

void TStrokeEngine::StrokeMove(int x, int y)
{
    // Only free hand paints while the mouse moves; the other modes wait for StrokeEnd.
    if (!HasDocument() || DragMode != 22)
        return;
    StampSegment(x, y);
    if (RulesActive)
        StepStrokeRules();
    if (OnRefreshView)
        OnRefreshView();
    // The start point advances only after stamping, so each segment begins where the previous one
    // ended.
    StrokeX = x;
    StrokeY = y;
}

void TStrokeEngine::StampSegment(int x, int y)
{
    StrokeLastX = x;
    StrokeLastY = y;
    StampDab(Jittered);
    // WrapSegment moves the stroke's own coordinates, so the start is kept and put back after the
    // second stamp. The end point stays shifted; StrokeEnd and the next segment set it afresh.
    const int32_t sx = StrokeX, sy = StrokeY;
    if (WrapSegment()) {
        StampDab(Jittered);
        StrokeX = sx;
        StrokeY = sy;
    }
    dabStamped_ = true;
}

// Shifts both ends by one picture size, which keeps the segment's length and direction. At width
// 100, a segment from 98 to 103 becomes -2 to 3, so the part that ran off the right edge appears
// at the left. Returns false when neither axis needed a shift, and then no second stamp is made.
bool TStrokeEngine::WrapSegment()
{
    if (!WrapStroke)
        return false;
    bool moved = false;
    if (StrokeX < 0 || StrokeLastX < 0) {
        StrokeX += ImageWidth, StrokeLastX += ImageWidth, moved = true;
    } else if (StrokeX > MaxX || StrokeLastX > MaxX) {
        StrokeX -= ImageWidth, StrokeLastX -= ImageWidth, moved = true;
    }
    if (StrokeY < 0 || StrokeLastY < 0) {
        StrokeY += ImageHeight, StrokeLastY += ImageHeight, moved = true;
    } else if (StrokeY > MaxY || StrokeLastY > MaxY) {
        StrokeY -= ImageHeight, StrokeLastY -= ImageHeight, moved = true;
    }
    return moved;
}

void TStrokeEngine::DrawTwoColour(int filledKind, int outlinedKind)
{
    // The painter reads PaintColor during the walk inside DrawShape, so each shape must be
    // finished before the colour changes. PaintColor is left at the background colour, and
    // StrokeEnd puts the earlier one back.
    PaintColor = ForeColor;
    DrawShapeKind = filledKind;
    DrawShape();
    PaintColor = BackColor;
    DrawShapeKind = outlinedKind;
    DrawShape();
}

void TStrokeEngine::StrokeEnd(int x, int y)
{
    if (!HasDocument())
        return;
    MGL_makeCurrentDC(MaskDC.get());
    // The preview lives over the view only: clearing it is all there is to erase.
    RubberBand(x, y, 1, false);
    if (OnShowRubber)
        OnShowRubber(RubberFigure{});
    // A free-hand press released without a move still leaves its dab, as a
    // click does in every paint program.
    if (DragMode == 22 && !dabStamped_)
        StampSegment(x, y);
    StrokeLastX = x;
    StrokeLastY = y;
    const BrushSpec savedBrush = Brush;
    const ColorSpec savedPaint = PaintColor;
    if (DragMode != 22 && DragMode != 0) {
        const int ax = anchorX_, ay = anchorY_;
        // EndDrag zeroes DragMode, so the mode is kept in d for the switch below.
        const int d = EndDrag(DragMode, x, y);
        if (ClearMasks)
            RestoreImage();
        const int dx = std::abs(x - ax), dy = std::abs(y - ay);
        switch (d) {
        case 1:
            DrawShapeKind = 1;
            // The line is drawn here only when LineWithRules returns false.
            if (!LineWithRules(false))
                DrawShape();
            break;
        case 2:
            // A drag without length gives the gradient no direction and is skipped. A gradient
            // covers the whole picture, so the changed range is set to full size and the walk is
            // started directly, without StrokeBounds.
            if ((x != ax || y != ay) &&
                DrawLinearGradient(LineGeometry(StrokeX, StrokeY, StrokeLastX, StrokeLastY), ImageWidth,
                                   ImageHeight)) {
                ChangedRowFrom = ChangedColFrom = 0;
                ChangedRowTo = ImageHeight;
                ChangedColTo = ImageWidth;
                ApplyMaskRegion(0, ImageHeight, 0, ImageWidth);
            }
            break;
        case 3: case 4: case 7: case 8: case 12: case 13:
            // Half the shorter side: a drag of 40 by 11 gives 5. A side under 2 pixels gives 0 and
            // draws nothing, though the commit below still runs.
            ShapeSize = std::min(dx, dy) / 2;
            if (ShapeSize == 0)
                break;
            if (d == 12)
                DrawTwoColour(3, 7);
            else if (d == 13)
                DrawTwoColour(4, 8);
            else {
                DrawShapeKind = d;
                DrawShape();
            }
            break;
        case 6:
            // The text is centred on the release point: with x = 100 and TextHalfWidth 20 the box
            // spans 80 to 120. StampText starts at this corner, and StrokeBounds takes its
            // rectangle from both.
            StrokeX = x - TextHalfWidth;
            StrokeY = y - TextHalfHeight;
            StrokeLastX = StrokeX + 2 * TextHalfWidth;
            StrokeLastY = StrokeY + 2 * TextHalfHeight;
            DrawShapeKind = 6;
            DrawShape();
            break;
        case 9: case 10: case 14:
            // The radius is the longer of the two distances, not the diagonal: a drag of 30 by 40
            // gives 40.
            ShapeSize = std::max(dx, dy);
            if (ShapeSize == 0)
                break;
            // The box reaches 2 pixels beyond the radius, and DrawShape adds the same ShapeSize +
            // 2 to find the centre again. With ax = 50 and size 10, StrokeX is 38 and 38 + 12 is
            // 50, so the two margins must change together.
            StrokeX = ax - (ShapeSize + 2);
            StrokeY = ay - (ShapeSize + 2);
            StrokeLastX = ax + ShapeSize + 2;
            StrokeLastY = ay + ShapeSize + 2;
            if (d == 14)
                DrawTwoColour(0, 2);
            else {
                DrawShapeKind = d == 9 ? 0 : 2;
                DrawShape();
            }
            break;
        default:
            break;
        }
    }
    DragMode = 0;
    // Action kind 2 leaves the stroke uncommitted and without a shadow. Otherwise the shadow hook
    // runs first, so that its work is in place when the commit starts.
    if (ActionKind != 2) {
        if (OnCompositeShadow)
            OnCompositeShadow();
        CommitImage();
    }
    Brush = savedBrush;
    PaintColor = savedPaint;
    RestoreStrokeState();
    if (OnRefreshView)
        OnRefreshView();
}

void TStrokeEngine::DrawShape()
{
    // A shape whose bounds lie wholly outside the picture is dropped before the mask is touched.
    if (!StrokeBounds())
        return;
    MGLDC* previous = MGL_makeCurrentDC(MaskDC.get());
    const int type = Brush.BrushType, w = Brush.PenSize;
    const int32_t step = Brush.FalloffStep;
    switch (DrawShapeKind) {
    case 0:
    case 2:
        DrawEllipseShape(type, StrokeX + ShapeSize + 2, StrokeY + ShapeSize + 2, DrawShapeKind == 2, step, w,
                         ShapeSize);
        break;
    case 1:
        DrawLineShape(type, StrokeX, StrokeY, StrokeLastX, StrokeLastY, w, step);
        break;
    case 3:
    case 7:
        DrawRectShape(type, StrokeX, StrokeY, StrokeLastX, StrokeLastY, DrawShapeKind == 7, step, w, ShapeSize);
        break;
    case 4:
    case 8:
        DrawEllipseShapeRect(type, StrokeX, StrokeY, StrokeLastX, StrokeLastY, DrawShapeKind == 8, step, w,
                             ShapeSize);
        break;
    case 6:
        StampText();
        break;
    default:
        break;
    }
    // The caller's drawing context is put back before the painters run, as the walk uses the
    // mask's memory and not the context.
    MGL_makeCurrentDC(previous);
    ApplyMaskRegion(DabRowFrom, DabRowTo, DabColFrom, DabColTo);
}

bool TStrokeEngine::StrokeBounds()
{
    // The margin covers half the pen, the blur and 2 spare pixels. With pen 10, blur 3, MaxY 99
    // and y from 20 to 30, the margin is 10 and the rows run from 59 up to, but not including, 90.
    // A drawer that reaches further would leave mask levels that this dab's walk never visits.
    const int32_t g = (Brush.PenSize >> 1) + Brush.BlurMargin + 2;
    const int32_t r0 = MaxY - StrokeY, r1 = MaxY - StrokeLastY;
    DabRowFrom = std::clamp(std::min(r0, r1) - g, 0, ImageHeight);
    DabRowTo = std::clamp(std::max(r0, r1) + g + 1, 0, ImageHeight);
    DabColFrom = std::clamp(std::min(StrokeX, StrokeLastX) - g, 0, ImageWidth);
    DabColTo = std::clamp(std::max(StrokeX, StrokeLastX) + g + 1, 0, ImageWidth);
    if (DabRowFrom >= DabRowTo || DabColFrom >= DabColTo)
        return false;
    // The dab range describes this shape alone, while the changed range grows over the whole
    // stroke. A shape outside the picture has returned already and leaves it untouched.
    ChangedRowFrom = std::min(ChangedRowFrom, DabRowFrom);
    ChangedRowTo = std::max(ChangedRowTo, DabRowTo);
    ChangedColFrom = std::min(ChangedColFrom, DabColFrom);
    ChangedColTo = std::max(ChangedColTo, DabColTo);
    return true;
}

void TStrokeEngine::ApplyMaskRegion(int rowFrom, int rowTo, int colFrom, int colTo)
{
    rowFrom = std::max(rowFrom, 0);
    colFrom = std::max(colFrom, 0);
    rowTo = std::min(rowTo, ImageHeight);
    colTo = std::min(colTo, ImageWidth);
    // Returning before the prepare hook keeps the two hooks paired: cleanup runs only after a
    // prepare. The prepare hook also receives bounds that are already clipped to the picture.
    if (!Painter || rowFrom >= rowTo || colFrom >= colTo)
        return;
    if (OnPrepareRegion)
        OnPrepareRegion(rowFrom, rowTo, colFrom, colTo);
    for (int32_t row = rowFrom; row < rowTo; ++row) {
        SetCursor(row, colFrom);
        const uint8_t* tile = TileBits && TileWidth > 0 && TileHeight > 0
                                  ? TileBits + size_t(row % TileHeight) * size_t(TileWidth)
                                  : nullptr;
        for (int32_t col = colFrom; col < colTo; ++col) {
            if (*CurMask != 0) {
                if (tile) {
                    // The tile is an upper limit on the mask: 80 lowers a level of 200 to 80 but
                    // leaves 50 alone. The lowered level is written back, so it stays in the mask
                    // after this walk. The painter is called even when the tile brings the level
                    // down to 0.
                    const uint8_t cap = tile[col % TileWidth];
                    if (cap < *CurMask)
                        *CurMask = cap;
                }
                CurCol = col;
                Painter();
            }
            // The pointers advance for empty mask pixels too, otherwise picture, work copy, mask
            // and level would drift apart.
            CurDisplay += 3;
            CurWork += 3;
            ++CurMask;
            ++CurLevel;
        }
    }
    if (OnCleanupRegion)
        OnCleanupRegion();
}

// ---------------------------------------------------------------- drags and previews

void TStrokeEngine::BeginDrag(int mode, int x, int y)
{
    // DragMode is not set for text here. When text is pending, ShowTextPreview has already set
    // mode 6, and clearing TextPending lets the release place the text. Otherwise the click only
    // asks for the text tool.
    if (mode == 6) {
        if (TextPending)
            TextPending = false;
        else if (OnOpenTextTool)
            OnOpenTextTool(x, y);
    } else {
        DragMode = mode;
    }
    RubberBandStart(x, y);
}

int TStrokeEngine::EndDrag(int mode, int x, int y)
{
    RubberBand(x, y, 1, false);
    DragMode = 0;
    return mode;
}

void TStrokeEngine::RubberBandStart(int x, int y)
{
    anchorX_ = lastX_ = x;
    anchorY_ = lastY_ = y;
    // No figure counts as shown until the first RubberMove, so after a plain click RubberBand has
    // nothing to clear.
    rubberShown_ = false;
    rubber_ = RubberFigure{};
    if (OnRefreshView)
        OnRefreshView();
}

void TStrokeEngine::RubberMove(int x, int y, int width)
{
    RubberFigure f;
    f.x0 = anchorX_;
    f.y0 = anchorY_;
    f.x1 = x;
    f.y1 = y;
    f.width = std::max(width, 1);
    switch (DragMode) {
    case 1: f.kind = RubberFigure::Line; break;
    case 2: f.kind = RubberFigure::Line, f.width = 1; break;
    case 3: case 7: case 12: f.kind = RubberFigure::Rectangle; break;
    case 4: case 8: case 13: f.kind = RubberFigure::Ellipse; break;
    case 5: case 9: case 10: case 14: f.kind = RubberFigure::Circle; break;
    // The text box follows the mouse and ignores the anchor, unlike the other figures.
    case 6:
        f.kind = RubberFigure::Rectangle, f.width = 1;
        f.x0 = x - TextHalfWidth, f.y0 = y - TextHalfHeight;
        f.x1 = f.x0 + TextBoxWidth, f.y1 = f.y0 + TextBoxHeight;
        break;
    // Modes without a figure, such as free hand, return before the stored preview or the hook is
    // touched.
    default: return;
    }
    rubber_ = f;
    lastX_ = x;
    lastY_ = y;
    rubberShown_ = true;
    if (OnShowRubber)
        OnShowRubber(rubber_);
}

void TStrokeEngine::ShowTextPreview(int x, int y)
{
    // The mode must be set first because RubberMove picks its figure from it, and the start call
    // must precede the move because it empties the figure.
    DragMode = 6;
    RubberBandStart(x, y);
    RubberMove(x, y, 1);
}

void TStrokeEngine::RubberBand(int x, int y, int width, bool draw)
{
    lastX_ = x;
    lastY_ = y;
    if (!rubberShown_)
        return;
    rubberShown_ = false;
    if (draw)
        RubberMove(x, y, width);
    // RubberMove switches the flag on again, so it is cleared a second time. With draw set the
    // hook still gets one last figure, but the stored preview ends up empty either way.
    rubberShown_ = false;
    rubber_ = RubberFigure{};
}

// ---------------------------------------------------------------- the Draw page

bool TStrokeEngine::PrepareDraw()
{
    DrawMode = DrawPage.DrawMode;
    ColorSource = DrawPage.ColorSource;
    // The mixed and gradient sources start from the foreground here; only source 1 paints with the
    // background alone.
    PaintColor = ColorSource == 1 ? BackColor : ForeColor;
    DrawComplement = DrawPage.DrawComplement;
    DrawModeParam = DrawPage.DrawModeParam;
    WrapStroke = DrawPage.WrapStroke;
    if (ClearMasks) {
        ChangedRowFrom = ImageHeight;
        ChangedRowTo = 0;
        ChangedColFrom = ImageWidth;
        ChangedColTo = 0;
    }
    switch (ColorSource) {
    case 2:
    case 3:
        // A plain brush does not mix the two colours per pixel. It gets the single-colour painter,
        // and the true result asks for filled shapes in two colours, which is what StrokeBegin's
        // twoColourShapes switches on.
        if (Brush.PlainBrush) {
            Painter = PixelPainter::Of<&TStrokeEngine::DrawPainterSingle>(this);
            return true;
        }
        Painter = PixelPainter::Of<&TStrokeEngine::DrawPainterMixed>(this);
        return false;
    case 4:
    case 5:
        Painter = PixelPainter::Of<&TStrokeEngine::DrawPainterGradient>(this);
        return false;
    default:
        Painter = PixelPainter::Of<&TStrokeEngine::DrawPainterSingle>(this);
        return false;
    }
}

void TStrokeEngine::DrawPainterSingle()
{
    // The restriction is tested on the work copy, so paint that this stroke has put into the
    // display does not change which pixels qualify.
    if (Restrict.RestrictIndex > 0 && !PassesRestriction(CurWork, Restrict))
        return;
    if (DrawMode == 0) {
        BlendBrushPixel();
        return;
    }
    // The combined colour depends on the pixel below, so it replaces PaintColor for one blend
    // only. Without the restore, the next pixel would start from this pixel's result.
    const ColorSpec saved = PaintColor;
    PaintColor = CombineDrawMode(CurWork, saved.Bgr[0], saved.Bgr[1], saved.Bgr[2], DrawModeParam, DrawComplement,
                                 DrawMode);
    BlendBrushPixel();
    PaintColor = saved;
}

void TStrokeEngine::DrawPainterMixed()
{
    if (Restrict.RestrictIndex > 0 && !PassesRestriction(CurWork, Restrict))
        return;
    const bool solid = ColorSource == 3;
    if (DrawMode == 0) {
        BlendTwoColourPixel(solid, BackColor);
        return;
    }
    // Both colours pass through the draw mode against the same work pixel. Only PaintColor needs
    // restoring, since the second colour is handed over as an argument and BackColor stays as it
    // is.
    const ColorSpec saved = PaintColor;
    PaintColor = CombineDrawMode(CurWork, saved.Bgr[0], saved.Bgr[1], saved.Bgr[2], DrawModeParam, DrawComplement,
                                 DrawMode);
    const ColorSpec second = CombineDrawMode(CurWork, BackColor.Bgr[0], BackColor.Bgr[1], BackColor.Bgr[2],
                                             DrawModeParam, DrawComplement, DrawMode);
    BlendTwoColourPixel(solid, second);
    PaintColor = saved;
}

void TStrokeEngine::DrawPainterGradient()
{
    if (Restrict.RestrictIndex > 0 && !PassesRestriction(CurWork, Restrict))
        return;
    // The draw mode is left to the blend call here, so PaintColor needs no saving.
    BlendDrawModePixel(ColorSource == 5);
}

bool TStrokeEngine::ImgDrawClick()
{
    if (!HasDocument())
        return false;
    PrepareDraw();
    // Every pixel of the work copy is written below, by the pass or by the
    // commit after it, so the ring may keep the work copy's block.
    const uint8_t* before = nullptr;
    // The snapshot has to precede the pass. A null result, from the hook or for lack of one,
    // selects the ordinary path with a full commit.
    if (OnPushUndoTakingWork)
        before = OnPushUndoTakingWork();
    else if (OnPushUndo)
        OnPushUndo();
    // A stop keeps the rows done: they go into the picture as the one step
    // the snapshot above takes back, so the screen never shows what a save
    // would not write.
    bool stopped = false;
    if (before) {
        // The pass writes each row into the work copy as well as it finishes
        // it, so those writes go out while it computes the next rows; the
        // rows a stop left go after.
        int32_t done = 0;
        stopped = !DrawModePass(
            [&](int32_t rowFrom, int32_t rowTo) {
                NoteChangedRows(before, rowFrom, rowTo);
                // Marks how far the rows have been handed on. If a stop comes after row 300 of
                // 1000, CommitRows below takes 300 up to 1000.
                done = rowTo;
            },
            WorkLikeDisplay());
        CommitRows(before, done, ImageHeight);
    } else {
        stopped = !DrawModePass();
        CommitImage();
    }
    if (OnRefreshView)
        OnRefreshView();
    return !stopped;
}

// ---------------------------------------------------------------- text and mask

void TStrokeEngine::StampText()
{
    // Only an 8-bit bitmap is accepted, because its bytes go into the mask as levels.
    if (!TextBitmap || TextBitmap->Empty() || TextBitmap->Bits() != 8)
        return;
    const dib::Dib& text = *TextBitmap;
    const int left = StrokeX, top = StrokeY; // view coordinates of the text's box
    for (int ty = 0; ty < text.Height(); ++ty) {
        const int y = top + ty;
        if (y < 0 || y > MaxY)
            continue;
        const uint8_t* src = text.ViewRow(ty);
        // The text is read in view order and the mask bottom up: with MaxY 99, view row 10 lands
        // in mask row 89.
        uint8_t* dst = MaskBits + size_t(MaxY - y) * size_t(RowStride8);
        for (int tx = 0; tx < text.Width(); ++tx) {
            const int x = left + tx;
            // OR keeps what the mask already holds, and the result can exceed both inputs: 128 and
            // 64 give 192. Columns outside the picture are clipped one by one.
            if (x >= 0 && x <= MaxX)
                dst[x] |= src[tx];
        }
    }
    // The blur comes last so that it also covers what the brush shape did to the text.
    if (Brush.ScratchKind > 0)
        StampBrushShape(Brush.ScratchKind, StrokeX, StrokeY, StrokeLastX, StrokeLastY);
    BlurStrokeMask();
}

void TStrokeEngine::ApplyThroughMask()
{
    if (!HasDocument())
        return;
    for (int32_t row = 0; row < ImageHeight; ++row) {
        uint8_t* level = LevelBits + size_t(row) * size_t(RowStride8);
        uint8_t* mask = MaskBits + size_t(row) * size_t(RowStride8);
        // The levels must be zeroed once copied. A painter such as ShiftCombinePixel skips pixels
        // whose level already reaches the mask, so equal values would leave nothing to paint.
        std::copy(level, level + ImageWidth, mask);
        std::fill(level, level + ImageWidth, uint8_t(0));
    }
    ApplyMaskRegion(ChangedRowFrom, ChangedRowTo, ChangedColFrom, ChangedColTo);
}

// ---------------------------------------------------------------- automatic brushing

namespace {

// ColorSpec stores blue first while MGL takes red first, hence the reversed indices.
void SetRgb(const ColorSpec& c) { MGL_setColorRGB(c.Bgr[2], c.Bgr[1], c.Bgr[0]); }

} // namespace

// Draws the colour straight into the current MGL context, so the caller has to select the target
// first; no painter or stroke mask is involved. The y values are flipped for MGL on the way into
// the walk.
void TStrokeEngine::AutoDabLine(int x0, int y0, int x1, int y1, ColorSpec colour, int size)
{
    SetRgb(colour);
    Plot.DabDiameter = size;
    Plot.DabRadius = size / 2;
    Plot.Walk(x0, MglY(y0), x1, MglY(y1), &TDabPlotter::PlotRoundDabSpaced);
}

void TStrokeEngine::AutoSprayLine(int x0, int y0, int x1, int y1, ColorSpec colour, int count, int thickness,
                                  int diameter)
{
    SetRgb(colour);
    Plot.DabCount = count;
    Plot.DabRadius = thickness / 2;
    Plot.DabDiameter = diameter;
    // The floor of 1 guarantees that the loop below ends.
    const int ringStep = std::max(Brush.SprayRingStep, 1);
    // Walks the same segment several times. With diameter 10 and ring step 4, left takes 10, 6 and
    // 2, while DabDiameter shrinks by only 1 a pass: 10, 9, 8. The spacing counter is rewound
    // after all but the last pass, so the passes start at the same spacing and the next segment
    // continues from the last one.
    for (int left = diameter; left >= 1; left -= ringStep) {
        const int counter = Plot.SpacingCounter;
        Plot.Walk(x0, MglY(y0), x1, MglY(y1), &TDabPlotter::PlotSpray);
        if (left - ringStep >= 1)
            Plot.SpacingCounter = counter;
        --Plot.DabDiameter;
    }
}

void TStrokeEngine::AutoHairsLine(int x0, int y0, int x1, int y1, ColorSpec colour, int count, int thickness,
                                  int diameter)
{
    SetRgb(colour);
    Plot.DabCount = count;
    Plot.DabRadius = thickness / 2;
    Plot.DabDiameter = diameter;
    Plot.Walk(x0, MglY(y0), x1, MglY(y1), &TDabPlotter::PlotHairs);
}

void TStrokeEngine::AutoPatternLine(int x0, int y0, int x1, int y1, ColorSpec colour, int count, int thickness,
                                    int diameter)
{
    SetRgb(colour);
    Plot.DabCount = count;
    Plot.DabRadius = thickness / 2;
    Plot.DabDiameter = diameter;
    // The pattern is prepared afresh for each segment, once the dab fields are set and before the
    // walk that plots it.
    Plot.PrepareSprayPattern();
    Plot.Walk(x0, MglY(y0), x1, MglY(y1), &TDabPlotter::PlotSprayPattern);
}

void TStrokeEngine::AutoLinePatternLine(int x0, int y0, int x1, int y1, ColorSpec colour, int spacing,
                                        int thickness, int diameter)
{
    SetRgb(colour);
    Plot.DabDiameter = diameter;
    // The radius has two roles in turn: with diameter 20 and thickness 4 it is 10 while the
    // pattern is prepared and 2 during the walk. The pitch is spacing plus thickness, so 6 and 4
    // give 10. The preparation takes view y values, and only the walk gets flipped ones.
    Plot.DabRadius = diameter / 2;
    Plot.PrepareLinePattern(x0, y0, x1, y1, spacing + thickness);
    Plot.DabRadius = thickness / 2;
    Plot.Walk(x0, MglY(y0), x1, MglY(y1), &TDabPlotter::PlotSprayPattern);
}

void TStrokeEngine::AutoFilledCircle(int x0, int y0, int, int, ColorSpec colour, int size, int extra)
{
    SetRgb(colour);
    // Half the size, rounded up, plus the extra: size 7 and extra 2 give 7 + 2 - 3 = 6. The end
    // point of the segment is ignored.
    const int r = size + extra - size / 2;
    MGL_fillEllipseCoord(x0, MglY(y0), r, r);
}

void TStrokeEngine::AutoFilledRect(int x0, int y0, int x1, int y1, ColorSpec colour, int size)
{
    SetRgb(colour);
    // The y values go in unflipped together with MaxY, unlike in the Walk calls above.
    const SegmentRect b = SegmentBounds(x0, y0, x1, y1, MaxY, size / 2);
    MGL_fillRectCoord(b.left, b.top, b.right, b.bottom);
}
