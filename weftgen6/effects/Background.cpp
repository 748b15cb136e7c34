#include "Background.h"

#include "DrawHelpers.h"
#include "Paint24.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using i64 = int64_t;
__extension__ typedef unsigned __int128 u128;

// The rings of a circular or elliptical shading: ring k (1..n) is the
// outline of the box cx ± U(k), cy ± V(k) drawn with a pen three pixels
// wide, the outer rings first.
//
// Drawn one by one, each ring covers the pixels of its box's outline pen
// and the next (smaller) ring paints over part of it. The picture they
// leave is computed here directly: a pixel ends with the colour of the
// smallest ring whose outer edge reaches it. A ring's hole always lies
// inside the outer edge of the ring before it (the boxes shrink by at most
// one pixel a side per ring, the hole is two pixels inside the box), so
// that smallest ring does paint the pixel. The edge is the drawing layer's:
// in doubled coordinates (pixel centre 2x + 1) a pen of width 3 round a box
// of half sides U, V reaches the centres with dx²B² + dy²A² ≤ A²B², where
// A = 2U + 2 and B = 2V + 2.
class ShadingRings {
public:
    ShadingRings(int cx, int cy, int n, i64 (*half)(int k, int n, int extent), int extentX, int extentY)
        : cx_(cx), cy_(cy), n_(n), half_(half), ex_(extentX), ey_(extentY)
    {
    }

    // Paints the pixels of `clip` the rings reach; false when stopped.
    bool Paint(gdi::DC& dc, const gdi::RECT& clip, const BackgroundParams& bg, const std::atomic<int>* stop)
    {
        if (clip.IsEmpty() || n_ < 1)
            return true;
        // Rings that exist: both half sides at least one pixel.
        const int first = FirstRing([&](int k) { return U(k) >= 1 && V(k) >= 1; }, 1);
        if (first > n_)
            return true;
        // Only rings from the first that reaches the clip's nearest pixel to
        // the first that covers all of it can be the smallest over a pixel.
        const i64 nx = std::clamp<i64>(2 * i64(cx_), 2 * i64(clip.left) + 1, 2 * i64(clip.right) - 1);
        const i64 ny = std::clamp<i64>(2 * i64(cy_), 2 * i64(clip.top) + 1, 2 * i64(clip.bottom) - 1);
        const int lo = FirstRing([&](int k) { return Reaches(k, nx, ny); }, first);
        if (lo > n_)
            return true;
        const i64 fx = std::max(Abs(2 * i64(clip.left) + 1 - 2 * i64(cx_)), Abs(2 * i64(clip.right) - 1 - 2 * i64(cx_)));
        const i64 fy = std::max(Abs(2 * i64(clip.top) + 1 - 2 * i64(cy_)), Abs(2 * i64(clip.bottom) - 1 - 2 * i64(cy_)));
        const int hi = std::min(n_, FirstRing([&](int k) { return Reaches(k, 2 * i64(cx_) + fx, 2 * i64(cy_) + fy); }, lo));
        std::vector<Ring> rings(size_t(hi - lo + 1));
        for (int k = lo; k <= hi; ++k) {
            Ring& r = rings[size_t(k - lo)];
            r.a = uint64_t(2 * U(k) + 2);
            r.b = uint64_t(2 * V(k) + 2);
            const COLORREF c = ShadingRingColor(bg, k, n_);
            r.bgr[0] = uint8_t(GetBValue(c));
            r.bgr[1] = uint8_t(GetGValue(c));
            r.bgr[2] = uint8_t(GetRValue(c));
        }
        // The products of the edge test fit in 64 bits unless the rings or
        // the picture are huge.
        const uint64_t far = uint64_t(std::max(fx, fy));
        if (rings.back().a < (1u << 15) && rings.back().b < (1u << 15) && far < (1u << 16))
            return PaintRows<uint64_t>(dc, clip, rings, stop);
        return PaintRows<u128>(dc, clip, rings, stop);
    }

private:
    struct Ring {
        uint64_t a, b; // outer edge's half axes, doubled
        uint8_t bgr[3];
    };

