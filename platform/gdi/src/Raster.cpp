#include "Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <utility>
#include <vector>

namespace gdi::raster {

namespace {

using i64 = int64_t;
__extension__ typedef unsigned __int128 u128;

i64 Abs(i64 v)
{
    return v < 0 ? -v : v;
}

i64 FloorDiv(i64 a, i64 b)
{
    i64 q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

i64 CeilDiv(i64 a, i64 b)
{
    i64 q = a / b;
    if (a % b != 0 && ((a < 0) == (b < 0)))
        ++q;
    return q;
}

// Largest s with s * s <= n: the double square root, corrected exactly.
uint64_t ISqrt(u128 n)
{
    if (n >> 64 == 0) {
        // Most shapes stay below 2^64, where 64-bit arithmetic is exact.
        const uint64_t m = uint64_t(n);
        uint64_t s = uint64_t(std::sqrt(double(m)));
        if (s > 0xFFFFFFFFu)
            s = 0xFFFFFFFFu;
        while (s * s > m)
            --s;
        while (s < 0xFFFFFFFFu && (s + 1) * (s + 1) <= m)
            ++s;
        return s;
    }
    uint64_t s = uint64_t(std::sqrt(double(n)));
    while (u128(s) * s > n)
        --s;
    while (u128(s + 1) * (s + 1) <= n)
        ++s;
    return s;
}

// Largest r >= 0 with (r b)² <= n, or < n when strict (-1 when none).
// Estimated in doubles, settled exactly: rows of large shapes need this
// once each, and a division of 64-bit integers per row cost more.
i64 MaxReach(u128 n, i64 b, bool strict)
{
    auto fits = [&](i64 r) {
        const uint64_t rb = uint64_t(r) * uint64_t(b);
        const u128 v = u128(rb) * rb;
        return strict ? v < n : v <= n;
    };
    const double root = n >> 64 == 0 ? std::sqrt(double(uint64_t(n))) : std::sqrt(double(n));
    i64 r = i64(root / double(b));
    if (fits(r)) {
        while (fits(r + 1))
            ++r;
        return r;
    }
    while (r >= 0 && !fits(r))
        --r;
    return r;
}

POINT Pinned(POINT p)
{
    return {PinCoord(p.x), PinCoord(p.y)};
}

// Pixels lo..hi (inclusive) of row y, clipped.
void Emit(SpanSet& out, int y, i64 lo, i64 hi, const RECT& clip)
{
    lo = std::max<i64>(lo, clip.left);
    hi = std::min<i64>(hi, i64(clip.right) - 1);
    if (lo <= hi)
        out.Add(y, int(lo), int(hi + 1));
}

// An inclusive range of pixel columns; empty when lo > hi.
struct Run {
    i64 lo = 1, hi = 0;
    bool Empty() const { return lo > hi; }
};

// Doubled coordinates: the value v becomes 2v, so the centre of pixel x is
// at 2x + 1 and every half-pixel position is an integer.
i64 Centre(i64 pixel)
{
    return 2 * pixel + 1;
}

// The pixels whose centres lie in lo..hi (doubled): x from ceil((lo - 1) / 2)
// = floor(lo / 2) to floor((hi - 1) / 2), as arithmetic shifts.
Run PixelsOf(i64 lo, i64 hi)
{
    return {lo >> 1, (hi - 1) >> 1};
}

// The clip's rows from lo to hi (pixel rows, inclusive).
std::pair<i64, i64> RowsWithin(i64 lo, i64 hi, const RECT& clip)
{
    return {std::max<i64>(lo, clip.top), std::min<i64>(hi, i64(clip.bottom) - 1)};
}

// The clip's rows whose centres lie in lo..hi (doubled).
std::pair<i64, i64> RowsOf(i64 lo, i64 hi, const RECT& clip)
{
    const Run r = PixelsOf(lo, hi);
    return RowsWithin(r.lo, r.hi, clip);
}

// ---- Boxes -----------------------------------------------------------------

i64 OutsideCore(i64 v, i64 lo, i64 hi)
{
    return v < lo ? lo - v : (v > hi ? v - hi : 0);
}

// Columns of the closed box on doubled row Y.
Run ClosedRow(const Box& k, i64 Y)
{
    if (k.cxl > k.cxr || k.cyt > k.cyb)
        return {};
    const i64 dy = OutsideCore(Y, k.cyt, k.cyb);
    if (dy > k.b)
        return {};
    i64 reach = k.a;
    if (k.b > 0)
        reach = MaxReach(u128(k.a * k.a) * u128(k.b * k.b - dy * dy), k.b, false);
    return PixelsOf(k.cxl - reach, k.cxr + reach);
}

// Columns strictly inside the box on doubled row Y.
Run OpenRow(const Box& k, i64 Y)
{
    if (k.cxl > k.cxr || k.cyt > k.cyb)
        return {};
    i64 reach;
    if (k.b == 0) {
        if (Y <= k.cyt || Y >= k.cyb)
            return {};
        reach = k.a - 1;
    } else {
        const i64 dy = OutsideCore(Y, k.cyt, k.cyb);
        if (dy >= k.b)
            return {};
        reach = MaxReach(u128(k.a * k.a) * u128(k.b * k.b - dy * dy), k.b, true);
    }
    return PixelsOf(k.cxl - reach, k.cxr + reach);
}

Box Shifted(Box k, i64 d)
{
    k.cxl += d;
    k.cxr += d;
    k.cyt += d;
    k.cyb += d;
    return k;
}

Box Grown(Box k, i64 w)
{
    k.a += w;
    k.b += w;
    return k;
}

// The box moved inwards by w: corners shrink first, then the core.
Box Shrunk(Box k, i64 w)
{
    if (k.a >= w) {
        k.a -= w;
    } else {
        k.cxl += w - k.a;
        k.cxr -= w - k.a;
        k.a = 0;
    }
    if (k.b >= w) {
        k.b -= w;
    } else {
        k.cyt += w - k.b;
        k.cyb -= w - k.b;
        k.b = 0;
    }
    return k;
}

// Rows (pixel, inclusive) a box can reach.
std::pair<i64, i64> BoxRows(const Box& k, const RECT& clip)
{
    return RowsOf(k.cyt - k.b, k.cyb + k.b, clip);
}

// Writes the part of `whole` outside `hole` (both on row y).
void EmitMinus(SpanSet& out, int y, Run whole, Run hole, const RECT& clip)
{
    if (whole.Empty())
        return;
    if (hole.Empty() || hole.hi < whole.lo || hole.lo > whole.hi) {
        Emit(out, y, whole.lo, whole.hi, clip);
        return;
    }
    Emit(out, y, whole.lo, std::min(whole.hi, hole.lo - 1), clip);
    Emit(out, y, std::max(whole.lo, hole.hi + 1), whole.hi, clip);
}

void EmitRun(SpanSet* out, int y, Run r, const RECT& clip)
{
    if (out && !r.Empty())
        Emit(*out, y, r.lo, r.hi, clip);
}

// The path a wide pen follows round a box: through the centres of its
// outermost pixels, or half a pixel up and left of them for even widths.
Box PenPath(const Box& box, int width)
{
    return Shifted(Shrunk(box, 1), width % 2 == 0 ? -1 : 0);
}

// The pixel ring of a box outline and what lies inside it.
void Ring(SpanSet& stroke, SpanSet* interior, const Box& box, int width, const RECT& clip)
{
    if (width <= 1) {
        // Pixels of the box with a 4-neighbour outside it.
        const auto [y0, y1] = BoxRows(box, clip);
        Run up = ClosedRow(box, Centre(y0 - 1)), row = ClosedRow(box, Centre(y0));
        for (i64 y = y0; y <= y1; ++y) {
            const Run down = ClosedRow(box, Centre(y + 1));
            if (!row.Empty()) {
                Run inner;
                if (!up.Empty() && !down.Empty())
                    inner = {std::max({row.lo + 1, up.lo, down.lo}), std::min({row.hi - 1, up.hi, down.hi})};
                EmitMinus(stroke, int(y), row, inner, clip);
                EmitRun(interior, int(y), inner, clip);
            }
            up = row;
            row = down;
        }
        return;
    }
    const Box path = PenPath(box, width);
    const Box outer = Grown(path, width);
    const Box inner = Shrunk(path, width);
    const auto [y0, y1] = BoxRows(outer, clip);
    for (i64 y = y0; y <= y1; ++y) {
        const Run hole = OpenRow(inner, Centre(y));
        EmitMinus(stroke, int(y), ClosedRow(outer, Centre(y)), hole, clip);
        EmitRun(interior, int(y), hole, clip);
    }
}

// ---- Arcs ------------------------------------------------------------------

struct Vec {
    i64 x = 0, y = 0;
};

i64 Cross(Vec a, Vec b)
{
    return a.x * b.y - a.y * b.x;
}

i64 Dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y;
}

// 0 for directions 0 <= angle < 180 degrees counter-clockwise from s.
int HalfTurn(Vec s, Vec v)
{
    const i64 c = Cross(s, v);
    if (c != 0)
        return c > 0 ? 0 : 1;
    return Dot(s, v) > 0 ? 0 : 1;
}

// Whether v lies no further counter-clockwise from s than e does.
bool WithinSweep(Vec s, Vec v, Vec e)
{
    const int hv = HalfTurn(s, v), he = HalfTurn(s, e);
    if (hv != he)
        return hv < he;
    return Cross(v, e) >= 0;
}

// The point where the ray from the ellipse's centre along `dir` (doubled
// screen units) meets it, to the nearest doubled unit.
Vec ArcEnd(i64 cx, i64 cy, i64 a, i64 b, Vec dir)
{
    const double dx = double(dir.x), dy = double(dir.y);
    const double den = std::sqrt(dx * dx * double(b) * double(b) + dy * dy * double(a) * double(a));
    if (!(den > 0) || !std::isfinite(den))
        return {cx, cy};
    const double t = double(a) * double(b) / den;
    return {cx + i64(std::floor(dx * t + 0.5)), cy + i64(std::floor(dy * t + 0.5))};
}

// Pixels within `radius` (doubled units) of the doubled point c.
void Disc(SpanSet& out, Vec c, i64 radius, const RECT& clip)
{
    const auto [y0, y1] = RowsOf(c.y - radius, c.y + radius, clip);
    for (i64 y = y0; y <= y1; ++y) {
        const i64 dy = Centre(y) - c.y;
        const i64 s = i64(ISqrt(u128(radius * radius - dy * dy)));
        const Run r = PixelsOf(c.x - s, c.x + s);
        if (!r.Empty())
            Emit(out, int(y), r.lo, r.hi, clip);
    }
}

} // namespace

// ---- Lines -----------------------------------------------------------------

void CosmeticLine(SpanSet& out, POINT a, POINT b, const RECT& clip)
{
    if (clip.IsEmpty())
        return;
    a = Pinned(a);
    b = Pinned(b);
    const i64 dx = i64(b.x) - a.x, dy = i64(b.y) - a.y;
    const bool xMajor = Abs(dx) >= Abs(dy);
    // Major axis: one pixel per step; minor axis: q(i) steps after i.
    const i64 n = xMajor ? Abs(dx) : Abs(dy);
    if (n == 0)
        return;
    const i64 m = xMajor ? Abs(dy) : Abs(dx);
    const i64 majorStart = xMajor ? a.x : a.y, minorStart = xMajor ? a.y : a.x;
    const i64 majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const i64 minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const i64 majorLo = xMajor ? clip.left : clip.top, majorHi = (xMajor ? clip.right : clip.bottom) - 1;
    const i64 minorLo = xMajor ? clip.top : clip.left, minorHi = (xMajor ? clip.bottom : clip.right) - 1;
    auto q = [&](i64 i) { return (2 * i * m + n) / (2 * n); };

    // Steps whose major coordinate lies in the clip.
    i64 first = 0, last = n - 1;
    if (majorStep > 0) {
        first = std::max(first, majorLo - majorStart);
        last = std::min(last, majorHi - majorStart);
    } else {
        first = std::max(first, majorStart - majorHi);
        last = std::min(last, majorStart - majorLo);
    }
    // Steps whose minor coordinate lies in the clip: q is non-decreasing.
    const i64 qLo = minorStep > 0 ? minorLo - minorStart : minorStart - minorHi;
    const i64 qHi = minorStep > 0 ? minorHi - minorStart : minorStart - minorLo;
    if (first > last || qLo > qHi || qHi < q(first) || qLo > q(last))
        return;
    if (q(first) < qLo) {
        i64 lo = first, hi = last; // first step with q >= qLo
        while (lo < hi) {
            const i64 mid = lo + (hi - lo) / 2;
            if (q(mid) >= qLo)
                hi = mid;
            else
                lo = mid + 1;
        }
        first = lo;
    }
    if (q(last) > qHi) {
        i64 lo = first, hi = last; // last step with q <= qHi
        while (lo < hi) {
            const i64 mid = lo + (hi - lo + 1) / 2;
            if (q(mid) <= qHi)
                lo = mid;
            else
                hi = mid - 1;
        }
        last = lo;
    }

    // q(i + 1) follows from q(i) by the remainder of its division.
    i64 qi = q(first), rest = (2 * first * m + n) % (2 * n);
    auto step = [&] {
        rest += 2 * m;
        if (rest >= 2 * n)
            rest -= 2 * n, ++qi;
    };
    if (xMajor) {
        // Runs of steps that stay on one row become one span.
        i64 runStart = first, runQ = qi;
        for (i64 i = first + 1; i <= last + 1; ++i) {
            step();
            if (i <= last && qi == runQ)
                continue;
            const i64 x0 = majorStart + majorStep * runStart, x1 = majorStart + majorStep * (i - 1);
            out.Add(int(minorStart + minorStep * runQ), int(std::min(x0, x1)), int(std::max(x0, x1) + 1));
            runStart = i;
            runQ = qi;
        }
    } else {
        for (i64 i = first; i <= last; ++i, step()) {
            const i64 x = minorStart + minorStep * qi;
            out.Add(int(majorStart + majorStep * i), int(x), int(x + 1));
        }
    }
}

namespace {

// A pen `width` wide: its doubled radius, the half-pixel shift of even
// widths, and the doubled half-widths of its disc by row offset, worked out
// once for all the segments of a path.
struct WidePen {
    i64 R;
    i64 shift;
    std::vector<i64> disc; // by row offset t + R from the centre's row; -1 outside

