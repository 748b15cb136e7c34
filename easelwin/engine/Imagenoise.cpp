/*
 * Puts random texture into the work copy and brings it into the picture, either over the whole
 * picture or under each dab of a stroke. Install comes first: it stores the clamped settings and
 * gives the stroke engine the painter of the type. Types below NoiseLinear2D start many random
 * walks drawn with MGL; the others multiply pixels by a value sampled from the random kernel. Both
 * kinds work on the engine's shared display, work, level and mask buffers and ask its Progress
 * routine whether to stop. The walks count rows in the opposite direction to the buffers, so MaxY
 * - y recurs wherever the two meet.
 */
#include "Imagenoise.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// How many walk steps go by between two looks at Escape.
constexpr int64_t kStepsPerPoll = 1 << 16;

// Channels are stored blue, green, red, while MGL takes red first. The colour stays current in MGL
// until the next call, so it must be set before a walk starts drawing.
void SetMglColour(const uint8_t (&bgr)[3])
{
    MGL_setColorRGB(bgr[2], bgr[1], bgr[0]);
}

} // namespace

int32_t RoundToInt(double v)
{
    // NaN is the one value unequal to itself, and it gives 0. The clamp below keeps the cast
    // defined for huge values, which unnormalised Turbulence with many octaves can reach. In the
    // default rounding mode 127.5 gives 128 and 2.5 gives 2.
    if (!(v == v))
        return 0;
    v = std::clamp(v, -2147483648.0, 2147483647.0);
    return int32_t(std::nearbyint(v));
}

TNoiseEngine::TNoiseEngine(TStrokeEngine& engine) : e_(engine)
{
    BuildNoiseKernel();
}

TNoiseEngine::~TNoiseEngine() = default;

void TNoiseEngine::Install(const NoiseSettings& settings)
{
    s_ = settings;
    strokeStopped_ = false;
    // The passes rely on these ranges: a Step of 0 would never advance their loops, a Scale of 0
    // would divide by zero, and NoiseWalk stops descending only when its depth counts down to
    // exactly 1.
    s_.Type = std::clamp(s_.Type, 0, 7);
    s_.WalkMode = std::clamp(s_.WalkMode, 0, 3);
    s_.Step = std::clamp(s_.Step, 1, 99999);
    s_.Range = std::clamp(s_.Range, 1, 9999);
    s_.Iterations = std::clamp(s_.Iterations, 1, 9999);
    s_.Octaves = std::clamp(s_.Octaves, 1, 99);
    s_.Scale = std::clamp(s_.Scale, 1.0f, 99.0f);
    s_.Scheme = std::clamp(s_.Scheme, 0, 3);
    if (s_.Type >= NoiseLinear2D) {
        e_.Painter = PixelPainter::Of<&TNoiseEngine::NoiseKernelPixel>(this);
        e_.OnPrepareRegion = nullptr;
    } else {
        e_.Painter = PixelPainter::Of<&TNoiseEngine::NoiseWalkPixel>(this);
        // Under each dab the walks are drawn into the work copy first; the
        // painter then brings them into the display.
        e_.OnPrepareRegion = [this](int r0, int r1, int c0, int c1) {
            // The callback can still be installed when another action runs, hence the test. Region
            // rows are buffer rows and the pass wants view rows, ends exclusive: with MaxY = 99,
            // rows 10 to 20 become 80 to 90. The end column goes in before the start column.
            if (e_.ActionKind == kNoiseActionKind)
                NoiseWalkPass(e_.MaxY - (r1 - 1), e_.MaxY - r0 + 1, false, c1, c0);
        };
    }
    e_.OnCleanupRegion = nullptr;
}

// ---------------------------------------------------------------- whole picture

bool TNoiseEngine::NoiseAppClick()
{
    if (!e_.HasDocument())
        return false;
    const bool done = s_.Type >= NoiseLinear2D ? NoiseKernelPass()
                                               : NoiseWalkPass(0, e_.ImageHeight, true, e_.ImageWidth, 0);
    const ChannelSpec& ch = e_.Channels;
    // A setting that can weaken, vary or restrict the change needs the pixel-by-pixel blend; with
    // none set, RestoreImage is enough. Neither branch looks at `done`.
    const bool blend = ch.Transparency > 0 || !ch.ChannelB || !ch.ChannelG || !ch.ChannelR || ch.PixelVary > 0 ||
                       ch.Mutation > 0 || e_.Restrict.RestrictIndex > 0;
    if (blend) {
        e_.ApplyWithCapacity(e_.DisplayBits, e_.WorkBits, ch.Transparency);
        e_.CommitImage();
    } else {
        e_.RestoreImage();
    }
    e_.Modified = true;
    return done;
}

