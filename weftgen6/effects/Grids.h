// Two ways of spreading features evenly over a picture: a grid of nearly
// square cells (CSquareGrid), and nodes on concentric rings round the
// centre out to the corners (CCircGrid). Neither draws anything. Bad sizes,
// counts and indices are logged and replaced, so no call fails.
#pragma once

#include "DC.h"
#include "Utils.h"

#include <cstdint>

class CSquareGrid {
public:
    // `across` cells a row (4 to 250, else 125), as many rows as keep the
    // cells about square.
    CSquareGrid(SIZE size, int across);

    gdi::POINT GetCellCentre(int i, int j) const;
    // The same, with out-of-range indices logged as errors.
    gdi::POINT GetCellCentreChecked(int i, int j) const;
    gdi::RECT GetCellRect(int i, int j) const;

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    double m_dCellSize = 0.0; // mean of cell width and height
    int32_t m_iTotal = 0;     // cells
    uint32_t m_uAcross = 0;
    uint32_t m_uDown = 0;
    uint32_t m_uCellWidth = 0;
    uint32_t m_uCellHeight = 0;

private:
    gdi::POINT Centre(int i, int j, int logLevel) const;
};

// Nodes in a CCircGrid, at most; fewer are raised to 8.
constexpr int kMaxCircGridNodes = 750;

class CCircGrid {
public:
    static constexpr int kMaxRings = 50;

    // About `wanted` nodes (8 to kMaxCircGridNodes) outside the centre.
    CCircGrid(SIZE size, int wanted);

    // Nodes on the ring; a ring beyond the last counts as the last.
    unsigned GetRingNodeCount(int ring) const;
    gdi::POINT GetNodeCenter(int ring, int node) const;
    double GetRingRadius(int ring) const;
    double GetRingCircumference(int ring) const;

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    double m_dCellSize = 0.0; // the ring width
    int32_t m_iTotal = 0;     // nodes outside the centre
    uint32_t m_uRings = 1;    // including the centre
    uint32_t m_uNodes[kMaxRings] = {};
    double m_dOuterRadius = 0.0; // half the diagonal
};