    explicit WidePen(int width) : R(width), shift(width % 2 == 0 ? 1 : 0), disc(size_t(2 * width + 1), -1)
    {
        for (i64 t = -R; t <= R; ++t) {
            const i64 dy = 2 * t + shift;
            const i64 rest = R * R - dy * dy;
            if (rest >= 0)
                disc[size_t(t + R)] = i64(ISqrt(u128(rest)));
        }
    }
    Vec Centre(POINT p) const { return {raster::Centre(p.x) - shift, raster::Centre(p.y) - shift}; }
    // Adds the doubled columns of row y within R of the centre of pixel p.
    void DiscColumns(i64& lo, i64& hi, POINT p, const Vec& c, i64 y) const
    {
        const i64 t = y - p.y;
        if (t < -R || t > R)
            return;
        const i64 s = disc[size_t(t + R)];
        if (s < 0)
            return;
        lo = std::min(lo, c.x - s);
        hi = std::max(hi, c.x + s);
    }
};

// floor(a / k) for a that grows by `da` a row, without a division per row.
class FloorDivStep {
public:
    FloorDivStep(i64 a, i64 da, i64 k)
    {
        if (k < 0)
            a = -a, da = -da, k = -k;
        m_ = k;
        q_ = FloorDiv(a, k);
        r_ = a - q_ * k;
        dq_ = FloorDiv(da, k);
        dr_ = da - dq_ * k;
    }
    i64 Value() const { return q_; }
    void Step()
    {
        q_ += dq_;
        r_ += dr_;
        if (r_ >= m_)
            r_ -= m_, ++q_;
    }

private:
    i64 q_ = 0, r_ = 0, m_ = 1, dq_ = 0, dr_ = 0;
};

// The integers u with from <= k u <= to, as from + i·step and to + i·step
// move on row by row (k != 0).
class MultipleRange {
public:
    MultipleRange(i64 k, i64 from, i64 to, i64 step)
        : lo_(k > 0 ? -from : -to, -step, k), hi_(k > 0 ? to : from, step, k)
    {
    }
    // ceil(lo / k) = -floor(-lo / k); for k < 0 the bounds change places.
    i64 Lo() const { return -lo_.Value(); }
    i64 Hi() const { return hi_.Value(); }
    void Step()
    {
        lo_.Step();
        hi_.Step();
    }

private:
    FloorDivStep lo_, hi_;
};

// Row by row from row y0 down, the offsets u = X - A.x of the points within
// R of the line through A along d that project inside the segment A .. A + d:
// d.y u in c ± reach with c = d.x (Y - A.y), and d.x u in -p .. len2 - p with
// p = (Y - A.y) d.y, where reach = floor(R |d|). Y moves on by 2 a row.
class SegmentBandRows {
public:
    SegmentBandRows(Vec A, Vec d, i64 R, i64 y0)
        : d_(d), len2_(Dot(d, d)), reach_(i64(ISqrt(u128(R * R) * u128(len2_)))),
          c_(d.x * (Centre(y0) - A.y)), p_((Centre(y0) - A.y) * d.y),
          across_(d.y != 0 ? d.y : 1, c_ - reach_, c_ + reach_, 2 * d.x),
          along_(d.x != 0 ? d.x : 1, -p_, len2_ - p_, -2 * d.y)
    {
    }
    // Whether the segment has a length (a point has no band).
    bool HasLength() const { return len2_ > 0; }
    // This row's offsets, ulo .. uhi (false when there are none); then moves
    // on to the next row.
    bool Next(i64& ulo, i64& uhi)
    {
        ulo = INT64_MIN / 4, uhi = INT64_MAX / 4;
        bool inside = true;
        if (d_.y != 0)
            ulo = std::max(ulo, across_.Lo()), uhi = std::min(uhi, across_.Hi());
        else
            inside = c_ - reach_ <= 0 && 0 <= c_ + reach_;
        if (d_.x != 0)
            ulo = std::max(ulo, along_.Lo()), uhi = std::min(uhi, along_.Hi());
        else
            inside = inside && -p_ <= 0 && 0 <= len2_ - p_;
        across_.Step();
        along_.Step();
        c_ += 2 * d_.x;
        p_ += 2 * d_.y;
        return inside && ulo <= uhi;
    }

private:
    Vec d_;
    i64 len2_, reach_, c_, p_;
    MultipleRange across_, along_;
};

// The rows of one segment of a wide path, each as the run of pixels it
// covers, handed to `emit` from the top.
template <typename Emit>
void WideSegment(const WidePen& pen, POINT a, POINT b, const RECT& clip, Emit&& emit)
{
    a = Pinned(a);
    b = Pinned(b);
    const i64 R = pen.R;
    const Vec A = pen.Centre(a), B = pen.Centre(b);
    const auto [y0, y1] = RowsOf(std::min(A.y, B.y) - R, std::max(A.y, B.y) + R, clip);
    if (y0 > y1)
        return;
    SegmentBandRows band(A, Vec{B.x - A.x, B.y - A.y}, R, y0);
    const bool slab = band.HasLength();
    for (i64 y = y0; y <= y1; ++y) {
        i64 lo = INT64_MAX, hi = INT64_MIN;
        pen.DiscColumns(lo, hi, a, A, y);
        pen.DiscColumns(lo, hi, b, B, y);
        if (i64 ulo, uhi; slab && band.Next(ulo, uhi)) {
            lo = std::min(lo, A.x + ulo);
            hi = std::max(hi, A.x + uhi);
        }
        if (lo > hi)
            continue;
        const Run r = PixelsOf(lo, hi);
        const i64 from = std::max<i64>(r.lo, clip.left), to = std::min<i64>(r.hi, i64(clip.right) - 1);
        if (from <= to)
            emit(int(y), int(from), int(to + 1));
    }
}

// The runs of a wide path, gathered row by row: a path of many short
// segments (a flattened curve) covers each row many times over. Each row
// keeps the run the path last grew there; a run it left waits aside and is
// merged in at the end.
struct RowRuns {
    int top = 0;
    std::vector<int> lo, hi; // by row from `top`; lo > hi while empty
    std::vector<Span> apart;
    std::vector<Span> row;

