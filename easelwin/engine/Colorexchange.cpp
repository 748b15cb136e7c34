/*
 * Recolours pixels in B, G, R order, by exchanging channels or by adjusting their amounts, under
 * the brush or across the whole picture. An install call stores what its painter needs and hooks
 * it in; the painter then takes the work pixel, puts the new colour in the shared paint colour and
 * lets the state blend it. The whole-picture passes use the same pixel rules but blend straight
 * into the display. Exchanging reads the display itself, so repeated runs build on each other,
 * while adjusting starts from the work picture. Colour reduction is the one operation here that
 * rewrites the work picture.
 */
#include "Colorexchange.h"

#include "Dib.h"
#include "Neurquant.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Largest and smallest byte, scanned 0, 1, 2 with strict comparisons: the
// lower byte number wins a tie.
int MaxIndex(const int32_t (&c)[3])
{
    int m = 0;
    for (int i = 1; i < 3; ++i)
        if (c[i] > c[m])
            m = i;
    return m;
}

int MinIndex(const int32_t (&c)[3])
{
    int m = 0;
    for (int i = 1; i < 3; ++i)
        if (c[i] < c[m])
            m = i;
    return m;
}

ColorSpec FromBytes(const int32_t (&c)[3])
{
    ColorSpec out;
    for (int i = 0; i < 3; ++i)
        out.Bgr[size_t(i)] = uint8_t(c[i]);
    out.Factor = 1.0f;
    return out;
}

// x plus the capacity-scaled term, as the fixed point does it: the term's
// fraction bits are dropped toward minus infinity.
int64_t AddTerm(int64_t x, int64_t term)
{
    // Half the capacity times a byte of 100 adds 50. A negative term smaller than one level still
    // costs a whole one: 100 with a term of -1 gives 99, while +1 leaves 100.
    return ((x << PainterState::CapacityShift) + term) >> PainterState::CapacityShift;
}

constexpr int kBlue = 0, kGreen = 1, kRed = 2;

} // namespace

// ---------------------------------------------------------------- Colors page

void TColourPages::InstallColors(int32_t kind, int32_t tolerance)
{
    ExchangeKind = kind;
    Tolerance = tolerance;
    s_.PaintColor = s_.ForeColor;
    s_.Painter = PixelPainter::Of<&TColourPages::ColorsPainter>(this);
}

