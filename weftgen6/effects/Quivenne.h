// Quivenne (Amsolet): the picture as an optical-art pattern of horizontal
// waves. Evenly spaced sine waves run across the drawing, fading from a
// top colour to a bottom colour, and the force field shifts the phase of
// each wave, so the picture shows as a disturbance in them.
#pragma once

#include "Background.h"
#include "DC.h"
#include "XformUnit.h"

#include <cstdint>

constexpr double QUIVENNE_MIN_FORCE = 0.0;
constexpr double QUIVENNE_MAX_FORCE = 1.0;
constexpr double QUIVENNE_MIN_AMPLITUDE = 0.25;
constexpr double QUIVENNE_MAX_AMPLITUDE = 5.0;
constexpr double QUIVENNE_MIN_FREQUENCY = 1.0;
constexpr double QUIVENNE_MAX_FREQUENCY = 25.0;
constexpr int QUIVENNE_MIN_LINES = 10;
constexpr int QUIVENNE_MAX_LINES = 100;

struct QuivenneParams {
    int32_t m_iWizardChooses = 1;
    BackgroundParams m_Background;
    COLORREF m_crTop = 0xFFFF00;
    COLORREF m_crBottom = 0xFF8000;
    double m_dImageForce = 0.5;  // how far the field shifts a wave's phase
    double m_dAmplitude = 2.625; // percent of the original's diagonal
    double m_dFrequency = 13.0;  // waves across the picture
    int32_t m_iLines = 55;

    bool GoodParams();
    void AutoChoose(CHsv& selection);
};

// Draws into the context's drawing; false when a picture or the force
// field is missing, or the user stopped. Worker thread.
bool ApplyQuivenneFilter(const QuivenneParams& params, XformContext& context);

// One wave round the drawing row y0, with the selected pen.
void DrawWaveLine(gdi::DC& dc, int y0, const uint8_t* field, SIZE originalSize, int aa, const QuivenneParams& params);

template <>
struct XformUnit<39> {
    using Params = QuivenneParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyQuivenneFilter(p, c); }
};
