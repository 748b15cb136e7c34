// Zoom and pan of a running take: the capture region, its home, the zoom
// factors, the border around the region and dragging it. The window thread
// changes the region under the region lock; the capture thread follows it on
// its next pass.

#include "Recorder.h"

#include "LiveOutput.h"
#include "ScreenFrame.h"
#include "XConnection.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace flickwell {

namespace {

constexpr int kBorder = 5;     // thickness of the border and of the inverted frames
constexpr int kCorner = 30;    // length of the border's corner pieces
constexpr int kMoveWaitMs = 700;

// The inverted frame drawn outside `r` with thickness t: drawing it twice
// restores the screen.
void InvertFrame(const screen::Connection* conn, const RegionRect& r, int t)
{
    if (!conn || r.width <= 0 || r.height <= 0)
        return;
    const RegionRect o = Inflate(r, t);
    screen::DrawXorFrame(*conn, o.ScreenRect(), t, 0xFFFFFF);
}

int Lerp(int from, int to, double fraction)
{
    return from + static_cast<int>((to - from) * fraction);
}

} // namespace

RegionRect Inflate(const RegionRect& r, int t)
{
    return RegionRect{r.left - t, r.top - t, r.width + 2 * t, r.height + 2 * t};
}

std::vector<BorderPiece> BorderShape(int width, int height, bool solid)
{
    std::vector<BorderPiece> s{{0, 0, width + 2 * kBorder, height + 2 * kBorder},
                               {kBorder, kBorder, width + kBorder, height + kBorder}};
    if (solid)
        return s;
    // Gaps in the middle of each edge leave corner pieces.
    const int keep = kCorner + kBorder + 5; // 40: shorter edges stay whole
    if (width > keep) {
        s.push_back({kCorner, 0, width - 20, kBorder});
        s.push_back({kCorner, height + kBorder, width - 20, height + 2 * kBorder});
    }
    if (height > keep) {
        s.push_back({0, kCorner, kBorder, height - 20});
        s.push_back({width + kBorder, kCorner, width + 2 * kBorder, height - 20});
    }
    return s;
}

RegionRect ZoomTransitionArea(const RegionRect& from, const RegionRect& to, int64_t elapsedMs, int speedMs,
                              bool& ended)
{
    ended = from.width == to.width || elapsedMs >= speedMs || speedMs <= 0;
    if (ended)
        return to;
    const double half = speedMs / 2.0;
    const bool firstHalf = elapsedMs < half;
    const double f = firstHalf ? elapsedMs / half : (elapsedMs - half) / half;
    const bool zoomOut = to.width > from.width;
    // Zooming out grows in place first so that the old view stays inside the
    // new one; zooming in travels to the target first, then closes in.
    const bool sizeMoves = zoomOut == firstHalf;
    RegionRect a;
    if (sizeMoves) {
        a.width = Lerp(from.width, to.width, f);
        a.height = Lerp(from.height, to.height, f);
        a.left = zoomOut ? from.left : to.left;
        a.top = zoomOut ? from.top : to.top;
    } else {
        a.left = Lerp(from.left, to.left, f);
        a.top = Lerp(from.top, to.top, f);
        a.width = zoomOut ? to.width : from.width;
        a.height = zoomOut ? to.height : from.height;
    }
    return a;
}

RegionRect ShiftInside(RegionRect r, const RegionRect& desk)
{
    r.left = std::max(desk.left, std::min(r.left, desk.Right() - r.width));
    r.top = std::max(desk.top, std::min(r.top, desk.Bottom() - r.height));
    return r;
}