ColorSpec TColourPages::ColourExchange(const uint8_t* pixel, int32_t kind, const RestrictBlock& block)
{
    int32_t c[3] = {pixel[0], pixel[1], pixel[2]};
    // Reduction, kind 17, also ends here: it needs a palette built from the whole picture, so it
    // has no rule for a single pixel and goes through ReduceColors.
    if (kind < 0 || kind > 16 || !s_.PassesRestriction(pixel, block))
        return FromBytes(c);
    const auto& F = s_.ForeColor.Bgr;
    const auto& B = s_.BackColor.Bgr;
    const auto& C = s_.CastColor.Bgr;
    const int32_t t = Tolerance;
    auto both = [&c](int a, int b, int32_t v) { c[a] = c[b] = v; };
    switch (kind) {
    case 0: std::swap(c[kRed], c[kGreen]); break;
    case 1: std::swap(c[kGreen], c[kBlue]); break;
    case 2: std::swap(c[kBlue], c[kRed]); break;
    case 3: both(kRed, kGreen, std::max(c[kRed], c[kGreen])); break;
    case 4: both(kGreen, kBlue, std::max(c[kGreen], c[kBlue])); break;
    case 5: both(kRed, kBlue, std::max(c[kRed], c[kBlue])); break;
    case 6: c[0] = c[1] = c[2] = c[MaxIndex(c)]; break;
    case 7: both(kRed, kGreen, std::min(c[kRed], c[kGreen])); break;
    case 8: both(kGreen, kBlue, std::min(c[kGreen], c[kBlue])); break;
    case 9: both(kRed, kBlue, std::min(c[kRed], c[kBlue])); break;
    case 10: c[0] = c[1] = c[2] = c[MinIndex(c)]; break;
    case 11: {
        // The middle channel stays: B 10, G 80, R 200 becomes B 200, G 80, R 10. On a grey pixel
        // both indices are 0 and nothing changes.
        const int hi = MaxIndex(c), lo = MinIndex(c);
        std::swap(c[hi], c[lo]);
        break;
    }
    case 12: {
        const int32_t red = c[kRed], green = c[kGreen], blue = c[kBlue];
        c[kRed] = green;
        c[kGreen] = blue;
        c[kBlue] = red;
        break;
    }
    // Each byte is judged alone, so a pixel can end up with parts of both colours. The else keeps
    // a byte just swapped from being swapped back: with F 200, B 50 and t 10, 195 becomes 50, 55
    // becomes 200 and 120 stays.
    case 13:
        for (size_t i = 0; i < 3; ++i) {
            if (std::abs(c[i] - F[i]) <= t)
                c[i] = B[i];
            else if (std::abs(c[i] - B[i]) <= t)
                c[i] = F[i];
        }
        break;
    // Unlike kind 13, all three bytes must be within the tolerance before anything changes. A
    // pixel near both colours counts as foreground.
    case 14: {
        auto near = [&c, t](const std::array<uint8_t, 4>& x) {
            for (size_t i = 0; i < 3; ++i)
                if (std::abs(c[i] - x[i]) > t)
                    return false;
            return true;
        };
        if (near(F)) {
            for (size_t i = 0; i < 3; ++i)
                c[i] = B[i];
        } else if (near(B)) {
            for (size_t i = 0; i < 3; ++i)
                c[i] = F[i];
        }
        break;
    }
    // The background is the lower bound and the foreground the upper, both inclusive, per byte. A
    // channel whose background byte is above its foreground byte never matches.
    case 15:
        for (size_t i = 0; i < 3; ++i)
            if (B[i] <= c[i] && c[i] <= F[i])
                c[i] = C[i];
        break;
    // Bytes are held between background and foreground: with B 50 and F 200, 20 becomes 50 and 230
    // becomes 200. If the two are reversed, the foreground byte wins for any input.
    case 16:
        for (size_t i = 0; i < 3; ++i)
            c[i] = std::min<int32_t>(std::max<int32_t>(c[i], B[i]), F[i]);
        break;
    default: break;
    }
    return FromBytes(c);
}

void TColourPages::ColorsPainter()
{
    // A pixel whose level has reached the mask is left alone, so it is not blended again. Past
    // this test, a pixel that fails the restriction is still blended, with its own work colour.
    if (*s_.CurLevel >= *s_.CurMask)
        return;
    const ColorSpec c = ColourExchange(s_.CurWork, ExchangeKind, s_.Restrict);
    s_.PaintColor.Bgr[0] = c.Bgr[0];
    s_.PaintColor.Bgr[1] = c.Bgr[1];
    s_.PaintColor.Bgr[2] = c.Bgr[2];
    s_.PaintColor.Factor = 1.0f;
    s_.BlendBrushPixel();
}

bool TColourPages::ExchangeImage(int32_t kind, const RestrictBlock& block)
{
    PainterState& s = s_;
    for (int32_t row = 0; row < s.ImageHeight; ++row) {
        if (s.Progress && s.Progress(row, s.ImageHeight))
            return false;
        uint8_t* p = s.DisplayBits + size_t(row) * size_t(s.RowStride24);
        for (int32_t x = 0; x < s.ImageWidth; ++x, p += 3)
            s.BlendColourIntoPixel(p, s.Channels.Transparency, ColourExchange(p, kind, block));
    }
    if (s.Progress)
        s.Progress(100, 100);
    return true;
}

