#include "PreparedGrab.h"

#include "Compressors.h"
#include "Recorder.h"
#include "VirtualScreen.h"

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

namespace flickwell {

namespace {

// The screen codec run on a few frames of the take's size, on a thread
// that ends: the codec library's one-time set-up (its tables, its first
// threads) and the memory its frames take are then behind the first take,
// whose threads find that memory freed and ready.
void WarmScreenCodec(screen::Grabber& grabber, const screen::Rect& area)
{
    std::thread([&grabber, area] {
        const auto codec = video::Compressor::Open(video::kScreenCodec);
        if (!codec)
            return;
        const int bits = codec->PreferredBits();
        dib::Dib frame;
        if (!grabber.Grab(area, frame, bits) || !codec->Begin(area.Width(), area.Height(), bits, 30, 1, {}))
            return;
        std::vector<video::Sample> samples;
        for (int i = 0; i < 4; ++i)
            if (!codec->Compress(frame, i, false, samples))
                return;
        codec->End(samples);
    }).join();
}

} // namespace

CPreparedGrab::Kit::~Kit()
{
    grabber.reset();
}

CPreparedGrab::~CPreparedGrab()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    cond_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

std::unique_ptr<CPreparedGrab::Kit> CPreparedGrab::MakeKit(const std::string& display)
{
    auto kit = std::make_unique<Kit>();
    kit->conn = screen::Connection::Open(display.empty() ? nullptr : display.c_str());
    if (!kit->conn)
        return nullptr;
    kit->grabber = std::make_unique<screen::Grabber>(*kit->conn);
    kit->grabber->SetSharedLimit(kTakeImages);
    kit->display = display;
    kit->screen = screen::GetVirtualScreen(*kit->conn).Bounds();
    ++builds_;
    return kit;
}

void CPreparedGrab::Prepare(const std::string& display, int width, int height, bool round, bool copying)
{
    {
        std::lock_guard lock(mutex_);
        request_ = Request{display, width, height, round, copying};
        if (!worker_.joinable())
            worker_ = std::thread([this] { Run(); });
    }
    cond_.notify_all();
}

void CPreparedGrab::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        cond_.wait(lock, [this] { return quit_ || (request_ && !lent_); });
        if (quit_)
            return;
        const Request r = *std::exchange(request_, std::nullopt);
        std::unique_ptr<Kit> kit = std::move(kit_);
        busy_ = true;
        lock.unlock();
        // The screen may have changed size since the kit was made.
        if (kit && !kit->conn->Broken()) {
            const auto fresh = screen::Connection::Open(r.display.empty() ? nullptr : r.display.c_str());
            if (!fresh || kit->display != r.display || !(screen::GetVirtualScreen(*fresh).Bounds() == kit->screen))
                kit.reset();
        } else {
            kit.reset();
        }
        if (!kit)
            kit = MakeKit(r.display);
        if (kit) {
            const screen::Rect& s = kit->screen;
            int w = std::min(r.width, s.Width()), h = std::min(r.height, s.Height());
            if (r.round && w > 0 && h > 0) {
                w = CRecorder::RoundSide(w);
                h = CRecorder::RoundSide(h);
            }
            const screen::Rect area{s.left, s.top, s.left + w, s.top + h};
            if (!area.Empty())
                kit->grabber->PrepareShared(area, kTakeImages);
            // A grab copied out goes through an image of its own.
            if (!area.Empty() && r.copying) {
                dib::Dib copy;
                kit->grabber->Grab(area, copy, 32);
            }
            // The codec's memory goes with the frame size: a take of another
            // size (the whole screen after a region) finds it cold again.
            if (!area.Empty() && (area.Width() != warmedWidth_ || area.Height() != warmedHeight_)) {
                WarmScreenCodec(*kit->grabber, area);
                warmedWidth_ = area.Width(), warmedHeight_ = area.Height();
            }
        }
        lock.lock();
        kit_ = std::move(kit);
        busy_ = false;
        cond_.notify_all();
    }
}

std::unique_ptr<CPreparedGrab::Kit> CPreparedGrab::Borrow(const std::string& display, const screen::Rect& screen)
{
    std::unique_ptr<Kit> kit;
    {
        std::unique_lock lock(mutex_);
        // A preparation asked for and not begun yet would make the images
        // this take is about to make itself: it waits until the kit is back.
        cond_.wait(lock, [this] { return !busy_; });
        kit = std::move(kit_);
        lent_ = true;
    }
    if (kit && (kit->conn->Broken() || kit->display != display || !(kit->screen == screen)))
        kit.reset();
    return kit ? std::move(kit) : MakeKit(display);
}

void CPreparedGrab::GiveBack(std::unique_ptr<Kit> kit)
{
    {
        std::lock_guard lock(mutex_);
        lent_ = false;
        if (kit && !kit->conn->Broken())
            kit_ = std::move(kit);
    }
    cond_.notify_all();
    // A dropped kit closes its connection here, outside the lock.
}

void CPreparedGrab::WaitIdle()
{
    std::unique_lock lock(mutex_);
    cond_.wait(lock, [this] { return quit_ || (!busy_ && (!request_ || lent_)); });
}

} // namespace flickwell