bool CRecorder::PrepareArea(int left, int top, int right, int bottom, const RegionRect& desk)
{
    const auto setup = Setup();
    left = std::max(left, desk.left);
    top = std::max(top, desk.top);
    right = std::min(right, desk.Right());
    bottom = std::min(bottom, desk.Bottom());
    int w = right - left, h = bottom - top;
    if (setup->roundFrameSize && w > 0 && h > 0) {
        w = RoundSide(w);
        h = RoundSide(h);
    }
    if (w <= 0 || h <= 0) {
        startError_ = "Choose a larger capture area";
        return false;
    }
    int ow = w, oh = h;
    if (setup->live) {
        // The consumer sets the size of a live take's frames; neither
        // rounding nor the initial zoom may change it.
        live_ = std::make_unique<CLiveOutput>(liveControlName_.empty() ? kLiveControlName : liveControlName_);
        const LiveFormat f = live_->Start();
        ow = f.width, oh = f.height;
    } else if (setup->zoomInitialLevel > 0 && setup->zoomInitialLevel != 100) {
        ow = static_cast<int>(int64_t(w) * setup->zoomInitialLevel / 100);
        oh = static_cast<int>(int64_t(h) * setup->zoomInitialLevel / 100);
        if (setup->roundFrameSize) {
            ow = RoundSide(ow);
            oh = RoundSide(oh);
        }
        if (ow <= 0 || oh <= 0)
            ow = w, oh = h;
    }
    desk_ = desk;
    outWidth_ = ow, outHeight_ = oh;
    // A prepared take waits, paused, for its first Resume (Start then sets
    // the state it really begins in).
    state_ = kRecPaused;
    std::unique_lock lock(regionMutex_);
    region_ = home_ = RegionRect{left, top, w, h};
    // The factor is what the region is to the movie: 2 shows it at 50 %.
    zoomPrev_ = zoomCur_ = float(w) / float(ow);
    PlaceBorder(region_);
    SetBorderShown(true);
    return true;
}

void CRecorder::ApplySettings(RecorderSetup setup)
{
    auto next = std::make_shared<const RecorderSetup>(std::move(setup));
    std::lock_guard lock(setupMutex_);
    setup_ = std::move(next);
}

std::shared_ptr<const RecorderSetup> CRecorder::Setup() const
{
    std::lock_guard lock(setupMutex_);
    return setup_;
}

