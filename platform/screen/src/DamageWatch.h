// What was drawn on the screen since it was last asked: the server's damage
// reports (the DAMAGE extension) for the root window, which take in every
// window on it. Lets a grab copy only the parts of the screen that changed.
// One watch per thread, on that thread's connection.
#pragma once

#include "XConnection.h"

#include <memory>
#include <vector>

namespace screen {

class DamageWatch {
public:
    // Null when the server has no damage reports (or no region support).
    // Damage is collected from the moment it is opened.
    static std::unique_ptr<DamageWatch> Open(const Connection& c);
    ~DamageWatch();
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;

    // The rectangles drawn on since the last call (or since Open), in screen
    // pixels, and forgets them. False when the connection failed.
    bool Take(std::vector<Rect>& out);

private:
    struct Impl;
    explicit DamageWatch(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Few rectangles that cover the parts of `rects` inside `within`: rows that
// are changed, or lie less than `gap` rows apart, join one band as wide as
// what changed in it. Sorted from the top; never overlapping.
std::vector<Rect> CoverBands(const std::vector<Rect>& rects, const Rect& within, int gap);

} // namespace screen
