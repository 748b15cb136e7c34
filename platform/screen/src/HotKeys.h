// System-wide hot keys: key combinations grabbed on the root window, so they
// reach us whichever window has the focus.
#pragma once

#include <functional>
#include <memory>

namespace screen {

// Modifier bits as the hot-key registration takes them.
enum HotKeyModifier : unsigned { kModAlt = 1, kModControl = 2, kModShift = 4 };

class HotKeys {
public:
    using Callback = std::function<void(int id)>;

    // Opens a connection of its own and a thread that calls `onHotKey` with
    // the id whenever a registered combination is pressed (again while it
    // repeats). The callback runs on that thread: hand the work to the window
    // thread from there. Null when the display cannot be opened.
    static std::unique_ptr<HotKeys> Start(Callback onHotKey, const char* display = nullptr);
    // Releases every grab and joins the thread.
    ~HotKeys();
    HotKeys(const HotKeys&) = delete;
    HotKeys& operator=(const HotKeys&) = delete;

    // Grabs `modifiers` (HotKeyModifier bits) + virtual key `vk` for `id`,
    // with Caps Lock and Num Lock in any state, and then releases the id's
    // earlier combination. False when the key has no key code here or
    // another client holds the combination; the id then keeps its earlier
    // combination. Callable from any thread.
    bool Register(int id, unsigned modifiers, int vk);
    // Releases the id's combination; false when it had none.
    bool Unregister(int id);

    struct Impl;
    explicit HotKeys(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace screen