void CRecorder::Sleep(int ms)
{
    if (sleep_)
        sleep_(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void CRecorder::PlaceBorder(const RegionRect& region)
{
    if (!border_)
        return;
    const RegionRect o = Inflate(region, kBorder);
    const auto shape = BorderShape(region.width, region.height, Setup()->solidRect);
    border_->Place(o.left, o.top, o.width, o.height, shape.data(), int(shape.size()));
}

void CRecorder::SetBorderShown(bool show)
{
    borderShown_ = show;
    if (border_)
        border_->Show(show);
}

void CRecorder::ShowBorder(bool show)
{
    const auto setup = Setup();
    if (show && Capturing() && (setup->autoPan || setup->hideRect))
        return;
    SetBorderShown(show);
}

void CRecorder::SignalBorder(bool borderOn)
{
    if (border_)
        border_->Signal(borderOn);
}

void CRecorder::MoveRegionLocked(std::unique_lock<std::mutex>& lock, RegionRect rect, bool wait)
{
    const auto setup = Setup();
    const bool hidden = setup->autoPan || setup->hideRect;
    SetBorderShown(false);
    if (wait && Capturing() && !hidden) {
        // Let the capture thread go on (and start a zoom) while we wait.
        lock.unlock();
        Sleep(kMoveWaitMs);
        lock.lock();
    }
    PlaceBorder(rect);
    if (!(Capturing() && hidden))
        SetBorderShown(true);
    home_ = region_;
    region_ = rect;
}

void CRecorder::MoveRegion(const RegionRect& rect, bool wait)
{
    std::unique_lock lock(regionMutex_);
    MoveRegionLocked(lock, rect, wait);
}

int CRecorder::SetZoom(float factor)
{
    const auto setup = Setup();
    std::unique_lock lock(regionMutex_);
    if (zoomTransition_)
        return 0;
    regionSettled_ = false;
    int w = static_cast<int>(outWidth_ * factor), h = static_cast<int>(outHeight_ * factor);
    if (setup->roundFrameSize) {
        w = RoundSide(w);
        h = RoundSide(h);
    }
    if (!(factor > 0.0f) || w <= 0 || h <= 0 || w > desk_.width || h > desk_.height) {
        regionSettled_ = true;
        return 0;
    }
    RegionRect n{region_.left, region_.top, w, h};
    if (setup->zoomCenter) {
        n.left = region_.left + region_.width / 2 - w / 2;
        n.top = region_.top + region_.height / 2 - h / 2;
    }
    n = ShiftInside(n, desk_);
    if (n == region_)
        regionSettled_ = true;
    else
        MoveRegionLocked(lock, n, w > region_.width || h > region_.height);
    zoomPrev_ = zoomCur_;
    zoomCur_ = factor;
    return 1;
}

float CRecorder::ZoomToRect(const RegionRect& rect)
{
    const auto setup = Setup();
    std::unique_lock lock(regionMutex_);
    if (zoomTransition_ || outWidth_ <= 0 || outHeight_ <= 0)
        return 0.0f;
    RegionRect n = rect;
    // The movie keeps its shape: the rectangle takes the output's aspect.
    if (n.width > n.height)
        n.height = static_cast<int>(int64_t(outHeight_) * n.width / outWidth_);
    else
        n.width = static_cast<int>(int64_t(outWidth_) * n.height / outHeight_);
    if (setup->roundFrameSize) {
        n.width = RoundSide(n.width);
        n.height = RoundSide(n.height);
    }
    if (n.width <= 0 || n.height <= 0 || n.width > desk_.width || n.height > desk_.height)
        return 0.0f;
    n = ShiftInside(n, desk_);
    if (n != region_)
        MoveRegionLocked(lock, n, n.width > region_.width || n.height > region_.height);
    zoomPrev_ = zoomCur_;
    zoomCur_ = float(n.width) / float(outWidth_);
    return zoomCur_;
}

float CRecorder::ZoomUndo()
{
    std::unique_lock lock(regionMutex_);
    if (zoomTransition_)
        return zoomCur_;
    if (home_.SameSize(region_))
        regionSettled_ = true;
    MoveRegionLocked(lock, home_, true);
    std::swap(zoomPrev_, zoomCur_);
    return zoomCur_;
}

RegionRect CRecorder::Region() const
{
    std::lock_guard lock(regionMutex_);
    return region_;
}

RegionRect CRecorder::HomeRegion() const
{
    std::lock_guard lock(regionMutex_);
    return home_;
}

float CRecorder::ZoomFactor() const
{
    std::lock_guard lock(regionMutex_);
    return zoomCur_;
}

float CRecorder::PreviousZoomFactor() const
{
    std::lock_guard lock(regionMutex_);
    return zoomPrev_;
}

bool CRecorder::RegionSettled() const
{
    std::lock_guard lock(regionMutex_);
    return regionSettled_;
}

bool CRecorder::ZoomTransition() const
{
    std::lock_guard lock(regionMutex_);
    return zoomTransition_;
}

// The border window keeps the pointer grab only while it is mapped, so it
// stays where it is during a drag; the inverted frame shows where the region
// goes, and the border follows when the button is let go.
void CRecorder::BeginDrag(int x, int y)
{
    dragRegion_ = Region();
    dragLeft_ = dragRegion_.left, dragTop_ = dragRegion_.top;
    dragStartX_ = x, dragStartY_ = y;
    if (!dragConn_)
        dragConn_ = screen::Connection::Open(Setup()->display.empty() ? nullptr : Setup()->display.c_str());
    dragging_ = true;
    InvertFrame(dragConn_.get(), dragRegion_, kBorder);
}

void CRecorder::DragTo(int x, int y)
{
    if (!dragging_)
        return;
    InvertFrame(dragConn_.get(), dragRegion_, kBorder);
    RegionRect r = dragRegion_;
    r.left = dragLeft_ + (x - dragStartX_);
    r.top = dragTop_ + (y - dragStartY_);
    dragRegion_ = ShiftInside(r, desk_);
    InvertFrame(dragConn_.get(), dragRegion_, kBorder);
}

void CRecorder::EndDrag(int x, int y)
{
    if (!dragging_)
        return;
    DragTo(x, y);
    InvertFrame(dragConn_.get(), dragRegion_, kBorder);
    dragConn_.reset();
    int dx = 0, dy = 0;
    {
        std::lock_guard lock(regionMutex_);
        dx = dragRegion_.left - region_.left;
        dy = dragRegion_.top - region_.top;
        region_.left = dragRegion_.left;
        region_.top = dragRegion_.top;
    }
    borderShown_ = true;
    if (border_)
        border_->MoveBy(dx, dy, true);
    dragging_ = false;
}

} // namespace flickwell
