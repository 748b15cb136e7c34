// Phases: a grid of identical planets on a dark sky, each in the phase the
// brightness under it asks for (dark gives a crescent or a new moon, middle
// grey a half moon, bright a full moon).
#pragma once

#include "DC.h"
#include "Grids.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int PHASES_MIN_ACROSS = 16;
constexpr int PHASES_MAX_ACROSS = 60;
constexpr int PHASES_MIN_DIAMETER = 50;
constexpr int PHASES_MAX_DIAMETER = 90;

struct PhasesParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_iAcross = 38;
    int32_t m_iDiameter = 70; // percent of a cell's width
    COLORREF m_crPlanet = 0x9BFFFF;
    COLORREF m_crTexture = 0xFF9B9B;
    COLORREF m_crBackground = 0;
    int32_t m_bTextured = 0;

    bool GoodParams();
    void AutoChoose(SIZE original);
};

// Draws into the context's drawing; false when a picture or the force
// field is missing, the planet could not be made or the user stopped.
// Worker thread.
bool ApplyPhasesFilter(const PhasesParams& params, XformContext& context);

// Draws one planet of radius r into a picture of one cell of `grid` and
// copies it into every cell; false when that picture cannot be made.
bool DrawPlanetStamp(gdi::DC& drawing, const CSquareGrid& grid, const PhasesParams& params, int r,
                     const XformContext& context);
void DrawPlainPlanet(gdi::DC& dc, const gdi::RECT& rect, COLORREF colour);
// Bands and craters in the texture colour; the generator's only random draws.
void DrawTexturedPlanet(gdi::DC& dc, const gdi::RECT& rect, const PhasesParams& params);
// Darkens the part of the planet in `cell` that field value v leaves in
// shadow: the right half at 127, less toward 255, more toward 0.
void DrawPhaseShadow(gdi::DC& dc, const gdi::RECT& cell, unsigned v, const PhasesParams& params, int r);

template <>
struct XformUnit<34> {
    using Params = PhasesParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.size); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyPhasesFilter(p, c); }
};
