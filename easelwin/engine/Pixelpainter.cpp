/*
 * Blends brush paint, draw modes, gradients and sampled pixels into a 24-bit picture stored as B,
 * G, R bytes, and holds the colour, mask and line arithmetic these need. AttachPicture has to
 * succeed before anything reads the buffers. PaintArea then walks a rectangle and calls the
 * installed Painter on a shared cursor over the display, work, mask and level buffers. The stroke
 * blends read mask and level, mix paint with the work picture and write the display. The
 * whole-picture passes go row by row and can be stopped through Progress. Random terms share one
 * generator, so the order of draws affects the result.
 */
#include "Pixelpainter.h"

#include "Dib.h"
#include "Geneticcolor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

// Blend products are kept in 64 bits: a paint value pushed past 511 by bump
// shading and pixel variation times a weight of 2^22 no longer fits 32 bits.
inline int32_t Saturate(int64_t v)
{
    // Clamping comes before the narrowing cast, so a huge sum stays huge with its sign and the
    // channel clamp after it still picks the right end.
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Float to int toward zero, saturating instead of overflowing.
inline int64_t TruncSat(double v)
{
    // NaN has no ordering, so std::clamp would hand it through and the cast to an integer would be
    // undefined.
    if (std::isnan(v))
        return 0;
    // The limit lies well inside the 64-bit range of about 9.2e18, so a caller can still add its
    // backdrop term to the result without overflowing.
    constexpr double kLimit = 4.0e18;
    return int64_t(std::clamp(v, -kLimit, kLimit));
}

inline int64_t ScaleByFactor(int64_t t, float factor)
{
    // The product is made in float and widened only afterwards; doing it in double would change
    // the rounding of results. An infinite or NaN factor is caught by TruncSat.
    return TruncSat(double(float(t) * factor));
}

// On a tie the lowest index wins, here as in MinIndex. Three equal channels therefore give 0 from
// both, which is how MiddleChannel recognises a grey.
inline int32_t MaxIndex(const int32_t* v)
{
    int32_t k = 0;
    for (int32_t i = 1; i < 3; ++i)
        if (v[i] > v[k])
            k = i;
    return k;
}

inline int32_t MinIndex(const int32_t* v)
{
    int32_t k = 0;
    for (int32_t i = 1; i < 3; ++i)
        if (v[i] < v[k])
            k = i;
    return k;
}

} // namespace

// The weights of one pixel, worked out once and then used for its three channels. w and wBefore
// differ only when the bump term is on.
struct PainterState::Weights {
    int64_t w = 0;       // blend weight after the bump term
    int64_t wBefore = 0; // blend weight from the mask level alone
    int32_t cBefore = 1; // mask weight 1..256 before the bump term
    int32_t bump = 0;    // bump addend of every paint value
};

// Takes a colour with red in the low byte and blue in bits 16 to 23: 0x0000FF gives the bytes B 0,
// G 0, R 255.
ColorSpec MakeColourRecord(uint32_t color)
{
    ColorSpec in;
    in.Color = color;
    return PainterState::SetColourRecord(in);
}

PainterState::PainterState()
{
    ForeColor = MakeColourRecord(0xFFFFFF);
    BackColor = MakeColourRecord(0);
    DivColor = MakeColourRecord(0xFFFFFF);
    LowColor = MakeColourRecord(0);
    HighColor = MakeColourRecord(0xFFFFFF);
    PaintColor = ForeColor;
    CastColor = RangeLowColor = RangeHighColor = MakeColourRecord(0);
    GradientPaint = ForeColor;
    // The default gradient is a grey ramp: multiplying by 0x010101 puts the same value in three
    // bytes, so entry 128 is the grey 128, 128, 128.
    for (int32_t i = 0; i < 256; ++i)
        GradientPalette[i] = MakeColourRecord(uint32_t(i) * 0x010101u);
}

// Points the painters at four buffers owned by the caller, which must outlive the attachment. The
// display has to be 24-bit and match the work copy, and the 8-bit level map has to match the mask
// and have the display's width and height.
bool PainterState::AttachPicture(dib::Dib& display, dib::Dib& work, dib::Dib& level, dib::Dib& mask)
{
    const int w = display.Width(), h = display.Height();
    if (display.Empty() || display.Bits() != 24 || !display.SameSize(work) || level.Bits() != 8 ||
        !level.SameSize(mask) || level.Width() != w || level.Height() != h) {
        // A refused attachment also drops the previous one, so no pointer to an older picture
        // stays in use.
        DetachPicture();
        return false;
    }
    DisplayBits = display.Bits8();
    WorkBits = work.Bits8();
    LevelBits = level.Bits8();
    MaskBits = mask.Bits8();
    ImageWidth = w;
    ImageHeight = h;
    MaxX = w - 1;
    MaxY = h - 1;
    // Only the display's stride is kept for 24-bit rows; the work copy, results and mirrors are
    // addressed with it too and must have the same row layout.
    RowStride24 = int32_t(display.Stride());
    RowPad24 = RowStride24 - 3 * w;
    RowStride8 = int32_t(mask.Stride());
    RowPad8 = RowStride8 - w;
    // The changed rectangle starts inverted, from beyond to, so it is empty and growing it with
    // min and max works from the first point. StampMask visits nothing while it is in this state.
    ChangedRowFrom = h;
    ChangedRowTo = 0;
    ChangedColFrom = w;
    ChangedColTo = 0;
    return true;
}

void PainterState::DetachPicture()
{
    DisplayBits = WorkBits = LevelBits = MaskBits = nullptr;
    ImageWidth = ImageHeight = 0;
    // A last index of -1 marks that there is no picture; BlendSampled tests for it, while
    // PaintArea goes by the null DisplayBits.
    MaxX = MaxY = -1;
    RowPad24 = RowStride24 = RowPad8 = RowStride8 = 0;
    // Assigning through the base resets the cursor part alone and leaves colours and brush
    // settings as they are.
    static_cast<PixelCursor&>(*this) = PixelCursor{};
}

// Sets the four pixel pointers from one position. There is no range check: a negative row or
// column would wrap in the size_t conversion, so callers clip first, as PaintArea does.
void PainterState::SetCursor(int32_t row, int32_t col)
{
    CurRow = row;
    CurCol = col;
    const size_t o24 = size_t(row) * size_t(RowStride24) + size_t(col) * 3;
    const size_t o8 = size_t(row) * size_t(RowStride8) + size_t(col);
    CurDisplay = DisplayBits + o24;
    CurWork = WorkBits + o24;
    CurMask = MaskBits + o8;
    CurLevel = LevelBits + o8;
}