bool TColourPages::ReduceColors(dib::Dib& work, int32_t colours)
{
    PainterState& s = s_;
    if (colours < 1 || work.Bits() != 24 || work.Empty())
        return false;
    std::vector<imageio::TRGB> palette(size_t(std::max(colours, 256)));
    const imageio::TIEQuantizer quantizer(work, palette.data(), colours - 1, colours, -1, 0);
    if (quantizer.ColorsMade() < 1)
        return false;
    for (int32_t row = 0; row < work.Height(); ++row) {
        uint8_t* p = work.Row(row);
        for (int32_t x = 0; x < work.Width(); ++x, p += 3) {
            const int index = quantizer.GetRGBIndex(imageio::TRGB{p[0], p[1], p[2]});
            // An index outside the palette leaves the pixel as it was instead of reading past the
            // vector.
            if (index < 0 || size_t(index) >= palette.size())
                continue;
            p[0] = palette[size_t(index)].b;
            p[1] = palette[size_t(index)].g;
            p[2] = palette[size_t(index)].r;
        }
    }
    const ChannelSpec& ch = s.Channels;
    // A plain copy is right only when the channel settings ask for nothing special. Otherwise the
    // reduced picture is blended in, and the result is negated because ApplyWithCapacity reports a
    // stop as true.
    const bool blended = ch.Transparency > 0 || !ch.ChannelB || !ch.ChannelG || !ch.ChannelR || ch.PixelVary > 0 ||
                         ch.Mutation > 0 || s.Restrict.RestrictIndex > 0;
    if (blended)
        return !s.ApplyWithCapacity(s.DisplayBits, s.WorkBits, ch.Transparency);
    for (int32_t row = 0; row < s.ImageHeight; ++row)
        std::memcpy(s.DisplayBits + size_t(row) * size_t(s.RowStride24), work.Row(row), size_t(s.ImageWidth) * 3);
    return true;
}

// ---------------------------------------------------------------- Adjust page

void TColourPages::InstallAdjust()
{
    s_.PaintColor = s_.ForeColor;
    s_.Painter = PixelPainter::Of<&TColourPages::AdjustPainter>(this);
}