    // Each row in one pass from the centre outwards: the smallest ring over
    // a pixel only grows with its distance, so the right half of a row is
    // one walk through the rings. The shading is symmetric about both axes
    // through the centre: a pixel whose mirror image is painted takes its
    // colour, and a row whose mirror row is done is a copy of it. Wide holds
    // the edge test's products.
    template <class Wide>
    bool PaintRows(gdi::DC& dc, const gdi::RECT& clip, const std::vector<Ring>& rings,
                   const std::atomic<int>* stop) const
    {
        dib::Dib& picture = dc.Picture();
        const size_t n = rings.size();
        const i64 cx = cx_;
        // Per row of the clip: the painted columns [lo, hi).
        std::vector<std::pair<i64, i64>> painted(size_t(clip.bottom - clip.top), {0, 0});
        for (int y = clip.top; y < clip.bottom; ++y) {
            uint8_t* row = picture.ViewRow(y);
            const i64 mirror = 2 * i64(cy_) - 1 - y;
            if (mirror >= clip.top && mirror < y) {
                const auto [lo, hi] = painted[size_t(mirror - clip.top)];
                if (lo < hi)
                    std::memcpy(row + size_t(lo) * 3, picture.ViewRow(int(mirror)) + size_t(lo) * 3, size_t(hi - lo) * 3);
                painted[size_t(y - clip.top)] = {lo, hi};
                continue;
            }
            const uint64_t dy = uint64_t(Abs(2 * i64(y) + 1 - 2 * i64(cy_)));
            // The first ring tall enough to reach this row.
            const size_t first = size_t(
                std::lower_bound(rings.begin(), rings.end(), dy, [](const Ring& r, uint64_t v) { return r.b < v; }) -
                rings.begin());
            // Paints from x in steps of `step` until `to` or the first pixel
            // no ring reaches; returns where it stopped.
            auto walk = [&](i64 x, i64 to, int step) {
                size_t i = first;
                if (i == n)
                    return x;
                // Ring i's edge: dx²B² + dy²A² ≤ A²B².
                Wide dyA2 = Wide(dy * rings[i].a) * (dy * rings[i].a);
                Wide ab2 = Wide(rings[i].a * rings[i].b) * (rings[i].a * rings[i].b);
                for (; step > 0 ? x < to : x > to; x += step) {
                    const uint64_t dx = uint64_t(Abs(2 * x + 1 - 2 * cx));
                    for (;;) {
                        const Ring& r = rings[i];
                        if (dx <= r.a && Wide(dx * r.b) * (dx * r.b) + dyA2 <= ab2)
                            break;
                        if (++i == n)
                            return x;
                        dyA2 = Wide(dy * rings[i].a) * (dy * rings[i].a);
                        ab2 = Wide(rings[i].a * rings[i].b) * (rings[i].a * rings[i].b);
                    }
                    uint8_t* p = row + size_t(x) * 3;
                    p[0] = rings[i].bgr[0];
                    p[1] = rings[i].bgr[1];
                    p[2] = rings[i].bgr[2];
                }
                return x;
            };
            const i64 rightFrom = std::max<i64>(cx, clip.left);
            const i64 rightEnd = walk(rightFrom, clip.right, 1);
            // The left half: mirror images of the right half where that was
            // painted; where the mirror lies beyond the clip, walked.
            const i64 leftStart = std::min<i64>(cx - 1, i64(clip.right) - 1);
            i64 lo = rightFrom;
            if (leftStart >= clip.left) {
                i64 x = leftStart;
                for (; x >= clip.left && 2 * cx - 1 - x < rightEnd; --x)
                    std::memcpy(row + size_t(x) * 3, row + size_t(2 * cx - 1 - x) * 3, 3);
                if (x >= clip.left && 2 * cx - 1 - x >= clip.right)
                    x = walk(x, i64(clip.left) - 1, -1);
                lo = x + 1;
            }
            const i64 hi = std::min<i64>(std::max(rightEnd, rightFrom), clip.right);
            painted[size_t(y - clip.top)] = {lo, std::max(lo, hi)};
            if (stop && stop->load() != 0)
                return false;
        }
        return true;
    }

    static i64 Abs(i64 v) { return v < 0 ? -v : v; }
    i64 U(int k) const { return half_(k, n_, ex_); }
    i64 V(int k) const { return half_(k, n_, ey_); }