    void Start(int firstRow, int lastRow)
    {
        top = firstRow;
        const size_t n = lastRow >= firstRow ? size_t(int64_t(lastRow) - firstRow + 1) : 0;
        lo.assign(n, INT32_MAX);
        hi.assign(n, INT32_MIN);
        apart.clear();
    }
    void Add(int y, int x0, int x1)
    {
        int& l = lo[size_t(y - top)];
        int& h = hi[size_t(y - top)];
        if (l > h) {
            l = x0, h = x1;
        } else if (x0 <= h && x1 >= l) {
            l = std::min(l, x0), h = std::max(h, x1);
        } else {
            // A path that crosses the row again grows its new run next:
            // the run it leaves waits aside.
            apart.push_back({y, l, h});
            l = x0, h = x1;
        }
    }
    // Every row's runs, joined where they overlap or touch, from the top.
    void Emit(SpanSet& out)
    {
        std::sort(apart.begin(), apart.end(), [](const Span& p, const Span& q) {
            return p.y != q.y ? p.y < q.y : p.x0 < q.x0;
        });
        size_t next = 0;
        for (size_t i = 0; i < lo.size(); ++i) {
            if (lo[i] > hi[i])
                continue;
            const int y = top + int(i);
            if (next == apart.size() || apart[next].y != y) {
                out.Add(y, lo[i], hi[i]);
                continue;
            }
            row.assign(1, Span{y, lo[i], hi[i]});
            for (; next < apart.size() && apart[next].y == y; ++next)
                row.push_back(apart[next]);
            std::sort(row.begin(), row.end(), [](const Span& p, const Span& q) { return p.x0 < q.x0; });
            Span run = row.front();
            for (size_t k = 1; k < row.size(); ++k) {
                if (row[k].x0 <= run.x1) {
                    run.x1 = std::max(run.x1, row[k].x1);
                } else {
                    out.Add(y, run.x0, run.x1);
                    run = row[k];
                }
            }
            out.Add(y, run.x0, run.x1);
        }
    }
};

} // namespace

void WideLine(SpanSet& out, POINT a, POINT b, int width, const RECT& clip)
{
    const WidePen pen(width);
    WideSegment(pen, a, b, clip, [&](int y, int x0, int x1) { out.Add(y, x0, x1); });
}

namespace {

// The pixels of a pen's disc around a point, into `rows`.
void PathDisc(RowRuns& rows, const WidePen& pen, POINT a, const RECT& clip)
{
    const i64 R = pen.R;
    a = Pinned(a);
    const Vec c = pen.Centre(a);
    const auto [y0, y1] = RowsOf(c.y - R, c.y + R, clip);
    for (i64 y = y0; y <= y1; ++y) {
        const i64 s = pen.disc[size_t(y - a.y + R)];
        if (s < 0)
            continue;
        const Run r = PixelsOf(c.x - s, c.x + s);
        const i64 from = std::max<i64>(r.lo, clip.left), to = std::min<i64>(r.hi, i64(clip.right) - 1);
        if (from <= to)
            rows.Add(int(y), int(from), int(to + 1));
    }
}

// The rows (pixel, inclusive) on which the band of a segment from A by d
// can hold pixels outside the discs at both of its ends. Such a pixel lies
// across the segment, between sqrt(R² - |d|²/4) and R from its line: two
// thin strips as tall as the segment, unless the segment is long next to
// the pen. The strips are bounded in doubles with two rows to spare (more
// rows only cost time); `count` strips are written.
int BandRows(std::pair<i64, i64> out[2], const WidePen& pen, Vec A, Vec d, const RECT& clip)
{
    const i64 R = pen.R;
    const double len2 = double(d.x) * double(d.x) + double(d.y) * double(d.y);
    const double inner2 = double(R) * double(R) - len2 / 4;
    constexpr i64 kSpare = 4; // doubled units
    if (inner2 <= 0) {
        out[0] = RowsOf(std::min(A.y, A.y + d.y) - R - kSpare, std::max(A.y, A.y + d.y) + R + kSpare, clip);
        return 1;
    }
    const double len = std::sqrt(len2), inner = std::sqrt(inner2);
    // The normal's y part, times the two distances from the line.
    const double ny = double(d.x) / len;
    for (int side = 0; side < 2; ++side) {
        const double sign = side == 0 ? 1.0 : -1.0;
        double lo = INFINITY, hi = -INFINITY;
        for (const double h : {inner, double(R)})
            for (const i64 endY : {A.y, A.y + d.y}) {
                const double y = double(endY) + sign * h * ny;
                lo = std::min(lo, y), hi = std::max(hi, y);
            }
        out[side] = RowsOf(i64(std::floor(lo)) - kSpare, i64(std::ceil(hi)) + kSpare, clip);
    }
    return 2;
}

// The pixels of the band around the segment from a to b (within R of its
// line, projecting inside it) on rows y0..y1, into `rows`.
void BandSegment(RowRuns& rows, const WidePen& pen, POINT a, POINT b, i64 y0, i64 y1, const RECT& clip)
{
    const Vec A = pen.Centre(a), B = pen.Centre(b);
    SegmentBandRows band(A, Vec{B.x - A.x, B.y - A.y}, pen.R, y0);
    for (i64 y = y0; y <= y1; ++y) {
        i64 ulo, uhi;
        if (!band.Next(ulo, uhi))
            continue;
        const Run r = PixelsOf(A.x + ulo, A.x + uhi);
        const i64 from = std::max<i64>(r.lo, clip.left), to = std::min<i64>(r.hi, i64(clip.right) - 1);
        if (from <= to)
            rows.Add(int(y), int(from), int(to + 1));
    }
}

// The band of the segment from a to b on the rows where it reaches past
// the discs at its ends.
void PathBand(RowRuns& rows, const WidePen& pen, POINT a, POINT b, const RECT& clip)
{
    a = Pinned(a);
    b = Pinned(b);
    if (a == b)
        return;
    const Vec A = pen.Centre(a), B = pen.Centre(b);
    std::pair<i64, i64> strips[2];
    int count = BandRows(strips, pen, A, {B.x - A.x, B.y - A.y}, clip);
    // Within the rows gathered (the spare rows may reach past them).
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const i64 from = std::max<i64>(strips[i].first, rows.top);
        const i64 to = std::min<i64>(strips[i].second, i64(rows.top) + i64(rows.lo.size()) - 1);
        if (from <= to)
            strips[kept++] = {from, to};
    }
    count = kept;
    if (count == 2 && strips[0].second >= strips[1].first - 1 && strips[1].second >= strips[0].first - 1) {
        // Strips that meet are walked as one.
        strips[0] = {std::min(strips[0].first, strips[1].first), std::max(strips[0].second, strips[1].second)};
        count = 1;
    }
    for (int i = 0; i < count; ++i)
        BandSegment(rows, pen, a, b, strips[i].first, strips[i].second, clip);
}

} // namespace

