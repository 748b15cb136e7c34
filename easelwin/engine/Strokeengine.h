// The stroke machinery between a mouse press and its release: dabs and shapes
// are drawn as levels into the 8-bit stroke mask, and the rectangle that
// changed is walked with the installed painter, which blends from the work
// copy into the display picture. Holds the brush shape drawers, the stroke
// rules, the Draw page's painters and its whole-picture pass, and the state
// of the rubber-band previews (which the window draws over its view, never
// into the pixels). Plain C++ over the picture document: the main window
// derives from it, reads its controls into the records here and calls in;
// later tools reach it through the named hooks.
#pragma once

#include "Imagemgl.h"
#include "Mgl.h"
#include "PictureDocument.h"
#include "Pixelpainter.h"

#include <cstdint>
#include <functional>
#include <string>

// The Draw page's controls as the stroke needs them.
struct DrawPageSettings {
    int32_t DrawMode = 0;       // index into kDrawModeNames (0..20)
    int32_t ColorSource = 0;    // "Foreground", "Background", "Mixed", "SolidMix", "Gradient", "SolidGradient"
    bool DrawComplement = false;
    int32_t DrawModeParam = 0;  // "Bit shifting"
    bool WrapStroke = false;    // "Wrap FH"
};

// The shape menu's items in menu order; the value is the drag mode of a
// one-colour shape.
enum ShapeItem : int32_t {
    ShapeFreeHand = 22,
    ShapeJitteredHand = -22, // free hand with scattered dabs
    ShapeLine = 1,
    ShapeLinearGradient = 2,
    ShapeRectFilled = 3,
    ShapeEllipseFilled = 4,
    ShapeText = 6,
    ShapeRectOutlined = 7,
    ShapeEllipseOutlined = 8,
    ShapeCircleFilled = 9,
    ShapeCircleOutlined = 10,
};

// A rubber-band figure in view coordinates.
struct RubberFigure {
    enum Kind { None, Line, Rectangle, Ellipse, Circle } kind = None;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // anchor and end; a circle's centre and radius point
    int width = 1;
};

class TStrokeEngine : public TPictureDocument {
public:
    TStrokeEngine();
    ~TStrokeEngine() override;

    // --- hooks for the window and for tools that come later ---------------
    std::function<void()> OnPushUndo;         // the undo ring's snapshot
    // The snapshot of a pass that writes every pixel of the work copy before
    // reading it: the ring may take the work copy's block itself. Returns the
    // old picture's pixels when it did (the work copy's content is then
    // undefined), else null after an ordinary snapshot.
    std::function<const uint8_t*()> OnPushUndoTakingWork;
    // Counts a stroke towards the next snapshot; when set it replaces the
    // engine's own counter, so the undo ring keeps the one count.
    std::function<void()> OnCountStroke;
    std::function<void()> OnCompositeShadow;  // the drop shadow at a stroke's end
    std::function<void()> OnRefreshView;
    std::function<void(const RubberFigure&)> OnShowRubber; // kind None clears it
    std::function<void(int, int)> OnOpenTextTool;
    // Image-processing pages prepare and clean up each walked rectangle.
    std::function<void(int, int, int, int)> OnPrepareRegion;
    std::function<void()> OnCleanupRegion;

    // --- the stroke ---------------------------------------------------------
    int32_t StrokeX = 0, StrokeY = 0, StrokeLastX = 0, StrokeLastY = 0;
    int32_t DragMode = 0;
    int32_t ActionKind = 8;
    bool ClearMasks = true;
    bool WrapStroke = false;
    int32_t ShapeMenuItem = ShapeFreeHand; // the checked item of the shape menu
    int32_t DrawShapeKind = 0;
    int32_t ShapeSize = 0;
    int32_t DabRowFrom = 0, DabRowTo = 0, DabColFrom = 0, DabColTo = 0;
    int32_t UndoStrokes = 1;
    // Strokes since the last snapshot; this large start (also the undo
    // ring's reset value) makes the next stroke take one.
    static constexpr int32_t kStrokeCountReset = 1 << 30;
    int32_t StrokeCounter = kStrokeCountReset;
    bool PickJittered = false;
    // The text tool's rendered text waiting in TextBitmap to be placed.
    std::string TextString;
    int32_t TextBoxWidth = 0, TextBoxHeight = 0;
    int32_t TextHalfWidth = 0, TextHalfHeight = 0;
    bool TextPending = false;
    // The rendered text follows the mouse (its box as a rubber band), centred
    // on (x, y), until a click places it.
    void ShowTextPreview(int x, int y);

    TDabPlotter Plot{*this};

    void StrokeBegin(int x, int y, bool twoColourShapes);
    void StrokeMove(int x, int y);
    void StrokeEnd(int x, int y);
    void DrawShape();
    void ApplyMaskRegion(int rowFrom, int rowTo, int colFrom, int colTo);
    bool StrokeBounds();
    bool WrapSegment();
    void BeginDrag(int mode, int x, int y);
    int EndDrag(int mode, int x, int y);
    // The drag mode that a shape item gives (two-colour shapes when asked).
    static int32_t ShapeDragMode(int32_t item, bool twoColourShapes);

    // --- rubber bands ---------------------------------------------------------
    void RubberBandStart(int x, int y);
    // Shows the preview of the current drag mode ending at (x, y).
    void RubberMove(int x, int y, int width);
    void RubberBand(int x, int y, int width, bool draw);
    const RubberFigure& Rubber() const { return rubber_; }
    int RubberAnchorX() const { return anchorX_; }
    int RubberAnchorY() const { return anchorY_; }

