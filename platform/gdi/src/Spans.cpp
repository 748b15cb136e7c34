#include "Spans.h"

#include <algorithm>

namespace gdi {

namespace {

bool Before(const Span& a, const Span& b)
{
    return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
}

} // namespace

void SpanSet::Normalize()
{
    if (spans_.empty())
        return;
    // Most producers emit rows in order; reversed order comes from lines
    // drawn upwards.
    if (!std::is_sorted(spans_.begin(), spans_.end(), Before)) {
        if (std::is_sorted(spans_.rbegin(), spans_.rend(), Before))
            std::reverse(spans_.begin(), spans_.end());
        else
            std::sort(spans_.begin(), spans_.end(), Before);
    }
    size_t out = 0;
    for (size_t i = 1; i < spans_.size(); ++i) {
        Span& last = spans_[out];
        const Span& s = spans_[i];
        if (s.y == last.y && s.x0 <= last.x1)
            last.x1 = std::max(last.x1, s.x1);
        else
            spans_[++out] = s;
    }
    spans_.resize(out + 1);
}

void SpanSet::Subtract(const SpanSet& other)
{
    if (spans_.empty() || other.spans_.empty())
        return;
    scratch_.clear();
    const std::vector<Span>& cut = other.spans_;
    size_t j = 0;
    for (const Span& s : spans_) {
        while (j < cut.size() && (cut[j].y < s.y || (cut[j].y == s.y && cut[j].x1 <= s.x0)))
            ++j;
        int x = s.x0;
        for (size_t k = j; k < cut.size() && cut[k].y == s.y && cut[k].x0 < s.x1; ++k) {
            if (cut[k].x1 <= x)
                continue;
            if (cut[k].x0 > x)
                scratch_.push_back({s.y, x, cut[k].x0});
            x = std::max(x, cut[k].x1);
        }
        if (x < s.x1)
            scratch_.push_back({s.y, x, s.x1});
    }
    spans_.swap(scratch_);
}

size_t SpanSet::PixelCount() const
{
    size_t n = 0;
    for (const Span& s : spans_)
        n += size_t(s.x1 - s.x0);
    return n;
}

} // namespace gdi
