/*
 * Warps a picture by inverse mapping: for a target pixel the code works out the point it should be
 * sampled from, so no holes appear. The push, ripple, splash and twirl methods turn a drag into a
 * function from target to source position and hand it with a rectangle to Visit, which clips,
 * samples and writes. The quadrangle and map warps leave the sampling to the image library. Drags
 * and corners count y from the top while memory rows count from the bottom, so y is flipped on
 * entry. Apart from the push, which is given its buffers, these warps read the work picture and
 * write the display.
 */
#include "Imagewarp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Rounds up and clamps before the conversion, because a double outside the int32_t range has no
// defined integer value. The bound of 2.0e9 leaves about 147 million of headroom for the centre
// coordinate that callers add to or subtract from it.
int32_t Ceil(double v)
{
    return int32_t(std::clamp(std::ceil(v), -2.0e9, 2.0e9));
}

} // namespace

// The table is indexed in the order of kWarpNames, so both must change together. Kinds 10 to 13
// have factor 0, in line with WarpTwirl and WarpQuadrangle, which take no scale. A kind outside
// 0..16 gets strength 100 and factor 0.
WarpDefaults WarpKindDefaults(int kind)
{
    static const WarpDefaults kTable[17] = {
        {100, 1.0},      {200, 1.0},      {110, 1.0},      {100, 1 / kPi}, {100, 1 / kPi}, {100, 1 / kPi},
        {100, 1 / kPi},  {100, 1 / kPi},  {100, 1 / kPi},  {100, 1 / kPi}, {100, 0.0},     {100, 0.0},
        {100, 0.0},      {100, 0.0},      {400, 1.0},      {400, 1.0},     {400, 1.0}};
    return kind >= 0 && kind < 17 ? kTable[kind] : WarpDefaults{100, 0.0};
}

// Runs source over the half-open rectangle x0..x1-1, r0..r1-1 in memory rows, after clipping it to
// the picture, so callers may pass bounds far outside. The function gets the target position and
// fills in the position to sample. When it returns false or gives a non-finite position, the
// target pixel keeps its old value.
template <class Source>
void TWarpEngine::Visit(int32_t x0, int32_t x1, int32_t r0, int32_t r1, const uint8_t* src, uint8_t* dst,
                        Source source)
{
    PainterState& s = s_;
    x0 = std::max(x0, 0);
    r0 = std::max(r0, 0);
    x1 = std::min(x1, s.ImageWidth);
    r1 = std::min(r1, s.ImageHeight);
    if (x0 >= x1 || r0 >= r1)
        return;
    // A warp in place must read the picture as it was: the rectangle is
    // warped into a scratch copy of itself and copied back at the end.
    const size_t rowBytes = size_t(x1 - x0) * 3;
    std::vector<uint8_t> scratch;
    uint8_t* out = dst + size_t(r0) * size_t(s.RowStride24) + size_t(x0) * 3;
    size_t outStride = size_t(s.RowStride24);
    // The scratch copy is filled with the present pixels first, because skipped pixels are copied
    // back too and must come back unchanged. Only the output pointer and stride differ from here
    // on, so one loop serves both cases.
    if (src == dst) {
        scratch.resize(rowBytes * size_t(r1 - r0));
        for (int32_t r = r0; r < r1; ++r)
            std::memcpy(scratch.data() + rowBytes * size_t(r - r0), out + outStride * size_t(r - r0), rowBytes);
        out = scratch.data();
        outStride = rowBytes;
    }
    double sx = 0, sy = 0;
    for (int32_t r = r0; r < r1; ++r) {
        uint8_t* p = out + outStride * size_t(r - r0);
        for (int32_t x = x0; x < x1; ++x, p += 3)
            if (source(double(x), double(r), sx, sy) && std::isfinite(sx) && std::isfinite(sy))
                s.BlendSampled(src, p, sx, sy, Antialias);
    }
    if (src == dst)
        for (int32_t r = r0; r < r1; ++r)
            std::memcpy(dst + size_t(r) * size_t(s.RowStride24) + size_t(x0) * 3,
                        scratch.data() + rowBytes * size_t(r - r0), rowBytes);
}

