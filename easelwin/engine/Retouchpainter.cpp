/*
 * Runs retouch strokes on the shared stroke engine, to which it holds a reference and whose
 * cursor, masks and changed range it works on. Prepare comes first: it turns the chosen kind into
 * a pixel painter, a dab painter or both, and the mouse handlers then rely on those slots. A press
 * clears the masks, a move stamps the segment from the last point, and the release commits where
 * the kind and update mode ask for it. Most kinds read the work copy and write the display;
 * smudging also warps the work copy, and pushing drags a masked patch across the display.
 */
#include "Retouchpainter.h"

#include <algorithm>
#include <cstring>

TRetouchEngine::TRetouchEngine(TStrokeEngine& engine) : e_(engine), filter_(engine), colours_(engine), warp_(engine) {}

TRetouchEngine::~TRetouchEngine() = default;

// Installs the painters for one kind. The slots and closures keep bare pointers to this object and
// the engine, so both must outlive their use.
void TRetouchEngine::Prepare(const RetouchSettings& in)
{
    TStrokeEngine& e = e_;
    RetouchKindNow = in.Kind;
    StartColorFlag = in.StartColor;
    e.PickJittered = in.PickJittered;
    ContinuousUpdate = !in.UpdateOnDemand;
    e.WrapStroke = in.Wrap;
    e.ShapeMenuItem = in.JitteredHand ? ShapeJitteredHand : ShapeFreeHand;
    e.PaintColor = e.ForeColor;
    // Retouch never takes the restriction test; the adjust kinds work on
    // the pixel's own value at the brush's capacity.
    e.Restrict.RestrictIndex = 0;
    // Must precede the switch, because the adjust helper overwrites the mode word and, for the
    // downward kinds, the three amounts. A capacity of 40 gives amounts of 40 for lighten and -40
    // for darken.
    e.Restrict.Adjust = {0, 1, e.Brush.BrushCapacity, e.Brush.BrushCapacity, e.Brush.BrushCapacity};
    e.DabPainter = PixelPainter::Of<&TRetouchEngine::DrawStrokeDab>(this);
    // Clears the complement and parameter too, so that settings left by another page cannot alter
    // a retouch. The numbers passed below index kDrawModeNames (8 is "Higher", 14 is "Burn"),
    // except -1, which lies outside that list.
    auto drawMode = [&e](int32_t mode) {
        e.DrawMode = mode;
        e.DrawComplement = false;
        e.DrawModeParam = 0;
        e.Painter = PixelPainter::Of<&TStrokeEngine::DrawPainterSingle>(&e);
    };
    auto adjust = [&e, this](int32_t mode, bool down) {
        e.Restrict.Adjust[adjustword::Mode] = mode;
        if (down)
            for (int k = 0; k < 3; ++k)
                e.Restrict.Adjust[size_t(adjustword::Amount0 + k)] = -e.Brush.BrushCapacity;
        colours_.InstallAdjust();
    };
    auto filter = [this](int preset) {
        FilterBlock block{};
        LoadFilter3Preset(block, preset);
        // Set after the preset is loaded, so whatever the preset holds there does not count.
        block[filterword::Wrap] = 0;
        filter_.Install(block);
    };
    switch (in.Kind) {
    case RetouchSoften: filter(0); break;
    case RetouchSharpen: filter(2); break;
    case RetouchLighten: adjust(int32_t(AdjustMode::Brightness), false); break;
    case RetouchDarken: adjust(int32_t(AdjustMode::Brightness), true); break;
    case RetouchHigher: drawMode(8); break;
    case RetouchLower: drawMode(9); break;
    case RetouchStretch: adjust(int32_t(AdjustMode::MinMedMax), false); break;
    case RetouchSqueeze: adjust(int32_t(AdjustMode::MinMedMax), true); break;
    case RetouchEqualize: drawMode(13); break;
    case RetouchBurn: drawMode(14); break;
    case RetouchGray: e.Painter = PixelPainter::Of<&TRetouchEngine::RetouchGrayPixel>(this); break;
    case RetouchNegative: e.Painter = PixelPainter::Of<&TRetouchEngine::RetouchNegativePixel>(this); break;
    case RetouchIntensity: drawMode(20); break;
    case RetouchBump: drawMode(-1); break;
    case RetouchPush:
        e.PaintColor.Factor = 1.0f;
        // Pushing has no pixel painter: PushComposite blends a whole patch at each path point
        // instead.
        e.Painter = {};
        e.Plot.PathPointClosure = [this](int x, int y) { PushComposite(x, y); };
        e.DabPainter = PixelPainter::Of<&TRetouchEngine::PushAlongSegment>(this);
        break;
    case RetouchSmudge:
        // The cast makes the slot's type PainterState, so its void pointer is cast back to the
        // very type it came from.
        e.Painter = PixelPainter::Of<&PainterState::BlendPixelInPlace>(static_cast<PainterState*>(&e));
        e.DabPainter = PixelPainter::Of<&TRetouchEngine::SmudgeDab>(this);
        break;
    default: // "SPREAD"
        e.PaintColor.Factor = 1.0f;
        e.Painter = PixelPainter::Of<&PainterState::BlendBrushPixel>(static_cast<PainterState*>(&e));
        break;
    }
}

