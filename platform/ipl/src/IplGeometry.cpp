/*
 * Resamples 8-bit images of one or three channels: remapping through coordinate maps, perspective
 * and bilinear warps, resizing, rotation and mirroring. Remap, warps and rotation walk the
 * destination region, work out a source position for each pixel and let Put read it through a
 * Sampler. Resizing instead prepares weights per axis and applies them down and then across, while
 * mirroring moves whole pixels. Each operation copies the source region it reads before writing,
 * so source and destination may be the same image. Destination pixels without a source position
 * keep their value.
 */
#include "IplGeometry.h"

#include "IplRegion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using u8 = std::uint8_t;

// Both corners belong to the rectangle, so its width is x1 - x0 + 1 and the default value is
// empty.
struct Rect {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // inclusive
};

// The region of interest clipped to the image (the whole image without one).
Rect Region(const IplImage* im)
{
    // A region outside the image comes out with x1 < x0 or y1 < y0, which callers must test before
    // sampling. In a row of 10 pixels, offset 8 and width 5 give columns 8 to 9, while offset 12
    // gives the empty span 12 to 9.
    Rect r{0, 0, im->width - 1, im->height - 1};
    if (const IplROI* roi = im->roi) {
        r.x0 = std::max(r.x0, roi->xOffset);
        r.y0 = std::max(r.y0, roi->yOffset);
        r.x1 = std::min(r.x1, roi->xOffset + roi->width - 1);
        r.y1 = std::min(r.y1, roi->yOffset + roi->height - 1);
    }
    return r;
}

bool Usable8u(const IplImage* im)
{
    if (!ipl_detail::Usable(im))
        return false;
    // The limit to three channels is what lets Put, the sampler and the resizer use fixed arrays
    // of three values.
    if (im->depth != IPL_DEPTH_8U || (im->nChannels != 1 && im->nChannels != 3)) {
        ipl_detail::Fail(IPL_StsUnsupported);
        return false;
    }
    return true;
}

// Reads the source rectangle with its edge pixels repeated outward.
class Sampler {
public:
    // The rectangle must hold at least one pixel, because Pixel clamps to w_ - 1 and h_ - 1. The
    // smooth-edge flag is stripped since it concerns the blending in Put, not the choice of
    // interpolation.
    Sampler(const IplImage* src, Rect r, int interpolate)
        : r_(r), n_(src->nChannels), mode_(interpolate & ~IPL_SMOOTH_EDGE)
    {
        // A copy of the rectangle, so that the destination may be the source.
        const int w = r.x1 - r.x0 + 1, h = r.y1 - r.y0 + 1;
        w_ = w;
        h_ = h;
        pixels_.resize(std::size_t(w) * std::size_t(h) * std::size_t(n_));
        for (int y = 0; y < h; ++y)
            std::memcpy(pixels_.data() + std::size_t(y) * std::size_t(w) * std::size_t(n_),
                        src->imageData + std::size_t(r.y0 + y) * std::size_t(src->widthStep) +
                            std::size_t(r.x0) * std::size_t(n_),
                        std::size_t(w) * std::size_t(n_));
    }

