/*
 * Turns spans collected in any order into sorted, disjoint runs, and subtracts one such set from
 * another in a single forward pass. Normalize has SortRuns order the spans, then joins neighbours
 * in place. Subtract relies on that order in both operands, and its result is normalised again.
 * SortRuns and Subtract build their output in the shared scratch_ and swap it in, so both buffers
 * keep their capacity for the next call.
 */
#include "Spans.h"

#include <algorithm>
#include <iterator>
#include <cstdint>

namespace gdi {

namespace {

// Row, then column: as one 64-bit key, which sorts fastest.
struct Before {
    bool operator()(const Span& a, const Span& b) const
    {
        // Flipping the sign bit of x0 makes unsigned order match signed order: -1 becomes
        // 0x7FFFFFFF and 0 becomes 0x80000000. Without it negative columns would sort after
        // positive ones.
        return (int64_t(a.y) << 32 | uint32_t(a.x0 ^ INT32_MIN)) < (int64_t(b.y) << 32 | uint32_t(b.x0 ^ INT32_MIN));
    }
};

} // namespace

void SpanSet::Normalize()
{
    if (spans_.empty())
        return;
    SortRuns();
    size_t out = 0;
    for (size_t i = 1; i < spans_.size(); ++i) {
        // Touching spans join too: 2..5 and 5..8 become 2..8. Since out stays below i, the
        // compaction never overwrites a span still to be read.
        Span& last = spans_[out];
        const Span& s = spans_[i];
        if (s.y == last.y && s.x0 <= last.x1)
            last.x1 = std::max(last.x1, s.x1);
        else
            spans_[++out] = s;
    }
    spans_.resize(out + 1);
}

void SpanSet::SortRuns()
{
    // Every producer emits a few runs in row order, forwards or backwards
    // (a line drawn upwards): reverse the backward runs, then merge pairs
    // of runs until one is left.
    const Before before;
    std::vector<size_t>& starts = runs_;
    starts.clear();
    for (size_t i = 0; i < spans_.size();) {
        size_t j = i + 1;
        if (j < spans_.size() && before(spans_[j], spans_[i])) {
            while (j < spans_.size() && before(spans_[j], spans_[j - 1]))
                ++j;
            std::reverse(spans_.begin() + long(i), spans_.begin() + long(j));
        } else {
            while (j < spans_.size() && !before(spans_[j], spans_[j - 1]))
                ++j;
        }
        starts.push_back(i);
        i = j;
    }
    while (starts.size() > 1) {
        scratch_.clear();
        size_t kept = 0;
        for (size_t r = 0; r < starts.size(); r += 2) {
            const auto a = spans_.begin() + long(starts[r]);
            const auto b = r + 1 < starts.size() ? spans_.begin() + long(starts[r + 1]) : spans_.end();
            const auto c = r + 2 < starts.size() ? spans_.begin() + long(starts[r + 2]) : spans_.end();
            // kept equals r / 2 here, so the starts of later pairs are still intact.
            starts[kept++] = scratch_.size();
            std::merge(a, b, b, c, std::back_inserter(scratch_), before);
        }
        starts.resize(kept);
        spans_.swap(scratch_);
    }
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
        // A cut may reach into the next span of the row, so k scans ahead while j stays. Span
        // 0..10 less 3..5 and 7..12 leaves 0..3 and 5..7.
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