void StrokePath(SpanSet& out, const POINT* p, int n, bool closed, int width, const RECT& clip)
{
    if (n < 2)
        return;
    if (width <= 1) {
        for (int i = 0; i + 1 < n; ++i)
            CosmeticLine(out, p[i], p[i + 1], clip);
        if (closed)
            CosmeticLine(out, p[n - 1], p[0], clip);
        return;
    }
    const WidePen pen(width);
    if (n == 2 && !closed) {
        WideSegment(pen, p[0], p[1], clip, [&](int y, int x0, int x1) { out.Add(y, x0, x1); });
        return;
    }
    // The rows any segment may reach: every point's, R doubled units on.
    i64 yLo = INT64_MAX, yHi = INT64_MIN;
    for (int i = 0; i < n; ++i) {
        const i64 Y = pen.Centre(Pinned(p[i])).y;
        yLo = std::min(yLo, Y - pen.R), yHi = std::max(yHi, Y + pen.R);
    }
    const auto [top, bottom] = RowsOf(yLo, yHi, clip);
    if (top > bottom)
        return;
    // The path covers the pen's disc around each of its points and the
    // band along each segment. A curve's segments are short next to a wide
    // pen, and there a band reaches past the discs at its ends only in two
    // strips as tall as the segment: each disc is walked once, and each
    // band only where it adds pixels.
    thread_local RowRuns gathered;
    gathered.Start(int(top), int(bottom));
    // In the path's order, so that each row's run mostly grows by what
    // touches it (a band fills the gap between two discs' thin ends).
    for (int i = 0; i < n; ++i) {
        if (i == 0 || !(Pinned(p[i]) == Pinned(p[i - 1])))
            PathDisc(gathered, pen, p[i], clip);
        if (i + 1 < n)
            PathBand(gathered, pen, p[i], p[i + 1], clip);
    }
    if (closed)
        PathBand(gathered, pen, p[n - 1], p[0], clip);
    gathered.Emit(out);
}

