// Sets of pixels as runs along rows: what the rasteriser produces and the
// painters consume. A set that has been normalised lists each pixel once,
// so a raster operation that is not idempotent still hits it only once.
#pragma once

#include <cstddef>
#include <vector>

namespace gdi {

// The pixels x0 .. x1 - 1 of row y (rows counted from the top).
struct Span {
    int y = 0;
    int x0 = 0;
    int x1 = 0;
    bool operator==(const Span&) const = default;
};

class SpanSet {
public:
    // Keeps the memory for the next drawing.
    void Clear() { spans_.clear(); }
    void Add(int y, int x0, int x1)
    {
        if (x0 < x1)
            spans_.push_back({y, x0, x1});
    }
    // Sorts by row and column and joins spans that overlap or touch.
    void Normalize();
    // Removes every pixel of `other`; both sets must be normalised.
    void Subtract(const SpanSet& other);

    // Exchanges the spans with a vector, for callers that filter them.
    void Swap(std::vector<Span>& spans) { spans_.swap(spans); }

    const std::vector<Span>& Spans() const { return spans_; }
    bool Empty() const { return spans_.empty(); }
    size_t PixelCount() const;

private:
    void SortRuns();

    std::vector<Span> spans_;
    std::vector<Span> scratch_;
    std::vector<size_t> runs_;
};

} // namespace gdi
