/*
 * Turns the picture into a sky by mixing a sine texture with the force field and colouring the
 * result. ApplyCloudsFilter passes over the picture twice: the first pass stores the texture and
 * finds its lowest and highest value, and the second needs both to bring it into 0..1 before
 * CloudColour picks the colour. MakeRow does the sums that are the same along a row, and
 * CloudValue adds the part that changes with x.
 */
#include "Clouds.h"

#include "Blocks.h"
#include "ForceField.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

const COLORREF kPalettes[CLOUDS_PALETTES][5] = {
    {RGB(50, 50, 255), RGB(150, 150, 255), RGB(250, 100, 100), RGB(255, 255, 255), RGB(55, 55, 55)},
    {RGB(124, 125, 118), RGB(150, 150, 255), RGB(252, 236, 185), RGB(120, 106, 77), RGB(61, 52, 45)},
    {RGB(246, 196, 147), RGB(241, 225, 165), RGB(241, 192, 149), RGB(145, 110, 108), RGB(81, 64, 80)},
    {RGB(4, 10, 108), RGB(99, 155, 229), RGB(34, 95, 184), RGB(122, 164, 236), RGB(39, 86, 176)},
    {RGB(35, 57, 184), RGB(175, 212, 221), RGB(97, 126, 166), RGB(228, 231, 254), RGB(64, 81, 135)},
};

// The two weights add up to 1, so a texture and a field within 0..1 give a mix within 0..1, the
// range CloudColour expects.
constexpr double kNoiseWeight = 0.33;
constexpr double kPictureWeight = 1 - 0.33;
constexpr double kEdgeWidth = 0.1;
constexpr double kHalfPi = 3.14159265359 * 0.5;

// The generator's working record, made afresh by every run.
struct CloudModel {
    double phaseX = 0, phaseY = 0;
    double baseX = 0, baseY = 0;
    double level = 0;
    const CloudsParams* params = nullptr;
};

// The per-row part of the cloud value: every octave's frequencies, the part
// of the X term's phase that depends on the row, and the Y sum.
struct CloudRow {
    double fx[CLOUDS_MAX_DETAIL];
    double amplitude[CLOUDS_MAX_DETAIL];
    double phase[CLOUDS_MAX_DETAIL]; // φ in octave 0 only
    double bend[CLOUDS_MAX_DETAIL];  // half pi × sin(v × fy / 2)
    double ySum = 0;
};

// Each octave doubles both frequencies and lowers the amplitude by about the square root of 2: a
// base of 2 gives 2, 4, 8 with amplitudes 1, 0.71, 0.5. The detail must not exceed
// CLOUDS_MAX_DETAIL, the length of the row's arrays.
CloudRow MakeRow(const CloudModel& m, int detail, double fyRow, double v)
{
    CloudRow row{};
    double fx = m.baseX, fy = fyRow, amplitude = 1.0;
    for (int i = 0; i < detail; ++i) {
        row.fx[i] = fx;
        row.amplitude[i] = amplitude;
        row.phase[i] = i == 0 ? m.phaseX : 0.0;
        // Each direction's phase is bent by a second sine, up to a quarter turn either way, which
        // keeps the waves from forming a regular grid. Neither bend depends on x, so both can be
        // worked out once per row.
        row.bend[i] = kHalfPi * std::sin(v * fy / 2);
        const double yTerm = std::sin(fy * v + (i == 0 ? m.phaseY : 0.0) + kHalfPi * std::sin(v * fx / 2));
        row.ySum += amplitude * yTerm;
        fx *= 2;
        fy *= 2;
        amplitude *= 0.7071;
    }
    return row;
}

double CloudValue(const CloudRow& row, int detail, double u)
{
    double xSum = 0;
    for (int i = 0; i < detail; ++i)
        xSum += row.amplitude[i] * std::sin(row.fx[i] * u + row.phase[i] + row.bend[i]);
    // The product may be negative or above 1; the second pass scales it.
    return xSum * row.ySum;
}

} // namespace