// Shifts each pixel by the drag times a weight that falls linearly from 1 at the drag's end point
// to 0 at the limits. Mode 0 takes the picture's borders as limits, the other modes a radius
// around the end point. With ex = 100, a width of 300 and a drag of 30 to the right, the pixel at
// x = 200 on the end point's row has weight 0.5 and is sampled at x = 185.
void TWarpEngine::WarpMoveSmear(int mode, const WarpDrag& drag, const uint8_t* src, uint8_t* dst, double scale)
{
    const double ex = drag.ex, ey = Row(drag.ey);
    const double dx = ex - drag.ax, dy = ey - Row(drag.ay);
    if (std::fabs(dx) < 1 && std::fabs(dy) < 1)
        return;
    const double W = s_.ImageWidth, H = s_.ImageHeight;
    double below, above, left, right;
    int32_t x0 = 0, x1 = s_.ImageWidth, r0 = 0, r1 = s_.ImageHeight;
    if (mode == 0) {
        below = std::fabs(ey), above = std::fabs(H - ey), left = std::fabs(ex), right = std::fabs(W - ex);
    } else {
        // The radius is the drag's length times the strength: a drag of 30 by 40 at scale 2
        // reaches 100 pixels. The negated test below also rejects NaN.
        const double rho = std::sqrt(dx * dx + dy * dy) * scale;
        if (!(rho > 0))
            return;
        below = above = left = right = rho;
        const int32_t c = Ceil(rho);
        // At a distance of c or more the weight is already 0, so leaving out the last column and
        // row of the half-open box loses nothing.
        x0 = int32_t(ex) - c, x1 = int32_t(ex) + c, r0 = int32_t(ey) - c, r1 = int32_t(ey) + c;
    }
    // A span is 0 when the drag ends exactly on a border; weight 0 then avoids the division.
    auto weight = [](double span, double distance) {
        return span > 0 ? std::max((span - distance) / span, 0.0) : 0.0;
    };
    Visit(x0, x1, r0, r1, src, dst, [&](double x, double r, double& sx, double& sy) {
        const double wy = r < ey ? weight(below, std::fabs(ey - r)) : weight(above, std::fabs(r - ey));
        const double wx = x < ex ? weight(left, std::fabs(ex - x)) : weight(right, std::fabs(x - ex));
        // The offset is subtracted because this is the source position: looking back against the
        // drag makes the picture move along with it.
        sx = x - dx * wx * wy;
        sy = r - dy * wx * wy;
        return true;
    });
}

