// Polling the pointer and the keyboard, for the threads that sample input
// every few tens of milliseconds instead of receiving events.
#pragma once

#include "XConnection.h"

#include <array>
#include <cstdint>
#include <optional>

namespace screen {

struct PointerState {
    int x = 0, y = 0; // root pixels
    bool left = false, middle = false, right = false;
};

// Indexed by virtual-key code (VirtualKeys.h); 0x80 while the key or mouse
// button is down, 0 otherwise. Shift, Control and Alt are set both as the
// side-specific key and as the generic one.
using KeyboardState = std::array<uint8_t, 256>;

class InputPoller {
public:
    // Reads the keyboard mapping once; `c` must outlive the poller.
    explicit InputPoller(const Connection& c);

    std::optional<PointerState> Pointer() const;
    // The keys and buttons down now; false when the connection broke.
    bool Keyboard(KeyboardState& out) const;

private:
    const Connection& conn_;
    std::array<uint8_t, 256> vkOfKeycode_{};
};

} // namespace screen