// Takes the colour from the work copy, so paint laid on the display but not yet committed is not
// picked up. Outside the picture the former colour stays and only its factor is reset.
void TRetouchEngine::PickPaintColour(int x, int y)
{
    TStrokeEngine& e = e_;
    if (x >= 0 && x <= e.MaxX && y >= 0 && y <= e.MaxY) {
        // Mouse y counts down from the top while rows are stored bottom-up: with MaxY 99, y 0
        // reads row 99.
        const uint8_t* p = e.WorkBits + size_t(e.MaxY - y) * size_t(e.RowStride24) + size_t(x) * 3;
        ColorSpec picked = e.PaintColor;
        picked.Bgr[0] = p[0];
        picked.Bgr[1] = p[1];
        picked.Bgr[2] = p[2];
        e.PaintColor = PainterState::SetColourRecordBgr(picked);
    }
    e.PaintColor.Factor = 1.0f;
}

void TRetouchEngine::MouseDown(int x, int y)
{
    TStrokeEngine& e = e_;
    if (!e.HasDocument())
        return;
    e.StrokeX = e.StrokeLastX = x;
    e.StrokeY = e.StrokeLastY = y;
    // Marks a retouch drag; moves and releases are ignored unless this value is still set.
    e.DragMode = 21;
    moved_ = false;
    e.Plot.SpacingCounter = e.Brush.Step + 1;
    e.Plot.PatternCount = 0;
    MGL_makeCurrentDC(e.MaskDC.get());
    MGL_setColorCI(255);
    e.Plot.RoundDabs = e.Brush.RoundTip;
    e.Jittered = e.ShapeMenuItem == ShapeJitteredHand;
    // Levels must start at zero, since the kernels skip a pixel whose level has reached its mask.
    // Levels left from an earlier stroke would block this one.
    iplSet(e.LevelImage.get(), 0);
    iplSet(e.MaskImage.get(), 0);
    // An empty range written inside out, so the first area painted can set both ends by minimum
    // and maximum.
    e.ChangedRowFrom = e.ImageHeight, e.ChangedRowTo = 0, e.ChangedColFrom = e.ImageWidth, e.ChangedColTo = 0;
    PickPaintColour(x, y);
    e.BeginStrokeRules(false);
    // Smudging smears the work copy itself while the stroke runs: its
    // snapshot must be taken before the first dab, not at the release.
    if (RetouchKindNow == RetouchSmudge) {
        if (e.OnPushUndo)
            e.OnPushUndo();
    } else if (!ContinuousUpdate && e.OnCountStroke) {
        e.OnCountStroke();
    }
    // Comes after the mask is cleared, because the patch copies its alpha from the mask and should
    // hold the brush tip alone.
    if (RetouchKindNow == RetouchPush)
        BeginDab();
    if (e.OnRefreshView)
        e.OnRefreshView();
}

