/*
 * Stores a set of pixels as bands of rows sorted from the top, with the column runs of all bands
 * kept in one shared vector that each band indexes. Curved and polygonal shapes are first
 * rasterised to spans, normalised and then gathered row by row into bands; rectangles become a
 * band directly. Combining two regions sweeps down their band edges and, within each slab of rows,
 * across their run edges. Every builder finishes by recomputing the bounding box, which appending
 * a band leaves stale. Lookups binary-search the bands or runs, so they depend on that sorted,
 * non-overlapping order.
 */
#include "Region.h"

#include "Raster.h"

#include <algorithm>
#include <climits>

namespace gdi {

namespace {

const RECT kWindow{-Region::kLimit, -Region::kLimit, Region::kLimit, Region::kLimit};

int Clamp(int v)
{
    return std::clamp(v, -Region::kLimit, Region::kLimit);
}

bool Keep(int mode, bool inA, bool inB)
{
    switch (mode) {
    case RGN_AND: return inA && inB;
    case RGN_OR: return inA || inB;
    case RGN_XOR: return inA != inB;
    case RGN_DIFF: return inA && !inB;
    // RGN_COPY lands here; CombineRgn has already rejected modes outside RGN_AND to RGN_COPY.
    default: return inA;
    }
}

// The runs of one row of a combined with those of b, merged where they touch.
void CombineRuns(std::span<const Region::Run> a, std::span<const Region::Run> b, int mode,
                 std::vector<Region::Run>& out)
{
    // Sweeps x over the run edges of both rows, deciding each stretch between edges as a whole.
    // For {0,4} XOR {2,6} the stretches are 0-2 (kept), 2-4 (in both, dropped) and 4-6 (kept).
    out.clear();
    size_t i = 0, j = 0;
    int x = INT_MAX;
    if (!a.empty())
        x = a[0].x0;
    if (!b.empty())
        x = std::min(x, b[0].x0);
    while (i < a.size() || j < b.size()) {
        const bool inA = i < a.size() && a[i].x0 <= x, inB = j < b.size() && b[j].x0 <= x;
        // The nearest edge right of x: the end of a run x is inside, or the start of one still
        // ahead. Runs are never empty, so next exceeds x and the loop advances.
        int next = INT_MAX;
        if (i < a.size())
            next = std::min(next, inA ? a[i].x1 : a[i].x0);
        if (j < b.size())
            next = std::min(next, inB ? b[j].x1 : b[j].x0);
        if (Keep(mode, inA, inB)) {
            // Joins touching stretches, so {0,4} OR {4,8} gives the single run {0,8}.
            if (!out.empty() && out.back().x1 == x)
                out.back().x1 = next;
            else
                out.push_back({x, next});
        }
        x = next;
        if (i < a.size() && a[i].x1 <= x)
            ++i;
        if (j < b.size() && b[j].x1 <= x)
            ++j;
    }
}

} // namespace

Region Region::CreateRect(int left, int top, int right, int bottom)
{
    // A rectangle wholly beyond the limit collapses here: columns 200000 to 300000 both clamp to
    // 131072, and the empty run adds no band.
    left = Clamp(left), top = Clamp(top), right = Clamp(right), bottom = Clamp(bottom);
    Region r;
    const Run run{std::min(left, right), std::max(left, right)};
    if (run.x0 < run.x1 && top != bottom)
        r.AddBand(std::min(top, bottom), std::max(top, bottom), &run, 1);
    r.UpdateBox();
    return r;
}

Region Region::CreatePolygon(const POINT* points, int count, int fillMode)
{
    SpanSet spans;
    if (points && count >= 3 && (fillMode == ALTERNATE || fillMode == WINDING))
        raster::FillPolygon(spans, points, count, fillMode, kWindow);
    spans.Normalize();
    return FromSpans(spans);
}

Region Region::CreateElliptic(int left, int top, int right, int bottom)
{
    SpanSet spans;
    raster::Box box;
    // The difference is taken in 64 bits because right - left can overflow an int, then capped to
    // fit one. Corners as wide and high as the whole box turn it into an ellipse.
    const int w = int(std::min<int64_t>(std::abs(int64_t(right) - left), INT32_MAX));
    const int h = int(std::min<int64_t>(std::abs(int64_t(bottom) - top), INT32_MAX));
    if (raster::MakeBox(box, left, top, right, bottom, w, h))
        raster::BoxArea(spans, box, kWindow);
    spans.Normalize();
    return FromSpans(spans);
}

Region Region::FromSpans(const SpanSet& spans)
{
    Region r;
    const std::vector<Span>& s = spans.Spans();
    std::vector<Run> row;
    // Needs spans ordered by row, then column. Each row is added as a band one row high, and
    // AddBand merges equal neighbours, so rows 5, 6 and 7 with the same runs end as one band 5 to
    // 8.
    for (size_t i = 0; i < s.size();) {
        const int y = s[i].y;
        row.clear();
        for (; i < s.size() && s[i].y == y; ++i)
            if (s[i].x0 < s[i].x1)
                row.push_back({s[i].x0, s[i].x1});
        if (!row.empty())
            r.AddBand(y, y + 1, row.data(), row.size());
    }
    r.UpdateBox();
    return r;
}

void Region::AddBand(int top, int bottom, const Run* runs, size_t count)
{
    if (!bands_.empty()) {
        Band& last = bands_.back();
        // The counts are compared first so that std::equal stays within the last band's runs.
        if (last.bottom == top && last.count == count && std::equal(runs, runs + count, runs_.begin() + last.first)) {
            last.bottom = bottom;
            return;
        }
    }
    // The band records the size of runs_ as its first index, so it must be pushed before the runs
    // are appended.
    bands_.push_back({top, bottom, uint32_t(runs_.size()), uint32_t(count)});
    runs_.insert(runs_.end(), runs, runs + count);
}

void Region::UpdateBox()
{
    box_ = {};
    if (bands_.empty())
        return;
    // Band order gives the vertical extent directly, but runs are sorted only within a band, so
    // the horizontal extent needs all of them.
    box_ = {INT_MAX, bands_.front().top, INT_MIN, bands_.back().bottom};
    for (const Run& r : runs_)
        box_.left = std::min(box_.left, r.x0), box_.right = std::max(box_.right, r.x1);
}

int Region::CombineRgn(const Region& a, const Region& b, int mode)
{
    if (mode < RGN_AND || mode > RGN_COPY)
        return RGN_ERROR;
    // Built apart from this region, since a or b may be this region and is read until the sweep
    // ends.
    Region out;
    std::vector<Run> runs;
    size_t ia = 0, ib = 0;
    int y = INT_MAX;
    if (!a.bands_.empty())
        y = a.bands_[0].top;
    if (!b.bands_.empty())
        y = std::min(y, b.bands_[0].top);
    // Sweep down through the rows where either region's bands begin or end.
    while (ia < a.bands_.size() || ib < b.bands_.size()) {
        // Null while y is still above the next band, or when no bands remain; that side then
        // contributes no runs.
        const Band* ba = ia < a.bands_.size() && a.bands_[ia].top <= y ? &a.bands_[ia] : nullptr;
        const Band* bb = ib < b.bands_.size() && b.bands_[ib].top <= y ? &b.bands_[ib] : nullptr;
        // The slab ends at the nearest band edge of either region. Rows 0-10 and 5-15 give slabs
        // 0-5, 5-10 and 10-15, which AddBand rejoins where their runs agree.
        int next = INT_MAX;
        if (ia < a.bands_.size())
            next = std::min(next, ba ? ba->bottom : a.bands_[ia].top);
        if (ib < b.bands_.size())
            next = std::min(next, bb ? bb->bottom : b.bands_[ib].top);
        const std::span<const Run> ra = ba ? std::span(a.runs_).subspan(ba->first, ba->count) : std::span<const Run>();
        const std::span<const Run> rb = bb ? std::span(b.runs_).subspan(bb->first, bb->count) : std::span<const Run>();
        CombineRuns(ra, rb, mode, runs);
        if (!runs.empty())
            out.AddBand(y, next, runs.data(), runs.size());
        y = next;
        if (ba && ba->bottom <= y)
            ++ia;
        if (bb && bb->bottom <= y)
            ++ib;
    }
    out.UpdateBox();
    *this = std::move(out);
    return Kind();
}

int Region::Kind() const
{
    if (bands_.empty())
        return NULLREGION;
    return bands_.size() == 1 && bands_[0].count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int Region::GetRgnBox(RECT* box) const
{
    if (box)
        *box = box_;
    return Kind();
}

const Region::Band* Region::BandAt(int y) const
{
    // Finds the first band starting below y; the one before it is the only candidate, and y may
    // still fall in the gap after it.
    const auto it = std::upper_bound(bands_.begin(), bands_.end(), y, [](int v, const Band& b) { return v < b.top; });
    if (it == bands_.begin())
        return nullptr;
    const Band& band = *(it - 1);
    return y < band.bottom ? &band : nullptr;
}

// The span points into runs_, so it is valid only while the region is unchanged.
std::span<const Region::Run> Region::RowRuns(int y) const
{
    const Band* band = BandAt(y);
    return band ? std::span(runs_).subspan(band->first, band->count) : std::span<const Run>();
}

bool Region::PtInRegion(int x, int y) const
{
    const std::span<const Run> runs = RowRuns(y);
    // Finds the first run ending to the right of x; x is inside only if that run has also started.
    const auto it = std::upper_bound(runs.begin(), runs.end(), x, [](int v, const Run& r) { return v < r.x1; });
    return it != runs.end() && it->x0 <= x;
}

void Region::Clip(SpanSet& spans) const
{
    std::vector<Span> kept;
    kept.reserve(spans.Spans().size());
    // Moves only forward, because the spans arrive in row order; spans on the same row reuse the
    // band.
    size_t band = 0;
    for (const Span& s : spans.Spans()) {
        while (band < bands_.size() && bands_[band].bottom <= s.y)
            ++band;
        // No band reaches this row or a later one, so the remaining spans are dropped.
        if (band == bands_.size())
            break;
        if (bands_[band].top > s.y)
            continue;
        const auto runs = std::span(runs_).subspan(bands_[band].first, bands_[band].count);
        auto it = std::upper_bound(runs.begin(), runs.end(), s.x0, [](int v, const Run& r) { return v < r.x1; });
        // One span may cross several runs: 0-10 against {2,4} and {6,12} leaves 2-4 and 6-10.
        for (; it != runs.end() && it->x0 < s.x1; ++it)
            kept.push_back({s.y, std::max(s.x0, it->x0), std::min(s.x1, it->x1)});
    }
    spans.Swap(kept);
}

std::vector<RECT> Region::RectsWithin(const RECT& r) const
{
    std::vector<RECT> out;
    if (r.IsEmpty())
        return out;
    for (const Band& band : bands_) {
        const int top = std::max(band.top, r.top), bottom = std::min(band.bottom, r.bottom);
        if (top >= bottom)
            continue;
        for (uint32_t i = band.first; i < band.first + band.count; ++i) {
            const int left = std::max(runs_[i].x0, r.left), right = std::min(runs_[i].x1, r.right);
            if (left < right)
                out.push_back({left, top, right, bottom});
        }
    }
    return out;
}

} // namespace gdi
