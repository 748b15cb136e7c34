/*
 * Recolours a 256-entry table around one chosen entry: SetGradientEntry stores the colour, then
 * InterpolateGradient pulls the entries on both sides towards it in place, so repeated calls build
 * on each other.
 */
#include "Gradientpalette.h"

#include <algorithm>
#include <cmath>

namespace {

uint8_t RoundByte(float v)
{
    if (v < 0.0f)
        v = 0.0f;
    return uint8_t(std::min(std::nearbyint(v), 255.0f));
}

// Entry i := (1 - a) of entry k and a of entry i, byte by byte.
void Mix(std::array<ColorSpec, 256>& palette, int i, const ColorSpec& target, float a)
{
    ColorSpec e = palette[size_t(i)];
    for (size_t c = 0; c < 3; ++c)
        e.Bgr[c] = RoundByte((1.0f - a) * float(target.Bgr[c]) + a * float(e.Bgr[c]));
    palette[size_t(i)] = PainterState::SetColourRecordBgr(e);
}

} // namespace

void InterpolateGradient(std::array<ColorSpec, 256>& palette, int k, GradientFall fall)
{
    k = std::clamp(k, 0, 255);
    const ColorSpec target = palette[size_t(k)];
    const float kf = float(k);
    for (int i = 0; i < k; ++i) {
        const float fi = float(i);
        // The share of the old colour kept: for k = 100 and i = 50 it is 0.5 linear and 0.75
        // quadratic. Entry 0 keeps all of its own. With k = 0 the loop is skipped, so kf is never
        // a zero divisor.
        const float a = fall == GradientFall::Linear ? (kf - fi) / kf : (kf * kf - fi * fi) / (kf * kf);
        Mix(palette, i, target, a);
    }
    // Dividing by 256 - k keeps the divisor at least 1, even for k = 255.
    for (int i = k; i <= 255; ++i)
        Mix(palette, i, target, float(i - k) / float(256 - k));
}

void SetGradientEntry(std::array<ColorSpec, 256>& palette, int k, uint32_t colour, GradientFall fall)
{
    k = std::clamp(k, 0, 255);
    ColorSpec spec;
    spec.Color = colour & 0xFFFFFFu;
    palette[size_t(k)] = PainterState::SetColourRecord(spec);
    InterpolateGradient(palette, k, fall);
}