// Displaces pixels along the drag by a product of two waves, one in x and one in the rows. Half a
// wave is as long as the drag, since R is L / pi. Type 1 instead fits one full wave to the
// picture's longer side, and types 2 and 3 keep only a few humps of the pattern.
void TWarpEngine::WarpRipples(int type, const WarpDrag& drag, double scale)
{
    const double ax = drag.ax, ay = Row(drag.ay);
    const double dx = drag.ex - ax, dy = Row(drag.ey) - ay;
    if (std::fabs(dx) < 1 && std::fabs(dy) < 1)
        return;
    const double L = std::sqrt(dx * dx + dy * dy);
    double R = L / kPi;
    // Half the drag's length, cut to whole rows, is added to the start row: a length of 101 moves
    // the centre by 50. This must come before type 1 replaces R, or the shift would no longer
    // follow the drag.
    const double cy = ay + std::trunc(R * kPi / 2);
    if (type == 1)
        R = std::max(s_.ImageWidth, s_.ImageHeight) / (2 * kPi);
    if (!(R > 0))
        return;
    // A mainly horizontal drag uses sines, which are 0 at the centre; others, including exact
    // diagonals, use cosines, which peak there. The box limits below depend on this choice.
    const bool across = std::fabs(dx) > std::fabs(dy);
    int32_t x0 = 0, x1 = s_.ImageWidth, r0 = 0, r1 = s_.ImageHeight;
    // The limits are multiples of R at which the chosen wave crosses zero, so the displacement
    // fades out at the box's edges and leaves no visible step. Changing sine or cosine in the
    // sampling function means changing these multiples too.
    if (type == 2 || type == 3) {
        double u, t, o;
        if (across)
            type == 2 ? (u = kPi, t = kPi, o = 0) : (u = kPi, t = 2 * kPi, o = kPi);
        else
            type == 2 ? (u = kPi / 2, t = 3 * kPi / 2, o = kPi / 2) : (u = 3 * kPi / 2, t = 3 * kPi / 2, o = kPi / 2);
        x0 = int32_t(ax) - Ceil(R * u), x1 = int32_t(ax) + Ceil(R * u);
        r0 = int32_t(cy) - Ceil(R * t), r1 = int32_t(cy) + Ceil(R * o);
    }
    Visit(x0, x1, r0, r1, s_.WorkBits, s_.DisplayBits, [&](double x, double r, double& sx, double& sy) {
        const double k = across ? std::sin((x - ax) / R) * std::sin((r - cy) / R)
                                : std::cos((x - ax) / R) * std::cos((r - cy) / R);
        sx = x - dx * scale * k;
        sy = r - dy * scale * k;
        return true;
    });
}

// Moves sample points along the line through the press point, by a share of their distance from
// it. A positive share samples nearer the centre and so enlarges; type 2 turns the sign and
// shrinks.
void TWarpEngine::WarpSplash(int type, const WarpDrag& drag, double scale)
{
    const double ax = drag.ax, ay = Row(drag.ay);
    const double dx = drag.ex - ax, dy = Row(drag.ey) - ay;
    if (std::fabs(dx) < 1 && std::fabs(dy) < 1)
        return;
    const double L = std::sqrt(dx * dx + dy * dy);
    const double R = type == 0 ? L / kPi : 2 * L / kPi;
    const double g = type == 2 ? -1.0 : 1.0;
    int32_t x0 = 0, x1 = s_.ImageWidth, r0 = 0, r1 = s_.ImageHeight;
    if (type != 0) {
        // R * pi / 2 equals the drag's length here, so the box just encloses the circle in which
        // the cosine falls from 1 to 0.
        const int32_t c = Ceil(R * kPi / 2);
        x0 = int32_t(ax) - c, x1 = int32_t(ax) + c, r0 = int32_t(ay) - c, r1 = int32_t(ay) + c;
    }
    Visit(x0, x1, r0, r1, s_.WorkBits, s_.DisplayBits, [&](double x, double r, double& sx, double& sy) {
        const double ux = x - ax, uy = r - ay;
        const double d = std::sqrt(ux * ux + uy * uy);
        double c;
        if (type == 0) {
            // R * pi is the drag's length L, so q grows from 1 at the centre to 2 at distance L.
            // It both weakens the wave and shortens it outwards: at d = L the value is cos(2 pi) /
            // 2 = 0.5.
            const double q = d / (R * kPi) + 1;
            c = std::cos(q * d / R) / q;
        } else {
            // Past L the cosine would turn negative, so the corners of the box are held still.
            c = d > L ? 0.0 : g * std::cos(d / R);
        }
        sx = x - ux * scale * c;
        sy = r - uy * scale * c;
        return true;
    });
}

