/*
 * Grabs key combinations on the root window and reports each press by its id from a thread of its
 * own. That thread sleeps in poll on the X socket and on a pipe, and takes the mutex only to read
 * events and match them. Register, Unregister and the destructor work on the same connection from
 * their callers' threads under that mutex. Register and the destructor then poke the pipe, since
 * the socket alone would not tell the thread of their work.
 */
#include "HotKeys.h"

#include "VirtualKeys.h"
#include "XConnection.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <cerrno>
#include <fcntl.h>
#include <vector>
#include <map>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace screen {

namespace {

// Holds the keycode that was grabbed and not the key symbol, so that Ungrab releases exactly the
// same key.
struct Combination {
    unsigned keycode = 0;
    unsigned mask = 0; // X modifier mask without the lock bits
};

// Wakes the thread out of poll. Both ends are non-blocking, so neither Poke nor Drain can hang.
class Pipe {
public:
    Pipe()
    {
        if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0)
            fds_[0] = fds_[1] = -1;
    }
    ~Pipe()
    {
        for (int fd : fds_)
            if (fd >= 0)
                close(fd);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool Ok() const { return fds_[0] >= 0; }
    int ReadEnd() const { return fds_[0]; }
    void Poke() const
    {
        const char b = 1;
        // The result does not matter: if the pipe is full, the bytes already in it wake the
        // reader.
        [[maybe_unused]] ssize_t n = write(fds_[1], &b, 1);
    }
    void Drain() const
    {
        char buf[64];
        while (read(fds_[0], buf, sizeof buf) > 0) {
        }
    }

private:
    int fds_[2] = {-1, -1};
};

} // namespace

struct HotKeys::Impl {
    std::unique_ptr<Connection> conn;
    Callback callback;
    Pipe wake;
    std::mutex mutex; // guards every use of `conn` and the fields below
    std::map<int, Combination> registered;
    bool stopping = false;
    unsigned numLockMask = 0;
    std::thread thread;

    // A grab matches the modifier state exactly, so each combination is grabbed four times: i = 0
    // plain, 1 with Caps Lock, 2 with Num Lock, 3 with both. Without a Num Lock modifier, 2 and 3
    // repeat 0 and 1.
    unsigned LockVariants(unsigned i) const
    {
        static constexpr unsigned kCaps = LockMask;
        return (i & 1 ? kCaps : 0) | (i & 2 ? numLockMask : 0);
    }

    void FindNumLock()
    {
        ::Display* d = conn->Display();
        XModifierKeymap* map = XGetModifierMapping(d);
        if (!map)
            return;
        const KeyCode numLock = XKeysymToKeycode(d, XK_Num_Lock);
        // The map has one row of max_keypermod keycodes for each of the 8 modifiers. Num Lock
        // found in row 4 gives 1 << 4, which is Mod2Mask. Unused places hold 0, hence the test
        // that numLock is not 0.
        for (int mod = 0; mod < 8; ++mod)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (numLock && map->modifiermap[mod * map->max_keypermod + k] == numLock)
                    numLockMask = 1u << mod;
        XFreeModifiermap(map);
    }

    void Ungrab(const Combination& c)
    {
        for (unsigned i = 0; i < 4; ++i)
            XUngrabKey(conn->Display(), int(c.keycode), c.mask | LockVariants(i), conn->Root());
    }

    // All four variants or none: a combination that another client holds in even one variant is
    // refused and the rest released.
    bool Grab(const Combination& c)
    {
        // The trap catches the error the server sends for a taken key, which would otherwise reach
        // Xlib's error handler.
        ErrorTrap trap(*conn);
        for (unsigned i = 0; i < 4; ++i)
            XGrabKey(conn->Display(), int(c.keycode), c.mask | LockVariants(i), conn->Root(), False, GrabModeAsync,
                     GrabModeAsync);
        if (trap.Check() != 0) {
            Ungrab(c); // whatever part of the set we did get
            return false;
        }
        return true;
    }

