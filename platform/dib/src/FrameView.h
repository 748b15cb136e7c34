// A picture's rows wherever they lie — a DIB's own memory, or an image the
// X server wrote into shared memory — as the address of the top row and the
// step to the next row down (negative for a DIB's bottom-up rows). A view
// borrows the memory: whoever made it keeps the memory alive meanwhile.
#pragma once

#include "Dib.h"

#include <cstddef>
#include <cstdint>

namespace dib {

struct FrameView {
    uint8_t* top = nullptr;
    ptrdiff_t stride = 0;
    int width = 0, height = 0, bits = 0;

    // Row `y` counted from the top.
    uint8_t* Row(int y) const { return top + stride * y; }
    bool Empty() const { return width == 0 || height == 0; }
    // The lowest address of the rows and the bytes from there to the end of
    // the last one in memory.
    uint8_t* Lowest() const { return stride < 0 ? Row(height - 1) : top; }
    size_t Span() const { return size_t(stride < 0 ? -stride : stride) * size_t(height); }
};

// The view of a DIB's pixels (top row first). Readers of a const DIB get a
// view they must not write through.
inline FrameView ViewOf(Dib& d)
{
    return d.Empty() ? FrameView{} : FrameView{d.ViewRow(0), -ptrdiff_t(d.Stride()), d.Width(), d.Height(), d.Bits()};
}
inline FrameView ViewOf(const Dib& d)
{
    return ViewOf(const_cast<Dib&>(d));
}

} // namespace dib