// Turns pixels about the press point by an angle that changes linearly with distance. Type 0 has
// the full angle at the centre and none at the drag's length; type 1 turns the inner disc rigidly
// and fades out towards the farthest corner; other types fade from the centre to that corner. In
// type 0 with L = 100, a pixel 25 away turns by three quarters of the angle.
void TWarpEngine::WarpTwirl(int type, const WarpDrag& drag)
{
    PainterState& s = s_;
    const LineRecord line = PainterState::LineGeometry(drag.ax, drag.ay, drag.ex, drag.ey);
    if (!(line.Length > 0))
        return;
    // The larger horizontal and vertical distances to the picture's edges, giving the distance to
    // the farthest corner. With a width of 101 and ax = 10 the horizontal part is 90.
    const double farX = drag.ax <= s.ImageWidth / 2 ? s.ImageWidth - 1 - drag.ax : drag.ax;
    const double farY = drag.ay <= s.ImageHeight / 2 ? s.ImageHeight - 1 - drag.ay : drag.ay;
    const double D0 = std::sqrt(farX * farX + farY * farY);
    const double L = std::ceil(line.Length), D = std::ceil(D0), E = std::ceil(D0 - line.Length);
    const double alpha = line.Angle;
    double k, limit;
    int32_t x0 = 0, x1 = s.ImageWidth, r0 = 0, r1 = s.ImageHeight;
    switch (type) {
    case 0: {
        k = alpha / L, limit = L;
        const int32_t ax = drag.ax, ar = s.MaxY - drag.ay, h = int32_t(L);
        x0 = ax - h, x1 = ax + h, r0 = ar - h, r1 = ar + h;
        break;
    }
    case 1:
        // A drag to the farthest corner leaves no room outside it to turn.
        if (!(E > 0))
            return;
        k = alpha / E, limit = D;
        break;
    default:
        if (!(D > 0))
            return;
        k = alpha / D, limit = D;
        break;
    }
    Visit(x0, x1, r0, r1, s.WorkBits, s.DisplayBits, [&](double x, double r, double& sx, double& sy) {
        LineRecord point;
        // The rotation works in picture coordinates, so the row is flipped going in and the
        // rotated y flipped back coming out.
        point.X0 = drag.ax;
        point.Y0 = drag.ay;
        point.X1 = x;
        point.Y1 = s.MaxY - r;
        const double l = std::hypot(point.X1 - point.X0, point.Y1 - point.Y0);
        double t = limit - l;
        // Holding t at E makes k * t equal the full angle across the inner disc.
        if (type == 1 && l <= L)
            t = E;
        if (!(t > 0))
            return false;
        const LineRecord turned = PainterState::RotatePoint(point, k * t);
        sx = turned.RotX;
        sy = s.MaxY - turned.RotY;
        return true;
    });
}

// Writes pixels only; any padding at the end of a row is left alone.
void TWarpEngine::FillBackground()
{
    PainterState& s = s_;
    for (int32_t r = 0; r < s.ImageHeight; ++r) {
        uint8_t* p = s.DisplayBits + size_t(r) * size_t(s.RowStride24);
        for (int32_t x = 0; x < s.ImageWidth; ++x, p += 3) {
            p[0] = s.BackColor.Bgr[0];
            p[1] = s.BackColor.Bgr[1];
            p[2] = s.BackColor.Bgr[2];
        }
    }
}