    // Sample at (x, y) in the source image's coordinates into out[0..n).
    void At(double x, double y, double* out) const
    {
        // From here on positions are relative to the copied rectangle, with the centre of its
        // first pixel at 0.
        x -= r_.x0;
        y -= r_.y0;
        if (mode_ == IPL_INTER_NN) {
            // Halves go up: 2.5 reads pixel 3.
            const u8* p = Pixel(int(std::floor(x + 0.5)), int(std::floor(y + 0.5)));
            for (int c = 0; c < n_; ++c)
                out[c] = p[c];
            return;
        }
        // floor instead of a plain cast, which would round negative positions towards zero and
        // push the fraction out of the range 0 to 1.
        const int ix = int(std::floor(x)), iy = int(std::floor(y));
        const double fx = x - ix, fy = y - iy;
        // Takes 4x4 samples, from one before the base pixel to two after it, weighted across each
        // line and then down the lines. Some weights are negative, so the result can leave 0 to
        // 255; ToByte brings it back later.
        if (mode_ == IPL_INTER_CUBIC) {
            double wx[4], wy[4];
            Cubic(fx, wx);
            Cubic(fy, wy);
            for (int c = 0; c < n_; ++c)
                out[c] = 0.0;
            for (int j = 0; j < 4; ++j) {
                double row[3] = {0, 0, 0};
                for (int i = 0; i < 4; ++i) {
                    const u8* p = Pixel(ix - 1 + i, iy - 1 + j);
                    for (int c = 0; c < n_; ++c)
                        row[c] += wx[i] * p[c];
                }
                for (int c = 0; c < n_; ++c)
                    out[c] += wy[j] * row[c];
            }
            return;
        }
        // Every mode other than nearest and cubic ends up here as bilinear. At x = 2.25 pixel 2
        // counts 0.75 and pixel 3 counts 0.25.
        const u8* a = Pixel(ix, iy);
        const u8* b = Pixel(ix + 1, iy);
        const u8* d = Pixel(ix, iy + 1);
        const u8* e = Pixel(ix + 1, iy + 1);
        for (int c = 0; c < n_; ++c)
            out[c] = (1 - fy) * ((1 - fx) * a[c] + fx * b[c]) + fy * ((1 - fx) * d[c] + fx * e[c]);
    }
    int Channels() const { return n_; }

private:
    const u8* Pixel(int x, int y) const
    {
        // Neighbours past the rectangle resolve to its edge pixels, so At needs no edge cases of
        // its own.
        x = std::clamp(x, 0, w_ - 1);
        y = std::clamp(y, 0, h_ - 1);
        return pixels_.data() + (std::size_t(y) * std::size_t(w_) + std::size_t(x)) * std::size_t(n_);
    }
    // Cubic convolution weights (a = -0.5) of the four samples around t.
    static void Cubic(double t, double (&w)[4])
    {
        auto k = [](double d) {
            d = std::fabs(d);
            if (d < 1.0)
                return (1.5 * d - 2.5) * d * d + 1.0;
            if (d < 2.0)
                return ((-0.5 * d + 2.5) * d - 4.0) * d + 2.0;
            return 0.0;
        };
        // The arguments are the distances from the sample point to its four neighbours. For t =
        // 0.5 the weights are -0.0625, 0.5625, 0.5625 and -0.0625, which add up to 1.
        w[0] = k(1.0 + t);
        w[1] = k(t);
        w[2] = k(1.0 - t);
        w[3] = k(2.0 - t);
    }

    Rect r_;
    int n_, mode_, w_ = 0, h_ = 0;
    std::vector<u8> pixels_;
};

