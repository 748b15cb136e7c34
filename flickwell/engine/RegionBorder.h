// The recorder's view of the border window around its capture region. The
// engine stays free of widgets: the window-side implementation queues every
// call to the window thread, so the capture thread may make them.
#pragma once

namespace flickwell {

// A rectangle of the border's shape, right and bottom exclusive.
struct BorderPiece {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const BorderPiece&) const = default;
};

class IRegionBorder {
public:
    virtual ~IRegionBorder() = default;
    // Places the (hidden or shown) border on the screen rectangle
    // (left, top, width, height) with a shape made by combining `pieces`
    // (window coordinates) one after the other by exclusive-or.
    virtual void Place(int left, int top, int width, int height, const BorderPiece* pieces, int count) = 0;
    virtual void Show(bool show) = 0;
    // The status blink: whether the take is capturing now (false blinks dark).
    virtual void Signal(bool borderOn) = 0;
    virtual void MoveBy(int dx, int dy, bool show) = 0;
};

} // namespace flickwell
