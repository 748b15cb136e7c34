/*
 * Writes overlay shapes and pictures straight into a frame's pixel bytes. Every drawing call first
 * turns away frames it can't address, then cuts its box to the frame, so the inner loops need no
 * bounds checks. Path shapes take two steps: Qt rasterises the path once into a coverage table,
 * which can then be laid into frames in one of three modes. Rings and discs share a single
 * distance test. Nothing is kept between calls.
 */
#include "OverlayPaint.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdint>

namespace flickwell::paint {

namespace {

// The members stand in the byte order of a frame's pixel, so they go to p[0], p[1] and p[2].
struct Bgr {
    uint8_t b, g, r;
};

Bgr BgrOf(uint32_t colorRef)
{
    // 0x00FF8000 gives b = 255, g = 128, r = 0; the casts drop the higher bits.
    return Bgr{uint8_t(colorRef >> 16), uint8_t(colorRef >> 8), uint8_t(colorRef)};
}

// Callers step by bits / 8 bytes and write three per pixel; at 8 bits those writes would spill
// into the neighbouring pixels.
bool Drawable(const dib::FrameView& f)
{
    return !f.Empty() && (f.bits == 24 || f.bits == 32);
}

// The span of a box at `at` with `size` that lies inside [0, limit).
struct Span {
    int from, to; // in box coordinates, `to` exclusive
};
Span Clip(int at, int size, int limit)
{
    // With size 10 and limit 100, at = -3 gives 3..10 and at = 95 gives 0..5. A box wholly outside
    // gets `to` at or below `from`, so the callers' loops don't run.
    return Span{std::max(0, -at), std::min(size, limit - at)};
}

} // namespace

Mask MaskOf(const QPainterPath& path, int width, int height)
{
    Mask m;
    // An empty mask comes back for these sizes, and FillMask draws nothing for it.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return m;
    QImage image(width, height, QImage::Format_Grayscale8);
    // A new QImage holds uninitialised memory, and pixels outside the path must read as 0.
    image.fill(0);
    {
        // The painter lives in a block of its own so that it has finished before the pixels are
        // read.
        QPainter p(&image);
        // Without smoothing a pixel is either white or untouched, and without a pen no outline
        // widens the shape.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(path);
    }
    m.width = width;
    m.height = height;
    m.cover.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        // QImage pads its rows to four bytes while `cover` is packed, so each row is fetched on
        // its own.
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < width; ++x)
            m.cover[size_t(y) * size_t(width) + size_t(x)] = row[x] >= 128 ? 1 : 0;
    }
    return m;
}

void FillMask(const dib::FrameView& frame, int x, int y, const Mask& mask, uint32_t color, MaskMode mode)
{
    if (!Drawable(frame) || mask.Empty())
        return;
    const Bgr c = BgrOf(color);
    const int bpp = frame.bits / 8;
    // The spans count in mask coordinates; adding x or y gives the frame position.
    const Span sx = Clip(x, mask.width, frame.width), sy = Clip(y, mask.height, frame.height);
    for (int my = sy.from; my < sy.to; ++my) {
        const uint8_t* cover = mask.cover.data() + size_t(my) * size_t(mask.width);
        uint8_t* row = frame.Row(y + my);
        for (int mx = sx.from; mx < sx.to; ++mx) {
            if (!cover[mx])
                continue;
            uint8_t* p = row + size_t(x + mx) * size_t(bpp);
            switch (mode) {
            // A colour channel of 255 keeps the picture's value, and 0 blackens it.
            case MaskMode::And: p[0] &= c.b, p[1] &= c.g, p[2] &= c.r; break;
            case MaskMode::Half:
                // The sum is made in int, so it can't wrap, and halves round up: 100 and 201 give
                // 151.
                p[0] = uint8_t((p[0] + c.b + 1) / 2), p[1] = uint8_t((p[1] + c.g + 1) / 2),
                p[2] = uint8_t((p[2] + c.r + 1) / 2);
                break;
            case MaskMode::Opaque: p[0] = c.b, p[1] = c.g, p[2] = c.r; break;
            }
        }
    }
}

namespace {

// Pixels whose centre lies at a distance d from (cx, cy) with
// inner² <= d² < outer² (squares in quarter pixels, exact integers).
void FillAnnulus(const dib::FrameView& frame, int cx, int cy, int64_t inner2, int64_t outer2, int reach, uint32_t color)
{
    if (!Drawable(frame) || outer2 <= 0)
        return;
    const Bgr c = BgrOf(color);
    const int bpp = frame.bits / 8;
    // `reach` only limits the scan, so it must be no smaller than the outer radius in pixels.
    const int y0 = std::max(0, cy - reach), y1 = std::min(frame.height - 1, cy + reach);
    const int x0 = std::max(0, cx - reach), x1 = std::min(frame.width - 1, cx + reach);
    for (int y = y0; y <= y1; ++y) {
        uint8_t* row = frame.Row(y);
        const int64_t dy = y - cy;
        for (int x = x0; x <= x1; ++x) {
            const int64_t dx = x - cx;
            // Four times the squared pixel distance is the squared distance in half pixels, the
            // unit the callers square their limits in.
            const int64_t d2 = (dx * dx + dy * dy) * 4;
            if (d2 < inner2 || d2 >= outer2)
                continue;
            uint8_t* p = row + size_t(x) * size_t(bpp);
            p[0] = c.b, p[1] = c.g, p[2] = c.r;
        }
    }
}

} // namespace

