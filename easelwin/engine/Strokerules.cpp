// Stroke rules: pen size and capacity fading along free-hand strokes and
// straight lines, the random variation of every dab, and the scattered dabs
// of the jittered hand.
#include "Strokeengine.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The step StepStrokeRules adds or takes per call; CapSteps counts how many of them lie between
// the brush's capacity and its fade capacity.
constexpr int32_t kCapacityPercent = 41943; // 1 % of the full capacity, rounded down

// Under the default rounding mode a tie goes to the even number: 2.5 gives 2 and 3.5 gives 4.
inline int32_t RoundNearest(double v) { return int32_t(std::nearbyint(v)); }

} // namespace

// The size a fade runs to, within the pen sizes a brush may have. The fade
// slider reaches one past the largest pen size.
int32_t TStrokeEngine::FadeTarget() const { return std::clamp(Brush.SizeFade, 1, kMaxPenSize); }

// Modes 1 and 3 start at the brush's own value and run to the fade value; the others start at the
// fade value and run back. With pen size 20 and fade 5, SizeSteps is 15, and mode 2 starts at 5
// and grows.
void TStrokeEngine::BeginStrokeRules(bool notFreeHand)
{
    const int32_t fade = FadeTarget();
    // Both values are saved before the modes below overwrite the brush, since RestoreStrokeState
    // puts them back.
    SavedPenSize = Brush.PenSize;
    SizeStepCount = 0;
    SavedCapacity = Brush.BrushCapacity;
    // The distance in whole percent of Capacity: a full brush fading to 40 % of it gets 60 steps.
    CapSteps = RoundNearest(double(Brush.BrushCapacity - Brush.CapacityFade) / Capacity * 100.0);
    CapStepCount = 0;

    // A fade runs between the pen size and the fade size whichever is larger,
    // so it always ends, and ends within the brush's sizes.
    SizeSteps = std::abs(Brush.PenSize - fade);
    SizeRuleOn = Brush.SizeFadeMode != 0 && !notFreeHand;
    if (SizeRuleOn) {
        const int32_t towardFade = fade < Brush.PenSize ? -1 : 1;
        if (Brush.SizeFadeMode == 1 || Brush.SizeFadeMode == 3) {
            SizeDir = towardFade;
        } else {
            SizeDir = -towardFade;
            Brush.PenSize = fade;
        }
    }
    CapRuleOn = Brush.CapacityFadeMode != 0 && !notFreeHand;
    if (CapRuleOn) {
        if (Brush.CapacityFadeMode == 1 || Brush.CapacityFadeMode == 3) {
            CapDir = -1;
        } else {
            CapDir = 1;
            Brush.BrushCapacity = Brush.CapacityFade;
        }
    }
    RulesActive = SizeRuleOn || CapRuleOn;
}

// Moves each active rule one step per call. At the end modes 1 and 2 hold their value, while 3 and
// 4 spend one call turning round without a change: pen size 3 fading to 1 in mode 3 gives 2, 1, 1,
// 2, 3, 3.
void TStrokeEngine::StepStrokeRules()
{
    if (SizeRuleOn) {
        if (SizeStepCount != SizeSteps) {
            Brush.PenSize = std::clamp(Brush.PenSize + SizeDir, 1, kMaxPenSize);
            ++SizeStepCount;
        } else if (Brush.SizeFadeMode == 3 || Brush.SizeFadeMode == 4) {
            SizeStepCount = 0;
            SizeDir = -SizeDir;
        }
    }
    if (CapRuleOn) {
        if (CapStepCount != CapSteps) {
            // CapSteps is rounded, so the last step can pass the end value; the clamp keeps the
            // capacity within 0 and Capacity.
            Brush.BrushCapacity = std::clamp(Brush.BrushCapacity + CapDir * kCapacityPercent, 0, Capacity);
            ++CapStepCount;
        } else if (Brush.CapacityFadeMode == 3 || Brush.CapacityFadeMode == 4) {
            CapStepCount = 0;
            CapDir = -CapDir;
        }
    }
}

void TStrokeEngine::RestoreStrokeState()
{
    if (SizeRuleOn)
        Brush.PenSize = SavedPenSize;
    if (CapRuleOn)
        Brush.BrushCapacity = SavedCapacity;
}

