/*
 * Answers questions about the window tree by asking the X server afresh on each call, with nothing
 * cached between calls. Every public function sets an ErrorTrap before its first request, because
 * a window can be destroyed between two requests and the resulting protocol error must become an
 * empty or zero answer instead of ending the process. ListWindows walks the whole tree through
 * Walker, which uses the property helpers for state and titles. The other functions follow one
 * path up or down the tree, or read a single window. Memory that Xlib hands out through the
 * helpers is held in XPtr.
 */
#include "WindowList.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstring>

namespace screen {

namespace {

// Xlib's buffers must go back through XFree, not delete, so XPtr carries this deleter and releases
// them on every early return.
struct XFreeDeleter {
    void operator()(void* p) const
    {
        if (p)
            XFree(p);
    }
};
template <class T> using XPtr = std::unique_ptr<T, XFreeDeleter>;

// Children of `w` from the bottom of the stacking order up; false when `w` is gone.
bool Children(::Display* d, WindowId w, std::vector<WindowId>& out, WindowId* parent = nullptr)
{
    // Xlib fills all of these even though only some are used. A window without children gives a
    // null `kids` and a count of 0, so `out` ends up empty and the call still returns true.
    Window rootReturn = 0, parentReturn = 0;
    Window* kids = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &rootReturn, &parentReturn, &kids, &count))
        return false;
    XPtr<Window> owned(kids);
    out.assign(kids, kids + count);
    if (parent)
        *parent = parentReturn;
    return true;
}

// The 32-bit items of a property of the given type; empty when missing.
std::vector<unsigned long> LongProperty(::Display* d, WindowId w, Atom property, Atom type, long maxItems)
{
    // `maxItems` is counted in 32-bit units, as the request expects, and a longer property is cut
    // there. When the stored type differs from `type`, Xlib still reports Success, so the type and
    // format are checked as well before the data is read as longs.
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, maxItems, False, type, &actualType, &format, &items, &after, &data) !=
        Success)
        return {};
    XPtr<unsigned char> owned(data);
    if (!data || actualType != type || format != 32)
        return {};
    // Format 32 properties come as longs whatever the size of long.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    return {values, values + items};
}

// The atoms the queries need, interned together in one XInternAtoms call instead of one round trip
// for each name. The order of `names` must match the assignments from `a` below.
struct Atoms {
    Atom wmState, netWmState, netWmStateHidden, netWmName, utf8String, netActiveWindow;
    explicit Atoms(::Display* d)
    {
        const char* names[] = {"WM_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_NAME", "UTF8_STRING",
                               "_NET_ACTIVE_WINDOW"};
        Atom a[6];
        XInternAtoms(d, const_cast<char**>(names), 6, False, a);
        wmState = a[0], netWmState = a[1], netWmStateHidden = a[2], netWmName = a[3], utf8String = a[4],
        netActiveWindow = a[5];
    }
};

// Either sign is enough: WM_STATE, whose first item is the state, or the hidden atom anywhere in
// the _NET_WM_STATE list. A window with neither property counts as not minimised.
bool Minimised(::Display* d, WindowId w, const Atoms& atoms)
{
    constexpr unsigned long kIconicState = 3;
    const auto state = LongProperty(d, w, atoms.wmState, atoms.wmState, 2);
    if (!state.empty() && state[0] == kIconicState)
        return true;
    const auto net = LongProperty(d, w, atoms.netWmState, XA_ATOM, 64);
    return std::find(net.begin(), net.end(), atoms.netWmStateHidden) != net.end();
}

std::string Title(::Display* d, WindowId w, const Atoms& atoms)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units, so 1024 reads at most 4096 bytes of the title. An empty or
    // missing UTF-8 name falls through to the older WM_NAME below.
    if (XGetWindowProperty(d, w, atoms.netWmName, 0, 1024, False, atoms.utf8String, &actualType, &format, &items,
                           &after, &data) == Success) {
        XPtr<unsigned char> owned(data);
        if (data && format == 8 && items > 0)
            return std::string(reinterpret_cast<const char*>(data), items);
    }
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        XPtr<char> owned(name);
        return name;
    }
    return {};
}

// Carries what stays the same during one walk, so that the recursion passes only what changes with
// each window. It holds references: the atoms, options and output list must outlive it.
struct Walker {
    ::Display* d;
    const Atoms& atoms;
    const ListOptions& options;
    std::vector<WindowInfo>& out;