// Corners run bottom left, bottom right, top right, top left, as the band table shows. Library
// errors are silenced and the status cleared first, so the result reflects only the calls made
// here; the caller's error mode is put back at the end.
bool TWarpEngine::WarpQuadrangle(IplImage* work, IplImage* display, const std::array<WarpPointXY, 4>& corners,
                                 const WarpSourceRect& source, int method, bool fullHouse)
{
    PainterState& s = s_;
    const int oldMode = iplSetErrMode(IPL_ErrModeSilent);
    iplSetErrStatus(IPL_StsOk);
    if (BackFill)
        FillBackground();
    // A drawn rectangle's corners are pixel centres on both sides, so its
    // region holds one more column and row than its extent: a warp onto the
    // rectangle itself then changes nothing.
    IplROIPtr roi;
    if (source.inUse) {
        // The ROI starts at the rectangle's bottom edge counted from the bottom: with MaxY = 99
        // and a bottom y of 79 it begins at row 20.
        roi = iplCreateROI(0, source.x, s.MaxY - source.y, source.width + 1, source.height + 1);
        work->roi = roi.get();
    }
    auto point = [&s](double x, double y, double (&q)[2]) {
        q[0] = x;
        q[1] = s.ImageHeight - 1 - y;
    };
    const int interpolate = Antialias ? IPL_INTER_CUBIC | IPL_SMOOTH_EDGE : IPL_INTER_NN;
    auto warp = [&](const WarpPointXY* p[4]) {
        double q[4][2];
        for (int k = 0; k < 4; ++k)
            point(p[k]->x, p[k]->y, q[k]);
        if (method == 1)
            iplWarpBilinearQ(work, display, q, IPL_R_TO_Q, interpolate);
        else
            iplWarpPerspectiveQ(work, display, q, IPL_R_TO_Q, interpolate);
    };
    const WarpPointXY* quad[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};
    warp(quad);
    if (fullHouse) {
        const WarpPointXY bl{0, s.MaxY}, br{s.MaxX, s.MaxY}, tr{s.MaxX, 0}, tl{0, 0};
        // Each band lists its corners in the same order as the main quadrangle, beginning at its
        // own lower left, so the source stays upright in it. All four receive the same source
        // area.
        const WarpPointXY* bands[4][4] = {{&bl, &br, &corners[1], &corners[0]},
                                          {&corners[1], &br, &tr, &corners[2]},
                                          {&corners[3], &corners[2], &tr, &tl},
                                          {&bl, &corners[0], &corners[3], &tl}};
        for (auto& band : bands)
            warp(band);
    }
    // The ROI belongs to a local owner, so it must be detached before returning or the work image
    // would keep a dangling pointer.
    work->roi = nullptr;
    const bool ok = iplGetErrStatus() >= 0;
    iplSetErrStatus(IPL_StsOk);
    iplSetErrMode(oldMode);
    return ok;
}

