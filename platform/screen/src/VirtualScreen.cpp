#include "VirtualScreen.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace screen {

MonitorList Monitors(const Connection& c)
{
    MonitorList list;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(c.Display(), &eventBase, &errorBase) ||
        !XRRQueryVersion(c.Display(), &major, &minor) || major * 100 + minor < 105)
        return list;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(c.Display(), c.Root(), True, &count);
    if (!info)
        return list;
    for (int i = 0; i < count; ++i) {
        Rect r{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height};
        if (r.Empty())
            continue;
        list.monitors.push_back(r);
        list.unionRect = list.unionRect.Union(r);
    }
    XRRFreeMonitors(info);
    return list;
}

VirtualScreen GetVirtualScreen(const Connection& c)
{
    const MonitorList list = Monitors(c);
    if (!list.monitors.empty()) {
        const Rect& u = list.unionRect;
        return {u.left, u.top, u.Width(), u.Height()};
    }
    ::Display* d = c.Display();
    return {0, 0, DisplayWidth(d, c.ScreenNumber()), DisplayHeight(d, c.ScreenNumber())};
}

} // namespace screen