void DrawRing(const dib::FrameView& frame, int cx, int cy, int radius, int width, uint32_t color)
{
    if (radius < 0 || width <= 0)
        return;
    // In half pixels: the pen reaches width/2 inside and outside the circle.
    const int64_t in = std::max<int64_t>(0, int64_t(radius) * 2 - width);
    // Radius 10 and width 3 give 17 and 23, so along an axis the pixels 9, 10 and 11 are set. The
    // inner limit stops at 0 because squaring a negative one would open a hole in a small, thick
    // ring.
    const int64_t out = int64_t(radius) * 2 + width;
    FillAnnulus(frame, cx, cy, in * in, out * out, radius + width, color);
}

void DrawDisc(const dib::FrameView& frame, int cx, int cy, int radius, uint32_t color)
{
    if (radius < 0)
        return;
    // The limit lies half a pixel beyond the radius: radius 0 still sets the centre pixel.
    const int64_t out = int64_t(radius) * 2 + 1;
    FillAnnulus(frame, cx, cy, 0, out * out, radius + 1, color);
}

void FillRect(const dib::FrameView& frame, int left, int top, int right, int bottom, uint32_t color)
{
    if (!Drawable(frame))
        return;
    // A rectangle that is reversed or off the frame ends with no rows or no columns to fill.
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, frame.width), bottom = std::min(bottom, frame.height);
    const Bgr c = BgrOf(color);
    const int bpp = frame.bits / 8;
    for (int y = top; y < bottom; ++y) {
        uint8_t* p = frame.Row(y) + size_t(left) * size_t(bpp);
        for (int x = left; x < right; ++x, p += bpp)
            p[0] = c.b, p[1] = c.g, p[2] = c.r;
    }
}

void BlendPremultiplied(const dib::FrameView& frame, int x, int y, const uint8_t* pixels, int width, int height,
                        ptrdiff_t stride)
{
    if (!Drawable(frame) || !pixels)
        return;
    const int bpp = frame.bits / 8;
    const Span sx = Clip(x, width, frame.width), sy = Clip(y, height, frame.height);
    for (int py = sy.from; py < sy.to; ++py) {
        const uint8_t* src = pixels + stride * py;
        uint8_t* row = frame.Row(y + py);
        for (int px = sx.from; px < sx.to; ++px) {
            const uint8_t* s = src + size_t(px) * 4;
            // Fully transparent pixels are skipped whatever their colour bytes hold.
            if (s[3] == 0)
                continue;
            uint8_t* p = row + size_t(x + px) * size_t(bpp);
            const unsigned inv = 255u - s[3];
            // Colour 100 at alpha 128 over 200 gives 100 + 100 = 200. The minimum catches sources
            // whose colour exceeds their alpha, which would otherwise wrap.
            for (int k = 0; k < 3; ++k)
                p[k] = uint8_t(std::min(255u, s[k] + (p[k] * inv + 127) / 255));
        }
    }
}

void CopyPicture(const dib::FrameView& frame, int x, int y, const dib::Dib& picture, bool useTransparent,
                 uint32_t transparent)
{
    if (!Drawable(frame) || picture.Empty() || picture.Bits() != 24)
        return;
    const Bgr t = BgrOf(transparent);
    const int bpp = frame.bits / 8;
    const Span sx = Clip(x, picture.Width(), frame.width), sy = Clip(y, picture.Height(), frame.height);
    for (int py = sy.from; py < sy.to; ++py) {
        const uint8_t* src = picture.ViewRow(py);
        uint8_t* row = frame.Row(y + py);
        for (int px = sx.from; px < sx.to; ++px) {
            const uint8_t* s = src + size_t(px) * 3;
            // Only an exact match on all three channels is left out; a near shade is copied.
            if (useTransparent && s[0] == t.b && s[1] == t.g && s[2] == t.r)
                continue;
            uint8_t* p = row + size_t(x + px) * size_t(bpp);
            p[0] = s[0], p[1] = s[1], p[2] = s[2];
        }
    }
}

void UnderlayPicture(const dib::FrameView& frame, int x, int y, const dib::Dib& picture)
{
    if (!Drawable(frame) || picture.Empty() || picture.Bits() != 24)
        return;
    const int bpp = frame.bits / 8;
    const Span sx = Clip(x, picture.Width(), frame.width), sy = Clip(y, picture.Height(), frame.height);
    for (int py = sy.from; py < sy.to; ++py) {
        const uint8_t* src = picture.ViewRow(py);
        uint8_t* row = frame.Row(y + py);
        for (int px = sx.from; px < sx.to; ++px) {
            const uint8_t* s = src + size_t(px) * 3;
            uint8_t* p = row + size_t(x + px) * size_t(bpp);
            // A picture value of 128 changes nothing; 200 lifts 100 to 172, and 40 takes 50 down
            // to 0. Clamping happens in int, before the cast could wrap.
            for (int k = 0; k < 3; ++k)
                p[k] = uint8_t(std::clamp(int(p[k]) + int(s[k]) - 128, 0, 255));
        }
    }
}

} // namespace flickwell::paint
