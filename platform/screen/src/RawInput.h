// Presses and releases of the pointer's buttons and the keyboard's keys as
// the server sees them (XInput 2 raw events), whichever window has the focus:
// none is lost between two reads however short it was, and a key held down
// reports its first press only.
//
// Threads: one reader at a time; the watcher keeps a connection of its own.
#pragma once

#include "XConnection.h"

#include <memory>
#include <vector>

namespace screen {

struct InputEdge {
    enum Kind { ButtonDown, ButtonUp, KeyDown, KeyUp } kind;
    int detail; // button 1 left, 2 middle, 3 right; or the X key code
};

class RawInput {
public:
    // Null when the display cannot be opened or has no XInput 2.
    static std::unique_ptr<RawInput> Open(const char* display = nullptr);
    ~RawInput();
    RawInput(const RawInput&) = delete;
    RawInput& operator=(const RawInput&) = delete;

    // Appends the edges since the last read, oldest first, without waiting.
    // False once the connection broke.
    bool Read(std::vector<InputEdge>& out);

private:
    RawInput(std::unique_ptr<Connection> conn, int opcode);
    std::unique_ptr<Connection> conn_;
    int opcode_;
};

} // namespace screen