    void Run()
    {
        ::Display* d = conn->Display();
        pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wake.ReadEnd(), POLLIN, 0}};
        for (;;) {
            // Ids are gathered under the lock and called after it is released, so the callback may
            // itself call Register or Unregister. An id unregistered in between is still reported.
            std::vector<int> fired;
            {
                std::lock_guard lock(mutex);
                if (stopping || conn->Broken())
                    return;
                while (XPending(d)) {
                    XEvent e;
                    XNextEvent(d, &e);
                    if (e.type != KeyPress)
                        continue;
                    // Drops the lock bits that LockVariants added, so the state compares equal to
                    // the stored mask.
                    const unsigned mask = e.xkey.state & (ShiftMask | ControlMask | Mod1Mask);
                    for (const auto& [id, c] : registered)
                        if (c.keycode == e.xkey.keycode && c.mask == mask)
                            fired.push_back(id);
                }
            }
            for (int id : fired)
                callback(id);
            // Waits without the lock, or Register would block until the next key press. A signal
            // only leads to another round.
            if (poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[0].revents & (POLLHUP | POLLERR))
                return; // the server went away
            wake.Drain();
        }
    }
};

HotKeys::HotKeys(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<HotKeys> HotKeys::Start(Callback onHotKey, const char* display)
{
    auto impl = std::make_unique<Impl>();
    impl->conn = Connection::Open(display);
    if (!impl->conn || !impl->wake.Ok())
        return nullptr;
    impl->callback = std::move(onHotKey);
    impl->FindNumLock();
    // No lock is needed up to here, as the thread does not run yet.
    XSelectInput(impl->conn->Display(), impl->conn->Root(), KeyPressMask);
    auto keys = std::make_unique<HotKeys>(std::move(impl));
    // The Impl stays at its heap address while `keys` is handed on, so the thread can keep this
    // pointer.
    Impl* raw = keys->impl_.get();
    keys->impl_->thread = std::thread([raw] { raw->Run(); });
    return keys;
}

HotKeys::~HotKeys()
{
    {
        std::lock_guard lock(impl_->mutex);
        // Set before the poke, so that the woken thread finds it. The lock is released before the
        // join, because the thread needs it to see the flag; the join also waits for a callback
        // still running.
        impl_->stopping = true;
        // A server that went away holds no grabs, and Xlib may never come
        // back from a request on its dead connection.
        if (!impl_->conn->Broken()) {
            for (const auto& [id, c] : impl_->registered)
                impl_->Ungrab(c);
            XSync(impl_->conn->Display(), False);
        }
        impl_->registered.clear();
    }
    impl_->wake.Poke();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

bool HotKeys::Register(int id, unsigned modifiers, int vk)
{
    std::lock_guard lock(impl_->mutex);
    ::Display* d = impl_->conn->Display();
    if (impl_->conn->Broken())
        return false;
    const unsigned long keysym = KeysymForVirtualKey(vk);
    const KeyCode code = keysym ? XKeysymToKeycode(d, keysym) : 0;
    if (!code)
        return false;
    Combination c;
    c.keycode = code;
    c.mask = (modifiers & kModAlt ? Mod1Mask : 0) | (modifiers & kModControl ? ControlMask : 0) |
             (modifiers & kModShift ? ShiftMask : 0);
    const auto old = impl_->registered.find(id);
    // Registering an id again with the same keys keeps the grabs it has.
    const bool same = old != impl_->registered.end() && old->second.keycode == c.keycode && old->second.mask == c.mask;
    if (!same) {
        // The new keys are grabbed before the old ones are let go, so a refusal leaves the id's
        // former combination working.
        if (!impl_->Grab(c))
            return false;
        if (old != impl_->registered.end())
            impl_->Ungrab(old->second);
        impl_->registered[id] = c;
        XSync(d, False);
    }
    impl_->wake.Poke(); // events read while syncing wait in Xlib's queue
    return true;
}

bool HotKeys::Unregister(int id)
{
    std::lock_guard lock(impl_->mutex);
    const auto it = impl_->registered.find(id);
    if (it == impl_->registered.end())
        return false;
    // Copied first, as erasing destroys the entry that Ungrab still needs.
    const Combination c = it->second;
    impl_->registered.erase(it);
    // On a broken connection the id is still forgotten and the call returns true, but no request
    // is sent.
    if (!impl_->conn->Broken()) {
        impl_->Ungrab(c);
        XSync(impl_->conn->Display(), False);
    }
    return true;
}

} // namespace screen
