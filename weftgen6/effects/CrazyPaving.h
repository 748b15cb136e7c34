// Crazy Paving: the picture laid as a path of irregular stones. A jittered
// grid of nodes cuts four-sided stones coloured from the picture and a tile
// colour, outlined in earth, with grass tufts along their cracks; the outer
// rows or columns may be earth borders full of grass.
#pragma once

#include "DC.h"
#include "Geometry.h"
#include "XformUnit.h"

#include <cstdint>

constexpr uint32_t CRAZY_MIN_MERGE = 0;
constexpr uint32_t CRAZY_MAX_MERGE = 100;
constexpr double CRAZY_MIN_TILE = 2.0;
constexpr double CRAZY_MAX_TILE = 10.0;
constexpr double CRAZY_MIN_CRAZYNESS = 0.0;
constexpr double CRAZY_MAX_CRAZYNESS = 1.0;
constexpr double CRAZY_MIN_GRASS = 0.0;
constexpr double CRAZY_MAX_GRASS = 1.0;

constexpr int CRAZY_NO_BORDERS = 0;
constexpr int CRAZY_HORIZONTAL_BORDERS = 1;
constexpr int CRAZY_VERTICAL_BORDERS = 2;

struct CrazyPavingParams {
    // Draws nine random numbers: the three colours.
    CrazyPavingParams();

    int32_t m_iWizardChooses = 1;
    uint32_t m_uMerge = (CRAZY_MIN_MERGE + CRAZY_MAX_MERGE) / 2; // percent of the tile colour
    double m_dTileSize = (CRAZY_MIN_TILE + CRAZY_MAX_TILE) / 2;   // percent of the diagonal
    double m_dCrazyness = (CRAZY_MIN_CRAZYNESS + CRAZY_MAX_CRAZYNESS) / 2;
    double m_dGrass = (CRAZY_MIN_GRASS + CRAZY_MAX_GRASS) / 2;
    int32_t m_iBorder = CRAZY_VERTICAL_BORDERS;
    COLORREF m_crGrass = 0;
    COLORREF m_crEarth = 0;
    COLORREF m_crTile = 0;

    bool GoodParams();
    void AutoChoose();
};

// Draws into the context's drawing; false when a picture is missing, the
// stones would be under 2 pixels or the user stopped. Worker thread.
bool ApplyCrazyPavingFilter(const CrazyPavingParams& params, XformContext& context);

// A tuft of 3 to 6 blades from p, each up to `length` long in one of the
// three pens.
void DrawGrassTuft(gdi::DC& dc, const CVec& p, double length, const gdi::Pen pens[3]);

template <>
struct XformUnit<5> {
    using Params = CrazyPavingParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyCrazyPavingFilter(p, c); }
};