    // `originX/Y`: the parent's inside top-left in root pixels.
    void Add(WindowId w, WindowId parent, int depth, int originX, int originY, bool parentViewable)
    {
        XWindowAttributes attr{};
        if (!XGetWindowAttributes(d, w, &attr))
            return; // gone meanwhile
        WindowInfo info;
        info.id = w;
        info.parent = parent;
        info.depth = depth;
        info.topLevel = depth == 0;
        // X gives a child's position relative to the inside of its parent, measured to the child's
        // outer corner. With a parent origin of 100, x 5, width 50 and border 2, the rectangle
        // runs from 105 to 159, and the window's own children start from 107.
        const int outerX = originX + attr.x, outerY = originY + attr.y;
        info.rect = {outerX, outerY, outerX + attr.width + 2 * attr.border_width,
                     outerY + attr.height + 2 * attr.border_width};
        info.viewable = parentViewable && attr.map_state == IsViewable;
        info.overrideRedirect = attr.override_redirect;
        info.inputOnly = attr.c_class == InputOnly;
        info.minimised = Minimised(d, w, atoms);
        XClassHint hint{};
        if (XGetClassHint(d, w, &hint)) {
            if (hint.res_class)
                info.className = hint.res_class;
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        if (options.titles)
            info.title = Title(d, w, atoms);
        // Kept apart because `info` is moved into the list before the children, which need this
        // value, are visited.
        const bool viewable = info.viewable;
        out.push_back(std::move(info));
        // Tested after the window is stored, so a `maxDepth` of 0 still lists the root's children
        // but nothing below them.
        if (depth >= options.maxDepth)
            return;
        std::vector<WindowId> kids;
        if (!Children(d, w, kids))
            return;
        // The server lists children bottom first, so going backwards gives topmost first.
        // Recursing at once puts each window's descendants right behind it, before its next
        // sibling.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            Add(*it, w, depth + 1, outerX + attr.border_width, outerY + attr.border_width, viewable);
    }
};

} // namespace

std::vector<WindowInfo> ListWindows(const Connection& c, const ListOptions& options)
{
    ::Display* d = c.Display();
    if (c.Broken())
        return {};
    ErrorTrap trap(c); // windows may vanish while we walk
    std::vector<WindowId> top;
    if (!Children(d, c.Root(), top))
        return {};
    const Atoms atoms(d);
    std::vector<WindowInfo> out;
    out.reserve(top.size() * 2 + 1);
    Walker walker{d, atoms, options, out};
    // The root's children get parent 0 and depth 0. The root's inside corner is the origin of all
    // coordinates, and it counts as viewable.
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        walker.Add(*it, 0, 0, 0, 0, true);
    // Only -1, the broken connection, discards the list. A positive code is let through, since a
    // window that vanished during the walk is expected and the others are still good.
    if (trap.Check() < 0)
        return {};
    WindowInfo root;
    root.id = c.Root();
    root.topLevel = true;
    root.viewable = true;
    root.rect = {0, 0, DisplayWidth(d, c.ScreenNumber()), DisplayHeight(d, c.ScreenNumber())};
    out.push_back(root);
    return out;
}

std::optional<Rect> WindowRect(const Connection& c, WindowId w)
{
    ::Display* d = c.Display();
    if (c.Broken())
        return std::nullopt;
    ErrorTrap trap(c);
    XWindowAttributes attr{};
    if (!XGetWindowAttributes(d, w, &attr))
        return std::nullopt;
    // Asking for the place of (0, 0) in root coordinates spares a climb through the ancestors.
    // With an inside corner at x 102, border 2 and width 300, the result runs from 100 to 404.
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(d, w, c.Root(), 0, 0, &x, &y, &child) || trap.Check() != 0)
        return std::nullopt;
    // (x, y) is the inside corner; the border lies around it.
    x -= attr.border_width;
    y -= attr.border_width;
    return Rect{x, y, x + attr.width + 2 * attr.border_width, y + attr.height + 2 * attr.border_width};
}

WindowId TopLevelOf(const Connection& c, WindowId w)
{
    ErrorTrap trap(c);
    std::vector<WindowId> kids;
    // Climbs one parent at a time until the parent is the root. The root itself or 0 skips the
    // loop and gives 0, and the guard bounds the climb to 256 requests. `kids` is filled only
    // because the query returns it too.
    for (int guard = 0; guard < 256 && w && w != c.Root(); ++guard) {
        WindowId parent = 0;
        if (!Children(c.Display(), w, kids, &parent))
            return 0;
        if (parent == c.Root())
            return w;
        w = parent;
    }
    return 0;
}

WindowId WindowAt(const Connection& c, int x, int y, bool deepest)
{
    ::Display* d = c.Display();
    ErrorTrap trap(c);
    WindowId current = c.Root();
    WindowId found = 0;
    int cx = x, cy = y;
    for (int guard = 0; guard < 256; ++guard) {
        // Translating from `current` to itself leaves the point alone but names the mapped child
        // that contains it. No child means `current` is already the innermost window.
        Window child = 0;
        int nx = 0, ny = 0;
        if (!XTranslateCoordinates(d, current, current, cx, cy, &nx, &ny, &child) || !child)
            break;
        // The next round needs the point relative to the child, so it is translated again before
        // descending.
        int tx = 0, ty = 0;
        Window unused = 0;
        if (!XTranslateCoordinates(d, current, child, cx, cy, &tx, &ty, &unused))
            break;
        found = child;
        if (!deepest)
            break;
        current = child;
        cx = tx;
        cy = ty;
    }
    // An error on the way down gives 0, not the last window reached, because that window may be
    // the one that vanished.
    return trap.Check() == 0 ? found : 0;
}

WindowId ActiveWindow(const Connection& c)
{
    ::Display* d = c.Display();
    ErrorTrap trap(c);
    const Atoms atoms(d);
    const auto active = LongProperty(d, c.Root(), atoms.netActiveWindow, XA_WINDOW, 1);
    // A stored value of 0 means the window manager names no active window, so the input focus is
    // asked instead.
    if (!active.empty() && active[0])
        return active[0];
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // None and PointerRoot are special focus values, not windows, and must not be handed out as
    // ids.
    if (focus == None || focus == PointerRoot || focus == c.Root())
        return 0;
    return focus;
}

} // namespace screen