// ---- Polygons ----------------------------------------------------------------

namespace {

// An edge from (x0, y0) down to (x0 + dx, y0 + dy), in 1/unit of a pixel.
struct Edge {
    i64 x0, y0, dx, dy; // dy > 0
    int dir;
    i64 firstRow, lastRow; // the pixel rows whose centres it crosses
};

// Adds the edge from a to b (1/unit pixel) unless it is horizontal or
// crosses no row centre. Row y samples at (y + 0.5) × unit, in doubled
// units unit × (2y + 1): the edge crosses rows with 2 y0 <= unit (2y + 1)
// < 2 y1.
void AddEdge(std::vector<Edge>& edges, i64 ax, i64 ay, i64 bx, i64 by, i64 unit)
{
    if (ay == by)
        return;
    const bool down = ay < by;
    const i64 ux = down ? ax : bx, uy = down ? ay : by, vx = down ? bx : ax, vy = down ? by : ay;
    const i64 first = CeilDiv(2 * uy - unit, 2 * unit), last = CeilDiv(2 * vy - unit, 2 * unit) - 1;
    if (first <= last)
        edges.push_back({ux, uy, vx - ux, vy - uy, down ? 1 : -1, first, last});
}

// Fills between the edges, row by row, sampling pixel centres. An edge
// through a centre belongs to the pixel on its right.
void FillEdges(SpanSet& out, std::vector<Edge>& edges, i64 unit, int fillMode, const RECT& clip)
{
    if (edges.empty())
        return;
    std::sort(edges.begin(), edges.end(), [](const Edge& e, const Edge& f) { return e.firstRow < f.firstRow; });
    i64 top = INT64_MAX, bottom = INT64_MIN;
    for (const Edge& e : edges)
        top = std::min(top, e.firstRow), bottom = std::max(bottom, e.lastRow);
    const auto [y0, y1] = RowsWithin(top, bottom, clip);
    std::vector<const Edge*> active;
    std::vector<std::pair<i64, int>> cross;
    size_t next = 0;
    while (next < edges.size() && edges[next].firstRow < y0)
        active.push_back(&edges[next++]);
    for (i64 y = y0; y <= y1; ++y) {
        while (next < edges.size() && edges[next].firstRow <= y)
            active.push_back(&edges[next++]);
        std::erase_if(active, [y](const Edge* e) { return e->lastRow < y; });
        cross.clear();
        for (const Edge* e : active) {
            // First pixel whose centre is at or right of the crossing:
            // ceil((2 x0 dy + (unit (2y + 1) - 2 y0) dx - unit dy) / (2 unit dy)).
            const i64 num = 2 * e->x0 * e->dy + (unit * (2 * y + 1) - 2 * e->y0) * e->dx - unit * e->dy;
            cross.push_back({CeilDiv(num, 2 * unit * e->dy), e->dir});
        }
        std::sort(cross.begin(), cross.end());
        int winding = 0;
        for (size_t i = 0; i + 1 < cross.size(); ++i) {
            winding += fillMode == WINDING ? cross[i].second : 1;
            const bool inside = fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
            if (inside)
                Emit(out, int(y), cross[i].first, cross[i + 1].first - 1, clip);
        }
    }
}

} // namespace