// Builds two float maps holding the source x and y for each target pixel, then lets the library
// resample through them. Early returns come before the display is touched, so a failed allocation
// leaves it as it was.
void TWarpEngine::RemapWarp(int type, const WarpDrag& drag, double scale, IplImage* work, IplImage* display)
{
    PainterState& s = s_;
    if (drag.ax == drag.ex && drag.ay == drag.ey)
        return;
    // The offsets and the wave periods are divided by the strength.
    if (!(scale != 0.0) || !std::isfinite(scale))
        return;
    const LineRecord line = PainterState::LineGeometry(drag.ax, drag.ay, drag.ex, drag.ey);
    // At least 1, so the random calls below are never given a modulus of 0.
    const int32_t n = int32_t(std::floor(line.Length)) + 1;
    float fx = float(drag.ex - drag.ax), fy = float(drag.ey - drag.ay);
    const float afx = std::fabs(fx), afy = std::fabs(fy);
    // A missing width or height becomes 1 because the wave cases divide by these values. The
    // untouched afx and afy still tell the motion case that the drag was flat.
    if (afx < 0.01f)
        fx = 1.0f;
    if (afy < 0.01f)
        fy = 1.0f;
    const float S = float(scale);
    fx /= S;
    fy /= S;
    const int W = s.ImageWidth, H = s.ImageHeight;
    IplImagePtr xMap = iplCreateImageHeader(1, 0, IPL_DEPTH_32F, "GRAY", "GRAY", IPL_DATA_ORDER_PIXEL,
                                            IPL_ORIGIN_BL, IPL_ALIGN_4BYTES, W, H);
    IplImagePtr yMap = iplCreateImageHeader(1, 0, IPL_DEPTH_32F, "GRAY", "GRAY", IPL_DATA_ORDER_PIXEL,
                                            IPL_ORIGIN_BL, IPL_ALIGN_4BYTES, W, H);
    if (!xMap || !yMap)
        return;
    iplAllocateImageFP(xMap.get(), 0, 0.0f);
    iplAllocateImageFP(yMap.get(), 0, 0.0f);
    if (!xMap->imageData || !yMap->imageData)
        return;
    for (int i = 0; i < H; ++i) {
        // The maps' rows are counted from the top; memory rows from the bottom.
        const int row = H - 1 - i;
        auto* mx = reinterpret_cast<float*>(xMap->imageData + size_t(row) * size_t(xMap->widthStep));
        auto* my = reinterpret_cast<float*>(yMap->imageData + size_t(row) * size_t(yMap->widthStep));
        for (int j = 0; j < W; ++j) {
            // Starting from the pixel's own position makes an unknown type reproduce the picture.
            float sx = float(j), sy = float(i);
            switch (type) {
            case 0:
                sx = float(j) + float(n - s.Random.Mod(2 * n)) / S;
                sy = float(i) + float(n - s.Random.Mod(2 * n)) / S;
                break;
            case 1: {
                // One random distance serves both axes, so the offsets keep the drag's
                // proportions: for a drag of 60 by 20, a vertical offset of 5 goes with a
                // horizontal one of 15.
                const float o = float(s.Random.Mod(n)) / S;
                // A drag without height blurs along the rows only.
                const float along = afy < 0.01f ? o : o * afx / afy;
                sx = fx >= 0 ? float(j) - along : float(j) + along;
                sy = afy < 0.01f ? float(i) : fy >= 0 ? float(i) + o : float(i) - o;
                break;
            }
            // The drag's width sets the period and its height the swing. A drag of 60 by 20 at
            // scale 2 gives sin(j / 30) * 10, a wave about 188 pixels long.
            case 2: sy = float(i) + std::sin(float(j) / fx) * fy; break;
            case 3: sx = float(j) + std::sin(float(i) / fy) * fx; break;
            default: break;
            }
            mx[j] = sx;
            my[j] = float(H - 1) - sy;
        }
    }
    if (BackFill)
        FillBackground();
    // Sampling is bilinear whatever Antialias says.
    iplRemap(work, xMap.get(), yMap.get(), display, IPL_INTER_LINEAR);
}

// Corner k itself always lands on (x, y); the constraint decides only which others follow. For k =
// 0 the horizontal partner is 1, the vertical 3 and the opposite 2. An invalid k changes nothing,
// and positions are not clipped to the picture.
void MoveQuadCorner(std::array<WarpPointXY, 4>& c, int k, int32_t x, int32_t y, int constraint)
{
    if (k < 0 || k > 3)
        return;
    // The movement must be measured before the corner is overwritten on the next line.
    const int32_t dx = x - c[size_t(k)].x, dy = y - c[size_t(k)].y;
    c[size_t(k)] = {x, y};
    WarpPointXY& across = c[size_t(k ^ 1)];      // 0-1, 2-3
    WarpPointXY& vertical = c[size_t(3 - k)];    // 0-3, 1-2
    WarpPointXY& opposite = c[size_t((k + 2) % 4)];
    switch (constraint) {
    // Taking y outright, rather than adding dy, also levels the edge between the two corners.
    case 2: across = {across.x + dx, y}; break;
    case 3: vertical = {x, vertical.y + dy}; break;
    // Taking x outright makes the edge to the vertical partner upright.
    case 4: across = {across.x - dx, y}; break;
    // The partner moves the opposite way, so pulling a corner outwards by 5 widens the edge by 10.
    case 5: vertical = {x, vertical.y - dy}; break;
    case 6: opposite = {opposite.x - dx, opposite.y - dy}; break;
    case 7:
        for (int i = 0; i < 4; ++i)
            if (i != k)
                c[size_t(i)] = {c[size_t(i)].x + dx, c[size_t(i)].y + dy};
        break;
    default: break;
    }
}
