// The frame clock of a take: how long to wait after each frame and how many
// frame periods a late frame skips. Millisecond ticks with a microsecond carry
// keep fractional periods from drifting. Plain arithmetic on the times it is
// given, so it runs on any thread (one owner at a time).
#pragma once

#include <cstdint>

namespace flickwell {

// Milliseconds of the monotonic clock every take's timing runs on.
int64_t SteadyNowMs();

class CFrameTiming {
public:
    struct Step {
        int64_t waitMs = 0; // how long to wait before the next frame
        int64_t skipped = 0; // frame periods that pass without a frame
    };

    // Frames per second = rate / scale. False (and no change) when either is
    // not positive. `nowMs` starts the first frame period.
    bool Init(int rate, int scale, int64_t nowMs);
    // After a frame taken in the period that began at the period start.
    Step Next(int64_t nowMs);
    // The period restarts now (after a pause).
    void Restart(int64_t nowMs) { start_ = nowMs; }

    int64_t PeriodMs() const { return period_; }
    int64_t RemainderUs() const { return remainderUs_; }
    int64_t PeriodStart() const { return start_; }

private:
    int64_t period_ = 1, remainderUs_ = 0;
    int64_t carryUs_ = 0, lateMs_ = 0, start_ = 0;
};

// The capture rate a take achieves, measured over whole seconds of movie
// time: a second at more than 4 frames a second, two above 1, else four.
class CRateMeter {
public:
    // False (and no measuring) when rate or scale is not positive.
    bool Init(int rate, int scale);
    // After a frame: the next frame index (skipped periods included) and the
    // frames grabbed so far. True when a new rate was measured.
    bool Update(int64_t frameIndex, int64_t framesGrabbed);
    float Rate() const { return measured_; }
    int WindowSeconds() const { return window_; }

private:
    int64_t rate_ = 0, scale_ = 0;
    int window_ = 4;
    int64_t lastSecond_ = 0, lastGrabbed_ = 0;
    float measured_ = 0.0f;
};

} // namespace flickwell