ColorSpec TColourPages::AdjustPixel(const uint8_t* pixel, const RestrictBlock& block) const
{
    const std::array<int32_t, 5>& w = block.Adjust;
    const auto mode = AdjustMode(w[adjustword::Mode]);
    int32_t c[3] = {pixel[0], pixel[1], pixel[2]};
    if (mode == AdjustMode::Hsv) {
        // The amounts are the sliders' positions here: H red slot, S green, V blue.
        const float pH = float(w[adjustword::Amount0 + 2]), pS = float(w[adjustword::Amount0 + 1]),
                    pV = float(w[adjustword::Amount0]);
        HsvValue hsv = PainterState::RgbToHsv(uint8_t(c[kRed]), uint8_t(c[kGreen]), uint8_t(c[kBlue]));
        // Greys have no usable hue, so they skip the sliders altogether, V included. With MaxFlag
        // 0 the amounts are relative: hue 120 at 50 becomes 180. Otherwise they are shares of the
        // full range: 50 adds 180 and gives 300. Hue is clamped at 360, not wrapped.
        if (hsv.h != -1.0f && hsv.s != 0.0f) {
            if (w[adjustword::MaxFlag] == 0) {
                hsv.h += hsv.h * pH / 100.0f;
                hsv.s += hsv.s * pS / 100.0f;
                hsv.v += hsv.v * pV / 100.0f;
            } else {
                hsv.h += pH * 3.6f;
                hsv.s += pS / 100.0f;
                hsv.v += pV / 100.0f;
            }
            hsv.h = std::clamp(hsv.h, 0.0f, 360.0f);
            hsv.s = std::clamp(hsv.s, 0.0f, 1.0f);
            hsv.v = std::clamp(hsv.v, 0.0f, 1.0f);
        }
        ColorSpec out = PainterState::HsvToRgb(hsv.h, hsv.s, hsv.v);
        out.Factor = 1.0f;
        return out;
    }
    // Products and sums in 64 bits: an amount is up to the whole capacity
    // and a byte shifted by the capacity's bits leaves little room in 32.
    int64_t v[3] = {c[0], c[1], c[2]};
    int64_t T[3];
    for (int k = 0; k < 3; ++k)
        T[k] = int64_t(w[size_t(adjustword::Amount0 + k)]) * (w[adjustword::MaxFlag] ? 255 : c[k]);
    const int hi = MaxIndex(c), lo = MinIndex(c);
    const int mid = PainterState::MiddleChannel(hi, lo);
    switch (mode) {
    case AdjustMode::Brightness:
        for (int k = 0; k < 3; ++k)
            v[k] = AddTerm(v[k], T[k]);
        break;
    case AdjustMode::ColorStretch:
        // The largest channel rises and the smallest falls, each by half its own term, and the
        // middle one stays. At 50 percent of current, B 40, G 100, R 200 becomes B 30, G 100, R
        // 250.
        if (mid >= 0) {
            v[hi] = AddTerm(v[hi], T[hi] >> 1);
            v[lo] = AddTerm(v[lo], -(T[lo] >> 1));
        }
        break;
    case AdjustMode::MinMedMax:
        // The slots stand for rank here: red drives the smallest, green the middle and blue the
        // largest. The equality tests leave tied channels alone, so a tie is not split apart.
        if (mid >= 0) {
            if (c[mid] != c[lo])
                v[lo] = AddTerm(v[lo], T[kRed]);
            if (c[hi] != c[mid] && c[mid] != c[lo])
                v[mid] = AddTerm(v[mid], T[kGreen]);
            if (c[hi] != c[mid])
                v[hi] = AddTerm(v[hi], T[kBlue]);
        }
        break;
    case AdjustMode::Lmh: {
        // The largest byte picks one slot for the whole pixel, and all three channels get the same
        // term: a maximum of 120 uses the green slot.
        const int32_t m = c[hi];
        const int64_t term = m < 85 ? T[kRed] : m < 170 ? T[kGreen] : T[kBlue];
        for (int k = 0; k < 3; ++k)
            v[k] = AddTerm(v[k], term);
        break;
    }
    default: break;
    }
    ColorSpec out;
    for (size_t k = 0; k < 3; ++k) {
        const int64_t clamped = std::clamp<int64_t>(v[k], INT32_MIN, INT32_MAX);
        out.Bgr[k] = uint8_t(PainterState::ClampChannel(int32_t(clamped), s_.LowColor.Bgr[k], s_.HighColor.Bgr[k]));
    }
    out.Factor = 1.0f;
    return out;
}

void TColourPages::AdjustPainter()
{
    PainterState& s = s_;
    if (*s.CurLevel >= *s.CurMask)
        return;
    // A restricted pixel is skipped outright here, before any blending.
    if (s.Restrict.RestrictIndex > 0 && !s.PassesRestriction(s.CurWork, s.Restrict))
        return;
    const ColorSpec c = AdjustPixel(s.CurWork, s.Restrict);
    s.PaintColor.Bgr[0] = c.Bgr[0];
    s.PaintColor.Bgr[1] = c.Bgr[1];
    s.PaintColor.Bgr[2] = c.Bgr[2];
    s.PaintColor.Factor = 1.0f;
    s.BlendBrushPixel();
}

bool TColourPages::AdjustImage(const RestrictBlock& block)
{
    PainterState& s = s_;
    const bool restricted = block.RestrictIndex > 0;
    for (int32_t row = 0; row < s.ImageHeight; ++row) {
        if (s.Progress && s.Progress(row, s.ImageHeight))
            return false;
        uint8_t* d = s.DisplayBits + size_t(row) * size_t(s.RowStride24);
        // Reading the work picture means a second run with other amounts starts from the same
        // source colours, not from the adjusted display.
        const uint8_t* w = s.WorkBits + size_t(row) * size_t(s.RowStride24);
        for (int32_t x = 0; x < s.ImageWidth; ++x, d += 3, w += 3) {
            if (restricted && !s.PassesRestriction(w, block))
                continue;
            s.BlendColourIntoPixel(d, s.Channels.Transparency, AdjustPixel(w, block));
        }
    }
    if (s.Progress)
        s.Progress(100, 100);
    return true;
}