// ---------------------------------------------------------------- walks

bool TNoiseEngine::WalkStopped()
{
    sincePoll_ = 0;
    // Once stopped, the routine is not asked again, so the answer holds for the rest of the pass.
    // Without a Progress routine a pass runs to its end.
    if (stopped_ || !e_.Progress)
        return stopped_;
    const int32_t rows = rowTo_ - rowFrom_;
    if (!showProgress_ && !polling_) {
        // A stroke's walks show no progress while they are short; one that
        // runs long shows it too, so that Escape can stop it.
        polling_ = true;
        e_.Progress(0, rows);
    }
    if (e_.Progress(row_ - rowFrom_, rows)) {
        stopped_ = true;
        // The dabs still to come in this stroke would start the same walk.
        strokeStopped_ = !showProgress_;
    }
    return stopped_;
}

// Starts one walk per Step rows and Step columns of the region. The loop counters set only the
// number of walks, not their places: 100 rows by 50 columns with Step 10 give 50 walks at random
// points, some of which may coincide.
bool TNoiseEngine::NoiseWalkPass(int32_t rowFrom, int32_t rowTo, bool showProgress, int32_t colTo, int32_t colFrom)
{
    WalkSteps = 0;
    // A stop during a stroke silences only the stroke's later dabs; a pass over the whole picture,
    // which shows progress, still runs.
    if (!e_.HasDocument() || (strokeStopped_ && !showProgress))
        return false;
    // The caller's device context is put back at the end. MGL's fast pixel calls must stay between
    // beginPixel and endPixel, so a stopped pass leaves the loops and still reaches both closing
    // calls.
    MGLDC* previous = MGL_makeCurrentDC(e_.WorkDC.get());
    MGL_beginPixel();
    showProgress_ = showProgress;
    stopped_ = polling_ = false;
    sincePoll_ = 0;
    rowFrom_ = rowFrom, rowTo_ = rowTo;
    for (int32_t r = rowFrom; r < rowTo && !stopped_; r += s_.Step) {
        row_ = r;
        if (showProgress_ && WalkStopped())
            break;
        for (int32_t c = colFrom; c < colTo && !stopped_; c += s_.Step) {
            const int32_t y = rowFrom + e_.Random.Mod(rowTo - rowFrom);
            const int32_t x = colFrom + e_.Random.Mod(colTo - colFrom);
            // NoiseWalk uses only the sign of these two; the length of each step is drawn there
            // anew.
            const int32_t dy = e_.Random.Mod(2 * s_.Range + 1) - s_.Range;
            const int32_t dx = e_.Random.Mod(2 * s_.Range + 1) - s_.Range;
            uint8_t colour[3] = {0, 0, 0};
            // The seed colour comes from the display, not from the work copy, so walks already
            // drawn do not tint later ones. A seed outside the picture, possible when a dab
            // overlaps the edge, stays black.
            if (x >= 0 && x <= e_.MaxX && y >= 0 && y <= e_.MaxY) {
                const uint8_t* p = e_.DisplayBits + size_t(e_.MaxY - y) * size_t(e_.RowStride24) + size_t(x) * 3;
                colour[0] = p[0], colour[1] = p[1], colour[2] = p[2];
            }
            SetMglColour(colour);
            NoiseWalk(y, x, dy, dx, colour);
        }
    }
    MGL_endPixel();
    if ((showProgress || polling_) && e_.Progress && !stopped_)
        e_.Progress(100, 100);
    MGL_makeCurrentDC(previous);
    if (e_.OnRefreshView)
        e_.OnRefreshView();
    return !stopped_;
}