    // --- the Draw page ---------------------------------------------------------
    DrawPageSettings DrawPage;
    int32_t ColorSource = 0;
    // Reads the Draw page's record and installs its painter; true when
    // filled shapes are to be drawn in two colours.
    bool PrepareDraw();
    void DrawPainterSingle();
    void DrawPainterMixed();
    void DrawPainterGradient();
    // The whole picture through the Draw page; false when stopped (what was
    // done is kept) or without a picture.
    bool ImgDrawClick();

    // --- brush shape rendering ---------------------------------------------
    void DrawLineShape(int type, int x0, int y0, int x1, int y1, int w, int32_t step);
    void DrawEllipseShape(int type, int x, int y, bool outlined, int32_t step, int w, int R);
    void DrawRectShape(int type, int x0, int y0, int x1, int y1, bool outlined, int32_t step, int w, int R);
    void DrawEllipseShapeRect(int type, int x0, int y0, int x1, int y1, bool outlined, int32_t step, int w, int R);
    void BlurStrokeMask();
    void StampBrushShape(int kind, int x0, int y0, int x1, int y1);
    void FillDabBox(int colFrom, int y, int level, int w, int y2, int colTo);

    void HardCircle(int x, int y, bool outlined, int w, int R);
    void FalloffCircle(int x, int y, int32_t step, int w, int R);
    void FalloffRingCircle(int x, int y, int32_t step, int w, int R);
    void HardRect(int x0, int y0, bool outlined, int w, int x1, int y1);
    void FalloffRect(int x0, int y0, int32_t step, int w, int R, int x1, int y1);
    void FalloffRingRect(int x0, int y0, int32_t step, int w, int x1, int y1);
    void HardEllipse(int x0, int y0, bool outlined, int w, int x1, int y1);
    void FalloffEllipse(int x0, int y0, int32_t step, int w, int R, int x1, int y1);
    void FalloffRingEllipse(int x0, int y0, int32_t step, int w, int x1, int y1);
    void HardLine(int x0, int y0, int w, int x1, int y1);
    void FalloffLine(int x0, int y0, int32_t step, int w, int x1, int y1);
    void SprayLine(int x0, int y0, int points, int thickness, int w, int x1, int y1);
    void HairsLine(int x0, int y0, int points, int thickness, int w, int x1, int y1);
    void SprayPatternLine(int x0, int y0, int points, int thickness, int w, int x1, int y1);
    void LinePatternLine(int x0, int y0, int spacing, int thickness, int w, int x1, int y1);

    // Draws the prepared text (TextBitmap) into the mask, OR-ed, at the
    // segment's start; scratches and blur as for any shape.
    void StampText();
    // Applies the installed painter through the user's mask: the level map
    // becomes the stroke mask and is cleared, then the changed area is walked.
    void ApplyThroughMask();
    // The contour path of "Apply action on contour" (the contour comes later).
    std::function<void()> OnApplyThroughContour;

    // --- automatic-brushing primitives: direct colour into the current context
    void AutoDabLine(int x0, int y0, int x1, int y1, ColorSpec colour, int size);
    void AutoSprayLine(int x0, int y0, int x1, int y1, ColorSpec colour, int count, int thickness, int diameter);
    void AutoHairsLine(int x0, int y0, int x1, int y1, ColorSpec colour, int count, int thickness, int diameter);
    void AutoPatternLine(int x0, int y0, int x1, int y1, ColorSpec colour, int count, int thickness, int diameter);
    void AutoLinePatternLine(int x0, int y0, int x1, int y1, ColorSpec colour, int spacing, int thickness,
                             int diameter);
    void AutoFilledCircle(int x0, int y0, int x1, int y1, ColorSpec colour, int size, int extra);
    void AutoFilledRect(int x0, int y0, int x1, int y1, ColorSpec colour, int size);

    // --- stroke rules ------------------------------------------------------------
    bool RulesActive = false, SizeRuleOn = false, CapRuleOn = false;
    int32_t SizeSteps = 0, CapSteps = 0, SizeDir = -1, CapDir = -1;
    int32_t SizeStepCount = 0, CapStepCount = 0;
    int32_t SavedPenSize = 0, SavedCapacity = 0;
    double SizeIncrement = 0, CapIncrement = 0, RuleSize = 0, RuleCapacity = 0;
    bool Jittered = false; // "Jittered Hand" is the checked shape

    void BeginStrokeRules(bool notFreeHand);
    void StepStrokeRules();
    void RestoreStrokeState();
    bool LineWithRules(bool rulesOff);
    void RuleStepDab(int x, int lineRow);
    void StampDab(bool jittered);

    // The pen sizes a brush may have.
    static constexpr int32_t kMaxPenSize = 100;

private:
    // The shape-drawer wrappers that every type shares.
    void AfterShape(int x0, int y0, int x1, int y1);
    void InvertedBase(int x0, int y0, int w, int x1, int y1);
    // Rings of scheme A and B drawn by a filler given the grow amount.
    void FalloffRings(int32_t step, int w, int R, const std::function<void(int)>& ring);
    void FalloffBand(int32_t step, int w, const std::function<void(int)>& ring);
    void VaryShapeSize(int32_t& size);
    void VaryCapacity();
    int32_t FadeTarget() const;
    void DrawTwoColour(int filledKind, int outlinedKind);
    // Stamps the segment from the stroke's point to (x, y), and its wrapped
    // copy when "Wrap FH" moves it.
    void StampSegment(int x, int y);
    int MglY(int y) const { return MaxY - y; }

    RubberFigure rubber_;
    int anchorX_ = 0, anchorY_ = 0, lastX_ = 0, lastY_ = 0;
    bool rubberShown_ = false;
    bool dabStamped_ = false; // the free-hand stroke has stamped a segment
};