// Runs the painter over a half-open rectangle after clipping it to the picture. Rows 2 to 5 means
// rows 2, 3 and 4; a rectangle wholly outside calls the painter not once.
void PainterState::PaintArea(int32_t rowFrom, int32_t rowTo, int32_t colFrom, int32_t colTo)
{
    if (!Painter || !DisplayBits)
        return;
    rowFrom = std::max(rowFrom, 0);
    colFrom = std::max(colFrom, 0);
    rowTo = std::min(rowTo, ImageHeight);
    colTo = std::min(colTo, ImageWidth);
    for (int32_t row = rowFrom; row < rowTo; ++row) {
        // The pointers are recomputed for each row, which steps over the padding; within the row
        // they only advance. A painter must therefore leave the cursor pointers where it found
        // them.
        SetCursor(row, colFrom);
        for (int32_t col = colFrom; col < colTo; ++col) {
            CurCol = col;
            Painter();
            CurDisplay += 3;
            CurWork += 3;
            ++CurMask;
            ++CurLevel;
        }
    }
}

// ---------------------------------------------------------------- weights

PainterState::Weights PainterState::PixelWeights(uint8_t mask)
{
    Weights k;
    // Mapping 0..255 to 1..256 lets the shift by 8 below reach the full BrushCapacity: mask 255
    // gives 256/256 of it and mask 127 exactly half. Inverted, mask 0 gives 256 and mask 255 gives
    // 1.
    int32_t c = Brush.InvertIntensity ? 256 - int32_t(mask) : int32_t(mask) + 1;
    k.cBefore = c;
    k.wBefore = (int64_t(c) * Brush.BrushCapacity) >> 8;
    if (Brush.BumpOn) {
        // BumpTerm answers through the members BumpWeight and BumpAdd, so they are read right
        // after the call, before another pixel overwrites them.
        BumpTerm(mask, c);
        c = BumpWeight;
        k.bump = BumpAdd;
    }
    k.w = (int64_t(c) * Brush.BrushCapacity) >> 8;
    return k;
}

// Finds, among the eight neighbours, the mask byte that differs most from the centre. On a tie the
// first in table order wins, and on a flat area the centre itself is returned. The pointer leads
// into the live mask, and BumpTerm may write through it.
uint8_t* PainterState::MostDifferentMaskNeighbour() const
{
    const int32_t x = CurCol, y = CurRow;
    // At the border the neighbour index is held at the edge, so an outside neighbour falls back on
    // a pixel of the edge row or column and no read leaves the mask.
    const int32_t up = y < MaxY ? y + 1 : MaxY;
    const int32_t down = y > 0 ? y - 1 : 0;
    const int32_t left = x > 0 ? x - 1 : 0;
    const int32_t right = x < MaxX ? x + 1 : MaxX;
    const int32_t rows[9] = {up, up, up, y, y, y, down, down, down};
    const int32_t cols[9] = {left, x, right, left, x, right, left, x, right};
    auto at = [&](int k) { return MaskBits + size_t(rows[k]) * size_t(RowStride8) + size_t(cols[k]); };
    const int32_t centre = *at(4);
    int best = 4, bestD = 0;
    for (int k = 0; k < 9; ++k) {
        if (k == 4)
            continue;
        const int32_t d = std::abs(int32_t(*at(k)) - centre);
        if (d > bestD) {
            bestD = d;
            best = k;
        }
    }
    return at(best);
}

// Derives the relief of one pixel from the difference between its mask value and a second mask
// sample. It leaves the result in BumpAdd, an addend for the paint, and BumpWeight, which is the
// given weight or 256.
void PainterState::BumpTerm(uint8_t mask, int32_t weight)
{
    // The defaults are set before the early return, so with a zero scale or no mask the pixel
    // keeps its plain weight and gets no addend.
    BumpWeight = weight;
    BumpAdd = 0;
    if (BumpScale == 0.0f || !MaskBits)
        return;

    // The offsets are unbounded settings: step in 64 bits before clamping.
    const int64_t bx = int64_t(CurCol) - BumpOffsetX;
    const int64_t by = int64_t(CurRow) - BumpOffsetY;
    uint8_t* o;
    if (BumpNeighbourMode == 2) {
        o = MostDifferentMaskNeighbour();
    } else {
        // The sample position is held inside the mask, while the tile lookup below uses the
        // unclamped offsets, so the tile pattern goes on beyond the edge.
        const int64_t x = std::clamp<int64_t>(bx, 0, MaxX);
        const int64_t y = std::clamp<int64_t>(by, 0, MaxY);
        o = MaskBits + size_t(y) * size_t(RowStride8) + size_t(x);
    }
    if (TileBits && TileWidth > 0 && TileHeight > 0) {
        // The remainder of a negative number is negative in C++, so it is moved up by one period:
        // row -1 with a tile height of 8 gives -1, then 7.
        int64_t ty = by % TileHeight;
        int64_t tx = bx % TileWidth;
        if (ty < 0)
            ty += TileHeight;
        if (tx < 0)
            tx += TileWidth;
        const uint8_t t = TileBits[size_t(ty) * size_t(TileWidth) + size_t(tx)];
        // The tile lowers the mask itself, not just a local copy. Pixels visited later in the
        // stroke read the lowered value, so the result depends on the visiting order.
        if (t < *o)
            *o = t;
    }
    int32_t b = *o;
    int32_t d;
    // Inverted intensity turns the sign of the slope and measures the sample from the other end.
    // For mask 200 and sample 150 the difference is 50 normally and -50 inverted, and the sample
    // counts as 105 for the limit test.
    if (Brush.InvertIntensity) {
        d = b - int32_t(mask);
        b = 255 - b;
    } else {
        d = int32_t(mask) - b;
    }
    float e = BumpScale * float(d);
    if (BumpRoughness > 0)
        e += float(BumpRoughness - Random.Mod(2 * BumpRoughness));
    // Bounds the addend to one full channel range in either direction and removes NaN, so the
    // conversion to int below is defined whatever the scale is.
    e = std::isnan(e) ? 0.0f : std::clamp(e, -255.0f, 255.0f);
    BumpAdd = int32_t(e);
    // Above the limit the pixel is painted at full mask weight, whatever its own mask level is;
    // the addend stays in force.
    if (b > BumpLimit)
        BumpWeight = 256;
}

// ---------------------------------------------------------------- painters

