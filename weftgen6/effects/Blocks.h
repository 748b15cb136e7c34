// Drawings made at the original's resolution: each original pixel becomes
// an A × A block of the drawing. Rows of colours are written straight into
// the drawing's rows, which is what a solid fill of each block does, at a
// fraction of the cost of a fill per pixel. Worker thread.
#pragma once

#include "Dadc.h"
#include "Utils.h"

#include <vector>

class BlockRows {
public:
    // A is the drawing's size over the original's (1, 2 or 4).
    BlockRows(CDADC& drawing, int A);

    // The colours of original row y, one per original pixel, for the caller
    // to fill before Put.
    COLORREF* Colours() { return m_colours.data(); }
    // Writes the blocks of original row y from Colours(); blocks beyond the
    // drawing are clipped.
    void Put(int y);

private:
    CDADC& m_drawing;
    int m_a;
    std::vector<COLORREF> m_colours;
};

// The colour of the original's pixel (x, y), y counted from the top.
COLORREF OriginalPixel(const CDADC& picture, int x, int y);
