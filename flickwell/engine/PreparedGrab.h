// The screen grabber a take starts with, made ready while the program is
// idle: a connection of its own to the display and the shared-memory images
// for the area the next take is expected to grab, each written once so that
// their memory is in place. A take borrows it and gives it back at its end,
// so the next take finds it ready too; it is made anew only when the display
// or the screen's size changed, or its connection broke. A preparation for
// a size the codec has not run at last also runs the screen codec on a few
// frames of that size, so that the codec's set-up and first touch of its
// memory are not the take's.
//
// Threads: Prepare belongs to the window thread, Borrow and GiveBack to the
// capture thread of a take (one take at a time), Builds to any thread. The
// preparation runs on a worker thread of its own. The kit lock (mutex_)
// guards the kit, the request and the flags beside them.
#pragma once

#include "ScreenGrabber.h"
#include "XConnection.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace flickwell {

class CPreparedGrab {
public:
    // GrabShared images a take may hold at once: one grabbed into, the
    // frames waiting for the compressor or being compressed, and the last
    // one compressed, kept to compare with and to end the movie on.
    static constexpr size_t kTakeImages = 6;

    struct Kit {
        std::unique_ptr<screen::Connection> conn;
        std::unique_ptr<screen::Grabber> grabber; // on conn
        std::string display;
        screen::Rect screen; // the virtual screen when the kit was made
        ~Kit();             // the grabber goes before its connection
    };

    CPreparedGrab() = default;
    // Waits for a preparation in progress.
    ~CPreparedGrab();
    CPreparedGrab(const CPreparedGrab&) = delete;
    CPreparedGrab& operator=(const CPreparedGrab&) = delete;

    // Makes the kit ready, in the background, for grabs of width × height
    // (cut to the screen, then with `round` each side rounded as a take
    // rounds it) at the screen's top-left on `display` (empty: $DISPLAY);
    // with `copying` also for grabs copied out (quick capture's). A kit lent
    // out is prepared once it comes back.
    void Prepare(const std::string& display, int width, int height, bool round, bool copying = false);

    // The kit for `display` and a virtual screen of `screen` (a preparation
    // in progress is waited for): the one kept when it fits, else a new one
    // made now. Null when the display cannot be opened. The kit is the
    // caller's until GiveBack.
    std::unique_ptr<Kit> Borrow(const std::string& display, const screen::Rect& screen);
    // The kit back after a take; dropped when its connection broke.
    void GiveBack(std::unique_ptr<Kit> kit);

    // Kits made so far (a connection opened and its grabber made).
    int64_t Builds() const { return builds_.load(); }
    // Waits until no preparation is running or waiting (tests).
    void WaitIdle();

private:
    struct Request {
        std::string display;
        int width = 0, height = 0;
        bool round = false, copying = false;
    };
    std::unique_ptr<Kit> MakeKit(const std::string& display);
    void Run();

    std::mutex mutex_;
    std::condition_variable cond_;
    std::unique_ptr<Kit> kit_;       // guarded by mutex_
    std::optional<Request> request_; // guarded by mutex_
    bool lent_ = false, busy_ = false, quit_ = false; // guarded by mutex_
    int warmedWidth_ = 0, warmedHeight_ = 0; // the codec last warmed at; the worker's own
    std::atomic<int64_t> builds_{0};
    std::thread worker_; // started by the first Prepare (window thread)
};

} // namespace flickwell