// The frame the brush blends share: nothing where this stroke already painted
// at least as strongly, the variation, the random keep and the weights drawn
// in that order, then each channel that is on either restored from the work
// picture or given the clamped value of `mix`.
template <class Prepare, class Mix>
void PainterState::BlendMaskedPixel(Prepare prepare, Mix mix)
{
    const uint8_t mask = *CurMask;
    // A mask of 0 can never pass this test, as the level is at least 0. The level is stored at the
    // end even for a pixel the random keep dropped, so overlapping dabs of the same strength do
    // not draw for it again.
    if (*CurLevel >= mask)
        return;
    const int32_t var = PixelVariation();
    const bool keep = KeepRandomPixel();
    const Weights k = PixelWeights(mask);
    // Runs once per pixel, after the weights are known and before the channels, so a mix can rely
    // on a colour chosen here.
    prepare(k);
    const bool on[3] = {Channels.ChannelB, Channels.ChannelG, Channels.ChannelR};
    for (int i = 0; i < 3; ++i) {
        if (!on[i])
            continue;
        if (!keep) {
            // A dropped pixel goes back to the work picture, which also removes what a weaker dab
            // of this stroke had painted there.
            CurDisplay[i] = CurWork[i];
            continue;
        }
        // The mix starts from the work picture, not the display, so a stronger dab replaces the
        // weaker one instead of adding to it.
        CurDisplay[i] = uint8_t(ClampChannel(Saturate(mix(i, k, var)), LowColor.Bgr[i], HighColor.Bgr[i]));
    }
    *CurLevel = mask;
}

// Mixes the paint colour over the work picture by the pixel's weight. With BrushCapacity at
// Capacity, mask 127 gives half weight: paint 200 over 100 becomes 100 + 50 = 150.
void PainterState::BlendBrushPixel()
{
    const bool scaled = PaintColor.Factor != 1.0f;
    BlendMaskedPixel([](const Weights&) {},
                     [&](int i, const Weights& k, int32_t var) {
                         const int32_t p = Mutate(PaintColor.Bgr[i]);
                         // The paint and backdrop terms are shifted down separately and each loses
                         // its fraction, so 101 over 101 at half weight gives 50 + 50 = 100.
                         int64_t t = (k.w * (p + k.bump + var)) >> CapacityShift;
                         // The factor scales the paint term alone; the backdrop keeps its share,
                         // and the channel clamp catches a sum that grows too large.
                         if (scaled)
                             t = ScaleByFactor(t, PaintColor.Factor);
                         const int64_t u = ((Capacity - k.w) * CurWork[i]) >> CapacityShift;
                         return t + u;
                     });
}

// Crossfades from the second colour to the paint colour as the mask level rises, then lays the mix
// over the work picture. When solid, the mix replaces the pixel and no backdrop enters.
void PainterState::BlendTwoColourPixel(bool solid, const ColorSpec& second)
{
    const bool scaled = PaintColor.Factor != 1.0f;
    BlendMaskedPixel([](const Weights&) {},
                     [&](int i, const Weights& k, int32_t var) {
                         // The crossfade uses the weight before the bump term and the cover uses
                         // the one after it, so relief changes how much is covered but not which
                         // colour the mask level selects. At half w1, 200 and 100 mix to 150.
                         const int64_t w1 = k.wBefore, w2 = k.w;
                         const int32_t p = Mutate(PaintColor.Bgr[i]);
                         const int32_t q = Mutate(second.Bgr[i]);
                         int64_t m = ((w1 * (p + k.bump + var)) >> CapacityShift) +
                                     (((Capacity - w1) * (q + k.bump + var)) >> CapacityShift);
                         if (!solid)
                             m = (m * w2) >> CapacityShift;
                         if (scaled)
                             m = ScaleByFactor(m, PaintColor.Factor);
                         const int64_t u = solid ? 0 : ((Capacity - w2) * CurWork[i]) >> CapacityShift;
                         return m + u;
                     });
}

// Paints with the gradient entry chosen by the mask level, combined first with the work pixel when
// a draw mode is set. The combined colour is kept in GradientPaint for the three channel mixes.
void PainterState::BlendDrawModePixel(bool solid)
{
    BlendMaskedPixel(
        [&](const Weights& k) {
            // The weight before bump runs from 1 to 256, so subtracting 1 gives a valid index:
            // mask 40 picks entry 40, or entry 215 when the intensity is inverted.
            const ColorSpec& entry = GradientPalette[size_t(k.cBefore - 1)];
            if (DrawMode > 0)
                GradientPaint = CombineDrawMode(CurWork, entry.Bgr[0], entry.Bgr[1], entry.Bgr[2], DrawModeParam,
                                                DrawComplement, DrawMode);
            else
                GradientPaint = entry;
        },
        [&](int i, const Weights& k, int32_t var) {
            const int32_t p = Mutate(GradientPaint.Bgr[i]);
            int64_t t = solid ? int64_t(p + k.bump + var) : (k.w * (p + k.bump + var)) >> CapacityShift;
            if (GradientPaint.Factor != 1.0f)
                t = ScaleByFactor(t, GradientPaint.Factor);
            const int64_t u = solid ? 0 : ((Capacity - k.w) * CurWork[i]) >> CapacityShift;
            return t + u;
        });
}

// Works the other way round from the brush blends: the work pixel is the paint and the display is
// the backdrop. Successive stronger dabs therefore build on each other.
void PainterState::BlendPixelInPlace()
{
    const uint8_t mask = *CurMask;
    if (*CurLevel >= mask)
        return;
    const int32_t var = PixelVariation();
    const bool keep = KeepRandomPixel();
    const Weights k = PixelWeights(mask);
    const bool on[3] = {Channels.ChannelB, Channels.ChannelG, Channels.ChannelR};
    // A pixel dropped by the random keep leaves the display as it is, unlike BlendMaskedPixel,
    // which restores it from the work picture.
    for (int i = 0; keep && i < 3; ++i) {
        if (!on[i])
            continue;
        const int32_t p = Mutate(CurWork[i]);
        const int64_t t = (k.w * (p + k.bump + var)) >> CapacityShift;
        const int64_t u = ((Capacity - k.w) * CurDisplay[i]) >> CapacityShift;
        CurDisplay[i] = uint8_t(ClampChannel(Saturate(t + u), LowColor.Bgr[i], HighColor.Bgr[i]));
    }
    *CurLevel = mask;
}

