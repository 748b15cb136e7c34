/*
 * Holds one current context per thread and sends the colour and pixel calls to it, each doing
 * nothing when there is none. A context is a view: it writes into memory that its maker must keep
 * alive, and its destructor takes it out of the current slot. The constructor checks nothing, so
 * span and plot rely on the size, depth and row length that MGL_createCustomDC let through.
 */
#include "Mgl.h"

#include <algorithm>
#include <cstring>

namespace {
// Per thread: a worker drawing into its own context never changes where the
// interface thread draws.
thread_local MGLDC* current = nullptr;
int driverTag8, driverTag24;
} // namespace

MGLDC::MGLDC(int width, int height, int bits, int bytesPerLine, std::uint8_t* surface)
    : width_(width), height_(height), bits_(bits), stride_(bytesPerLine), surface_(surface)
{
}

MGLDC::~MGLDC()
{
    // Only this thread's slot is cleared, so a context must not be current on another thread when
    // it is destroyed.
    if (current == this)
        current = nullptr;
}

void MGLDC::span(int x0, int x1, int y)
{
    // As unsigned, a negative y becomes a huge value, so one comparison rejects both sides.
    if (unsigned(y) >= unsigned(height_))
        return;
    if (x0 > x1)
        std::swap(x0, x1);
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_ - 1);
    // A run wholly outside ends up reversed: columns 8..9 at width 6 become 8..5, and the negative
    // length would turn into a huge memset size.
    if (x0 > x1)
        return;
    std::uint8_t* row = surface_ + std::ptrdiff_t(y) * stride_;
    if (bits_ == 8) {
        std::memset(row + x0, std::uint8_t(color_), std::size_t(x1 - x0 + 1));
        return;
    }
    const std::uint8_t b = std::uint8_t(color_), g = std::uint8_t(color_ >> 8), r = std::uint8_t(color_ >> 16);
    for (std::uint8_t* p = row + std::ptrdiff_t(x0) * 3; x0 <= x1; ++x0, p += 3) {
        p[0] = b;
        p[1] = g;
        p[2] = r;
    }
}

int MGL_registerDriver(const char* name, void* driverAddr) { return name && driverAddr ? 0 : -1; }
void* PACKED8_getDriverAddr() { return &driverTag8; }
void* PACKED24_getDriverAddr() { return &driverTag24; }
bool MGL_initWindowed(const char*) { return true; }

MGLDCPtr MGL_createCustomDC(int width, int height, int bits, const pixel_format_t* pf, int bytesPerLine,
                            void* surface, void*)
{
    if (width <= 0 || height <= 0 || !surface || (bits != 8 && bits != 24))
        return nullptr;
    // Widened to 64 bits so that width * 3 cannot overflow.
    if (std::int64_t(bytesPerLine) < std::int64_t(width) * (bits / 8))
        return nullptr;
    // The reserved fields are not compared, and an 8-bit context ignores pf altogether.
    if (bits == 24 && pf) {
        const pixel_format_t& f = *pf;
        const pixel_format_t& w = MGL_PF_BGR24;
        if (f.redMask != w.redMask || f.greenMask != w.greenMask || f.blueMask != w.blueMask ||
            f.redPos != w.redPos || f.greenPos != w.greenPos || f.bluePos != w.bluePos ||
            f.redAdjust != 0 || f.greenAdjust != 0 || f.blueAdjust != 0)
            return nullptr;
    }
    return std::make_unique<MGLDC>(width, height, bits, bytesPerLine, static_cast<std::uint8_t*>(surface));
}

void MGL_destroyDC(MGLDCPtr& dc) { dc.reset(); }

MGLDC* MGL_makeCurrentDC(MGLDC* dc)
{
    MGLDC* previous = current;
    current = dc;
    return previous;
}

MGLDC* MGL_getCurrentDC() { return current; }

void MGL_setColorCI(int index)
{
    // Wraps instead of failing: 256 gives 0 and -1 gives 255.
    if (current)
        current->setColor(std::uint32_t(index) & 255u);
}

void MGL_setColorRGB(int red, int green, int blue)
{
    if (current)
        current->setColor((std::uint32_t(red) & 255u) << 16 | (std::uint32_t(green) & 255u) << 8 |
                          (std::uint32_t(blue) & 255u));
}

void MGL_pixelCoord(int x, int y)
{
    if (current)
        current->plot(x, y);
}

void MGL_beginPixel() {}
void MGL_endPixel() {}

void MGL_pixelCoordFast(int x, int y)
{
    if (current)
        current->plot(x, y);
}
