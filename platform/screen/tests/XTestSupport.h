// Shared set-up of the display tests: skip without a display, plain windows
// of one colour, and waiting for the server to show them.
#pragma once

// gtest goes first: Xlib's macros (None, Bool, Status) break its templates.
#include <gtest/gtest.h>

#include "XConnection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <memory>
#include <thread>

namespace screentest {

inline std::unique_ptr<screen::Connection> OpenOrNull()
{
    return screen::Connection::Open();
}

#define REQUIRE_DISPLAY(conn)                                                                                        \
    auto conn = screentest::OpenOrNull();                                                                            \
    if (!conn)                                                                                                       \
        GTEST_SKIP() << "no X display (DISPLAY unset or unreachable)";

// An undecorated window of one colour, destroyed with the object.
class ColourWindow {
public:
    ColourWindow(const screen::Connection& c, int x, int y, int w, int h, unsigned long rgb) : c_(c)
    {
        ::Display* d = c.Display();
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = rgb; // the test server runs a 24-bit TrueColor visual
        id_ = XCreateWindow(d, c.Root(), x, y, unsigned(w), unsigned(h), 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        XClassHint hint{const_cast<char*>("screentest"), const_cast<char*>("ScreenTest")};
        XSetClassHint(d, id_, &hint);
        XSelectInput(d, id_, ExposureMask | StructureNotifyMask);
    }
    ~ColourWindow()
    {
        XDestroyWindow(c_.Display(), id_);
        XSync(c_.Display(), False);
    }
    Window Id() const { return id_; }
    // Maps the window and waits until it is on the screen.
    void Show()
    {
        XMapRaised(c_.Display(), id_);
        WaitFor(Expose);
    }
    void Hide()
    {
        XUnmapWindow(c_.Display(), id_);
        WaitFor(UnmapNotify);
    }

private:
    void WaitFor(int type)
    {
        ::Display* d = c_.Display();
        XSync(d, False);
        XEvent e;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (XCheckTypedWindowEvent(d, id_, type, &e)) {
                XSync(d, False);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    const screen::Connection& c_;
    Window id_ = 0;
};

// Synthetic key presses and pointer moves are seen by every client of the
// server, and ctest runs tests side by side: the tests that make or watch
// input hold this lock (one per display) while they run.
class InputLock {
public:
    InputLock()
    {
        const char* display = getenv("DISPLAY");
        std::string name = "/tmp/screen-tests-input-";
        for (const char* p = display ? display : ""; *p; ++p)
            name += (*p == '/' || *p == ':') ? '_' : *p;
        fd_ = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    ~InputLock()
    {
        if (fd_ >= 0)
            close(fd_); // releases the lock
    }
    InputLock(const InputLock&) = delete;
    InputLock& operator=(const InputLock&) = delete;

private:
    int fd_ = -1;
};

// Polls `done` for up to five seconds.
inline bool WaitUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

} // namespace screentest
