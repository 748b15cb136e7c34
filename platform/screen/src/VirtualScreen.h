// The virtual screen: the union of every monitor, or the whole root window
// when the server reports no monitors.
#pragma once

#include "XConnection.h"

#include <vector>

namespace screen {

struct MonitorList {
    std::vector<Rect> monitors; // each in root pixels
    Rect unionRect;             // (0,0,0,0) when there are none
};

// The monitors RandR reports for the root window; empty without RandR.
MonitorList Monitors(const Connection& c);

struct VirtualScreen {
    int x = 0, y = 0, cx = 0, cy = 0;
    Rect Bounds() const { return {x, y, x + cx, y + cy}; }
};

VirtualScreen GetVirtualScreen(const Connection& c);

} // namespace screen