bool CloudsParams::GoodParams()
{
    // What the dialog's sliders allow; a detail of many octaves would also
    // outrun the row's table.
    m_dHorizonEffect = std::isfinite(m_dHorizonEffect)
                           ? std::clamp(m_dHorizonEffect, CLOUDS_MIN_HORIZON, CLOUDS_MAX_HORIZON)
                           : (CLOUDS_MIN_HORIZON + CLOUDS_MAX_HORIZON) / 2;
    m_iCoverage = std::clamp(m_iCoverage, int32_t(CLOUDS_MIN_COVERAGE), int32_t(CLOUDS_MAX_COVERAGE));
    m_iDetail = std::clamp(m_iDetail, int32_t(CLOUDS_MIN_DETAIL), int32_t(CLOUDS_MAX_DETAIL));
    return true;
}

void CloudsParams::SetPalette(int row)
{
    // The columns of the table must stay in the order of the assignments below. A row outside the
    // table takes the nearest one.
    const COLORREF* c = kPalettes[std::clamp(row, 0, CLOUDS_PALETTES - 1)];
    m_crHighSky = c[0];
    m_crLowSky = c[1];
    m_crBacklight = c[2];
    m_crCloudLight = c[3];
    m_crCloudDark = c[4];
}

void CloudsParams::AutoChoose(CHsv& selection)
{
    m_dHorizonEffect = RandomReal(CLOUDS_MIN_HORIZON, CLOUDS_MAX_HORIZON);
    m_iCoverage = RandomInt(15, 65);
    SetPalette(RandomInt(0, CLOUDS_PALETTES - 1));
    m_iDetail = RandomInt(CLOUDS_MIN_DETAIL, CLOUDS_MAX_DETAIL);
    selection.SetInvert(RandomBool());
    selection.SetSmoothing(RandomInt(2, 5));
}

// Above the sky lie three bands, where a is the colour of the upper end and b of the lower, so
// neighbouring bands meet in the same colour. At level 0.5 the sky ends at 0.45, the backlight
// peaks at 0.5, the dark edge at 0.55 and the light core at 1. A mix of 0.475 gives t = 0.5,
// halfway between sky and backlight.
COLORREF CloudColour(const CloudsParams& p, double f, double level, COLORREF sky)
{
    const double e = kEdgeWidth / 2;
    double t;
    COLORREF a, b;
    if (f <= level - e)
        return sky;
    if (f <= level) {
        t = (f - (level - e)) / e;
        a = p.m_crBacklight;
        b = sky;
    } else if (f <= level + e) {
        t = (f - level) / e;
        a = p.m_crCloudDark;
        b = p.m_crBacklight;
    } else {
        t = (f - (level + e)) / (1 - (level + e));
        a = p.m_crCloudLight;
        b = p.m_crCloudDark;
    }
    // Outside 0..1 (and for a level so high that nothing lies above it)
    // the blend has no meaning: black.
    if (!(t >= 0.0 && t <= 1.0))
        return 0;
    return BlendColors(t, a, b);
}