// Spreads the fade over the whole line instead of one unit per dab. True means the line was walked
// here, and the brush then keeps the last dab's values until RestoreStrokeState; false means
// nothing was drawn.
bool TStrokeEngine::LineWithRules(bool rulesOff)
{
    const LineRecord line = LineGeometry(StrokeX, StrokeY, StrokeLastX, StrokeLastY);
    const double L = line.Length;
    // A line without length would divide by zero in setUp. Clearing the flags also keeps
    // RestoreStrokeState from writing back values that were not saved for this line.
    if (L == 0.0) {
        SizeRuleOn = CapRuleOn = RulesActive = false;
        return false;
    }
    const int32_t step = std::max(Brush.Step, 1);
    // The line engine walks from the left end: a leftward drag meets its
    // start last, so the fade runs the other way round.
    const bool leftwards = StrokeLastX < StrokeX;
    // For a line of length 100, step 5, pen size 30 and fade 10, inc is 1 and steps is 20. Modes 3
    // and 4 go there and back, so inc doubles to 2 and a leg has 10 steps.
    auto setUp = [&](int32_t mode, double full, double target, double& inc, double& value, int32_t& steps) {
        double leg = step;
        inc = (full - target) * step / L;
        if (mode == 3 || mode == 4) {
            inc *= 2;
            leg = 2.0 * step;
        }
        steps = RoundNearest(L / leg);
        switch (mode) {
        case 1:
            if (leftwards)
                value = target;
            else
                value = full, inc = -inc;
            break;
        case 2:
            if (leftwards)
                value = full, inc = -inc;
            else
                value = target;
            break;
        // There and back looks the same from either end, so modes 3 and 4 need no case for the
        // direction.
        case 3: value = full, inc = -inc; break;
        default: value = target; break;
        }
    };
    SizeRuleOn = Brush.SizeFadeMode != 0 && !rulesOff;
    if (SizeRuleOn)
        setUp(Brush.SizeFadeMode, Brush.PenSize, FadeTarget(), SizeIncrement, RuleSize, SizeSteps);
    CapRuleOn = Brush.CapacityFadeMode != 0 && !rulesOff;
    if (CapRuleOn)
        setUp(Brush.CapacityFadeMode, Brush.BrushCapacity, Brush.CapacityFade, CapIncrement, RuleCapacity, CapSteps);
    SizeStepCount = CapStepCount = 0;
    SavedPenSize = Brush.PenSize;
    SavedCapacity = Brush.BrushCapacity;
    RulesActive = SizeRuleOn || CapRuleOn;
    if (!RulesActive)
        return false;

    const int32_t jitter = Brush.Jitter;
    // With jitter at 0 StampDab paints each dab once and in its place on the line, without the
    // scatter loop.
    Brush.Jitter = 0;
    Plot.RulePointClosure = [this](int x, int row) { RuleStepDab(x, row); };
    // Rows are passed flipped against MaxY, and RuleStepDab flips them back.
    Plot.Walk(StrokeX, MaxY - StrokeY, StrokeLastX, MaxY - StrokeLastY, &TDabPlotter::PlotRuleStep);
    Plot.RulePointClosure = nullptr;
    Brush.Jitter = jitter;
    return true;
}

void TStrokeEngine::RuleStepDab(int x, int lineRow)
{
    StrokeX = x;
    StrokeY = MaxY - lineRow;
    // Hands out the value from before the step, so the first dab gets the starting value. With 30,
    // inc -2 and 10 steps the dabs get 30, 28 down to 12, then 10 at the turn, then 12 again.
    auto advance = [](int32_t mode, int32_t& count, int32_t steps, double& inc, double& value) -> std::optional<double> {
        if (count < steps) {
            const double now = value;
            ++count;
            value += inc;
            return now;
        }
        if (mode == 3 || mode == 4) {
            const double now = value;
            count = 0;
            inc = -inc;
            value += inc;
            return now;
        }
        // Modes 1 and 2 are through: the brush keeps what the previous dab set.
        return std::nullopt;
    };
    // RuleSize keeps its fraction and only the brush gets the rounded size, so small increments
    // add up: 10, 10.4 and 10.8 give 10, 10 and 11.
    if (SizeRuleOn)
        if (auto v = advance(Brush.SizeFadeMode, SizeStepCount, SizeSteps, SizeIncrement, RuleSize))
            Brush.PenSize = std::clamp(RoundNearest(*v), 1, kMaxPenSize);
    if (CapRuleOn)
        if (auto v = advance(Brush.CapacityFadeMode, CapStepCount, CapSteps, CapIncrement, RuleCapacity))
            Brush.BrushCapacity = std::clamp(RoundNearest(*v), 0, Capacity);
    StampDab(true);
}

// Shifts the size up by d and takes a random part of twice that away, so it varies to both sides.
// Size 20 with SizeVary 0.25 becomes 25 - Random.Mod(10). The result can be 0.
void TStrokeEngine::VaryShapeSize(int32_t& size)
{
    const int32_t d = RoundNearest(Brush.SizeVary * size);
    const int32_t e = RoundNearest(size * Brush.SizeVary * 2.0);
    size = std::max(size + d - Random.Mod(e), 0);
}

