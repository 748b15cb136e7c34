// Copies screen pixels into 24- or 32-bit DIBs: through a shared-memory
// image (MIT-SHM) that is kept between grabs when the server offers it, with
// plain XGetImage otherwise. One grabber per thread, on that thread's
// connection.
#pragma once

#include "Dib.h"
#include "FrameView.h"
#include "XConnection.h"

#include <memory>

namespace screen {

// A grab the server wrote straight into shared memory, top row first, 32
// bits a pixel in the DIB's blue-green-red order. The memory is lent: the
// grabber writes into it again only once every copy of `keep` is gone, so a
// frame can be drawn on and compressed where it lies while the next one is
// grabbed.
struct SharedFrame {
    dib::FrameView view;
    std::shared_ptr<void> keep;
};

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

    // Grabs `area` without copying it out of the shared memory the server
    // wrote it into. False, with nothing changed, where that cannot be done:
    // no shared memory, a screen whose pixels are not 32-bit blue-green-red,
    // an area not wholly on the screen, or every image still lent out
    // (Grab does the work then).
    bool GrabShared(const Rect& area, SharedFrame& out);

    // How many images GrabShared may lend out at once (4 unless set).
    void SetSharedLimit(size_t images);
    // Makes `count` (at most the limit) of GrabShared's images at `area`'s
    // size ready, each written by one grab of `area`, so that the first
    // frames of a take find their memory in place; images of that size made
    // before count among them. False when fewer could be had (GrabShared's
    // conditions, or too many lent out).
    bool PrepareShared(const Rect& area, size_t count);
    // GrabShared's images of w × h (lent out or not).
    size_t SharedImages(int w, int h) const;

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