void TRetouchEngine::MouseMove(int x, int y)
{
    TStrokeEngine& e = e_;
    if (!e.HasDocument() || e.DragMode != 21)
        return;
    // Without the start-colour flag the paint follows the picture under the pointer; with it, the
    // colour picked at the press lasts for the stroke.
    if (!StartColorFlag)
        PickPaintColour(x, y);
    e.PaintColor.Factor = 1.0f;
    e.StrokeLastX = x;
    e.StrokeLastY = y;
    e.StampDab(e.Jittered);
    // The start point is kept across the wrapped second stamp, so the stroke rules and the refresh
    // callback see the real segment. It moves on to the new point only after them.
    const int32_t sx = e.StrokeX, sy = e.StrokeY;
    if (e.WrapSegment()) {
        e.StampDab(e.Jittered);
        e.StrokeX = sx;
        e.StrokeY = sy;
    }
    if (e.RulesActive)
        e.StepStrokeRules();
    moved_ = true;
    if (e.OnRefreshView)
        e.OnRefreshView();
    e.StrokeX = x;
    e.StrokeY = y;
    // Picks up a fresh patch at the new position, which BeginDab reads from StrokeX and StrokeY,
    // so those must be updated first. With the start-colour flag the patch from the press is
    // carried throughout.
    if (RetouchKindNow == RetouchPush && !StartColorFlag) {
        iplSet(e.MaskImage.get(), 0);
        ReleaseFloatImages();
        BeginDab();
    }
}

void TRetouchEngine::MouseUp(int x, int y)
{
    TStrokeEngine& e = e_;
    if (!e.HasDocument() || e.DragMode != 21)
        return;
    // A press released where it was still leaves its dab, as on the Draw page.
    if (!moved_ && RetouchKindNow != RetouchPush)
        MouseMove(x, y);
    e.StrokeLastX = x;
    e.StrokeLastY = y;
    if (e.OnShowRubber)
        e.OnShowRubber(RubberFigure{});
    // Cleared only after the still-press dab above, since MouseMove would otherwise return at
    // once.
    e.DragMode = 0;
    if (RetouchKindNow == RetouchPush)
        ReleaseFloatImages();
    e.RestoreStrokeState();
    // Smudging took its undo snapshot at the press, so it only commits here. Other kinds take
    // theirs just before the commit, and when updating on demand neither happens at the release.
    if (RetouchKindNow == RetouchSmudge) {
        e.Modified = true;
        e.CommitImage();
    } else if (ContinuousUpdate) {
        if (e.OnPushUndo)
            e.OnPushUndo();
        e.CommitImage();
    }
    if (e.OnRefreshView)
        e.OnRefreshView();
}

// ---------------------------------------------------------------- kernels

