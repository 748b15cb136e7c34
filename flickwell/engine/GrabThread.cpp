/*
 * Keeps a picture of one screen area up to date on a thread of its own, copying only what the
 * display reports as changed. Grab wakes the thread and waits for its answer; CopyTo then hands
 * the picture to the caller. The area, the picture and its flags are shared under grabMutex_,
 * while the two events carry request and completion. Once a grab fails, the failure stays and
 * later requests copy nothing.
 */
#include "GrabThread.h"

#include "DamageWatch.h"
#include "ScreenGrabber.h"

#include <cstring>
#include <utility>
#include <vector>

namespace flickwell {

namespace {

// Changed rows this close together are copied as one band: one request to
// the server instead of many small ones.
constexpr int kBandGap = 16;
// Bands that cover more than this share of the source are copied as one.
constexpr int64_t kWholePercent = 60;

int64_t AreaOf(const screen::Rect& r)
{
    return int64_t(r.Width()) * r.Height();
}

} // namespace

std::unique_ptr<CGrabThread> CGrabThread::Start(const std::string& display, int bits, std::string& error)
{
    auto kit = std::make_unique<CPreparedGrab::Kit>();
    kit->conn = screen::Connection::Open(display.empty() ? nullptr : display.c_str());
    if (!kit->conn) {
        error = "Unable to create display DC";
        return nullptr;
    }
    kit->grabber = std::make_unique<screen::Grabber>(*kit->conn);
    kit->display = display;
    return Start(kit, bits, error);
}

// The kit is moved from only after the damage watch has opened, so on failure the caller still
// owns it.
std::unique_ptr<CGrabThread> CGrabThread::Start(std::unique_ptr<CPreparedGrab::Kit>& kit, int bits,
                                                std::string& error)
{
    auto damage = screen::DamageWatch::Open(*kit->conn);
    if (!damage) {
        error = "Quick capture needs the display's damage reports (the DAMAGE extension), which this display "
                "does not offer. Switch Quick Capture off to record.";
        return nullptr;
    }
    std::unique_ptr<CGrabThread> t(new CGrabThread(std::move(kit), bits));
    // Set before the thread starts, because the thread uses the watch without checking it.
    t->damage_ = std::move(damage);
    t->thread_ = std::thread([raw = t.get()] { raw->Run(); });
    return t;
}

CGrabThread::CGrabThread(std::unique_ptr<CPreparedGrab::Kit> kit, int bits) : kit_(std::move(kit)), bits_(bits) {}

CGrabThread::~CGrabThread()
{
    End();
}

// The flag is set before the event, so the woken thread sees it and leaves. A second call, as from
// the destructor after TakeKit, finds nothing to join.
void CGrabThread::End()
{
    end_ = true;
    request_.Set();
    if (thread_.joinable())
        thread_.join();
    // The watch goes before its connection.
    damage_.reset();
}

std::unique_ptr<CPreparedGrab::Kit> CGrabThread::TakeKit()
{
    // The thread grabs through the kit, so it must have ended before the kit changes owner.
    End();
    return std::move(kit_);
}

void CGrabThread::SetSource(const screen::Rect& area)
{
    std::lock_guard lock(grabMutex_);
    if (area == source_)
        return;
    source_ = area;
    full_ = true;
}

void CGrabThread::ForceFull()
{
    std::lock_guard lock(grabMutex_);
    full_ = true;
}

bool CGrabThread::Grab(int timeoutMs)
{
    request_.Set();
    if (!done_.WaitFor(timeoutMs))
        return false;
    std::lock_guard lock(grabMutex_);
    return !failed_;
}

bool CGrabThread::CopyTo(dib::Dib& target, bool& changed)
{
    std::lock_guard lock(grabMutex_);
    // Reading the flag clears it, even when the call then fails.
    changed = std::exchange(changed_, false);
    if (failed_ || picture_.Empty())
        return false;
    if (target.Width() != picture_.Width() || target.Height() != picture_.Height() || target.Bits() != bits_) {
        if (!target.CreateForOverwrite(picture_.Width(), picture_.Height(), bits_))
            return false;
        // A new buffer holds nothing of the earlier picture, so the caller must treat it as
        // changed whatever the grab found.
        changed = true;
    }
    std::memcpy(target.ViewRow(target.Height() - 1), picture_.ViewRow(picture_.Height() - 1),
                target.Stride() * size_t(target.Height()));
    return true;
}

void CGrabThread::Run()
{
    for (;;) {
        request_.Wait();
        if (end_)
            return;
        {
            std::lock_guard lock(grabMutex_);
            if (!failed_ && !GrabLocked())
                failed_ = true;
        }
        done_.Set();
    }
}

bool CGrabThread::CopyPart(const screen::Rect& part)
{
    // Screen coordinates become picture coordinates: with the source's left edge at 100, a part
    // starting at 130 lands in column 30.
    if (!kit_->grabber->GrabInto(part, picture_, part.left - source_.left, part.top - source_.top))
        return false;
    pixelsCopied_ += AreaOf(part);
    changed_ = true;
    return true;
}

bool CGrabThread::GrabLocked()
{
    if (source_.Empty())
        return true;
    // What was drawn before this moment is copied now; what is drawn while
    // copying is reported again and copied next time.
    std::vector<screen::Rect> damaged;
    if (!damage_->Take(damaged))
        return false;
    // A resized picture has lost its old pixels, so damaged bands alone could not fill it.
    if (picture_.Width() != source_.Width() || picture_.Height() != source_.Height()) {
        if (!picture_.Create(source_.Width(), source_.Height(), bits_))
            return false;
        full_ = true;
    }
    if (full_) {
        full_ = false;
        return CopyPart(source_);
    }
    const std::vector<screen::Rect> bands = screen::CoverBands(damaged, source_, kBandGap);
    int64_t covered = 0;
    for (const screen::Rect& b : bands)
        covered += AreaOf(b);
    // For a source of 1000 x 1000, bands of 600,000 pixels are still copied singly; one pixel more
    // and the whole source is copied. No bands means no copy, and changed_ stays as it was.
    if (covered * 100 > AreaOf(source_) * kWholePercent)
        return CopyPart(source_);
    for (const screen::Rect& b : bands)
        if (!CopyPart(b))
            return false;
    return true;
}

} // namespace flickwell
