// The pixels drawn so far, row by row, for drawing a sequence of opaque
// shapes back to front: a shape drawn beneath the cover paints only the
// pixels no later shape has taken, so each pixel is written once and the
// picture ends as drawing the shapes front to back would leave it.
#pragma once

#include "GdiTypes.h"
#include "Spans.h"

#include <utility>
#include <vector>

namespace gdi {

class Cover {
public:
    // A cover over rows 0 .. height - 1, with nothing taken.
    explicit Cover(int height);

    // Cuts normalised spans down to the pixels not yet taken, and takes
    // them.
    void Take(std::vector<Span>& spans);
    // Whether every pixel of the rectangle (within the rows) is taken.
    bool Covers(const RECT& r) const;

private:
    // Per row: disjoint runs [x0, x1), sorted, never touching.
    std::vector<std::vector<std::pair<int, int>>> rows_;
    std::vector<Span> kept_;
};

} // namespace gdi