template <bool Grey>
void TRetouchEngine::Kernel()
{
    // Blends one pixel from the work copy towards a target and records the mask level reached.
    // Since the source is not the display, overlapping dabs do not compound: a pixel is redone
    // only for a higher mask, and a zero mask is skipped.
    TStrokeEngine& e = e_;
    const uint8_t mask = *e.CurMask;
    if (*e.CurLevel >= mask)
        return;
    const int32_t var = e.PixelVariation();
    const bool keep = e.KeepRandomPixel();
    // Maps the mask to a weight out of 256: mask 255 gives 256, or 1 when inverted, so a full mask
    // passes the whole brush capacity on.
    int64_t c = e.Brush.InvertIntensity ? 256 - int64_t(mask) : int64_t(mask) + 1;
    int64_t bump = 0;
    if (e.Brush.BumpOn) {
        e.BumpTerm(mask, int32_t(c));
        bump = e.BumpAdd;
        c = e.BumpWeight;
    }
    // Products in 64 bits: a bright value plus bump and variation times a
    // full weight passes 2^31.
    const int64_t w = (c * e.Brush.BrushCapacity) >> 8;
    const uint8_t* s = e.CurWork;
    uint8_t* d = e.CurDisplay;
    // The brightest channel is the grey target for all three: B 10, G 200, R 50 aim at 200. The
    // negative form aims at 245, 55 and 205 instead.
    const int64_t m = std::max({s[0], s[1], s[2]});
    for (size_t i = 0; i < 3; ++i) {
        // A pixel dropped at random shows the work copy, yet its level is still recorded below, so
        // another dab at the same mask does not draw for it again.
        if (!keep) {
            d[i] = s[i];
            continue;
        }
        const int64_t target = (Grey ? m : 255 - int64_t(s[i])) + bump + var;
        const int64_t v = ((target * w) >> PainterState::CapacityShift) +
                          ((int64_t(s[i]) * (PainterState::Capacity - w)) >> PainterState::CapacityShift);
        // The 64-bit value is limited before narrowing so it cannot wrap round. The channel limits
        // follow: with 20 to 200, a result of 230 becomes 200, and a low limit not below the high
        // one gives 0.
        d[i] = uint8_t(PainterState::ClampChannel(int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)),
                                                  e.LowColor.Bgr[i], e.HighColor.Bgr[i]));
    }
    *e.CurLevel = mask;
}

void TRetouchEngine::RetouchGrayPixel() { Kernel<true>(); }
void TRetouchEngine::RetouchNegativePixel() { Kernel<false>(); }

// ---------------------------------------------------------------- dabs

void TRetouchEngine::DrawStrokeDab()
{
    e_.DrawShape();
}

void TRetouchEngine::ReleaseFloatImages()
{
    float_.reset();
    floatMask_.reset();
}

// Lifts the patch under the brush, colours from the work copy and alpha from the mask. On an early
// return float_ stays null, which makes PushComposite do nothing.
void TRetouchEngine::BeginDab()
{
    TStrokeEngine& e = e_;
    ReleaseFloatImages();
    const int32_t h = e.Brush.PenSize < 2 ? 1 : e.Brush.PenSize / 2;
    e.ShapeSize = h;
    pickX_ = e.StrokeX;
    pickY_ = e.StrokeY;
    // Poses as a segment spanning the tip plus two pixels, so StrokeBounds yields the patch's
    // area. StrokeX and StrokeY are put back afterwards; StrokeLastX and StrokeLastY are not, and
    // the mouse handlers set them anew.
    e.StrokeLastX = pickX_ + h + 2;
    e.StrokeLastY = pickY_ + h + 2;
    e.StrokeX = pickX_ - h - 2;
    e.StrokeY = pickY_ - h - 2;
    e.ChangedRowFrom = e.ImageHeight, e.ChangedRowTo = 0, e.ChangedColFrom = e.ImageWidth, e.ChangedColTo = 0;
    const bool inside = e.StrokeBounds();
    e.StrokeX = pickX_;
    e.StrokeY = pickY_;
    if (!inside)
        return;
    MGLDC* previous = MGL_makeCurrentDC(e.MaskDC.get());
    e.DrawEllipseShape(e.Brush.BrushType, pickX_, pickY_, false, e.Brush.FalloffStep, 1, h);
    MGL_makeCurrentDC(previous);
    patchLeft_ = e.ChangedColFrom;
    patchRow_ = e.ChangedRowFrom;
    patchWidth_ = e.ChangedColTo - e.ChangedColFrom;
    patchHeight_ = e.ChangedRowTo - e.ChangedRowFrom;
    if (patchWidth_ <= 0 || patchHeight_ <= 0)
        return;
    // Must run before the mask is copied, or the patch would miss the chalk and inversion.
    if (e.Brush.Chalk > 0 || e.Brush.InvertIntensity)
        e.StampMask(e.MaskBits);
    float_ = iplCreateImageHeader(3, 0, IPL_DEPTH_8U, "RGB", "BGR", IPL_DATA_ORDER_PIXEL, IPL_ORIGIN_BL,
                                  IPL_ALIGN_4BYTES, patchWidth_, patchHeight_);
    floatMask_ = iplCreateImageHeader(1, 0, IPL_DEPTH_8U, "GRAY", "GRAY", IPL_DATA_ORDER_PIXEL, IPL_ORIGIN_BL,
                                      IPL_ALIGN_4BYTES, patchWidth_, patchHeight_);
    if (!float_ || !floatMask_) {
        ReleaseFloatImages();
        return;
    }
    iplAllocateImage(float_.get(), 0, 0);
    iplAllocateImage(floatMask_.get(), 0, 0);
    // Copied row by row because the strides differ: a patch 5 pixels wide has 15 colour bytes
    // padded to 16, while the picture's rows have their own stride.
    for (int32_t r = 0; r < patchHeight_; ++r) {
        std::memcpy(float_->imageData + size_t(r) * size_t(float_->widthStep),
                    e.WorkBits + size_t(patchRow_ + r) * size_t(e.RowStride24) + size_t(patchLeft_) * 3,
                    size_t(patchWidth_) * 3);
        std::memcpy(floatMask_->imageData + size_t(r) * size_t(floatMask_->widthStep),
                    e.MaskBits + size_t(patchRow_ + r) * size_t(e.RowStride8) + size_t(patchLeft_),
                    size_t(patchWidth_));
    }
}