void TNoiseEngine::NoiseWalk(int32_t y0, int32_t x0, int32_t dirY0, int32_t dirX0, uint8_t (&colour)[3])
{
    // The walk's steps as an explicit stack, in the order a recursion would
    // take them: a Tree's second branch waits until the first is done.
    struct Step {
        int32_t y, x, range, depth, dirY, dirX;
    };
    // Repeat and Propagate keep one entry here. Tree takes one and adds two, so the stack never
    // holds more than Iterations entries, although the steps number 2^Iterations - 1: 7 for 3
    // iterations. That growth is why the stop is polled inside a walk too.
    std::vector<Step> pending{{y0, x0, s_.Range, s_.Iterations, dirY0, dirX0}};
    const bool drawAll = !s_.LeavesOnly;
    const int32_t maxX = e_.MaxX, maxY = e_.MaxY;
    while (!pending.empty()) {
        const Step st = pending.back();
        pending.pop_back();
        ++WalkSteps;
        if (++sincePoll_ >= kStepsPerPoll && WalkStopped())
            return;
        // The length is random from 0 to the range and the sign follows the step before. An offset
        // of 0 counts as not negative, so an axis that draws 0 goes in the positive direction from
        // then on.
        int32_t oy = e_.Random.Mod(st.range + 1);
        if (st.dirY < 0)
            oy = -oy;
        int32_t ox = e_.Random.Mod(st.range + 1);
        if (st.dirX < 0)
            ox = -ox;
        int32_t range = st.range;
        if (s_.RangeDecrease && range > 1)
            --range;
        // The wrapped position serves only Crossing over; the other types and the following steps
        // use the plain one. One correction is made per side, so a range larger than the picture
        // can still leave it outside, hence the bounds test before the partner is read.
        int32_t nx = st.x + ox, ny = st.y + oy;
        if (nx < 0)
            nx += maxX;
        if (ny < 0)
            ny += maxY;
        if (nx > maxX)
            nx -= maxX;
        if (ny > maxY)
            ny -= maxY;
        // Depth counts down to 1 at the leaves. With LeavesOnly the earlier steps draw nothing,
        // but they still use up random numbers and move the walk.
        if (st.depth == 1 || drawAll) {
            switch (s_.Type) {
            case NoisePixels:
                MGL_pixelCoordFast(st.x + ox, maxY - (st.y + oy));
                break;
            case NoiseLines:
                MGL_lineEngine(MGL_TOFIX(st.x), MGL_TOFIX(maxY - st.y), MGL_TOFIX(st.x + ox),
                               MGL_TOFIX(maxY - (st.y + oy)), [](int px, int py) { MGL_pixelCoordFast(px, py); });
                break;
            case NoiseCrossing: {
                uint8_t partner[3] = {0, 0, 0};
                if (nx >= 0 && nx <= maxX && ny >= 0 && ny <= maxY) {
                    const uint8_t* p = e_.WorkBits + size_t(maxY - ny) * size_t(e_.RowStride24) + size_t(nx) * 3;
                    partner[0] = p[0], partner[1] = p[1], partner[2] = p[2];
                }
                // Both colours are written after the crossing, one at each end of the step.
                // `colour` belongs to the caller and is carried into the following steps, so it
                // must be made current again.
                e_.CrossColors(partner, colour);
                SetMglColour(colour);
                MGL_pixelCoordFast(st.x, maxY - st.y);
                SetMglColour(partner);
                MGL_pixelCoordFast(nx, maxY - ny);
                SetMglColour(colour);
                break;
            }
            default: break;
            }
        }
        if (st.depth == 1)
            continue;
        const int32_t d = st.depth - 1;
        switch (s_.WalkMode) {
        case 1: pending.push_back({st.y, st.x, range, d, oy, ox}); break;
        case 2: pending.push_back({st.y + oy, st.x + ox, range, d, oy, ox}); break;
        case 3:
            // The two entries are equal, but each draws its own offset when it is taken from the
            // stack, so the branches part there.
            pending.push_back({st.y + oy, st.x + ox, range, d, oy, ox});
            pending.push_back({st.y + oy, st.x + ox, range, d, oy, ox});
            break;
        default: break;
        }
    }
}

void TNoiseEngine::NoiseWalkPixel()
{
    // A pixel whose level has reached the asked one is finished. No colour is worked out here,
    // since the region step has already drawn the walks into the work copy.
    if (*e_.CurLevel >= *e_.CurMask)
        return;
    if (e_.Restrict.RestrictIndex > 0 && !e_.PassesRestriction(e_.CurDisplay, e_.Restrict))
        return;
    e_.BlendPixelInPlace();
}

// ---------------------------------------------------------------- kernel

void TNoiseEngine::BuildNoiseKernel()
{
    NoiseKernelWidth = std::clamp(NoiseKernelWidth, kMinKernelSide, kMaxKernelSide);
    NoiseKernelHeight = std::clamp(NoiseKernelHeight, kMinKernelSide, kMaxKernelSide);
    const int w = NoiseKernelWidth, h = NoiseKernelHeight;
    NoiseKernelImage = TPictureDocument::CreateFloatHeader(w, h, 1);
    iplAllocateImageFP(NoiseKernelImage.get(), 1, 0.0f);
    auto cell = [this](int c, int r) -> float& {
        return reinterpret_cast<float*>(NoiseKernelImage->imageData + size_t(r) * size_t(NoiseKernelImage->widthStep))[c];
    };
    // Values run from 0 to at most 1: the largest random integers round up to 2147483648 as a
    // float.
    for (int r = 0; r < h - 1; ++r)
        for (int c = 0; c < w - 1; ++c)
            cell(c, r) = float(e_.Random.Mod(2147483647)) / 2147483648.0f;
    for (int r = 1; r <= h - 2; ++r)
        cell(w - 1, r) = cell(0, r);
    for (int c = 1; c <= w - 2; ++c)
        cell(c, h - 1) = cell(c, 0);
    cell(w - 1, h - 1) = cell(0, 0);
}