void FillPolygon(SpanSet& out, const POINT* p, int n, int fillMode, const RECT& clip)
{
    if (n < 3)
        return;
    std::vector<Edge> edges;
    edges.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const POINT a = Pinned(p[i]), b = Pinned(p[(i + 1) % n]);
        AddEdge(edges, a.x, a.y, b.x, b.y, 1);
    }
    FillEdges(out, edges, 1, fillMode, clip);
}

void FillContours(SpanSet& out, const Contours& contours, int fillMode, const RECT& clip)
{
    std::vector<Edge> edges;
    edges.reserve(contours.points.size());
    auto pinned = [](int v) { return std::clamp<i64>(v, -kSubLimit, kSubLimit); };
    size_t start = 0;
    for (size_t end : contours.ends) {
        for (size_t i = start; i < end; ++i) {
            const POINT a = contours.points[i], b = contours.points[i + 1 < end ? i + 1 : start];
            AddEdge(edges, pinned(a.x), pinned(a.y), pinned(b.x), pinned(b.y), kSub);
        }
        start = end;
    }
    FillEdges(out, edges, kSub, fillMode, clip);
}

// ---- Boxes, ellipses and arcs ----------------------------------------------

bool MakeBox(Box& box, int left, int top, int right, int bottom, int ew, int eh)
{
    left = PinCoord(left);
    top = PinCoord(top);
    right = PinCoord(right);
    bottom = PinCoord(bottom);
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (right - left < 1 || bottom - top < 1)
        return false;
    // The corner ellipse's semi-axes, doubled, are its width and height.
    const i64 a = std::clamp<i64>(ew, 0, i64(right) - left);
    const i64 b = std::clamp<i64>(eh, 0, i64(bottom) - top);
    box.a = a;
    box.b = b;
    box.cxl = 2 * i64(left) + a;
    box.cxr = 2 * i64(right) - a;
    box.cyt = 2 * i64(top) + b;
    box.cyb = 2 * i64(bottom) - b;
    return true;
}

