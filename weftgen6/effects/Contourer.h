// Contour lines of a grid of heights (a force field, usually reduced),
// drawn into a device context: every level from a first level upwards in
// fixed steps is followed across the grid from its border and from its
// inside, and drawn as a polyline coloured by height band (optionally
// labelled with a height in metres) or as a trail of dots. Relief Map uses
// the lines, Indigo the dots. Worker thread.
#pragma once

#include "DC.h"
#include "Utils.h"

#include <cstdint>

struct ContourLineStyle {
    COLORREF m_crLow = 0;
    COLORREF m_crMiddle = 0;
    COLORREF m_crHigh = 0;
    double m_dLowLimit = 0.0;  // below it the low colour
    double m_dHighLimit = 0.0; // above it the high colour
    int32_t m_bNumbered = 0;   // 1: height labels
    int32_t m_iPenWidth = 1;
};

struct ContourDotStyle {
    COLORREF m_crColor = 0;
    int32_t m_iRadius = 1;  // pixels
    int32_t m_iDensity = 5; // 1 (sparse) to 10 (every point)
    double m_dColorWobble = 0.0;
};

enum { CONTOUR_LINES = 0, CONTOUR_DOTS = 1 };

struct ContourDef {
    const uint8_t* pHeights = nullptr; // W × H, rows top to bottom
    int32_t W = 0, H = 0;
    double dFirstLevel = 0.0;
    double dStep = 1.0;
    gdi::DC* pDC = nullptr;
    int32_t iScaleX = 0, iScaleY = 0; // the target's size: grid positions map onto it
    int32_t iMode = CONTOUR_LINES;
    ContourLineStyle line;
    ContourDotStyle dots;
};

// Draws every contour of the request. A request without heights or target
// is logged and draws nothing; a font that cannot be made is logged and
// raises the abort flag, so the running drawing ends as stopped. Label
// spacing starts afresh with every call, so a drawing redraws the same.
void Contour(const ContourDef& request);

// The label of a contour at `level` ("%dm" of the metres it stands for).
std::string ContourLabel(double level);
