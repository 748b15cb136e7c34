#include "Mgl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The ellipse inscribed in the inclusive box [l, r] x [t, b], reaching the
// outer edges of its border pixels: a pixel is drawn when its centre lies
// strictly inside. Worked in doubled coordinates so that boxes of even size
// centre between pixels: (2x - (l + r))^2 / A^2 + (2y - (t + b))^2 / B^2 < 1
// with A = r - l + 1 and B = b - t + 1. Every box thus touches all four of
// its sides, a one-pixel-wide box gives a line and a one-pixel box a pixel.
void FillInscribed(MGLDC& dc, std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    const std::int64_t y0 = std::max<std::int64_t>(t, 0), y1 = std::min<std::int64_t>(b, dc.height() - 1);
    const __int128 A = r - l + 1, B = b - t + 1;
    const std::int64_t cx2 = l + r, cy2 = t + b;
    for (std::int64_t y = y0; y <= y1; ++y) {
        const __int128 dy = 2 * y - cy2;
        // Largest h with h^2 * B^2 < A^2 * B^2 - dy^2 * A^2 =: room.
        const __int128 room = A * A * B * B - dy * dy * A * A;
        if (room <= 0)
            continue;
        std::int64_t h = std::int64_t(std::sqrt(double(room)) / double(B));
        while (__int128(h + 1) * (h + 1) * B * B < room)
            ++h;
        while (h > 0 && __int128(h) * h * B * B >= room)
            --h;
        // Pixels x with |2x - cx2| <= h.
        const std::int64_t xa = (cx2 - h + 1) >> 1; // ceil((cx2 - h) / 2)
        const std::int64_t xb = (cx2 + h) >> 1;     // floor((cx2 + h) / 2)
        if (xa > xb || xb < 0 || xa >= dc.width())
            continue;
        dc.span(int(std::max<std::int64_t>(xa, 0)), int(std::min<std::int64_t>(xb, dc.width() - 1)), int(y));
    }
}

} // namespace

void MGL_fillEllipseCoord(int x, int y, int rx, int ry)
{
    MGLDC* dc = MGL_getCurrentDC();
    if (!dc)
        return;
    const std::int64_t ax = std::llabs(rx), ay = std::llabs(ry);
    FillInscribed(*dc, x - ax, y - ay, x + ax, y + ay);
}

rect_t MGL_defRect(int left, int top, int right, int bottom) { return rect_t{left, top, right, bottom}; }

void MGL_fillEllipse(rect_t r)
{
    if (MGLDC* dc = MGL_getCurrentDC())
        FillInscribed(*dc, r.left, r.top, r.right, r.bottom);
}

void MGL_fillRectCoord(int left, int top, int right, int bottom)
{
    MGLDC* dc = MGL_getCurrentDC();
    if (!dc)
        return;
    if (top > bottom)
        std::swap(top, bottom);
    for (int y = std::max(top, 0), last = std::min(bottom, dc->height() - 1); y <= last; ++y)
        dc->span(left, right, y);
}
