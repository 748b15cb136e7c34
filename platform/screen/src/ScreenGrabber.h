// Copies screen pixels into 24- or 32-bit DIBs: through a shared-memory
// image (MIT-SHM) that is kept between grabs when the server offers it, with
// plain XGetImage otherwise. One grabber per thread, on that thread's
// connection.
#pragma once

#include "Dib.h"
#include "XConnection.h"

#include <memory>

namespace screen {

class Grabber {
public:
    // `c` must outlive the grabber.
    explicit Grabber(const Connection& c);
    ~Grabber();
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    // True while grabs go through shared memory.
    bool UsesShm() const;

    // Copies `area` into `target`, which is (re)created at the area's size
    // and `bits` (24 or 32) when its size or depth differ. Parts of the area
    // off the screen come out black. False when the area is empty, the depth
    // is not 24 or 32, memory runs out or the server refuses.
    bool Grab(const Rect& area, dib::Dib& target, int bits = 24);

    // Copies `area` into an existing 24- or 32-bit target with the area's
    // top-left at (tx, ty) counted from the target's top row; what falls
    // outside the target or off the screen is left as it was.
    bool GrabInto(const Rect& area, dib::Dib& target, int tx, int ty);

    // The window's rectangle as it shows on the screen (what covers it
    // included), into `target` as Grab does.
    bool GrabWindow(WindowId window, dib::Dib& target, int bits = 24);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace screen
