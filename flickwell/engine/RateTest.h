// The automatic rate test, run on the first second of the take itself: its
// frames are compressed at the fastest rate the test may choose and kept
// until the rate is known, then join the movie at that rate. The test
// measures the time each frame costs (grab, overlays, scaling, compression),
// not the waits between frames. Capture thread only.
#pragma once

#include "Compressors.h"

#include <cstdint>
#include <vector>

namespace flickwell {

class CRateTest {
public:
    // The fastest rate the test chooses.
    static constexpr int kCeiling = 30;
    static constexpr int64_t kLengthMs = 1000;

    void Begin() { running_ = true; }
    bool Running() const { return running_; }
    // A frame's samples, taken at `nowMs` at a cost of `costUs`.
    void Add(std::vector<video::Sample>& samples, int64_t nowMs, int64_t costUs);
    bool Due(int64_t nowMs) const { return running_ && frames_ > 0 && nowMs - firstMs_ >= kLengthMs; }
    // Frames a second the take can keep: frames × 0.95 over the seconds they
    // cost, at least 1; quick capture grabs only what changed, three times as
    // fast; no more than the ceiling.
    int Rate(bool quickCapture) const;
    // Ends the test, handing back the frames it kept.
    std::vector<video::Sample> End();

private:
    bool running_ = false;
    int64_t frames_ = 0, costUs_ = 0, firstMs_ = 0;
    std::vector<video::Sample> pending_;
};

} // namespace flickwell