void TRetouchEngine::PushAlongSegment()
{
    TStrokeEngine& e = e_;
    // Both ends are flipped to bottom-up rows, the order in which PushComposite takes y.
    e.Plot.Walk(e.StrokeX, e.MaxY - e.StrokeY, e.StrokeLastX, e.MaxY - e.StrokeLastY, &TDabPlotter::PlotRecordPath);
}

void TRetouchEngine::PushComposite(int x, int y)
{
    TStrokeEngine& e = e_;
    if (!float_)
        return;
    // Centres the patch on the point and clips it. At x 3 a patch 10 wide starts at -2, so its
    // columns from 2 on land at picture column 0, 8 of them if the picture is wide enough.
    const int32_t left = x - patchWidth_ / 2, bottom = y - patchHeight_ / 2;
    const int32_t x0 = std::max(left, 0), r0 = std::max(bottom, 0);
    const int32_t x1 = std::min(left + patchWidth_, e.ImageWidth), r1 = std::min(bottom + patchHeight_, e.ImageHeight);
    if (x0 >= x1 || r0 >= r1)
        return;
    IplROIPtr floatRoi = iplCreateROI(0, x0 - left, r0 - bottom, x1 - x0, r1 - r0);
    IplROIPtr displayRoi = iplCreateROI(0, x0, r0, x1 - x0, r1 - r0);
    // The images only borrow these regions, which are freed on return, so the pointers must be
    // cleared again below.
    float_->roi = floatRoi.get();
    floatMask_->roi = floatRoi.get();
    e.DisplayImage->roi = displayRoi.get();
    iplAlphaComposite(float_.get(), e.DisplayImage.get(), e.DisplayImage.get(), CompositeType, floatMask_.get());
    e.DisplayImage->roi = nullptr;
    float_->roi = nullptr;
    floatMask_->roi = nullptr;
}

void TRetouchEngine::SmudgeDab()
{
    TStrokeEngine& e = e_;
    const int32_t transparency = e.Channels.Transparency;
    // The warp runs with no transparency; the user's value is restored before the dab is painted.
    e.Channels.Transparency = 0;
    warp_.Antialias = true;
    // Source and target are both the work copy, so each dab smears what earlier dabs left. It
    // precedes the drawing so that the pixel painter finds the smeared pixels.
    warp_.WarpMoveSmear(1, WarpDrag{e.StrokeX, e.StrokeY, e.StrokeLastX, e.StrokeLastY}, e.WorkBits, e.WorkBits, 2.0);
    e.Channels.Transparency = transparency;
    DrawStrokeDab();
}
