#include "XConnection.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace screen {

Rect Rect::Intersect(const Rect& o) const
{
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    if (r.Empty())
        return {};
    return r;
}

Rect Rect::Union(const Rect& o) const
{
    if (o.Empty())
        return *this;
    if (Empty())
        return o;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

namespace {

// Xlib's own handler ends the process when the server goes away. Ours only
// returns; each display's exit handler then decides: ours mark the
// connection broken, the default one of displays opened elsewhere still
// exits as before.
int QuietIoError(::Display*)
{
    return 0;
}

} // namespace

std::unique_ptr<Connection> Connection::Open(const char* name)
{
    static std::once_flag ioHandler;
    std::call_once(ioHandler, [] { XSetIOErrorHandler(QuietIoError); });
    if (!name) {
        const char* env = getenv("DISPLAY");
        if (!env || !*env)
            return nullptr;
    }
    // A server that resets when its last client leaves (Xvfb does) refuses
    // connections for a moment while it resets, with EAGAIN or a reset
    // connection; a few short retries ride that out. A missing server fails
    // at once.
    ::Display* d = nullptr;
    for (int attempt = 0;; ++attempt) {
        errno = 0;
        d = XOpenDisplay(name);
        if (d)
            break;
        const bool transient = errno == EAGAIN || errno == ECONNRESET || errno == EINTR;
        if (!transient || attempt == 6)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(10 << attempt));
    }
    auto c = std::make_unique<Connection>(Connection::Opened{d});
    XSetIOErrorExitHandler(d, &Connection::OnBroken, c.get());
    return c;
}

void Connection::OnBroken(::Display*, void* self)
{
    // Returning (instead of exiting, as Xlib's own handler does) leaves the
    // display marked dead: later requests on it fail at once.
    static_cast<Connection*>(self)->broken_ = true;
}

Connection::~Connection()
{
    // Closing a display whose server went away makes requests on it, and
    // Xlib in its threaded mode can wait for their replies forever. Such a
    // display only gives back its socket; its memory is left to the process.
    if (broken_) {
        ::close(ConnectionNumber(display_));
        return;
    }
    XCloseDisplay(display_);
}

WindowId Connection::Root() const
{
    return DefaultRootWindow(display_);
}

int Connection::ScreenNumber() const
{
    return DefaultScreen(display_);
}

void Connection::Sync() const
{
    XSync(display_, False);
}

namespace {

// The trap of the current thread; Xlib calls the handler on the thread that
// reads the error, which is the one that made the failing request.
thread_local int* g_trapCode = nullptr;
XErrorHandler g_previousHandler = nullptr;

int TrapHandler(::Display* d, XErrorEvent* e)
{
    if (g_trapCode) {
        if (*g_trapCode == 0)
            *g_trapCode = e->error_code;
        return 0;
    }
    return g_previousHandler ? g_previousHandler(d, e) : 0;
}

void InstallHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { g_previousHandler = XSetErrorHandler(TrapHandler); });
}

} // namespace

ErrorTrap::ErrorTrap(const Connection& c) : conn_(c), previous_(g_trapCode)
{
    InstallHandler();
    g_trapCode = &code_;
}

ErrorTrap::~ErrorTrap()
{
    XSync(conn_.Display(), False);
    g_trapCode = previous_;
}

int ErrorTrap::Check()
{
    XSync(conn_.Display(), False);
    if (conn_.Broken() && code_ == 0)
        code_ = -1;
    return code_;
}

} // namespace screen
