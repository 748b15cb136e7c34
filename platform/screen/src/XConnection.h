// One connection to the X server, plus the rectangle type every screen
// service speaks in. A connection belongs to one thread at a time: each
// worker that touches the screen opens its own.
#pragma once

#include <atomic>
#include <memory>
#include <string>

struct _XDisplay;

namespace screen {

// Rectangle in root-window (screen) pixels; right and bottom are exclusive.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    Rect Intersect(const Rect& o) const;
    Rect Union(const Rect& o) const; // an empty side is ignored
    bool operator==(const Rect&) const = default;
};

// X window id (0 = none).
using WindowId = unsigned long;

class Connection {
public:
    // Opens the display named by `name`, or $DISPLAY when null; null on failure.
    static std::unique_ptr<Connection> Open(const char* name = nullptr);
    struct Opened { _XDisplay* display; };
    explicit Connection(Opened o) : display_(o.display) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    _XDisplay* Display() const { return display_; }
    WindowId Root() const;
    int ScreenNumber() const;
    // Sends queued requests and waits until the server handled them.
    void Sync() const;

    // True once the connection to the server broke (the server ended or the
    // link dropped). Xlib would end the process then; we keep it alive and
    // every call on a broken connection fails.
    bool Broken() const { return broken_.load(); }

private:
    static void OnBroken(_XDisplay*, void* self);
    _XDisplay* display_;
    std::atomic<bool> broken_{false};
};

// Collects the X protocol errors raised on this thread while it lives,
// instead of letting Xlib's default handler end the process.
class ErrorTrap {
public:
    explicit ErrorTrap(const Connection& c);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Syncs with the server and answers the first error code seen (0 = none,
    // -1 when the connection broke).
    int Check();

private:
    const Connection& conn_;
    int* previous_;
    int code_ = 0;
};

} // namespace screen
