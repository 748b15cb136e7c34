// The monitor thread of a take: every 40 ms it samples the pointer and the
// keyboard, sounds key presses, hands clicks to the capture thread, raises
// the input event of quick capture, pans the region after the cursor and
// flashes the region's outline while auto-pan is on.

#include "Recorder.h"

#include "InputState.h"
#include "ScreenFrame.h"
#include "XConnection.h"

#include <algorithm>
#include <chrono>

namespace flickwell {

namespace {

constexpr int kPassMs = 40, kPausedPassMs = 500;
constexpr int kFlashEveryMs = 120, kFlashShowMs = 20, kFlashThickness = 5;
// Clicks the capture thread has not taken yet, at most (a take paused on its
// last frame does not collect them without end).
constexpr size_t kMaxPendingClicks = 256;

bool IsClickButton(int button)
{
    return button == 1 || button == 3;
}

} // namespace

RegionRect AutoPanStep(const RegionRect& region, const RegionRect& desk, int x, int y, int speed, bool follow,
                       int& refX, int& refY)
{
    const bool inMiddle = x >= region.left + region.width / 4 && x <= region.left + 3 * region.width / 4 &&
                          y >= region.top + region.height / 4 && y <= region.top + 3 * region.height / 4;
    if ((refX == 0 && refY == 0) || !follow || inMiddle) {
        refX = x;
        refY = y;
        return region;
    }
    RegionRect r = region;
    const int cx = region.left + region.width / 2, cy = region.top + region.height / 2;
    const int step = std::max(speed, 0);
    if (x < cx)
        r.left = std::max(region.left - std::min(cx - x, step), desk.left);
    else if (x > cx)
        r.left = std::max(region.left, std::min(region.left + std::min(x - cx, step), desk.Right() - region.width));
    if (y < cy)
        r.top = std::max(region.top - std::min(cy - y, step), desk.top);
    else if (y > cy)
        r.top = std::max(region.top, std::min(region.top + std::min(y - cy, step), desk.Bottom() - region.height));
    return r;
}

std::pair<int, int> CRecorder::CursorPosition() const
{
    std::lock_guard lock(regionMutex_);
    return {cursorX_, cursorY_};
}

void CRecorder::TakeClicks(std::vector<screen::InputEdge>& out)
{
    out.clear();
    std::lock_guard lock(inputMutex_);
    out.swap(clicks_);
}

void CRecorder::MonitorWait(int ms)
{
    std::unique_lock lock(monitorWaitMutex_);
    monitorWake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return monitorStop_; });
}

void CRecorder::StopMonitor()
{
    {
        std::lock_guard lock(monitorWaitMutex_);
        monitorStop_ = true;
    }
    monitorWake_.notify_all();
    if (monitor_.joinable())
        monitor_.join();
}

void CRecorder::MonitorEdges(const std::vector<screen::InputEdge>& edges)
{
    const auto setup = Setup();
    std::lock_guard lock(inputMutex_);
    for (const screen::InputEdge& e : edges) {
        if (e.kind == screen::InputEdge::KeyDown) {
            // Every press sounds, a second one of the same key too; a key
            // held down repeats no press.
            if (setup->keyAudio) {
                PlayKey();
                ++keysSounded_;
            }
        } else if ((e.kind == screen::InputEdge::ButtonDown || e.kind == screen::InputEdge::ButtonUp) &&
                   IsClickButton(e.detail)) {
            if (clicks_.size() < kMaxPendingClicks)
                clicks_.push_back(e);
        }
    }
}

void CRecorder::MonitorKeyboard(const screen::KeyboardState& now, screen::KeyboardState& snapshot)
{
    const auto setup = Setup();
    std::lock_guard lock(inputMutex_);
    for (int vk = 1; vk < 256; ++vk) {
        if (now[size_t(vk)] == snapshot[size_t(vk)] || !now[size_t(vk)])
            continue;
        if (vk >= 7 && setup->keyAudio) {
            PlayKey();
            ++keysSounded_;
        }
    }
    // Buttons 1 (left) and 2 (right) in virtual-key codes.
    for (const auto& [vk, button] : {std::pair{1, 1}, std::pair{2, 3}})
        if (now[size_t(vk)] != snapshot[size_t(vk)] && clicks_.size() < kMaxPendingClicks)
            clicks_.push_back({now[size_t(vk)] ? screen::InputEdge::ButtonDown : screen::InputEdge::ButtonUp, button});
    snapshot = now;
}

void CRecorder::MonitorPan(int x, int y)
{
    const auto setup = Setup();
    std::lock_guard lock(regionMutex_);
    if (!regionSettled_)
        return;
    if (!zoomTransition_)
        cursorX_ = x, cursorY_ = y;
    region_ = AutoPanStep(region_, desk_, x, y, setup->autoPanSpeed, setup->autoPan && !zoomTransition_, panRefX_,
                          panRefY_);
}

void CRecorder::MonitorMain()
{
    const auto first = Setup();
    const char* display = first->display.empty() ? nullptr : first->display.c_str();
    const auto conn = screen::Connection::Open(display);
    if (!conn)
        return;
    const screen::InputPoller poller(*conn);
    // Raw events see every press, however short; without XInput 2 the
    // keyboard and the buttons are compared between passes instead.
    const auto raw = screen::RawInput::Open(display);
    std::vector<screen::InputEdge> edges;
    screen::KeyboardState snapshot{}, now{};
    bool snapshotValid = false;
    int64_t lastFlashMs = SteadyNowMs();

    auto stopping = [this] {
        std::lock_guard lock(monitorWaitMutex_);
        return monitorStop_;
    };
    while (!stopping()) {
        const auto setup = Setup();
        edges.clear();
        if (raw && !raw->Read(edges))
            break;
        if (!Capturing()) {
            snapshotValid = false; // presses while paused are no presses of the movie
            MonitorWait(setup->recordOneFrame ? kPassMs : kPausedPassMs);
            if (const auto p = poller.Pointer()) {
                std::lock_guard lock(regionMutex_);
                cursorX_ = p->x, cursorY_ = p->y;
            }
            continue;
        }

        if (raw) {
            MonitorEdges(edges);
        } else if (poller.Keyboard(now)) {
            if (snapshotValid)
                MonitorKeyboard(now, snapshot);
            snapshot = now;
            snapshotValid = true;
        }

        // The outline shows where the region is while it has no border.
        const int64_t nowMs = SteadyNowMs();
        if (setup->autoPan && !setup->hideRect && !ZoomTransition() && nowMs - lastFlashMs > kFlashEveryMs) {
            const RegionRect r = Region();
            const screen::Rect frame{r.left - kFlashThickness, r.top - kFlashThickness,
                                     r.Right() + kFlashThickness, r.Bottom() + kFlashThickness};
            screen::DrawXorFrame(*conn, frame, kFlashThickness, 0xFFFFFF);
            MonitorWait(kFlashShowMs);
            screen::DrawXorFrame(*conn, frame, kFlashThickness, 0xFFFFFF);
            lastFlashMs = SteadyNowMs();
        }

        // Sleeps between passes (a stop wakes it at once): never spins.
        MonitorWait(kPassMs);
        if (const auto p = poller.Pointer())
            MonitorPan(p->x, p->y);
    }
}

} // namespace flickwell
