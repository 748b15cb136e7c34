// The windows on the screen: the list in stacking order that the pickers
// walk, the window under a point, the active window and window rectangles in
// root coordinates.
#pragma once

#include "XConnection.h"

#include <optional>
#include <string>
#include <vector>

namespace screen {

struct WindowInfo {
    WindowId id = 0;
    WindowId parent = 0;        // 0 for the root's children
    Rect rect;                  // outer rectangle (border included), root pixels
    int depth = 0;              // 0 for children of the root, parent's + 1 below
    bool topLevel = false;      // a child of the root (a frame or an undecorated window)
    bool viewable = false;      // mapped, and every ancestor mapped
    bool minimised = false;     // iconic by WM_STATE or hidden by _NET_WM_STATE
    bool overrideRedirect = false; // menus, tool tips, drop-downs
    bool inputOnly = false;     // InputOnly windows never show pixels
    std::string className;      // WM_CLASS class part ("" when unset)
    std::string title;          // _NET_WM_NAME or WM_NAME, only when asked for
};

struct ListOptions {
    bool titles = false;   // read the titles (one more round trip per window)
    int maxDepth = 32;     // descendants deeper than this are not listed
};

// Every window from the top of the stacking order down, each followed by its
// descendants (their own topmost first); the root comes last with depth 0.
// Empty when the tree cannot be read.
std::vector<WindowInfo> ListWindows(const Connection& c, const ListOptions& options = {});

// The window's outer rectangle in root pixels; none when it is gone.
std::optional<Rect> WindowRect(const Connection& c, WindowId w);

// The child of the root that holds `w` (its frame under a reparenting window
// manager, the window itself otherwise); 0 when `w` is the root or gone.
WindowId TopLevelOf(const Connection& c, WindowId w);

// The viewable window under the point: the root's child when `deepest` is
// false, else the innermost descendant; 0 when only the root is there.
WindowId WindowAt(const Connection& c, int x, int y, bool deepest = false);

// The active window the window manager names (_NET_ACTIVE_WINDOW), else the
// window with the input focus; 0 when none.
WindowId ActiveWindow(const Connection& c);

} // namespace screen