// Mixes a colour into one pixel in place. Alpha is the share of the old pixel that stays: 0
// replaces it with the colour and Capacity leaves no paint. One variation is drawn for the whole
// pixel, so it shifts the channels together.
void PainterState::BlendColourIntoPixel(uint8_t* pixel, int32_t alpha, const ColorSpec& colour)
{
    const int32_t var = PixelVariation();
    const bool on[3] = {Channels.ChannelB, Channels.ChannelG, Channels.ChannelR};
    const bool scaled = colour.Factor != 1.0f;
    const int64_t a = alpha;
    for (int i = 0; i < 3; ++i) {
        if (!on[i])
            continue;
        const int32_t p = Mutate(colour.Bgr[i]);
        int64_t t = (int64_t(p + var) * (Capacity - a)) >> CapacityShift;
        if (scaled)
            t = ScaleByFactor(t, colour.Factor);
        const int64_t u = (int64_t(pixel[i]) * a) >> CapacityShift;
        pixel[i] = uint8_t(ClampChannel(Saturate(t + u), LowColor.Bgr[i], HighColor.Bgr[i]));
    }
}

namespace {

// Draw modes whose result in a channel depends on that channel of the pixel
// alone and which leave the paint term unscaled: the pass can then be read
// from one table of 256 results per channel.
bool ChannelWiseDrawMode(int32_t mode)
{
    // Left out are 11 and 19 to 22, which look across channels, 12, which draws at random, and 13
    // and 14, which return a factor. A mode added to CombineDrawMode belongs here only if it meets
    // the same conditions.
    return (mode >= 0 && mode <= 10) || (mode >= 15 && mode <= 18);
}

} // namespace

// Applies the draw mode with PaintColor to the whole display in place, and copies finished rows to
// the mirror when one is given. Returns true when complete and false when Progress asked to stop;
// ApplyWithCapacity uses the opposite sense.
bool PainterState::DrawModePass(const std::function<void(int32_t rowFrom, int32_t rowTo)>& rowsDone, uint8_t* mirror)
{
    // Rows are handed on in groups small enough to be still in the cache.
    constexpr int32_t kRowsPerHand = 16;
    int32_t handed = 0;
    auto hand = [&](int32_t row, bool all) {
        // Skips empty ranges and reports rows without gap or overlap. A picture of 40 rows is
        // handed on as 0..16, 16..32 and 32..40, the last by the forced call at the end.
        if (rowsDone && row > handed && (all || row - handed >= kRowsPerHand)) {
            rowsDone(handed, row);
            handed = row;
        }
    };
    // Colour and alpha are copied once, so the whole pass uses one setting even if a callback
    // changes the members.
    const ColorSpec paint = PaintColor;
    const int32_t alpha = Channels.Transparency;
    const bool restricted = Restrict.RestrictIndex > 0;
    // Random draws elsewhere than in the restriction test depend on the
    // pixel's turn; the tables would lose their order.
    const bool random = Channels.PixelVary > 0 || Channels.Mutation != 0 || DrawMode == 12;
    auto stopAt = [&](int32_t row) { return Progress && Progress(row, ImageHeight); };
    const size_t rowBytes = size_t(ImageWidth) * 3;

    // The fast path needs a result that depends on the channel value alone; a variation drawn per
    // pixel could not be held in a table.
    if (!random && ChannelWiseDrawMode(DrawMode)) {
        // The tables come from the one-pixel path itself, so the two agree
        // by construction.
        std::array<std::array<uint8_t, 256>, 3> table;
        for (int32_t v = 0; v < 256; ++v) {
            // The same value goes into all three channels, so one call fills a table entry for
            // each of them. A channel that is off keeps its value and its table becomes the
            // identity.
            uint8_t px[3] = {uint8_t(v), uint8_t(v), uint8_t(v)};
            const ColorSpec c =
                CombineDrawMode(px, paint.Bgr[0], paint.Bgr[1], paint.Bgr[2], DrawModeParam, DrawComplement, DrawMode);
            BlendColourIntoPixel(px, alpha, c);
            for (size_t i = 0; i < 3; ++i)
                table[i][size_t(v)] = px[i];
        }
        const uint8_t* const t0 = table[0].data();
        const uint8_t* const t1 = table[1].data();
        const uint8_t* const t2 = table[2].data();
        auto apply = [&](uint8_t* p, uint8_t* const end) {
            if (restricted) {
                for (; p != end; p += 3)
                    if (PassesRestriction(p, Restrict)) {
                        p[0] = t0[p[0]];
                        p[1] = t1[p[1]];
                        p[2] = t2[p[2]];
                    }
            } else {
                for (; p != end; p += 3) {
                    p[0] = t0[p[0]];
                    p[1] = t1[p[1]];
                    p[2] = t2[p[2]];
                }
            }
        };
        for (int32_t row = 0; row < ImageHeight; ++row) {
            hand(row, false);
            if (stopAt(row)) {
                // Rows finished before the stop remain changed, so they are handed on before
                // leaving; the current row has not been touched.
                hand(row, true);
                return false;
            }
            uint8_t* const p = DisplayBits + size_t(row) * size_t(RowStride24);
            if (!mirror) {
                apply(p, p + rowBytes);
                continue;
            }
            // The mirror gets each short stretch as soon as it is computed,
            // from the cache. Its lines are asked for well before they are
            // written, so the wait for them overlaps the computing instead
            // of holding up the stores.
            uint8_t* const m = mirror + size_t(row) * size_t(RowStride24);
            constexpr size_t kStretch = 64 * 3, kAhead = 1024;
            size_t at = 0;
            // A stretch is 64 pixels or 192 bytes. A row 100 pixels wide takes one stretch here
            // and leaves 108 bytes to the tail below.
            for (; at + kStretch <= rowBytes; at += kStretch) {
                for (size_t line = 0; line < kStretch; line += 64)
                    __builtin_prefetch(m + at + kAhead + line, 1);
                apply(p + at, p + at + kStretch);
                std::memcpy(m + at, p + at, kStretch);
            }
            // The row's padding goes along, so the two stay alike byte for byte.
            apply(p + at, p + rowBytes);
            std::memcpy(m + at, p + at, size_t(RowStride24) - at);
        }
    } else {
        // The general path computes each pixel in raster order, which keeps the random draws in a
        // fixed sequence. Changing the loop order would change the picture for the same generator
        // state.
        for (int32_t row = 0; row < ImageHeight; ++row) {
            hand(row, false);
            if (stopAt(row)) {
                hand(row, true);
                return false;
            }
            uint8_t* const rowStart = DisplayBits + size_t(row) * size_t(RowStride24);
            uint8_t* p = rowStart;
            for (int32_t col = 0; col < ImageWidth; ++col, p += 3) {
                if (restricted && !PassesRestriction(p, Restrict))
                    continue;
                const ColorSpec c = CombineDrawMode(p, paint.Bgr[0], paint.Bgr[1], paint.Bgr[2], DrawModeParam,
                                                    DrawComplement, DrawMode);
                BlendColourIntoPixel(p, alpha, c);
            }
            // The whole stride is copied, including padding and pixels the restriction skipped, so
            // the mirror row equals the display row whatever it held before.
            if (mirror)
                std::memcpy(mirror + size_t(row) * size_t(RowStride24), rowStart, size_t(RowStride24));
        }
    }
    hand(ImageHeight, true);
    if (Progress)
        Progress(100, 100);
    return true;
}

