#include "ScreenFrame.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace screen {

namespace {

unsigned long PixelOf(::Display* d, int screen, uint32_t rgb)
{
    const Visual* v = DefaultVisual(d, screen);
    auto scale = [](uint32_t value8, unsigned long mask) {
        if (!mask)
            return 0ul;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        const unsigned long max = mask >> shift;
        return ((value8 * max + 127) / 255) << shift;
    };
    if (v->c_class != TrueColor && v->c_class != DirectColor)
        return rgb ? WhitePixel(d, screen) ^ BlackPixel(d, screen) : 0;
    return scale((rgb >> 16) & 0xFF, v->red_mask) | scale((rgb >> 8) & 0xFF, v->green_mask) |
           scale(rgb & 0xFF, v->blue_mask);
}

} // namespace

void DrawXorFrame(const Connection& c, const Rect& r, int thickness, uint32_t rgb)
{
    if (r.Width() <= 1 || r.Height() <= 1 || thickness <= 0)
        return;
    ::Display* d = c.Display();
    XGCValues values{};
    values.function = GXxor;
    values.foreground = PixelOf(d, c.ScreenNumber(), rgb);
    values.subwindow_mode = IncludeInferiors;
    values.line_width = 0;
    GC gc = XCreateGC(d, c.Root(), GCFunction | GCForeground | GCSubwindowMode | GCLineWidth, &values);
    if (!gc)
        return;
    for (int i = 0; i < thickness; ++i) {
        const int w = r.Width() - 2 * i, h = r.Height() - 2 * i;
        if (w <= 1 || h <= 1)
            break;
        XDrawRectangle(d, c.Root(), gc, r.left + i, r.top + i, unsigned(w - 1), unsigned(h - 1));
    }
    XFreeGC(d, gc);
    XFlush(d);
}

} // namespace screen
