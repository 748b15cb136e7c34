#include "InputState.h"

#include "VirtualKeys.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <memory>

namespace screen {

InputPoller::InputPoller(const Connection& c) : conn_(c)
{
    ::Display* d = c.Display();
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(d, KeyCode(minCode), maxCode - minCode + 1, &perCode);
    if (!map)
        return;
    std::unique_ptr<KeySym, int (*)(void*)> owned(map, XFree);
    for (int code = minCode; code <= maxCode && code < 256; ++code) {
        const KeySym* syms = map + size_t(code - minCode) * perCode;
        for (int i = 0; i < perCode && !vkOfKeycode_[code]; ++i)
            vkOfKeycode_[code] = uint8_t(VirtualKeyForKeysym(syms[i]));
    }
}

std::optional<PointerState> InputPoller::Pointer() const
{
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (conn_.Broken() ||
        !XQueryPointer(conn_.Display(), conn_.Root(), &root, &child, &rx, &ry, &wx, &wy, &mask))
        return std::nullopt; // the pointer is on another screen
    PointerState s;
    s.x = rx;
    s.y = ry;
    s.left = mask & Button1Mask;
    s.middle = mask & Button2Mask;
    s.right = mask & Button3Mask;
    return s;
}

bool InputPoller::Keyboard(KeyboardState& out) const
{
    out.fill(0);
    char keys[32] = {};
    XQueryKeymap(conn_.Display(), keys);
    if (conn_.Broken())
        return false;
    constexpr uint8_t kDown = 0x80;
    for (int code = 0; code < 256; ++code) {
        if (!(keys[code / 8] & (1 << (code % 8))))
            continue;
        const int vk = vkOfKeycode_[code];
        if (!vk)
            continue;
        out[vk] = kDown;
        if (vk == 0xA0 || vk == 0xA1)
            out[kVkShift] = kDown;
        else if (vk == 0xA2 || vk == 0xA3)
            out[kVkControl] = kDown;
        else if (vk == 0xA4 || vk == 0xA5)
            out[kVkMenu] = kDown;
    }
    const std::optional<PointerState> p = Pointer();
    if (p) {
        out[kVkLButton] = p->left ? kDown : 0;
        out[kVkRButton] = p->right ? kDown : 0;
        out[kVkMButton] = p->middle ? kDown : 0;
    }
    return true;
}

} // namespace screen