    // Whether ring k's outer edge reaches the doubled point (x, y).
    bool Reaches(int k, i64 x, i64 y) const
    {
        const i64 A = 2 * U(k) + 2, B = 2 * V(k) + 2;
        const i64 dx = Abs(x - 2 * i64(cx_)), dy = Abs(y - 2 * i64(cy_));
        if (dx > A || dy > B)
            return false;
        const u128 AB = u128(uint64_t(A * B)) * u128(uint64_t(A * B));
        return u128(uint64_t(dx * B)) * u128(uint64_t(dx * B)) + u128(uint64_t(dy * A)) * u128(uint64_t(dy * A)) <= AB;
    }

    // The smallest k from `from` to n for which test(k) holds (n + 1 when
    // none); test must stay true once it holds.
    template <class Test>
    int FirstRing(Test test, int from) const
    {
        int lo = from, hi = n_ + 1;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (test(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }

    int cx_, cy_, n_;
    i64 (*half_)(int, int, int);
    int ex_, ey_;
};

// Ring k of n of a circle: half side k.
i64 CircleHalf(int k, int, int)
{
    return k;
}
// Ring k of n of an ellipse whose largest ring is `extent` wide on this
// axis: k × extent / n.
i64 EllipseHalf(int k, int n, int extent)
{
    return i64(k) * extent / n;
}

// The rings one by one, as the outlines are drawn: for contexts whose
// raster operation mixes each ring with what lies under it.
bool DrawRingsOneByOne(gdi::DC& dc, const BackgroundParams& bg, int cx, int cy, int n,
                       i64 (*half)(int, int, int), int ex, int ey, const std::atomic<int>* stop)
{
    for (int k = n; k >= 1; --k) {
        const gdi::Pen previous = dc.SelectObject(gdi::Pen(gdi::PS_SOLID, 3, ShadingRingColor(bg, k, n)));
        const i64 u = half(k, n, ex), v = half(k, n, ey);
        dc.Ellipse(gdi::PinCoord(int(std::clamp<i64>(cx - u, INT32_MIN, INT32_MAX))),
                   gdi::PinCoord(int(std::clamp<i64>(cy - v, INT32_MIN, INT32_MAX))),
                   gdi::PinCoord(int(std::clamp<i64>(cx + u, INT32_MIN, INT32_MAX))),
                   gdi::PinCoord(int(std::clamp<i64>(cy + v, INT32_MIN, INT32_MAX))));
        dc.SelectObject(previous);
        if (stop && stop->load() != 0)
            return false;
    }
    return true;
}

void DrawRings(gdi::DC& dc, const gdi::RECT& clip, const BackgroundParams& bg, int cx, int cy, int n,
               i64 (*half)(int, int, int), int ex, int ey, const std::atomic<int>* stop)
{
    dc.SelectObject(gdi::Brush::Null());
    if (dc.GetROP2() != gdi::R2_COPYPEN) {
        DrawRingsOneByOne(dc, bg, cx, cy, n, half, ex, ey, stop);
        return;
    }
    ShadingRings(cx, cy, n, half, ex, ey).Paint(dc, clip, bg, stop);
}

// A line one pixel wide down each column (or across each row) of the
// rectangle, its right (bottom) edge included, shaded from `to` at the first
// towards `from`: line k of n has k / n of `from`.
void ShadeLines(gdi::DC& dc, const gdi::RECT& r, bool columns, COLORREF from, COLORREF to)
{
    const int first = columns ? r.left : r.top, last = columns ? r.right : r.bottom;
    for (int v = first; v <= last; ++v) {
        const double f = double(i64(v) - first) / double(i64(last) - first + 1);
        SelectPenAndBrush(dc, gdi::PS_SOLID, 1, BlendColors(f, from, to), 0);
        dc.MoveTo(columns ? v : r.left, columns ? r.top : v);
        dc.LineTo(columns ? v : r.right, columns ? r.bottom : v);
    }
}

// The left-right shading is a line down every column; where each line
// just writes its colour over the rows of the rectangle, every row of the
// clip gets the same colours: one row is made and copied.
void ShadeColumns(gdi::DC& dc, const gdi::RECT& rect, const BackgroundParams& bg)
{
    const gdi::RECT clip = dc.GetClipBox();
    if (clip.IsEmpty())
        return;
    std::vector<uint8_t> line(size_t(clip.right - clip.left) * 3);
    for (int x = clip.left; x < clip.right; ++x) {
        const double f = double(i64(x) - rect.left) / double(i64(rect.right) - rect.left + 1);
        const COLORREF c = BlendColors(f, bg.m_crColor1, bg.m_crColor2);
        uint8_t* p = line.data() + size_t(x - clip.left) * 3;
        p[0] = uint8_t(GetBValue(c));
        p[1] = uint8_t(GetGValue(c));
        p[2] = uint8_t(GetRValue(c));
    }
    dib::Dib& picture = dc.Picture();
    for (int y = clip.top; y < clip.bottom; ++y)
        std::memcpy(picture.ViewRow(y) + size_t(clip.left) * 3, line.data(), line.size());
}

} // namespace

COLORREF ShadingRingColor(const BackgroundParams& bg, int p, int n)
{
    return BlendColors(double(p) / double(n), bg.m_crColor2, bg.m_crColor1);
}

void BackgroundParams::Draw(gdi::DC& dc, const gdi::RECT& rect, const std::atomic<int>* stop) const
{
    const int left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    if (m_iGeometry == BG_SOLID) {
        dc.FillSolidRect(left, top, right - left, bottom - top, m_crColor1);
        return;
    }
    const gdi::Region region = gdi::Region::CreateRect(left, top, right, bottom);
    dc.SelectClipRgn(&region);
    const gdi::Pen pen = dc.GetCurrentPen();
    const gdi::Brush brush = dc.GetCurrentBrush();
    const int cx = int((i64(left) + right) / 2), cy = int((i64(top) + bottom) / 2);
    switch (m_iGeometry) {
    case BG_TOP_BOTTOM:
        ShadeLines(dc, rect, false, m_crColor2, m_crColor1);
        break;
    case BG_CIRCULAR: {
        const double hw = (double(right) - left) / 2, hh = (double(bottom) - top) / 2;
        const int r = gdi::TruncToInt(std::sqrt(hw * hw + hh * hh));
        DrawRings(dc, dc.GetClipBox(), *this, cx, cy, r, CircleHalf, 0, 0, stop);
        break;
    }
    case BG_ELLIPTICAL: {
        const double w = double(right) - left, h = double(bottom) - top;
        const double a = std::atan2(h, w);
        const double d = std::sqrt(w * w + h * h) / 2;
        const double u = std::cos(a) * w / 2, v = std::sin(a) * h / 2;
        const double s = std::sqrt(u * u + v * v) / d;
        const int ew = gdi::TruncToInt(w * s) + 1, eh = gdi::TruncToInt(h * s) + 1;
        DrawRings(dc, dc.GetClipBox(), *this, cx, cy, std::max(ew, eh), EllipseHalf, ew, eh, stop);
        break;
    }
    default: // left-right, and any geometry this program does not know
        if (dc.GetROP2() == gdi::R2_COPYPEN && left <= right && top <= bottom) {
            ShadeColumns(dc, rect, *this);
            dc.MoveTo(right, bottom); // where the last line ends
            break;
        }
        ShadeLines(dc, rect, true, m_crColor1, m_crColor2);
        break;
    }
    dc.SelectClipRgn(nullptr);
    dc.SelectObject(pen);
    dc.SelectObject(brush);
}

void BackgroundParams::DrawOnPicture(CDADC& picture, const std::atomic<int>* stop) const
{
    gdi::DC dc(picture.Dib());
    Draw(dc, gdi::RECT{0, 0, picture.Width(), picture.Height()}, stop);
}

void BackgroundParams::AutoChoose(double brightness, int percentOriginal, int percentShaded)
{
    if (RandomInt(0, 100) < percentOriginal) {
        m_bUseOriginal = 1;
        return;
    }
    m_bUseOriginal = 0;
    m_crColor1 = ScaleColor(RandomColor(), brightness);
    m_crColor2 = ScaleColor(RandomColor(), brightness);
    m_iGeometry = RandomInt(0, 100) < percentShaded ? RandomInt(1, 4) : BG_SOLID;
}
