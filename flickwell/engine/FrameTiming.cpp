/*
 * Keeps the schedule of a take's frames and measures the rate it reaches. Init splits the frame
 * period into whole milliseconds and leftover microseconds; each Next then answers a wait or a
 * number of skipped periods and moves the period start on. The rate meter works apart from this,
 * from frame counts alone.
 */
#include "FrameTiming.h"

#include <chrono>

namespace flickwell {

int64_t SteadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool CFrameTiming::Init(int rate, int scale, int64_t nowMs)
{
    if (rate <= 0 || scale <= 0)
        return false;
    // Above 1000 frames a second the whole-millisecond period would be 0 and
    // the skip count below would divide by it.
    period_ = static_cast<int64_t>(scale) * 1000 / rate;
    if (period_ < 1)
        period_ = 1;
    remainderUs_ = (static_cast<int64_t>(scale) * 1000000 / rate) % 1000;
    carryUs_ = 0;
    lateMs_ = 0;
    start_ = nowMs;
    return true;
}

CFrameTiming::Step CFrameTiming::Next(int64_t nowMs)
{
    Step s;
    int64_t late = 0;
    if (start_ > nowMs) {
        s.waitMs = start_ - nowMs + period_;
    } else {
        const int64_t d = nowMs - start_;
        if (d < period_)
            s.waitMs = period_ - d;
        else
            late = d;
    }
    // At 30 frames a second the period is 33 ms and 333 us: the carry goes 333, 666, 999, 1332, so
    // the fourth step is 34 ms and 332 us stay.
    if (late == 0) {
        carryUs_ += remainderUs_;
        start_ += period_ + carryUs_ / 1000;
        carryUs_ %= 1000;
        return s;
    }
    // With period 33, 100 ms after the start gives 67 late: two periods skipped, 1 ms kept, and
    // the start moves on by three periods.
    lateMs_ += late - period_;
    const int64_t k = lateMs_ / period_;
    s.skipped = k;
    lateMs_ -= k * period_;
    const int64_t us = (k + 1) * remainderUs_ + carryUs_;
    start_ += (k + 1) * period_ + us / 1000;
    carryUs_ = us % 1000;
    return s;
}

bool CRateMeter::Init(int rate, int scale)
{
    rate_ = rate > 0 && scale > 0 ? rate : 0;
    scale_ = rate_ ? scale : 0;
    if (!rate_)
        return false;
    window_ = rate_ > 4 * scale_ ? 1 : rate_ > scale_ ? 2 : 4;
    lastSecond_ = lastGrabbed_ = 0;
    measured_ = 0.0f;
    return true;
}

bool CRateMeter::Update(int64_t frameIndex, int64_t framesGrabbed)
{
    if (!rate_)
        return false;
    const int64_t second = frameIndex * scale_ / rate_;
    // At 30 frames a second the first measurement comes at frame 60, since second 1 does not
    // exceed the window.
    if (second - lastSecond_ <= window_)
        return false;
    measured_ = float(framesGrabbed - lastGrabbed_) / float(second - lastSecond_);
    lastSecond_ = second;
    lastGrabbed_ = framesGrabbed;
    return true;
}

} // namespace flickwell