float TNoiseEngine::Kernel(int c, int r) const
{
    return reinterpret_cast<const float*>(NoiseKernelImage->imageData +
                                          size_t(r) * size_t(NoiseKernelImage->widthStep))[c];
}

float TNoiseEngine::SampleNoiseKernel(double x, double y) const
{
    const double fx0 = std::floor(x), fy0 = std::floor(y);
    const float fx = float(x - fx0), fy = float(y - fy0);
    // Positions far outside any picture cannot occur; the modulo is taken
    // in 64 bits and made non-negative for negative positions.
    const int64_t pw = NoiseKernelWidth - 1, ph = NoiseKernelHeight - 1;
    // The period is one less than the side, which leaves a neighbour at c + 1 and r + 1 inside the
    // buffer. With a side of 40, positions 39.25 and 0.25 read the same cells, and cell -1 becomes
    // 38. After a change of the side fields the kernel must be rebuilt before it is sampled.
    int64_t ix = int64_t(std::clamp(fx0, -9.0e15, 9.0e15)) % pw;
    int64_t iy = int64_t(std::clamp(fy0, -9.0e15, 9.0e15)) % ph;
    if (ix < 0)
        ix += pw;
    if (iy < 0)
        iy += ph;
    const int c = int(ix), r = int(iy);
    const float a = Kernel(c, r) + (Kernel(c + 1, r) - Kernel(c, r)) * fx;
    const float b = Kernel(c, r + 1) + (Kernel(c + 1, r + 1) - Kernel(c, r + 1)) * fx;
    return a + (b - a) * fy;
}

float TNoiseEngine::NoiseOctaves(int n, bool normalise, double x, double y) const
{
    double w = 1.0, total = 0.0, weights = 0.0;
    for (int i = 0; i < n; ++i) {
        // Dividing by the shrinking w makes the coarser octaves stronger: three octaves count 1, 2
        // and 4 times, each sampled at half the frequency of the one before. Normalising then
        // divides by 3 * 1.75 = 5.25.
        total += SampleNoiseKernel(x, y) / w;
        weights += w;
        w *= 0.5;
        x *= 0.5;
        y *= 0.5;
    }
    if (normalise)
        total /= n * weights;
    return float(total);
}

float TNoiseEngine::PatternValue(double x, double y) const
{
    switch (s_.Type) {
    case NoiseLinear2D: return SampleNoiseKernel(x, y);
    case NoiseTurbulence: return NoiseOctaves(s_.Octaves, s_.Normalise, x, y);
    default: break;
    }
    // For the remaining types the octave sum is a phase shift that bends a regular sine or cosine
    // pattern; the absolute value keeps the result between 0 and 1.
    const double t = NoiseOctaves(s_.Octaves, s_.Normalise, x, y);
    switch (s_.Type) {
    case NoiseMarble: return float(std::fabs(std::sin(x + t)));
    case NoiseSkin: return float(std::fabs(std::sin(x + t) * std::cos(y + t)));
    case NoiseWoodrings: {
        // Callers divide pixel positions by Scale, so the picture's centre must be scaled alike: a
        // width of 400 at Scale 4 puts it at 50.
        const double cx = e_.ImageWidth / (2.0 * s_.Scale), cy = e_.ImageHeight / (2.0 * s_.Scale);
        const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        return float(std::fabs(std::cos(d + t)));
    }
    default: return 0.0f;
    }
}