void BoxArea(SpanSet& out, const Box& box, const RECT& clip)
{
    const auto [y0, y1] = BoxRows(box, clip);
    for (i64 y = y0; y <= y1; ++y) {
        const Run r = ClosedRow(box, Centre(y));
        if (!r.Empty())
            Emit(out, int(y), r.lo, r.hi, clip);
    }
}

void BoxOutline(SpanSet& stroke, SpanSet* interior, const Box& box, int width, const RECT& clip)
{
    Ring(stroke, interior, box, width, clip);
}

void ArcOutline(SpanSet& stroke, const Box& ellipse, POINT start, POINT end, bool clockwise, int width,
                const RECT& clip)
{
    start = Pinned(start);
    end = Pinned(end);
    SpanSet ring;
    Ring(ring, nullptr, ellipse, width, clip);
    const Box path = width > 1 ? PenPath(ellipse, width) : ellipse;
    const i64 cx = (path.cxl + path.cxr) / 2, cy = (path.cyt + path.cyb) / 2;
    // Directions from the centre, y pointing up, so that counter-clockwise
    // on the screen is counter-clockwise here.
    auto direction = [&](POINT p) {
        Vec v{2 * i64(p.x) - cx, cy - 2 * i64(p.y)};
        return v.x == 0 && v.y == 0 ? Vec{1, 0} : v;
    };
    Vec s = direction(start), e = direction(end);
    if (clockwise)
        std::swap(s, e);
    const bool whole = Cross(s, e) == 0 && Dot(s, e) > 0;
    for (const Span& span : ring.Spans()) {
        int runStart = span.x0;
        for (int x = span.x0; x <= span.x1; ++x) {
            bool in = false;
            if (x < span.x1) {
                const Vec v{Centre(x) - cx, cy - Centre(span.y)};
                in = whole || (v.x == 0 && v.y == 0) || WithinSweep(s, v, e);
            }
            if (!in) {
                stroke.Add(span.y, runStart, x);
                runStart = x + 1;
            }
        }
    }
    if (width > 1) {
        for (const Vec& dir : {s, e})
            Disc(stroke, ArcEnd(cx, cy, path.a, path.b, {dir.x, -dir.y}), width, clip);
    }
}

