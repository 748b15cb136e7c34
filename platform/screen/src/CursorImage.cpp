/*
 * Fetches the cursor picture from the X server and blends it into captured frames. GetCursorImage
 * keeps the colours premultiplied by alpha as the server sends them, and DrawCursor's blending
 * relies on that.
 */
#include "CursorImage.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <algorithm>
#include <memory>

namespace screen {

std::optional<CursorImage> GetCursorImage(const Connection& c)
{
    ::Display* d = c.Display();
    int eventBase = 0, errorBase = 0;
    if (c.Broken() || !XFixesQueryExtension(d, &eventBase, &errorBase))
        return std::nullopt;
    ErrorTrap trap(c);
    XFixesCursorImage* img = XFixesGetCursorImage(d);
    if (!img)
        return std::nullopt;
    // Frees the server's image on each return below.
    std::unique_ptr<XFixesCursorImage, int (*)(void*)> owned(img, XFree);
    CursorImage out;
    out.hotX = img->xhot;
    out.hotY = img->yhot;
    out.x = img->x;
    out.y = img->y;
    out.serial = img->cursor_serial;
    if (img->name)
        out.name = img->name;
    // Position, hot spot and serial are already filled in, so the caller still gets them with an
    // empty picture.
    if (img->width == 0 || img->height == 0 || !out.picture.Create(img->width, img->height, 32))
        return out; // an empty (hidden) cursor
    // Each pixel is a long holding premultiplied ARGB in its low 32 bits.
    for (int y = 0; y < img->height; ++y) {
        // The low byte goes first: 0x80402010 is stored as 10 20 40 80, that is blue, green, red,
        // alpha.
        uint8_t* row = out.picture.ViewRow(y);
        for (int x = 0; x < img->width; ++x, row += 4) {
            const unsigned long p = img->pixels[size_t(y) * img->width + x];
            row[0] = uint8_t(p);
            row[1] = uint8_t(p >> 8);
            row[2] = uint8_t(p >> 16);
            row[3] = uint8_t(p >> 24);
        }
    }
    return out;
}

void DrawCursor(dib::Dib& frame, const CursorImage& cursor, int x, int y)
{
    DrawCursor(dib::ViewOf(frame), cursor, x, y);
}

void DrawCursor(const dib::FrameView& frame, const CursorImage& cursor, int x, int y)
{
    // Other depths and an empty cursor leave the frame untouched.
    if ((frame.bits != 24 && frame.bits != 32) || cursor.picture.Empty())
        return;
    const int bpp = frame.bits / 8;
    // The hot spot lands on (x, y). With x = 2 and hotX = 5, left is -3 and the first three cursor
    // columns are skipped.
    const int left = x - cursor.hotX, top = y - cursor.hotY;
    for (int cy = 0; cy < cursor.picture.Height(); ++cy) {
        const int fy = top + cy;
        if (fy < 0 || fy >= frame.height)
            continue;
        const uint8_t* src = cursor.picture.ViewRow(cy);
        uint8_t* dst = frame.Row(fy);
        for (int cx = 0; cx < cursor.picture.Width(); ++cx) {
            const int fx = left + cx;
            if (fx < 0 || fx >= frame.width)
                continue;
            const uint8_t* s = src + size_t(cx) * 4;
            uint8_t* p = dst + size_t(fx) * bpp;
            // The source is already multiplied by its alpha, so only the frame's share is scaled;
            // 127 rounds the division. Alpha 128, source 64 over 200 gives 64 + (200 * 127 + 127)
            // / 255 = 164. The cap stops a colour brighter than its alpha from wrapping. A 32-bit
            // frame keeps its fourth byte.
            const unsigned inv = 255u - s[3];
            for (int k = 0; k < 3; ++k)
                p[k] = uint8_t(std::min(255u, s[k] + (p[k] * inv + 127) / 255));
        }
    }
}

} // namespace screen