// Blends a finished result into the picture with progress reports. Returns true when it was
// stopped and false when it ran to the end; rows blended before a stop stay blended.
bool PainterState::ApplyWithCapacity(uint8_t* picture, const uint8_t* result, int32_t alpha)
{
    for (int32_t row = 0; row < ImageHeight; ++row) {
        if (Progress && Progress(row, ImageHeight))
            return true;
        BlendResultRows(picture, result, alpha, row, row + 1);
    }
    if (Progress)
        Progress(100, 100);
    return false;
}

// Blends the given rows of a result into the picture, where alpha is the share of the picture that
// stays. Both buffers use the display's stride, and the row range is clipped to the image.
// Splitting the range into ascending calls gives the same draws as one call.
void PainterState::BlendResultRows(uint8_t* picture, const uint8_t* result, int32_t alpha, int32_t rowFrom,
                                   int32_t rowTo)
{
    const bool on[3] = {Channels.ChannelB, Channels.ChannelG, Channels.ChannelR};
    const int64_t a = alpha;
    const bool restricted = Restrict.RestrictIndex > 0;
    for (int32_t row = std::max(rowFrom, 0); row < std::min(rowTo, ImageHeight); ++row) {
        uint8_t* p = picture + size_t(row) * size_t(RowStride24);
        const uint8_t* r = result + size_t(row) * size_t(RowStride24);
        for (int32_t col = 0; col < ImageWidth; ++col, p += 3, r += 3) {
            // The restriction looks at the picture's old pixel, not at the result. A skipped pixel
            // draws no variation.
            if (restricted && !PassesRestriction(p, Restrict))
                continue;
            const int32_t var = PixelVariation();
            for (int i = 0; i < 3; ++i) {
                if (!on[i])
                    continue;
                // Both products are added before the one shift, so the fraction is lost once: 101
                // blended with 101 at half alpha stays 101, while the separately shifted terms of
                // the brush blends give 100.
                const int64_t v = (int64_t(Mutate(r[i]) + var) * (Capacity - a) + int64_t(p[i]) * a) >> CapacityShift;
                p[i] = uint8_t(ClampChannel(Saturate(v), LowColor.Bgr[i], HighColor.Bgr[i]));
            }
        }
    }
}

// Reads a source colour at a fractional position and blends it into one pixel, with Transparency
// as the share of the old pixel that stays. Neither the restriction nor the random terms apply
// here.
void PainterState::BlendSampled(const uint8_t* source, uint8_t* dst, double x, double y, bool interpolate)
{
    if (MaxX < 0 || MaxY < 0)
        return;
    // Positions outside the picture take the nearest edge pixel, so the source reads below stay
    // within its rows.
    x = std::clamp(x, 0.0, double(MaxX));
    y = std::clamp(y, 0.0, double(MaxY));
    int32_t s[3];
    if (!interpolate) {
        const int32_t xi = int32_t(std::nearbyint(x));
        const int32_t yi = int32_t(std::nearbyint(y));
        // Without interpolation, a position that rounds to the top left pixel leaves the
        // destination unchanged. Points beyond that corner are clamped there and are skipped too.
        if (xi == 0 && yi == 0)
            return;
        const uint8_t* p = source + size_t(yi) * size_t(RowStride24) + size_t(xi) * 3;
        s[0] = p[0];
        s[1] = p[1];
        s[2] = p[2];
    } else {
        const int32_t ix = int32_t(std::floor(x));
        const int32_t iy = int32_t(std::floor(y));
        const double fx = x - ix, fy = y - iy;
        // On the last column or row the second sample is the same pixel as the first and its
        // fraction is 0, so nothing past the edge is read.
        const int32_t ix1 = std::min(ix + 1, MaxX);
        const int32_t iy1 = std::min(iy + 1, MaxY);
        const uint8_t* r0 = source + size_t(iy) * size_t(RowStride24);
        const uint8_t* r1 = source + size_t(iy1) * size_t(RowStride24);
        for (int i = 0; i < 3; ++i) {
            // Weights the two columns by distance, then the two rows: at x = 2.25 column 2 counts
            // 0.75 and column 3 counts 0.25.
            const double top = (1.0 - fx) * r0[ix * 3 + i] + fx * r0[ix1 * 3 + i];
            const double bottom = (1.0 - fx) * r1[ix * 3 + i] + fx * r1[ix1 * 3 + i];
            s[i] = int32_t(std::nearbyint((1.0 - fy) * top + fy * bottom));
        }
    }
    const bool on[3] = {Channels.ChannelB, Channels.ChannelG, Channels.ChannelR};
    const int64_t t = Channels.Transparency;
    for (int i = 0; i < 3; ++i) {
        if (!on[i])
            continue;
        const int64_t v = (int64_t(dst[i]) * t + (Capacity - t) * s[i]) >> CapacityShift;
        dst[i] = uint8_t(ClampChannel(Saturate(v), LowColor.Bgr[i], HighColor.Bgr[i]));
    }
}

// ---------------------------------------------------------------- random terms

bool PainterState::KeepRandomPixel()
{
    // With chalk off, no number is drawn, so the setting does not disturb the sequence the other
    // random terms see. With it on, a draw of 0 drops the pixel.
    if (Brush.Chalk <= 0)
        return true;
    return Random.Mod(Brush.Chalk) > 0;
}

int32_t PainterState::PixelVariation()
{
    const int32_t v = Channels.PixelVary;
    if (v <= 0)
        return 0;
    // Turns the draw into a signed offset around zero: for a setting of 10, a draw of 0 gives +10
    // and a draw of 19 gives -9.
    return v - Random.Mod(2 * v);
}

void PainterState::CrossColors(const uint8_t* a, uint8_t* b)
{
    ::CrossColors(a, b, Random);
}

// ---------------------------------------------------------------- channel arithmetic

int32_t PainterState::WrapChannel(int32_t v, uint8_t low, uint8_t high)
{
    // An empty range has no period to wrap by, and equal bounds would divide by zero below.
    if (low >= high)
        return 0;
    const int32_t d = int32_t(high) - int32_t(low);
    // The period is high - low, so both ends count as the same point. With bounds 0 and 255, 300
    // becomes 45, 510 becomes 0, and -10 becomes 245.
    if (v > high)
        v = low + (v - high) % d;
    if (v < low)
        v = high - (low - v) % d;
    return v;
}

