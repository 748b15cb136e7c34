// The grab thread of quick capture: on request it copies from the screen
// only what was drawn on since its last grab (the server's damage reports),
// into a picture of the whole source area that it keeps between grabs, so
// that an unchanged screen costs no copy and a changed one only its bands.
//
// Threads: every method belongs to the capture thread; the copying runs on
// the thread the object owns. The grab lock (grabMutex_) guards the source
// area, the picture, the full-grab flag, the changed flag and the failure;
// the request and done events carry the hand-over.
#pragma once

#include "Dib.h"
#include "PreparedGrab.h"
#include "RecorderSync.h"
#include "XConnection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace screen {
class DamageWatch;
class Grabber;
} // namespace screen

namespace flickwell {

class CGrabThread {
public:
    // Opens a connection of its own to `display` (empty: $DISPLAY) with the
    // damage reports, and starts the thread; grabs come in `bits` (24 or 32).
    // Null with `error` when the display or its damage reports cannot be had.
    static std::unique_ptr<CGrabThread> Start(const std::string& display, int bits, std::string& error);
    // The same on a prepared grabber and its connection, which the thread
    // keeps until TakeKit; null (the kit handed back in `kit`) when the
    // display offers no damage reports.
    static std::unique_ptr<CGrabThread> Start(std::unique_ptr<CPreparedGrab::Kit>& kit, int bits,
                                              std::string& error);
    // Sets the grab-end flag, signals a request and waits for the thread.
    ~CGrabThread();
    // Ends the thread and hands its grabber and connection back, with the
    // damage reports switched off.
    std::unique_ptr<CPreparedGrab::Kit> TakeKit();
    CGrabThread(const CGrabThread&) = delete;
    CGrabThread& operator=(const CGrabThread&) = delete;

    // The screen area grabbed from now on; another area forces a full grab.
    void SetSource(const screen::Rect& area);
    // The next grab copies the whole source.
    void ForceFull();
    // Signals a grab request and waits up to `timeoutMs` for it to be done.
    // False when the wait ran out or the grab failed (the display is gone).
    bool Grab(int timeoutMs);
    // Copies the picture into `target` (made at its size and depth) under
    // the grab lock, so that a grab in progress is finished first. `changed`
    // tells whether anything was copied from the screen since the last call.
    bool CopyTo(dib::Dib& target, bool& changed);
    // Pixels copied from the screen so far (the work quick capture saves).
    int64_t PixelsCopied() const { return pixelsCopied_.load(); }

private:
    CGrabThread(std::unique_ptr<CPreparedGrab::Kit> kit, int bits);
    void End();
    void Run();
    // Under the grab lock.
    bool GrabLocked();
    bool CopyPart(const screen::Rect& part);

    std::unique_ptr<CPreparedGrab::Kit> kit_; // the grab thread's connection and grabber
    std::unique_ptr<screen::DamageWatch> damage_; // on the kit's connection
    const int bits_;

    std::mutex grabMutex_;
    screen::Rect source_;      // guarded by grabMutex_
    dib::Dib picture_;         // guarded by grabMutex_
    bool full_ = true;         // guarded by grabMutex_
    bool changed_ = false;     // guarded by grabMutex_
    bool failed_ = false;      // guarded by grabMutex_

    CAutoResetEvent request_, done_;
    std::atomic<bool> end_{false};
    std::atomic<int64_t> pixelsCopied_{0};
    std::thread thread_;
};

} // namespace flickwell
