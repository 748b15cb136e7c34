/*
 * Computes positions for evenly spread features, in square cells or on rings about the centre. The
 * constructors replace unusable input and settle the counts and sizes; the const methods then
 * derive each position from those fields. The fields are public and the methods trust them, so
 * they should be treated as fixed after construction.
 */
#include "Grids.h"

#include "Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kTwoPi = PI + PI;

} // namespace

CSquareGrid::CSquareGrid(SIZE size, int across)
{
    int w = size.cx, h = size.cy;
    if (w <= 0) {
        TheLog().Log(1, "Bad x size in square grid constructor (%d)\n", w);
        w = 10;
    }
    if (h <= 0) {
        TheLog().Log(1, "Bad y size in square grid constructor (%d)\n", h);
        h = 10;
    }
    m_iWidth = w;
    m_iHeight = h;
    if (across < 4 || across > 250) {
        TheLog().Log(1, "Bad value in square grid constructor (%d)\n", across);
        m_uAcross = 125;
    } else {
        m_uAcross = unsigned(across);
    }
    // The rows follow the count asked for, also when it was replaced.
    const int64_t maxDown = std::numeric_limits<int32_t>::max() / int64_t(m_uAcross);
    // Rows are to columns as height is to width: 20 across on 800 by 600 gives 15 rows of 40-pixel
    // cells. The upper limit keeps the number of cells within 32 bits, the lower one prevents a
    // division by zero below.
    m_uDown = uint32_t(std::clamp<int64_t>(int64_t(across) * h / w, 1, maxDown));
    // Whole pixels, at least 1, for a picture with fewer pixels than cells. The mean size below
    // keeps its fraction.
    m_uCellWidth = std::max(1u, unsigned(w) / m_uAcross);
    m_uCellHeight = std::max(1u, unsigned(h) / m_uDown);
    m_dCellSize = (double(w) / m_uAcross + double(h) / m_uDown) / 2;
    m_iTotal = int32_t(int64_t(m_uAcross) * m_uDown);
}

gdi::POINT CSquareGrid::Centre(int i, int j, int logLevel) const
{
    // The unsigned comparison also catches negative indices. A bad index becomes the middle
    // column, and likewise the middle row below.
    if (unsigned(i) >= m_uAcross) {
        TheLog().Log(logLevel, "CSquareGrid::GCC x index out of range (%d)\n", i);
        i = int(m_uAcross / 2);
    }
    if (unsigned(j) >= m_uDown) {
        TheLog().Log(logLevel, "CSquareGrid::GCC y index out of range (%d)\n", j);
        j = int(m_uDown / 2);
    }
    // Measured from the whole picture rather than in whole-pixel cells, so rounding does not add
    // up. With 30 cells on 100 pixels the last centre is at 98, although 30 cells of 3 pixels
    // would end at 90.
    return {gdi::TruncToInt((i + 0.5) * m_iWidth / m_uAcross), gdi::TruncToInt((j + 0.5) * m_iHeight / m_uDown)};
}

gdi::POINT CSquareGrid::GetCellCentre(int i, int j) const
{
    return Centre(i, j, 2);
}

gdi::POINT CSquareGrid::GetCellCentreChecked(int i, int j) const
{
    return Centre(i, j, 1);
}

gdi::RECT CSquareGrid::GetCellRect(int i, int j) const
{
    const gdi::POINT c = GetCellCentre(i, j);
    // Halves are truncated, so a cell 5 pixels wide gives a rectangle from 2 left to 2 right of
    // the centre.
    const int hw = int(m_uCellWidth / 2), hh = int(m_uCellHeight / 2);
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

CCircGrid::CCircGrid(SIZE size, int wanted)
{
    // A picture without width or height still gets a grid round one pixel.
    m_iWidth = std::max(1, size.cx);
    m_iHeight = std::max(1, size.cy);
    const int n = std::clamp(wanted, 8, kMaxCircGridNodes);
    const double w = m_iWidth / std::sqrt(double(n));
    m_dCellSize = w;
    const double d = std::sqrt(double(m_iWidth) * m_iWidth + double(m_iHeight) * m_iHeight);
    // Comes down to diagonal / w. For 1000 by 1000 and 100 nodes, w is 100, f is 14.14 and there
    // are 14 rings, the centre included.
    const double f = (d / m_iWidth) * (m_iWidth / w);
    m_uRings = f >= 1.0 ? uint32_t(std::min(gdi::TruncToInt(f + 0.5), kMaxRings)) : 1u;
    m_uNodes[0] = 1;
    m_iTotal = 0;
    for (uint32_t i = 1; i < m_uRings; ++i) {
        // The width cancels out, leaving (i - 0.5) × 2π: 3, 9 and 15 nodes on the first three
        // rings.
        unsigned m = unsigned(gdi::TruncToInt(((i - 1) * w + w / 2) * kTwoPi / w));
        if (m <= 1)
            ++m;
        m_uNodes[i] = m;
        m_iTotal += int32_t(m);
    }
    m_dOuterRadius = d / 2;
}

unsigned CCircGrid::GetRingNodeCount(int ring) const
{
    return m_uNodes[std::min(unsigned(ring), m_uRings - 1)];
}

double CCircGrid::GetRingRadius(int ring) const
{
    // A grid of the centre alone has no ring to measure.
    if (m_uRings <= 1)
        return 0.0;
    // Spaces the rings evenly so that the last one passes through the corners, even where their
    // number was rounded or capped.
    return ring * m_dOuterRadius / (m_uRings - 1);
}

double CCircGrid::GetRingCircumference(int ring) const
{
    return GetRingRadius(ring) * kTwoPi;
}

gdi::POINT CCircGrid::GetNodeCenter(int ring, int node) const
{
    if (unsigned(ring) >= m_uRings) {
        TheLog().Log(1, "CCircGrid::GetNodeCenter %d, too big\n", ring);
        ring = int(m_uRings - 1);
    }
    // The ring has to be put right first, because the limit for the node depends on it.
    const unsigned count = m_uNodes[ring];
    if (unsigned(node) >= count) {
        TheLog().Log(1, "CCircGrid::GetNodeCenter %d, iNode error\n", ring);
        node = int(count / 2);
    }
    if (ring == 0 || count == 0)
        return {m_iWidth / 2, m_iHeight / 2};
    const double radius = GetRingRadius(ring);
    const double angle = node * kTwoPi / count;
    // Node 0 lies straight below the centre and the next ones follow anticlockwise on the screen.
    // Outer rings reach beyond the picture's edges, so callers must expect points outside it.
    return {gdi::TruncToInt(std::sin(angle) * radius + m_iWidth / 2.0),
            gdi::TruncToInt(std::cos(angle) * radius + m_iHeight / 2.0)};
}
