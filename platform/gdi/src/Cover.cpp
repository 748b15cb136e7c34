#include "Cover.h"

#include <algorithm>

namespace gdi {

Cover::Cover(int height) : rows_(size_t(std::max(height, 0))) {}

void Cover::Take(std::vector<Span>& spans)
{
    kept_.clear();
    for (const Span& s : spans) {
        if (s.y < 0 || size_t(s.y) >= rows_.size()) {
            kept_.push_back(s);
            continue;
        }
        auto& row = rows_[size_t(s.y)];
        // The first run that ends at or after the span's start: the runs
        // from it up to the first that starts after the span's end touch
        // the span, and become one run with it.
        auto first = std::lower_bound(row.begin(), row.end(), s.x0,
                                      [](const std::pair<int, int>& r, int x) { return r.second < x; });
        auto last = first;
        int x = s.x0;
        for (; last != row.end() && last->first <= s.x1; ++last) {
            if (last->first > x)
                kept_.push_back({s.y, x, last->first});
            x = std::max(x, last->second);
        }
        if (x < s.x1)
            kept_.push_back({s.y, x, s.x1});
        if (first == last) {
            row.insert(first, {s.x0, s.x1});
            continue;
        }
        const std::pair<int, int> joined{std::min(s.x0, first->first), std::max(s.x1, (last - 1)->second)};
        *first = joined;
        row.erase(first + 1, last);
    }
    spans.swap(kept_);
}

bool Cover::Covers(const RECT& r) const
{
    if (r.IsEmpty())
        return true;
    const int top = std::max(r.top, 0), bottom = std::min<int64_t>(r.bottom, int64_t(rows_.size()));
    for (int y = top; y < bottom; ++y) {
        const auto& row = rows_[size_t(y)];
        auto it = std::lower_bound(row.begin(), row.end(), r.left,
                                   [](const std::pair<int, int>& run, int x) { return run.second <= x; });
        if (it == row.end() || it->first > r.left || it->second < r.right)
            return false;
    }
    return true;
}

} // namespace gdi
