/*
 * Collects the changed parts of the root window on the server and turns them into rectangles on
 * request. Open creates a damage object and a region; each Take moves the gathered damage into
 * that region and reads it back. CoverBands stands apart from the connection and merges such
 * rectangles into a few bands.
 */
#include "DamageWatch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <algorithm>

namespace screen {

// Owns the two server objects but only refers to the connection, which must outlive the watch. On
// a broken connection the destructor sends nothing.
struct DamageWatch::Impl {
    const Connection& conn;
    Damage damage = 0;
    XserverRegion region = 0;
    explicit Impl(const Connection& c) : conn(c) {}
    ~Impl()
    {
        if (conn.Broken())
            return;
        if (region)
            XFixesDestroyRegion(conn.Display(), region);
        if (damage)
            XDamageDestroy(conn.Display(), damage);
        XSync(conn.Display(), False);
    }
};

DamageWatch::DamageWatch(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DamageWatch::~DamageWatch() = default;

std::unique_ptr<DamageWatch> DamageWatch::Open(const Connection& c)
{
    ::Display* d = c.Display();
    // The versions go in as the ones this client speaks and come back as
    // the server's.
    int event = 0, error = 0, major = 1, minor = 1;
    // DAMAGE 1 and XFixes 2 are the least accepted; regions came with XFixes 2.
    if (!XDamageQueryExtension(d, &event, &error) || !XDamageQueryVersion(d, &major, &minor) || major < 1)
        return nullptr;
    major = 5, minor = 0;
    if (!XFixesQueryExtension(d, &event, &error) || !XFixesQueryVersion(d, &major, &minor) || major < 2)
        return nullptr;
    auto impl = std::make_unique<Impl>(c);
    ErrorTrap trap(c);
    // Non-empty reports: one event when damage starts to gather; the
    // rectangles themselves are fetched on demand.
    impl->damage = XDamageCreate(d, c.Root(), XDamageReportNonEmpty);
    impl->region = XFixesCreateRegion(d, nullptr, 0);
    if (trap.Check() != 0) {
        // Zeroed ids keep the destructor from sending destroy requests for them.
        impl->damage = 0;
        impl->region = 0;
        return nullptr;
    }
    return std::unique_ptr<DamageWatch>(new DamageWatch(std::move(impl)));
}

bool DamageWatch::Take(std::vector<Rect>& out)
{
    out.clear();
    if (impl_->conn.Broken())
        return false;
    ::Display* d = impl_->conn.Display();
    // None as the repair region takes all the damage: it moves into region_'s place on the server
    // and the damage object starts empty again, so each change is reported once.
    XDamageSubtract(d, impl_->damage, None, impl_->region);
    int count = 0;
    XRectangle* list = XFixesFetchRegion(d, impl_->region, &count);
    if (impl_->conn.Broken())
        return false;
    // Position and size become edges: x 10, y 20, width 30, height 5 give 10, 20, 40, 25.
    for (int i = 0; i < count; ++i)
        out.push_back({list[i].x, list[i].y, list[i].x + int(list[i].width), list[i].y + int(list[i].height)});
    if (list)
        XFree(list);
    // The notify events only said that damage gathered: dropped unread.
    while (XPending(d) > 0) {
        // This drops every event waiting on the connection, so nothing else may expect events from
        // it.
        XEvent e;
        XNextEvent(d, &e);
    }
    return !impl_->conn.Broken();
}

std::vector<Rect> CoverBands(const std::vector<Rect>& rects, const Rect& within, int gap)
{
    std::vector<Rect> parts;
    for (const Rect& r : rects) {
        const Rect in = r.Intersect(within);
        if (!in.Empty())
            parts.push_back(in);
    }
    // Sorted by top, a part can only touch the last band: the earlier ones end at or above the
    // point where that band begins.
    std::sort(parts.begin(), parts.end(), [](const Rect& a, const Rect& b) { return a.top < b.top; });
    std::vector<Rect> bands;
    for (const Rect& p : parts) {
        // With gap 4 and a band ending at 10, a part starting at 13 joins it and one starting at
        // 14 opens a new band. A negative gap counts as 0, so overlapping parts still join.
        if (!bands.empty() && p.top < bands.back().bottom + std::max(gap, 0)) {
            Rect& b = bands.back();
            b.left = std::min(b.left, p.left);
            b.right = std::max(b.right, p.right);
            b.bottom = std::max(b.bottom, p.bottom);
        } else {
            bands.push_back(p);
        }
    }
    return bands;
}

} // namespace screen