u8 ToByte(double v)
{
    // Under the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5
    // becomes 4. Clamping must precede the cast, as cubic sampling can overshoot.
    return u8(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

// Writes the sample at source position (sx, sy) into the destination pixel
// p, when the position lies on the source rectangle (grown by half a pixel;
// with smooth edges by a whole pixel, blended by the share it covers).
void Put(const Sampler& s, const Rect& r, double sx, double sy, bool smooth, u8* p)
{
    // Distance to the nearest side of the rectangle grown by half a pixel, negative outside it.
    // Pixel centres sit on whole numbers, so the half pixel takes in the full area of the edge
    // pixels.
    const double inside = std::min({sx - (r.x0 - 0.5), (r.x1 + 0.5) - sx, sy - (r.y0 - 0.5), (r.y1 + 0.5) - sy});
    if (!(inside >= (smooth ? -0.5 : 0.0)))
        return;
    double v[3];
    // Positions in the rim are pulled back to the outermost pixel centres, so the rim shows edge
    // colours.
    s.At(std::clamp(sx, double(r.x0), double(r.x1)), std::clamp(sy, double(r.y0), double(r.y1)), v);
    // With x0 = 0, sx = -0.75 gives inside = -0.25 and a cover of 0.25: a quarter of the sample
    // over three quarters of what the destination already holds. From sx = 0 inwards this side
    // gives full cover.
    const double cover = smooth ? std::min(inside + 0.5, 1.0) : 1.0;
    for (int c = 0; c < s.Channels(); ++c)
        p[c] = ToByte(cover * v[c] + (1.0 - cover) * p[c]);
}

double Cross(const double* o, const double* a, const double* b)
{
    // The sign tells which way the path o, a, b turns; zero means the three points lie on one
    // line.
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Convex, with no three corners on a line and every corner finite.
bool ConvexQuad(const double q[4][2])
{
    for (int k = 0; k < 4; ++k)
        if (!std::isfinite(q[k][0]) || !std::isfinite(q[k][1]))
            return false;
    int sign = 0;
    // All four turns must go the same way. Either direction is accepted, so a quadrangle may also
    // mirror the picture, while one that crosses itself turns both ways and is refused.
    for (int k = 0; k < 4; ++k) {
        const double c = Cross(q[k], q[(k + 1) % 4], q[(k + 2) % 4]);
        if (std::fabs(c) < 1e-9)
            return false;
        const int s = c > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return true;
}

struct Setup {
    Rect src, dst;
    bool ok = false;
};

// Common entry of both warps. ok stays false on every early return, and the callers must then
// leave without touching the rectangles.
Setup Begin(const IplImage* src, IplImage* dst, const double quad[4][2], int warpFlag)
{
    Setup s;
    if (!Usable8u(src) || !Usable8u(dst) || !quad)
        return s;
    if (src->nChannels != dst->nChannels || warpFlag != IPL_R_TO_Q) {
        ipl_detail::Fail(warpFlag != IPL_R_TO_Q ? IPL_StsUnsupported : IPL_StsBadArg);
        return s;
    }
    s.src = Region(src);
    s.dst = Region(dst);
    // The source needs two columns and two rows at least; with a single one, corners of the source
    // rectangle would coincide. An empty destination region is let through, as the loops over
    // Cover's result then do not run.
    if (s.src.x1 <= s.src.x0 || s.src.y1 <= s.src.y0 || !ConvexQuad(quad)) {
        ipl_detail::Fail(IPL_StsBadArg);
        return s;
    }
    s.ok = true;
    return s;
}

// The destination rows and columns the quadrangle (grown by a pixel) covers.
Rect Cover(const Setup& s, const double q[4][2])
{
    // Bounding box of the corners. Columns from 10.3 to 20.6 become 9 to 22 before the cut to the
    // destination region; the extra pixel lets Put reach the rim just outside the corners.
    double x0 = q[0][0], x1 = x0, y0 = q[0][1], y1 = y0;
    for (int k = 1; k < 4; ++k) {
        x0 = std::min(x0, q[k][0]);
        x1 = std::max(x1, q[k][0]);
        y0 = std::min(y0, q[k][1]);
        y1 = std::max(y1, q[k][1]);
    }
    Rect r;
    r.x0 = int(std::max(std::floor(x0) - 1, double(s.dst.x0)));
    r.y0 = int(std::max(std::floor(y0) - 1, double(s.dst.y0)));
    r.x1 = int(std::min(std::ceil(x1) + 1, double(s.dst.x1)));
    r.y1 = int(std::min(std::ceil(y1) + 1, double(s.dst.y1)));
    return r;
}

// Solves the 8x8 system of a homography; false when it is singular.
bool Solve8(double a[8][9])
{
    // Gauss-Jordan elimination in place: each column is cleared above and below its pivot, which
    // leaves a diagonal matrix, and the last loop divides the right-hand side in column 8 by that
    // diagonal. Callers read the solution from a[k][8].
    for (int c = 0; c < 8; ++c) {
        int pivot = c;
        // The largest remaining entry becomes the pivot, which limits rounding errors and avoids
        // dividing by a zero that a row swap can remove.
        for (int r = c + 1; r < 8; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        if (std::fabs(a[pivot][c]) < 1e-12)
            return false;
        if (pivot != c)
            for (int k = 0; k < 9; ++k)
                std::swap(a[c][k], a[pivot][k]);
        for (int r = 0; r < 8; ++r) {
            if (r == c)
                continue;
            // The factor is taken before the inner loop, because that loop's first step overwrites
            // a[r][c]. Columns left of c are already zero in the pivot row and can be skipped.
            const double f = a[r][c] / a[c][c];
            for (int k = c; k < 9; ++k)
                a[r][k] -= f * a[c][k];
        }
    }
    for (int r = 0; r < 8; ++r)
        a[r][8] /= a[r][r];
    return true;
}

} // namespace

void iplRemap(const IplImage* src, const IplImage* xMap, const IplImage* yMap, IplImage* dst, int interpolate)
{
    if (!Usable8u(src) || !Usable8u(dst) || !ipl_detail::Usable(xMap) || !ipl_detail::Usable(yMap))
        return;
    // The maps must match the whole destination image in size, not its region, because they are
    // indexed with full image coordinates.
    if (xMap->depth != IPL_DEPTH_32F || yMap->depth != IPL_DEPTH_32F || xMap->nChannels != 1 ||
        yMap->nChannels != 1 || src->nChannels != dst->nChannels || xMap->width != dst->width ||
        xMap->height != dst->height || yMap->width != dst->width || yMap->height != dst->height) {
        ipl_detail::Fail(IPL_StsBadArg);
        return;
    }
    const Rect from = Region(src), to = Region(dst);
    if (from.x1 < from.x0 || from.y1 < from.y0)
        return;
    const Sampler sampler(src, from, interpolate);
    const int n = dst->nChannels;
    for (int y = to.y0; y <= to.y1; ++y) {
        // Map values are absolute positions in the source image; a region of interest on the
        // source limits what may be read but does not shift them.
        const auto* mx = reinterpret_cast<const float*>(xMap->imageData + std::size_t(y) * std::size_t(xMap->widthStep));
        const auto* my = reinterpret_cast<const float*>(yMap->imageData + std::size_t(y) * std::size_t(yMap->widthStep));
        u8* p = dst->imageData + std::size_t(y) * std::size_t(dst->widthStep) + std::size_t(to.x0) * std::size_t(n);
        for (int x = to.x0; x <= to.x1; ++x, p += n) {
            const double sx = mx[x], sy = my[x];
            // Entries that are infinite or not a number leave their destination pixel as it was.
            // Smooth edges are not applied here, since Put gets false.
            if (std::isfinite(sx) && std::isfinite(sy))
                Put(sampler, from, sx, sy, false, p);
        }
    }
}

void iplWarpPerspectiveQ(const IplImage* src, IplImage* dst, const double quad[4][2], int warpFlag, int interpolate)
{
    const Setup s = Begin(src, dst, quad, warpFlag);
    if (!s.ok)
        return;
    // The homography from the destination quadrangle back to the source
    // rectangle's corners: sx = (a x + b y + c) / (g x + h y + 1), ...
    const double corners[4][2] = {{double(s.src.x0), double(s.src.y0)},
                                  {double(s.src.x1), double(s.src.y0)},
                                  {double(s.src.x1), double(s.src.y1)},
                                  {double(s.src.x0), double(s.src.y1)}};
    // Eight unknowns, as the ninth coefficient is fixed at 1, and two equations per corner. The
    // corner order matters: quad[0] belongs to the lowest x and y of the source region, quad[1] to
    // the highest x, quad[2] to both highest, quad[3] to the highest y.
    double m[8][9] = {};
    for (int k = 0; k < 4; ++k) {
        const double x = quad[k][0], y = quad[k][1], u = corners[k][0], v = corners[k][1];
        double* a = m[2 * k];
        double* b = m[2 * k + 1];
        // The denominator is multiplied out to make the equations linear. A corner (10, 20) meant
        // for source x = 4 gives 10a + 20b + c - 40g - 80h = 4; the row below does the same for
        // source y.
        a[0] = x, a[1] = y, a[2] = 1, a[6] = -x * u, a[7] = -y * u, a[8] = u;
        b[3] = x, b[4] = y, b[5] = 1, b[6] = -x * v, b[7] = -y * v, b[8] = v;
    }
    if (!Solve8(m)) {
        ipl_detail::Fail(IPL_StsBadArg);
        return;
    }
    double h[8];
    for (int k = 0; k < 8; ++k)
        h[k] = m[k][8];
    const Sampler sampler(src, s.src, interpolate);
    const bool smooth = (interpolate & IPL_SMOOTH_EDGE) != 0;
    // Only this box is visited; Put decides pixel by pixel whether the source position really
    // falls on the rectangle.
    const Rect area = Cover(s, quad);
    const int n = dst->nChannels;
    for (int y = area.y0; y <= area.y1; ++y) {
        u8* p = dst->imageData + std::size_t(y) * std::size_t(dst->widthStep) + std::size_t(area.x0) * std::size_t(n);
        for (int x = area.x0; x <= area.x1; ++x, p += n) {
            const double w = h[6] * x + h[7] * y + 1.0;
            // Points beyond the quadrangle's horizon have no source.
            if (!(w > 1e-12))
                continue;
            Put(sampler, s.src, (h[0] * x + h[1] * y + h[2]) / w, (h[3] * x + h[4] * y + h[5]) / w, smooth, p);
        }
    }
}

void iplWarpBilinearQ(const IplImage* src, IplImage* dst, const double quad[4][2], int warpFlag, int interpolate)
{
    const Setup s = Begin(src, dst, quad, warpFlag);
    if (!s.ok)
        return;
    // P(u, v) = q0 + (q1 - q0) u + (q3 - q0) v + (q0 - q1 + q2 - q3) u v,
    // solved for (u, v) at every destination pixel.
    const double ax = quad[1][0] - quad[0][0], ay = quad[1][1] - quad[0][1];
    // a and b are the edges leaving corner 0, and c is how far the shape departs from a
    // parallelogram; for a parallelogram c is zero.
    const double bx = quad[3][0] - quad[0][0], by = quad[3][1] - quad[0][1];
    const double cx = quad[0][0] - quad[1][0] + quad[2][0] - quad[3][0];
    const double cy = quad[0][1] - quad[1][1] + quad[2][1] - quad[3][1];
    // Spans between pixel centres, one less than the pixel counts, so that u = 1 lands on the last
    // source column and v = 1 on the last row.
    const double sw = s.src.x1 - s.src.x0, sh = s.src.y1 - s.src.y0;
    const Sampler sampler(src, s.src, interpolate);
    const bool smooth = (interpolate & IPL_SMOOTH_EDGE) != 0;
    const Rect area = Cover(s, quad);
    const int n = dst->nChannels;
    for (int y = area.y0; y <= area.y1; ++y) {
        u8* p = dst->imageData + std::size_t(y) * std::size_t(dst->widthStep) + std::size_t(area.x0) * std::size_t(n);
        for (int x = area.x0; x <= area.x1; ++x, p += n) {
            const double qx = x - quad[0][0], qy = y - quad[0][1];
            // q - b v = u (a + c v), crossed with (a + c v):
            // (b x c) v^2 + (b x a - q x c) v - q x a = 0.
            const double A = bx * cy - by * cx;
            const double B = (bx * ay - by * ax) - (qx * cy - qy * cx);
            const double C = -(qx * ay - qy * ax);
            double v;
            // A does not depend on the pixel and vanishes for parallelograms, among others, which
            // leaves a linear equation. For the square (0,0), (10,0), (10,10), (0,10) and pixel
            // (5, 2), B is -100 and C is 20, so v = 0.2 and then u = 0.5.
            if (std::fabs(A) < 1e-12) {
                if (std::fabs(B) < 1e-12)
                    continue;
                v = -C / B;
            } else {
                const double disc = B * B - 4 * A * C;
                // No real root means that no (u, v) leads to this pixel, so it keeps its value.
                if (disc < 0)
                    continue;
                const double r = std::sqrt(disc);
                const double v1 = (-B + r) / (2 * A), v2 = (-B - r) / (2 * A);
                // Points inside the quadrangle have v between 0 and 1, so the root closer to the
                // middle of that range is taken. Positions that still fall outside are turned away
                // by Put.
                v = std::fabs(v1 - 0.5) <= std::fabs(v2 - 0.5) ? v1 : v2;
            }
            const double dx = ax + cx * v, dy = ay + cy * v;
            // u follows from either coordinate; dividing by the larger component avoids a divisor
            // near zero when an edge runs along an axis.
            const double u = std::fabs(dx) >= std::fabs(dy) ? (qx - bx * v) / dx : (qy - by * v) / dy;
            if (!std::isfinite(u) || !std::isfinite(v))
                continue;
            Put(sampler, s.src, s.src.x0 + u * sw, s.src.y0 + v * sh, smooth, p);
        }
    }
}

// ---------------------------------------------------------------- resize

namespace {

// The source taps of every destination position along one axis: a first
// source index and its weights (indices past the ends are clamped).
struct Taps {
    // The same for all positions, so index and weights are flat arrays in which position x starts
    // at x * count.
    int count = 0;                  // taps per position
    std::vector<int> first;         // per destination position
    std::vector<int> index;         // count per destination position: the source index of each tap, clamped
    std::vector<float> weights;     // count per destination position
};

double CubicKernel(double d)
{
    d = std::fabs(d);
    if (d < 1.0)
        return (1.5 * d - 2.5) * d * d + 1.0;
    if (d < 2.0)
        return ((-0.5 * d + 2.5) * d - 4.0) * d + 2.0;
    return 0.0;
}

// `tiesUp`: a nearest-neighbour tie takes the higher index; rows take the
// lower one, so that a bottom-up picture matches a top-down resampler.
Taps MakeTapsUnclamped(int dstLen, int srcLen, double scale, int mode, bool tiesUp);

// Adds the clamped index table, so that the resampling loops can read any tap without a range
// test. Halving 3 source pixels into 2, position 1 has first = 2 and taps 2, 3, 4, which all
// become 2.
Taps MakeTaps(int dstLen, int srcLen, double scale, int mode, bool tiesUp = true)
{
    Taps t = MakeTapsUnclamped(dstLen, srcLen, scale, mode, tiesUp);
    t.index.resize(std::size_t(dstLen) * std::size_t(t.count));
    for (int x = 0; x < dstLen; ++x)
        for (int k = 0; k < t.count; ++k)
            t.index[std::size_t(x) * std::size_t(t.count) + std::size_t(k)] =
                std::clamp(t.first[std::size_t(x)] + k, 0, srcLen - 1);
    return t;
}

Taps MakeTapsUnclamped(int dstLen, int srcLen, double scale, int mode, bool tiesUp)
{
    Taps t;
    const double inv = 1.0 / scale; // source pixels per destination pixel
    if (mode == IPL_INTER_SUPER && inv > 1.0) {
        // A span of inv source pixels can touch one more than its rounded-up length. With inv =
        // 1.4, position 2 covers 2.8 to 4.2 and so touches pixels 2, 3 and 4.
        t.count = int(std::ceil(inv)) + 1;
        t.first.resize(std::size_t(dstLen));
        t.weights.assign(std::size_t(dstLen) * std::size_t(t.count), 0.0f);
        for (int x = 0; x < dstLen; ++x) {
            const double a = x * inv, b = a + inv;
            const int i0 = int(std::floor(a));
            t.first[std::size_t(x)] = i0;
            for (int k = 0; k < t.count; ++k) {
                // Each weight is the overlap of the source pixel with the span, divided by the
                // span's length. For 2.8 to 4.2 the overlaps 0.2, 1 and 0.2 become about 0.14,
                // 0.71 and 0.14. Taps without overlap keep weight 0.
                const double lo = std::max(a, double(i0 + k)), hi = std::min(b, double(i0 + k + 1));
                if (hi > lo)
                    t.weights[std::size_t(x) * std::size_t(t.count) + std::size_t(k)] = float((hi - lo) / inv);
            }
        }
        return t;
    }
    if (mode == IPL_INTER_SUPER)
        mode = IPL_INTER_LINEAR; // growing: nothing to average
    t.count = mode == IPL_INTER_CUBIC ? 4 : mode == IPL_INTER_LINEAR ? 2 : 1;
    t.first.resize(std::size_t(dstLen));
    t.weights.assign(std::size_t(dstLen) * std::size_t(t.count), 0.0f);
    for (int x = 0; x < dstLen; ++x) {
        // Aligns pixel centres instead of pixel corners. Doubling puts position 0 at -0.25 and
        // position 1 at 0.25 in the source.
        const double s = (x + 0.5) * inv - 0.5;
        float* w = &t.weights[std::size_t(x) * std::size_t(t.count)];
        if (t.count == 1) {
            // Halving puts position 0 at 0.5, exactly between two pixels: the first form picks
            // pixel 1, the second pixel 0.
            const double nearest = tiesUp ? std::floor(s + 0.5) : std::ceil(s - 0.5);
            t.first[std::size_t(x)] = std::clamp(int(nearest), 0, srcLen - 1);
            w[0] = 1.0f;
        } else if (t.count == 2) {
            const int i = int(std::floor(s));
            const double f = s - i;
            // May be -1 or reach past the end; MakeTaps clamps the indices afterwards while the
            // weights stay as they are.
            t.first[std::size_t(x)] = i;
            w[0] = float(1.0 - f);
            w[1] = float(f);
        } else {
            const int i = int(std::floor(s));
            const double f = s - i;
            t.first[std::size_t(x)] = i - 1;
            // k runs from the pixel before the base one to the second after it, at distances 1 +
            // f, f, 1 - f and 2 - f.
            for (int k = 0; k < 4; ++k)
                w[k] = float(CubicKernel(f + 1.0 - k));
        }
    }
    return t;
}

// The source rows and columns as one contiguous image of the region.
std::vector<u8> RegionCopy(const IplImage* src, const Rect& r)
{
    // The rectangle must be non-empty and inside the image. The copy has no padding between rows,
    // so callers use w * n as its stride.
    const int n = src->nChannels, w = r.x1 - r.x0 + 1, h = r.y1 - r.y0 + 1;
    std::vector<u8> out(std::size_t(w) * std::size_t(h) * std::size_t(n));
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + std::size_t(y) * std::size_t(w) * std::size_t(n),
                    src->imageData + std::size_t(r.y0 + y) * std::size_t(src->widthStep) + std::size_t(r.x0) * std::size_t(n),
                    std::size_t(w) * std::size_t(n));
    return out;
}

} // namespace

void iplResize(const IplImage* src, IplImage* dst, int xDst, int xSrc, int yDst, int ySrc, int interpolate)
{
    if (!Usable8u(src) || !Usable8u(dst))
        return;
    const int mode = interpolate & ~IPL_SMOOTH_EDGE;
    if (src->nChannels != dst->nChannels || xDst <= 0 || xSrc <= 0 || yDst <= 0 || ySrc <= 0 || mode < 0 ||
        mode > IPL_INTER_SUPER) {
        ipl_detail::Fail(IPL_StsBadArg);
        return;
    }
    const Rect from = Region(src), to = Region(dst);
    if (from.x1 < from.x0 || from.y1 < from.y0 || to.x1 < to.x0 || to.y1 < to.y0)
        return;
    const int n = src->nChannels;
    const int sw = from.x1 - from.x0 + 1, sh = from.y1 - from.y0 + 1;
    // The scaled region, of which the destination's region takes what fits.
    const int fullW = int(std::max<long long>(1, (static_cast<long long>(sw) * xDst + xSrc / 2) / xSrc));
    // Rounded to nearest and at least one pixel: 5 rows at 1 / 2 give (5 + 1) / 2 = 3. The product
    // is formed in 64 bits so that it cannot overflow an int.
    const int fullH = int(std::max<long long>(1, (static_cast<long long>(sh) * yDst + ySrc / 2) / ySrc));
    // A smaller destination region crops the scaled picture and does not change its scale. In a
    // larger one, the pixels beyond the scaled picture are left alone.
    const int ow = std::min(fullW, to.x1 - to.x0 + 1), oh = std::min(fullH, to.y1 - to.y0 + 1);
    // The exact ratio is used, not the rounded size over the source size, so sampling positions do
    // not depend on rounding or cropping. The axes are independent: one may shrink while the other
    // grows.
    const double sx = double(xDst) / xSrc, sy = double(yDst) / ySrc;
    const std::vector<u8> pixels = RegionCopy(src, from);
    const std::size_t srcRow = std::size_t(sw) * std::size_t(n);
    auto dstRow = [&](int y) {
        return dst->imageData + std::size_t(to.y0 + y) * std::size_t(dst->widthStep) + std::size_t(to.x0) * std::size_t(n);
    };
    if (mode == IPL_INTER_NN) {
        // With one tap per position, first is already clamped and can be used directly, without
        // the index table.
        const Taps tx = MakeTaps(ow, sw, sx, mode), ty = MakeTaps(oh, sh, sy, mode, false);
        for (int y = 0; y < oh; ++y) {
            const u8* row = pixels.data() + std::size_t(ty.first[std::size_t(y)]) * srcRow;
            u8* d = dstRow(y);
            for (int x = 0; x < ow; ++x, d += n) {
                const u8* p = row + std::size_t(tx.first[std::size_t(x)]) * std::size_t(n);
                for (int c = 0; c < n; ++c)
                    d[c] = p[c];
            }
        }
        return;
    }
    const Taps tx = MakeTaps(ow, sw, sx, mode), ty = MakeTaps(oh, sh, sy, mode);
    // Row by row of the result: its source rows weighted down into one row
    // of floats, which is then sampled across. No whole-picture float buffer.
    std::vector<float> down(srcRow);
    for (int y = 0; y < oh; ++y) {
        // The row buffer is reused, so it has to be cleared before the next weighted sum.
        std::fill(down.begin(), down.end(), 0.0f);
        const int* idy = &ty.index[std::size_t(y) * std::size_t(ty.count)];
        const float* wy = &ty.weights[std::size_t(y) * std::size_t(ty.count)];
        for (int k = 0; k < ty.count; ++k) {
            // Area averaging often leaves zero weights at the end of a position's taps; skipping
            // them saves a pass over a whole source row.
            if (wy[k] == 0.0f)
                continue;
            const u8* r = pixels.data() + std::size_t(idy[k]) * srcRow;
            const float wk = wy[k];
            for (std::size_t i = 0; i < srcRow; ++i)
                down[i] += wk * float(r[i]);
        }
        u8* d = dstRow(y);
        for (int x = 0; x < ow; ++x, d += n) {
            const int* idx = &tx.index[std::size_t(x) * std::size_t(tx.count)];
            const float* w = &tx.weights[std::size_t(x) * std::size_t(tx.count)];
            float acc[3] = {0, 0, 0};
            for (int k = 0; k < tx.count; ++k) {
                const float* p = down.data() + std::size_t(idx[k]) * std::size_t(n);
                for (int c = 0; c < n; ++c)
                    acc[c] += w[k] * p[c];
            }
            // Clamped before the half is added, so the largest value is 255.5, which truncates to
            // 255, and negative cubic results become 0.
            for (int c = 0; c < n; ++c)
                d[c] = u8(std::clamp(acc[c], 0.0f, 255.0f) + 0.5f);
        }
    }
}

// ---------------------------------------------------------------- rotate, mirror

void iplGetRotateShift(double xCenter, double yCenter, double angle, double* xShift, double* yShift)
{
    // Solves centre = R(angle) * centre + shift, so the given centre stays in place. For 90
    // degrees and centre (10, 5) the shift is (15, -5). Either output pointer may be null and is
    // then skipped.
    const double a = angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    if (xShift)
        *xShift = xCenter - (c * xCenter - s * yCenter);
    if (yShift)
        *yShift = yCenter - (s * xCenter + c * yCenter);
}

void iplRotate(const IplImage* src, IplImage* dst, double angle, double xShift, double yShift, int interpolate)
{
    if (!Usable8u(src) || !Usable8u(dst))
        return;
    // Modes above IPL_INTER_CUBIC are refused, as the sampler has no averaging of its own and
    // would treat them as bilinear.
    if (src->nChannels != dst->nChannels || !std::isfinite(angle) || !std::isfinite(xShift) ||
        !std::isfinite(yShift) || (interpolate & ~IPL_SMOOTH_EDGE) > IPL_INTER_CUBIC) {
        ipl_detail::Fail(IPL_StsBadArg);
        return;
    }
    const Rect from = Region(src), to = Region(dst);
    if (from.x1 < from.x0 || from.y1 < from.y0 || to.x1 < to.x0 || to.y1 < to.y0)
        return;
    const double a = angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const Sampler sampler(src, from, interpolate);
    const bool smooth = (interpolate & IPL_SMOOTH_EDGE) != 0;
    const int n = dst->nChannels;
    for (int y = to.y0; y <= to.y1; ++y) {
        // s = R(-angle) (d - shift), d measured from the destination region.
        const double dy = (y - to.y0) - yShift;
        u8* p = dst->imageData + std::size_t(y) * std::size_t(dst->widthStep) + std::size_t(to.x0) * std::size_t(n);
        for (int x = to.x0; x <= to.x1; ++x, p += n) {
            // Undoes the shift first and the rotation second. With 90 degrees and shift (15, -5),
            // pixel (10, 5) has dx = -5 and dy = 10, which leads back to source position (10, 5).
            // Both positions are relative to their own region's first pixel.
            const double dx = (x - to.x0) - xShift;
            Put(sampler, from, from.x0 + c * dx + s * dy, from.y0 - s * dx + c * dy, smooth, p);
        }
    }
}

void iplMirror(const IplImage* src, IplImage* dst, int flipAxis)
{
    if (!Usable8u(src) || !Usable8u(dst))
        return;
    if (src->nChannels != dst->nChannels || flipAxis < -1 || flipAxis > 1) {
        ipl_detail::Fail(IPL_StsBadArg);
        return;
    }
    const Rect from = Region(src), to = Region(dst);
    // Regions of different size are no error: the common size is mirrored. An empty region gives
    // zero or less here and ends the call.
    const int w = std::min(from.x1 - from.x0, to.x1 - to.x0) + 1, h = std::min(from.y1 - from.y0, to.y1 - to.y0) + 1;
    if (w <= 0 || h <= 0)
        return;
    const int n = src->nChannels;
    // The part is anchored at the first corner of the source region, so with a smaller destination
    // the far columns and rows are dropped before mirroring, not after.
    const Rect part{from.x0, from.y0, from.x0 + w - 1, from.y0 + h - 1};
    const std::vector<u8> pixels = RegionCopy(src, part);
    // 0 reverses the order of the rows, 1 reverses the columns, and -1 does both, which is a half
    // turn.
    const bool flipRows = flipAxis != 1, flipCols = flipAxis != 0;
    for (int y = 0; y < h; ++y) {
        const u8* row = pixels.data() + std::size_t(flipRows ? h - 1 - y : y) * std::size_t(w) * std::size_t(n);
        u8* d = dst->imageData + std::size_t(to.y0 + y) * std::size_t(dst->widthStep) + std::size_t(to.x0) * std::size_t(n);
        if (!flipCols) {
            std::memcpy(d, row, std::size_t(w) * std::size_t(n));
            continue;
        }
        // Pixels are moved as a unit so that the channel order survives: with w = 4, destination
        // column 0 takes all channels of column 3.
        for (int x = 0; x < w; ++x, d += n) {
            const u8* p = row + std::size_t(w - 1 - x) * std::size_t(n);
            for (int c = 0; c < n; ++c)
                d[c] = p[c];
        }
    }
}