// Combines a pixel with a colour by mode number. The result can carry a Factor other than 1, which
// the blenders apply later to the weighted paint term. A mode outside the switch returns the
// prepared pixel.
ColorSpec PainterState::CombineDrawMode(const uint8_t* pixel, uint8_t c0, uint8_t c1, uint8_t c2, int32_t bits,
                                        bool complement, int32_t mode)
{
    int32_t P[3], C[3] = {c0, c1, c2};
    for (int i = 0; i < 3; ++i) {
        // The complement comes before the shift: 200 becomes 55, and with bits = 1 then 110.
        // Counts of 8 or more empty the byte anyway and are answered directly, as a shift by 32 or
        // more would be undefined.
        uint32_t v = pixel[i];
        if (complement)
            v = ~v & 0xFFu;
        if (bits > 0)
            v = bits >= 8 ? 0 : (v << bits) & 0xFFu;
        else if (bits < 0)
            v = bits <= -8 ? 0 : v >> -bits;
        P[i] = int32_t(v);
    }
    const bool extremes = mode == 11 || mode >= 20;
    const int32_t maxP = extremes ? P[MaxIndex(P)] : 0, minP = extremes ? P[MinIndex(P)] : 0;
    const int32_t maxCi = extremes ? MaxIndex(C) : 0, minCi = extremes ? MinIndex(C) : 0;
    const int32_t maxC = C[maxCi], minC = C[minCi];
    float f = 1.0f;
    auto lo = [&](int i) { return LowColor.Bgr[size_t(i)]; };
    auto hi = [&](int i) { return HighColor.Bgr[size_t(i)]; };

    switch (mode) {
    case 0:
        for (int i = 0; i < 3; ++i)
            P[i] = C[i];
        break;
    case 1:
        for (int i = 0; i < 3; ++i)
            P[i] ^= C[i];
        break;
    case 2:
        for (int i = 0; i < 3; ++i)
            P[i] &= C[i];
        break;
    case 3:
        for (int i = 0; i < 3; ++i)
            P[i] |= C[i];
        break;
    case 4:
        for (int i = 0; i < 3; ++i)
            P[i] = ClampChannel(P[i] + C[i], lo(i), hi(i));
        break;
    case 5:
        for (int i = 0; i < 3; ++i)
            P[i] = ClampChannel(std::abs(C[i] - P[i]), lo(i), hi(i));
        break;
    case 6:
        for (int i = 0; i < 3; ++i)
            P[i] = WrapChannel(P[i] + C[i], lo(i), hi(i));
        break;
    case 7:
        for (int i = 0; i < 3; ++i)
            P[i] = WrapChannel(P[i] - C[i], lo(i), hi(i));
        break;
    case 8:
        for (int i = 0; i < 3; ++i)
            P[i] = std::max(P[i], C[i]);
        break;
    case 9:
        for (int i = 0; i < 3; ++i)
            P[i] = std::min(P[i], C[i]);
        break;
    case 10:
        for (int i = 0; i < 3; ++i)
            P[i] = (P[i] + C[i]) / 2;
        break;
    case 11:
        // Only the colour's strongest and weakest channels can replace the pixel's. Pixel 10, 20,
        // 30 with colour 0, 100, 50 gives 0, 100, 30.
        if (maxC > maxP)
            P[maxCi] = maxC;
        if (minC < minP)
            P[minCi] = minC;
        break;
    case 12:
        if (Random.Mod(2) == 1)
            for (int i = 0; i < 3; ++i)
                P[i] = C[i];
        break;
    case 13:
    case 14: {
        const int64_t sp = int64_t(P[0]) * P[0] + int64_t(P[1]) * P[1] + int64_t(P[2]) * P[2];
        const int64_t sc = int64_t(C[0]) * C[0] + int64_t(C[1]) * C[1] + int64_t(C[2]) * C[2];
        // Mode 13 scales the pixel to the colour's vector length: pixel 0, 0, 100 with colour 0,
        // 0, 200 gives a factor of 2. Mode 14 uses the inverse ratio. A zero length in the divisor
        // gives a factor of 0.
        const int64_t num = mode == 13 ? sc : sp, den = mode == 13 ? sp : sc;
        f = den == 0 ? 0.0f : float(std::sqrt(double(num) / double(den)));
        break;
    }
    case 15:
        for (int i = 0; i < 3; ++i)
            P[i] = SwapClampChannel(P[i] + C[i], lo(i), hi(i));
        break;
    case 16:
        for (int i = 0; i < 3; ++i)
            P[i] = SwapClampChannel(P[i] - C[i], lo(i), hi(i));
        break;
    case 17:
        for (int i = 0; i < 3; ++i) {
            // A zero divisor counts as 1. With a divisor of 255, 200 times 100 gives 20000 / 255 =
            // 78 after the fraction is dropped.
            const int32_t d = DivColor.Bgr[size_t(i)] ? DivColor.Bgr[size_t(i)] : 1;
            P[i] = ClampChannel(P[i] * C[i] / d, lo(i), hi(i));
        }
        break;
    case 18:
        for (int i = 0; i < 3; ++i)
            P[i] = ClampChannel(C[i] > 0 ? P[i] % C[i] : P[i], lo(i), hi(i));
        break;
    case 19: {
        const int32_t x[3] = {P[2] * C[1] - P[1] * C[2], P[0] * C[2] - P[2] * C[0], P[1] * C[0] - P[0] * C[1]};
        for (int i = 0; i < 3; ++i)
            P[i] = ClampChannel(x[i], lo(i), hi(i));
        break;
    }
    case 20:
        // The colour is dimmed by the pixel's strongest channel: a maximum of 51 gives a factor of
        // 0.2.
        f = float(maxP) / 255.0f;
        for (int i = 0; i < 3; ++i)
            P[i] = C[i];
        break;
    case 21:
    case 22:
        if (BumpFactor != 0.0f) {
            for (int i = 0; i < 3; ++i) {
                const float base = mode == 21 ? float(BackColor.Bgr[size_t(i)]) : float(P[i]);
                // Shifts the base by the gap between the two maxima. In mode 22 a channel of 100
                // with maxima 180 and 80 and a BumpFactor of 0.5 gives 100 + 90 - 40 = 150. Mode
                // 21 starts from the background colour instead.
                const float v = base + BumpFactor * float(maxP) - BumpFactor * float(maxC);
                P[i] = ClampChannel(Saturate(TruncSat(double(v))), lo(i), hi(i));
            }
        }
        f = 1.0f;
        break;
    default:
        break;
    }
    ColorSpec out;
    out.Bgr = {uint8_t(P[0]), uint8_t(P[1]), uint8_t(P[2]), 0};
    out.Color = uint32_t(out.Bgr[2]) | uint32_t(out.Bgr[1]) << 8 | uint32_t(out.Bgr[0]) << 16;
    out.Factor = f;
    return out;
}

