/*
 * Holds back compressed frames while adding up what they cost, then turns both totals into a frame
 * rate.
 */
#include "RateTest.h"

#include <algorithm>

namespace flickwell {

void CRateTest::Add(std::vector<video::Sample>& samples, int64_t nowMs, int64_t costUs)
{
    if (frames_ == 0)
        firstMs_ = nowMs;
    ++frames_;
    costUs_ += std::max<int64_t>(costUs, 1);
    for (auto& s : samples)
        pending_.push_back(std::move(s));
    samples.clear();
}

int CRateTest::Rate(bool quickCapture) const
{
    if (frames_ == 0)
        return kCeiling;
    // 40 frames costing 2,000,000 µs give 19; Add counts at least 1 µs a frame, so the divisor is
    // never 0.
    int64_t rate = std::max<int64_t>(1, frames_ * 950000 / costUs_);
    if (quickCapture)
        rate *= 3;
    return int(std::min<int64_t>(rate, kCeiling));
}

std::vector<video::Sample> CRateTest::End()
{
    running_ = false;
    return std::move(pending_);
}

} // namespace flickwell