void TStrokeEngine::VaryCapacity()
{
    const int32_t c = Brush.BrushCapacity;
    const int32_t d = RoundNearest(Brush.CapVary * c);
    const int32_t e = RoundNearest(c * Brush.CapVary * 2.0);
    Brush.BrushCapacity = std::clamp(c + d - Random.Mod(e), 0, Capacity);
}

// DabPainter takes no arguments: the dab reaches it through the members set here. What the stroke
// still needs is saved first and put back at the end, so variation and scatter do not build up
// from one dab to the next.
void TStrokeEngine::StampDab(bool jittered)
{
    const int32_t penSize = Brush.PenSize, falloffStep = Brush.FalloffStep, step = Brush.Step;
    const int32_t capacity = Brush.BrushCapacity;
    const ColorSpec paint = PaintColor;
    const int32_t sx = StrokeX, sy = StrokeY, lx = StrokeLastX, ly = StrokeLastY;

    if (jittered) {
        // DabRowTo and DabColTo lie one past the box, hence the - 1 below; an empty box is
        // skipped.
        if (!Brush.ConnectedDrawing && DabRowFrom < DabRowTo && DabColFrom < DabColTo)
            FillDabBox(DabColFrom, MaxY - DabRowFrom, 0, penSize, MaxY - (DabRowTo - 1), DabColTo - 1);
        Brush.Step = 1;
        DrawShapeKind = Brush.RoundTip ? 0 : 3;
        ShapeSize = Brush.PenSize > 1 ? Brush.PenSize / 2 : 1;
        if (!Brush.PlainBrush)
            Brush.FalloffStep = FallOff(ShapeSize, Brush.FalloffPercent);
        // The falloff follows the varied size only with FalloffSizeAdjust; otherwise the one from
        // the unvaried size stays.
        if (Brush.SizeVary > 0) {
            VaryShapeSize(ShapeSize);
            if (Brush.FalloffSizeAdjust && !Brush.PlainBrush)
                Brush.FalloffStep = FallOff(ShapeSize, Brush.FalloffPercent);
        }
        if (Brush.CapVary > 0)
            VaryCapacity();
        // The far corner must be set before StrokeX and StrokeY move. At StrokeX 100 with
        // ShapeSize 8 the box runs from 90 to 110.
        StrokeLastX = StrokeX + ShapeSize + 2;
        StrokeLastY = StrokeY + ShapeSize + 2;
        StrokeX -= ShapeSize + 2;
        StrokeY -= ShapeSize + 2;
        Brush.PenSize = 1;
        if (Brush.Jitter <= 0) {
            if (DabPainter)
                DabPainter();
        } else {
            const int32_t j = Brush.Jitter;
            // Runs Repeat + 1 times, and each offset adds to the last, so the dabs wander on from
            // one another. Both corners shift alike, which keeps the box's size.
            for (int32_t i = 0; i <= Brush.Repeat; ++i) {
                const int32_t dx = j - Random.Mod(2 * j);
                const int32_t dy = j - Random.Mod(2 * j);
                StrokeX += dx, StrokeLastX += dx;
                StrokeY += dy, StrokeLastY += dy;
                if (PickJittered && WorkBits) {
                    // A scattered dab may lie outside the picture; the clamp keeps the read within
                    // WorkBits.
                    const int32_t col = std::clamp(StrokeX, 0, MaxX), row = MaxY - std::clamp(StrokeY, 0, MaxY);
                    const uint8_t* p = WorkBits + size_t(row) * size_t(RowStride24) + size_t(col) * 3;
                    ColorSpec picked;
                    picked.Bgr = {p[0], p[1], p[2], 0};
                    PaintColor = JitterColour(SetColourRecordBgr(picked));
                } else {
                    // Starts from the saved colour, not from the previous dab's, so the colour
                    // does not drift.
                    PaintColor = JitterColour(paint);
                }
                if (DabPainter)
                    DabPainter();
            }
        }
    } else {
        PaintColor = JitterColour(paint);
        DrawShapeKind = 1;
        if (Brush.SizeVary > 0) {
            VaryShapeSize(Brush.PenSize);
            // VaryShapeSize can return 0, but a pen size is at least 1.
            Brush.PenSize = std::max(Brush.PenSize, 1);
            if (Brush.FalloffSizeAdjust && !Brush.PlainBrush)
                Brush.FalloffStep = FallOff(Brush.PenSize, Brush.FalloffPercent);
        }
        if (Brush.CapVary > 0)
            VaryCapacity();
        if (DabPainter)
            DabPainter();
    }

    Brush.PenSize = penSize;
    Brush.FalloffStep = falloffStep;
    Brush.Step = step;
    Brush.BrushCapacity = capacity;
    PaintColor = paint;
    StrokeX = sx, StrokeY = sy, StrokeLastX = lx, StrokeLastY = ly;
}