void TNoiseEngine::NoisePixel(uint8_t* pixel, int bytes, double x, double y)
{
    const float s = PatternValue(x, y);
    NoiseValue = s;
    const float f = s_.Invert ? 1.0f - s : s;
    // Unnormalised octave sums go far above 1, so they wrap round instead of sticking at the upper
    // limit. This path uses neither Invert nor the scheme.
    const bool wrapping = s_.Type == NoiseTurbulence && !s_.Normalise;
    int32_t g = std::min(RoundToInt(s * 255.0), 255);
    if (wrapping)
        g = RoundToInt(s * 255.0) % 255;
    g = std::clamp(g, 0, 255);
    for (int k = 0; k < bytes; ++k) {
        const uint8_t low = e_.LowColor.Bgr[size_t(k)], high = e_.HighColor.Bgr[size_t(k)];
        if (wrapping) {
            pixel[k] = uint8_t(PainterState::WrapChannel(RoundToInt(double(s) * pixel[k]), low, high));
            continue;
        }
        double factor = f;
        // Mixed BF and Gradient take s itself, so Invert acts only on Intensity and the mask
        // scheme, which share the factor f. For s = 0.25, fore 200 and back 100 the factor is 125
        // / 255, and a channel of 200 becomes 98, if the low and high limits allow it.
        if (s_.Scheme == SchemeMixedBF)
            factor = (e_.ForeColor.Bgr[size_t(k)] * double(s) + e_.BackColor.Bgr[size_t(k)] * (1.0 - s)) / 255.0;
        else if (s_.Scheme == SchemeGradient)
            factor = e_.GradientPalette[size_t(g)].Bgr[size_t(k)] / 255.0;
        pixel[k] = uint8_t(PainterState::ClampChannel(RoundToInt(factor * pixel[k]), low, high));
    }
}

bool TNoiseEngine::NoiseKernelPass()
{
    if (!e_.HasDocument())
        return false;
    const bool toMask = s_.Scheme == SchemeMask;
    if (toMask) {
        // NoisePixel multiplies what it finds, so the mask starts at 255 to receive the full range
        // of the noise, and the levels start at 0 so that the blend below has room to act.
        iplSet(e_.LevelImage.get(), 0);
        iplSet(e_.MaskImage.get(), 255);
    }
    uint8_t* target = toMask ? e_.MaskBits : e_.WorkBits;
    const int bytes = toMask ? 1 : 3;
    const int32_t stride = toMask ? e_.RowStride8 : e_.RowStride24;
    const double scale = s_.Scale;
    for (int32_t i = 0; i < e_.ImageHeight; ++i) {
        if (e_.Progress && e_.Progress(i, e_.ImageHeight))
            return false;
        e_.CurRow = i;
        uint8_t* p = target + size_t(i) * size_t(stride);
        for (int32_t j = 0; j < e_.ImageWidth; ++j, p += bytes) {
            e_.CurCol = j;
            NoisePixel(p, bytes, j / scale, i / scale);
        }
    }
    if (e_.Progress)
        e_.Progress(100, 100);
    if (!toMask)
        return true;
    // The noise is the asked level of an in-place blend of the picture with
    // itself, written into the work copy; the levels stay as the user's mask.
    e_.ChangedRowFrom = e_.DabRowFrom = 0;
    e_.ChangedRowTo = e_.DabRowTo = e_.ImageHeight;
    e_.ChangedColFrom = e_.DabColFrom = 0;
    e_.ChangedColTo = e_.DabColTo = e_.ImageWidth;
    for (int32_t i = 0; i < e_.ImageHeight; ++i) {
        if (e_.Progress && e_.Progress(i, e_.ImageHeight))
            return false;
        const size_t o24 = size_t(i) * size_t(e_.RowStride24), o8 = size_t(i) * size_t(e_.RowStride8);
        // Work and display change places here, because the in-place blend writes through
        // CurDisplay and the result belongs in the work copy.
        e_.CurDisplay = e_.WorkBits + o24;
        e_.CurWork = e_.DisplayBits + o24;
        e_.CurMask = e_.MaskBits + o8;
        e_.CurLevel = e_.LevelBits + o8;
        e_.CurRow = i;
        for (int32_t j = 0; j < e_.ImageWidth; ++j) {
            e_.CurCol = j;
            e_.BlendPixelInPlace();
            e_.CurDisplay += 3, e_.CurWork += 3, ++e_.CurMask, ++e_.CurLevel;
        }
    }
    if (e_.Progress)
        e_.Progress(100, 100);
    return true;
}

void TNoiseEngine::NoiseKernelPixel()
{
    // Both tests must come before NoisePixel, which overwrites the work pixel; a pixel that is not
    // painted would otherwise have its source changed.
    if (*e_.CurLevel >= *e_.CurMask)
        return;
    if (e_.Restrict.RestrictIndex > 0 && !e_.PassesRestriction(e_.CurDisplay, e_.Restrict))
        return;
    NoisePixel(e_.CurWork, 3, e_.CurCol / double(s_.Scale), e_.CurRow / double(s_.Scale));
    e_.BlendPixelInPlace();
}