// Combines a single channel. A negative mode complements the second operand first. The numbers
// match CombineDrawMode only for 1 to 7: here 8 to 11 correspond to its 15 to 18, so a mode cannot
// be passed from one to the other unconverted.
int32_t PainterState::CombineChannel(uint8_t a, uint8_t b, uint8_t divisor, int32_t mode, int32_t channel) const
{
    int32_t B = b;
    if (mode < 0) {
        B = ~B & 0xFF;
        mode = -mode;
    }
    const uint8_t lo = LowColor.Bgr[size_t(channel)], hi = HighColor.Bgr[size_t(channel)];
    const int32_t A = a;
    switch (mode) {
    case 1: return A ^ B;
    case 2: return A & B;
    case 3: return A | B;
    case 4: return ClampChannel(A + B, lo, hi);
    case 5: return ClampChannel(std::abs(A - B), lo, hi);
    case 6: return WrapChannel(A + B, lo, hi);
    case 7: return WrapChannel(A - B, lo, hi);
    case 8: return SwapClampChannel(A + B, lo, hi);
    case 9: return SwapClampChannel(A - B, lo, hi);
    case 10: return ClampChannel(A * B / (divisor ? divisor : 1), lo, hi);
    case 11: return B > 0 ? ClampChannel(A % B, lo, hi) : A;
    default: return A;
    }
}

// The same cross product as draw mode 19, for whole colour records. Colours that are multiples of
// each other give zero in each channel before clamping. Factor and the fourth byte come from the
// pixel.
ColorSpec PainterState::CrossProductColour(const ColorSpec& pixel, const ColorSpec& colour) const
{
    const int32_t P0 = pixel.Bgr[0], P1 = pixel.Bgr[1], P2 = pixel.Bgr[2];
    const int32_t C0 = colour.Bgr[0], C1 = colour.Bgr[1], C2 = colour.Bgr[2];
    const int32_t x[3] = {P2 * C1 - P1 * C2, P0 * C2 - P2 * C0, P1 * C0 - P0 * C1};
    ColorSpec out = pixel;
    for (size_t i = 0; i < 3; ++i)
        out.Bgr[i] = uint8_t(ClampChannel(x[i], LowColor.Bgr[i], HighColor.Bgr[i]));
    return SetColourRecordBgr(out);
}

int32_t PainterState::MiddleChannel(int32_t maxIndex, int32_t minIndex)
{
    // The three indexes add up to 3, so the remaining one is 3 minus the other two: maximum 2 and
    // minimum 0 leave 1. Equal indexes mean a grey pixel without a middle, reported as -1.
    return maxIndex == minIndex ? -1 : 3 - maxIndex - minIndex;
}

