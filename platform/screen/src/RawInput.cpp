#include "RawInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace screen {

std::unique_ptr<RawInput> RawInput::Open(const char* display)
{
    auto conn = Connection::Open(display);
    if (!conn)
        return nullptr;
    Display* d = conn->Display();
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(d, "XInputExtension", &opcode, &event, &error))
        return nullptr;
    int major = 2, minor = 0;
    if (XIQueryVersion(d, &major, &minor) != Success || major < 2)
        return nullptr;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    {
        ErrorTrap trap(*conn);
        XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
        if (trap.Check() != 0)
            return nullptr;
    }
    return std::unique_ptr<RawInput>(new RawInput(std::move(conn), opcode));
}

RawInput::RawInput(std::unique_ptr<Connection> conn, int opcode) : conn_(std::move(conn)), opcode_(opcode) {}

RawInput::~RawInput() = default;

bool RawInput::Read(std::vector<InputEdge>& out)
{
    if (conn_->Broken())
        return false;
    Display* d = conn_->Display();
    while (XPending(d) > 0) {
        XEvent ev;
        XNextEvent(d, &ev);
        XGenericEventCookie* cookie = &ev.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != opcode_ || !XGetEventData(d, cookie))
            continue;
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        switch (cookie->evtype) {
        case XI_RawButtonPress:
            // Wheel steps (buttons 4 to 7) are no clicks.
            if (raw->detail < 4 || raw->detail > 7)
                out.push_back({InputEdge::ButtonDown, raw->detail});
            break;
        case XI_RawButtonRelease:
            if (raw->detail < 4 || raw->detail > 7)
                out.push_back({InputEdge::ButtonUp, raw->detail});
            break;
        case XI_RawKeyPress:
            if (!(raw->flags & XIKeyRepeat))
                out.push_back({InputEdge::KeyDown, raw->detail});
            break;
        case XI_RawKeyRelease: out.push_back({InputEdge::KeyUp, raw->detail}); break;
        default: break;
        }
        XFreeEventData(d, cookie);
    }
    return !conn_->Broken();
}

} // namespace screen