// ---- Béziers -----------------------------------------------------------------

std::vector<POINT> FlattenBeziers(const POINT* p, int n)
{
    std::vector<POINT> path;
    if (n < 4 || (n - 1) % 3 != 0)
        return path;
    path.push_back(Pinned(p[0]));
    for (int c = 0; c + 3 < n; c += 3) {
        const POINT q[4] = {Pinned(p[c]), Pinned(p[c + 1]), Pinned(p[c + 2]), Pinned(p[c + 3])};
        // k equal pieces stray at most 3/4 × |second difference| / k² from
        // the curve; with the difference at most √2 × its larger component,
        // k² > 6 × that component keeps them within a quarter pixel.
        i64 bend = 0;
        for (int i = 0; i < 2; ++i) {
            bend = std::max(bend, Abs(i64(q[i].x) - 2 * i64(q[i + 1].x) + q[i + 2].x));
            bend = std::max(bend, Abs(i64(q[i].y) - 2 * i64(q[i + 1].y) + q[i + 2].y));
        }
        const i64 pieces = std::clamp<i64>(i64(ISqrt(u128(6 * bend))) + 1, 1, 1024);
        const i64 cube = pieces * pieces * pieces;
        for (i64 i = 1; i <= pieces; ++i) {
            const i64 j = pieces - i;
            const i64 w0 = j * j * j, w1 = 3 * i * j * j, w2 = 3 * i * i * j, w3 = i * i * i;
            auto at = [&](int POINT::*axis) {
                const i64 num = w0 * (q[0].*axis) + w1 * (q[1].*axis) + w2 * (q[2].*axis) + w3 * (q[3].*axis);
                return int(FloorDiv(2 * num + cube, 2 * cube));
            };
            const POINT pt{at(&POINT::x), at(&POINT::y)};
            if (!(pt == path.back()))
                path.push_back(pt);
        }
    }
    return path;
}

} // namespace gdi::raster