// Decides whether a pixel may be changed under the given restriction. Kind 14 draws a random
// number for each call, so calling it twice for one pixel can give two answers. Unknown kinds let
// nothing through.
bool PainterState::PassesRestriction(const uint8_t* pixel, RestrictBlock block)
{
    const int32_t v[3] = {pixel[0], pixel[1], pixel[2]};
    const int32_t B = v[0], G = v[1], R = v[2];
    const int32_t maxI = MaxIndex(v), minI = MinIndex(v);
    const int32_t midI = MiddleChannel(maxI, minI);
    const int32_t eps = block.RestrictEpsilon;
    auto near = [&](const ColorSpec& c) {
        for (size_t i = 0; i < 3; ++i)
            if (std::abs(v[i] - int32_t(c.Bgr[i])) > eps)
                return false;
        return true;
    };
    // Which channel must hold the max (kinds 5, 8, 11), middle or min place.
    auto place = [&](int32_t kind) { return (kind - 5) % 3 == 0 ? maxI : (kind - 5) % 3 == 1 ? midI : minI; };
    const int32_t kind = block.RestrictIndex;
    switch (kind) {
    case 0: return true;
    case 1: return v[maxI] > eps;
    case 2: return v[minI] < eps;
    case 3: return near(ForeColor);
    case 4: return std::abs(B - G) <= eps && std::abs(B - R) <= eps && std::abs(G - R) <= eps;
    case 5: case 6: case 7:
        // Besides holding its place, the channel must stand clear of both others by more than
        // epsilon. For kind 5 with epsilon 20, B 30, G 60, R 200 passes, but with R 75 it fails,
        // as G is only 15 away.
        return place(kind) == 2 && std::abs(B - R) > eps && std::abs(G - R) > eps;
    case 8: case 9: case 10:
        return place(kind) == 1 && std::abs(B - G) > eps && std::abs(G - R) > eps;
    case 11: case 12: case 13:
        return place(kind) == 0 && std::abs(B - G) > eps && std::abs(B - R) > eps;
    case 14: return Random.Mod(2) == 1;
    case 15: return near(BackColor);
    case 16:
        for (size_t i = 0; i < 3; ++i)
            if (v[i] < RangeLowColor.Bgr[i] || v[i] > RangeHighColor.Bgr[i])
                return false;
        return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- colour records

ColorSpec PainterState::SetColourRecord(const ColorSpec& in)
{
    // Fills the bytes from Color and resets Factor to 1, keeping only the fourth byte of the input
    // record. SetColourRecordBgr goes the other way and leaves Factor as it was.
    ColorSpec out;
    out.Color = in.Color;
    out.Bgr[0] = uint8_t(in.Color >> 16);
    out.Bgr[1] = uint8_t(in.Color >> 8);
    out.Bgr[2] = uint8_t(in.Color);
    out.Bgr[3] = in.Bgr[3];
    out.Factor = 1.0f;
    return out;
}

ColorSpec PainterState::SetColourRecordBgr(const ColorSpec& in)
{
    ColorSpec out = in;
    out.Color = uint32_t(in.Bgr[2]) + 256u * in.Bgr[1] + 65536u * in.Bgr[0];
    return out;
}

ColorSpec PainterState::JitterColour(const ColorSpec& in)
{
    const int32_t v = Brush.ColorVary;
    if (v <= 0)
        return in;
    // One offset serves all three channels, so the colour gets lighter or darker as a whole.
    // Clamping can still shift the hue: 250, 100, 50 with an offset of 10 becomes 255, 110, 60.
    const int32_t d = v - Random.Mod(2 * v);
    ColorSpec out = in;
    for (size_t i = 0; i < 3; ++i)
        out.Bgr[i] = uint8_t(std::clamp(int32_t(in.Bgr[i]) + d, 0, 255));
    return SetColourRecordBgr(out);
}

// Applies inversion and chalk to the changed rectangle of an 8-bit mask, in place. A second call
// over the same area would invert the values back and draw again, so it has to run once per stamp.
void PainterState::StampMask(uint8_t* mask8)
{
    const int32_t rowFrom = std::max(ChangedRowFrom, 0), rowTo = std::min(ChangedRowTo, ImageHeight);
    const int32_t colFrom = std::max(ChangedColFrom, 0), colTo = std::min(ChangedColTo, ImageWidth);
    for (int32_t row = rowFrom; row < rowTo; ++row) {
        uint8_t* p = mask8 + size_t(row) * size_t(RowStride8);
        for (int32_t col = colFrom; col < colTo; ++col) {
            // Zero is left alone because it marks pixels outside the dab; inverting it would turn
            // the surrounding rectangle to 255 and paint it.
            if (Brush.InvertIntensity && p[col] != 0)
                p[col] = uint8_t(255 - p[col]);
            if (!KeepRandomPixel())
                p[col] = 0;
        }
    }
}

// ---------------------------------------------------------------- fall-off, HSV, geometry

int32_t PainterState::FallOff(int32_t a, int32_t b)
{
    // The step is the level rise from one ring of a dab to the next. A step of
    // a whole 255 levels is a hard edge; anything steeper (a fall-off zone
    // under one pixel, or no pen at all) would overflow and stop the rings
    // from ever ending, so it is held there. It never drops to 0 either.
    constexpr int32_t kHardEdge = Capacity * 255;
    if (b == 0 || a <= 0 || b < 0)
        return kHardEdge;
    // The divisor is b percent of a, the number of rings the fall-off spans. With a = 10 and b =
    // 50 that is 5 rings, so the step is 51 levels times Capacity; with a = 1 it would be 510
    // levels and is held at 255.
    const double step = std::nearbyint(255.0 / (double(a) * double(b) * 0.01) * double(Capacity));
    return int32_t(std::clamp(step, 1.0, double(kHardEdge)));
}

// Gives hue in degrees from 0 up to 360, and saturation and value from 0 to 1. A grey has no hue
// and gets -1, which HsvToRgb recognises.
HsvValue PainterState::RgbToHsv(uint8_t R, uint8_t G, uint8_t B)
{
    const float r = float(R) / 255.0f, g = float(G) / 255.0f, b = float(B) / 255.0f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const float delta = mx - mn;
    HsvValue out;
    out.v = mx;
    if (delta > 0.0f && mx > 0.0f) {
        out.s = delta / mx;
        // The exact float comparison is sound because the maximum is a copy of one of the three
        // values.
        if (r == mx)
            out.h = 60.0f * ((g - b) / delta);
        else if (g == mx)
            out.h = 60.0f * (2.0f + (b - r) / delta);
        else
            out.h = 60.0f * (4.0f + (r - g) / delta);
        // Colours between magenta and red come out negative in the red branch and are moved up one
        // turn: R 255, G 0, B 128 gives about -30, then 330.
        if (out.h < 0.0f)
            out.h += 360.0f;
    } else {
        out.s = 0.0f;
        out.h = -1.0f;
    }
    return out;
}

ColorSpec PainterState::HsvToRgb(float h, float s, float v)
{
    // The scaled value is truncated, not rounded, so a conversion to HSV and back can lose one
    // level.
    auto byte = [](float x) { return std::isnan(x) ? uint8_t(0) : uint8_t(std::clamp(x * 255.0f, 0.0f, 255.0f)); };
    float r, g, b;
    if (s == 0.0f && h == -1.0f) {
        r = g = b = v;
    } else {
        // A full turn is red again, not the last sector's far end.
        if (h >= 360.0f)
            h = std::fmod(h, 360.0f);
        const float hs = h / 60.0f;
        const float fi = std::floor(hs);
        // The sector is bounded before the cast, since converting a huge or non-finite float to
        // int is undefined. Anything outside 0 to 4 takes the default branch, which is also the
        // regular sector 5.
        const int i = std::isfinite(fi) ? int(std::clamp(fi, -1.0f, 6.0f)) : 6;
        // Position within the sector; q falls and t rises with it. Hue 120 at full saturation and
        // value gives sector 2 with f = 0, so p and t are 0 and the result is pure green.
        const float f = hs - fi;
        const float p = v * (1.0f - s);
        const float q = v * (1.0f - s * f);
        const float t = v * (1.0f - s * (1.0f - f));
        switch (i) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        default: r = v, g = p, b = q; break;
        }
    }
    ColorSpec out;
    out.Bgr[0] = byte(b);
    out.Bgr[1] = byte(g);
    out.Bgr[2] = byte(r);
    return SetColourRecordBgr(out);
}

LineRecord PainterState::LineGeometry(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    LineRecord rec;
    rec.X0 = x0;
    rec.Y0 = y0;
    rec.X1 = x1;
    rec.Y1 = y1;
    // Widening to double before subtracting avoids integer overflow for far-apart points.
    const double dx = double(x1) - double(x0);
    const double dy = double(y0) - double(y1); // y grows downwards on screen
    rec.Length = std::sqrt(dx * dx + dy * dy);
    // A line of zero length has no direction, so the angle keeps the record's default. Otherwise
    // it is in degrees from -180 to 180, anticlockwise on screen: from 0, 0 to 0, -10 gives 90.
    if (rec.Length > 0.0)
        rec.Angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    return rec;
}

// Turns the end point about the start point and stores it in RotX and RotY, leaving the original
// ends unchanged. The y axis is not flipped here, so a positive angle turns clockwise on screen,
// opposite to LineGeometry's angle: the point 10, 0 turned by 90 about 0, 0 lands on 0, 10.
LineRecord PainterState::RotatePoint(const LineRecord& in, double angle)
{
    if (angle < 0.0)
        angle += 360.0;
    const double theta = angle * std::numbers::pi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    LineRecord out = in;
    out.RotX = in.X0 + (in.X1 - in.X0) * c - (in.Y1 - in.Y0) * s;
    out.RotY = in.Y0 + (in.X1 - in.X0) * s + (in.Y1 - in.Y0) * c;
    return out;
}
