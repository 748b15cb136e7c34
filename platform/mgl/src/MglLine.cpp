#include "Mgl.h"

#include <algorithm>

namespace {

// Nearest integer of a 16.16 value, kept well inside int so that the walk's
// arithmetic never overflows.
int Round16(fixed_t v)
{
    constexpr fixed_t kLimit = fixed_t(1) << 30;
    const fixed_t n = (v + 0x8000) >> 16; // floor(v + 0.5)
    return int(std::clamp(n, -kLimit, kLimit));
}

} // namespace

MGLLineWalk::MGLLineWalk(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2)
{
    int ax = Round16(x1), ay = Round16(y1), bx = Round16(x2), by = Round16(y2);
    if (bx < ax) { // lines run from their left end
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const std::int64_t dx = std::int64_t(bx) - ax;
    const std::int64_t dy = std::int64_t(by) - ay;
    const std::int64_t ady = dy < 0 ? -dy : dy;
    x_ = ax;
    y_ = ay;
    sy_ = dy < 0 ? -1 : 1;
    xMajor_ = dx >= ady;
    major_ = xMajor_ ? dx : ady;
    minor_ = xMajor_ ? ady : dx;
    err_ = 0;
    count_ = int(std::min<std::int64_t>(major_ + 1, INT32_MAX));
}