bool ApplyCloudsFilter(const CloudsParams& params, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    const int W = context.pdcIn->Width(), H = context.pdcIn->Height();
    // Drawing pixels per original pixel, taken from the two widths.
    const int A = context.pdcFil->Width() / W;
    const SIZE size{W, H};
    // Clamped again because the record is const here and need not have been through GoodParams;
    // the detail bounds the writes into CloudRow.
    const int detail = std::clamp(int(params.m_iDetail), CLOUDS_MIN_DETAIL, CLOUDS_MAX_DETAIL);
    const double horizon = std::clamp(params.m_dHorizonEffect, CLOUDS_MIN_HORIZON, CLOUDS_MAX_HORIZON);

    context.Progress(0, 5, 100, "Breeze...");
    CHsv selection = context.selection;
    const ForceField field = CreateForceField(context.pdcIn, &selection);
    if (!field)
        return false;
    CloudModel model;
    // The level is found from the field alone, then brought from 0..255 to the 0..1 scale of the
    // mix.
    model.level = GetAutoThresholdLevel(params.m_iCoverage, field.get(), size) / 255.0;
    model.baseX = RandomReal(1.5, 4.0);
    model.baseY = RandomReal(0.5, 40.0);
    model.phaseX = RandomReal(-kHalfPi, kHalfPi);
    model.phaseY = RandomReal(-kHalfPi, kHalfPi);
    model.params = &params;
    context.Progress(0, 10, 100, "Wind...");

    // The cloud values of the first pass serve the second as they are.
    std::unique_ptr<double[]> rowFrequency(new (std::nothrow) double[size_t(H)]);
    // One double for each pixel: 4000 by 3000 takes 96 million bytes. The nothrow form makes a
    // failure show up as null, so it ends in the test below instead of an exception.
    std::unique_ptr<double[]> values(new (std::nothrow) double[size_t(W) * size_t(H)]);
    if (!rowFrequency || !values) {
        AbortFlag() = 1; // the idea ends as stopped
        return false;
    }
    // Starting values far outside the texture's reach: with seven octaves each sum stays below
    // 3.2, so a product stays below 11 in size.
    double lowest = 2e7, highest = -2e7;
    // Counts the finished rows. The values array is not initialised, so the second pass must not
    // read beyond them after a stop.
    int rows = 0;
    for (int y = 0; y < H; ++y) {
        const double a = double(y) / H;
        // The perspective: the frequency grows from (1 - horizon) times the base at the top to
        // nearly (1 + horizon) times at the bottom. With horizon 0.5 the factor is 0.5 at the top,
        // about 0.71 halfway and close to 1.5 at the end, so the bands crowd together downwards.
        rowFrequency[size_t(y)] =
            model.baseY * ((1 - horizon) + 2 * horizon * a * std::tan(a * kHalfPi / 2));
        // Divided by the width, as x is, so that the texture keeps its proportions in a picture
        // that is not square.
        const double v = double(y) / W;
        const CloudRow row = MakeRow(model, detail, rowFrequency[size_t(y)], v);
        double* out = &values[size_t(y) * size_t(W)];
        for (int x = 0; x < W; ++x) {
            const double c = CloudValue(row, detail, double(x) / W);
            out[x] = c;
            lowest = std::min(lowest, c);
            highest = std::max(highest, c);
        }
        rows = y + 1;
        context.Progress(10, 40, int(int64_t(y) * 100 / H));
        if (context.Stopped())
            break;
    }

    SetStatusText("clouds and sky and wind and ");
    const double range = highest - lowest;
    BlockRows blocks(*context.pdcFil, A);
    for (int y = 0; y < rows; ++y) {
        // 1 in the top row, for the high sky, falling to 1 / H in the last.
        const double s = 1 - double(y) / H;
        const COLORREF sky = BlendColors(s, params.m_crHighSky, params.m_crLowSky);
        const double* in = &values[size_t(y) * size_t(W)];
        COLORREF* colours = blocks.Colours();
        for (int x = 0; x < W; ++x) {
            const double v = GetForceFieldValue(field.get(), x, y, size) / 255.0;
            // A texture without contrast (range 0) counts as its lowest value.
            const double c = range > 0 ? (in[x] - lowest) / range : 0.0;
            // Texture 0.6 over field 0.5 gives 0.198 + 0.335 = 0.533, which at level 0.5 falls
            // into the dark edge.
            colours[x] = CloudColour(params, kNoiseWeight * c + kPictureWeight * v, model.level, sky);
        }
        blocks.Put(y);
        context.Progress(40, 95, int(int64_t(y) * 100 / H));
        if (context.Stopped())
            break;
    }
    context.Progress(0, 100, 101, "");
    return !context.Stopped();
}
