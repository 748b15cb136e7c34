// Easelwin's drawing-context library: contexts over 8-bit (colour index) and
// 24-bit (bytes B, G, R) pixel memory in the DIB layout, a current context
// per thread, a current colour per context, pixels, filled ellipses and
// rectangles, and the line engine that hands every point of a segment to a
// plot function.
//
// Coordinates are memory rows: y = 0 is the first row in memory (the bottom
// row of a bottom-up DIB), x = 0 the first column. Every drawing call clips
// to the current context; with no current context it does nothing. The line
// engine itself does not clip: its plot function sees every point, inside or
// outside, and draws through the clipped calls.
//
// Rectangles and ellipse boxes are inclusive on all four sides, and their two
// corners may come in any order.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

// 16.16 fixed point, wide enough for any picture coordinate.
using fixed_t = std::int64_t;
constexpr fixed_t MGL_TOFIX(int v) { return fixed_t(v) * 65536; }

struct pixel_format_t {
    unsigned redMask = 0, greenMask = 0, blueMask = 0, rsvdMask = 0;
    int redPos = 0, redAdjust = 0;
    int greenPos = 0, greenAdjust = 0;
    int bluePos = 0, blueAdjust = 0;
    int rsvdPos = 0, rsvdAdjust = 0;
};

// The only 24-bit format: red at bit 16, green at 8, blue at 0 (bytes B, G, R).
constexpr pixel_format_t MGL_PF_BGR24{255, 255, 255, 0, 16, 0, 8, 0, 0, 0, 0, 0};

struct rect_t {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class MGLDC;
using MGLDCPtr = std::unique_ptr<MGLDC>;

// A drawing context over memory it does not own. Destroying the current
// context leaves no context current.
class MGLDC {
public:
    MGLDC(int width, int height, int bits, int bytesPerLine, std::uint8_t* surface);
    ~MGLDC();
    MGLDC(const MGLDC&) = delete;
    MGLDC& operator=(const MGLDC&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int bits() const { return bits_; }
    int bytesPerLine() const { return stride_; }
    std::uint8_t* surface() const { return surface_; }
    // The colour as packed: 8 bits the index, 24 bits red << 16 | green << 8 | blue.
    std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t c) { color_ = c; }

    // Writes one pixel in the current colour when (x, y) lies inside.
    void plot(int x, int y)
    {
        if (unsigned(x) >= unsigned(width_) || unsigned(y) >= unsigned(height_))
            return;
        std::uint8_t* p = surface_ + std::ptrdiff_t(y) * stride_;
        if (bits_ == 8) {
            p[x] = std::uint8_t(color_);
        } else {
            p += std::ptrdiff_t(x) * 3;
            p[0] = std::uint8_t(color_);
            p[1] = std::uint8_t(color_ >> 8);
            p[2] = std::uint8_t(color_ >> 16);
        }
    }
    // Fills columns x0..x1 (inclusive) of row y, clipped.
    void span(int x0, int x1, int y);

private:
    int width_, height_, bits_, stride_;
    std::uint8_t* surface_;
    std::uint32_t color_ = 0;
};

// --- Start-up (nothing to do on this platform; kept for the callers' form) ---
int MGL_registerDriver(const char* name, void* driverAddr); // >= 0
void* PACKED8_getDriverAddr();
void* PACKED24_getDriverAddr();
bool MGL_initWindowed(const char* mglPath); // true

// --- Contexts -----------------------------------------------------------------
// A context drawing straight into `surface`: width x height pixels, bits 8 or
// 24, bytesPerLine at least width * bytes per pixel. For 24 bits the format
// must be null or MGL_PF_BGR24. Null on anything else. hbm is not used.
MGLDCPtr MGL_createCustomDC(int width, int height, int bits, const pixel_format_t* pf,
                            int bytesPerLine, void* surface, void* hbm = nullptr);
void MGL_destroyDC(MGLDCPtr& dc);
// Makes dc current for this thread (null: none) and returns the previous one.
MGLDC* MGL_makeCurrentDC(MGLDC* dc);
MGLDC* MGL_getCurrentDC();

// --- Colour of the current context ---------------------------------------------
// An index 0..255 (8-bit contexts; on a 24-bit one it is the blue byte).
void MGL_setColorCI(int index);
// Red, green, blue bytes (24-bit contexts; an 8-bit one keeps the blue byte).
void MGL_setColorRGB(int red, int green, int blue);

// --- Pixels ----------------------------------------------------------------------
void MGL_pixelCoord(int x, int y);
// Bracket a run of fast pixels; the fast pixel clips like the other.
void MGL_beginPixel();
void MGL_endPixel();
void MGL_pixelCoordFast(int x, int y);

// --- Filled shapes ---------------------------------------------------------------
// The ellipse inscribed in the box (inclusive corners in any order; even
// sizes centre between pixels). It reaches the outer edges of the box's
// border pixels: every pixel whose centre lies strictly inside is drawn, so
// the ellipse touches all four sides, a one-pixel-wide box gives a line and
// a one-pixel box one pixel.
rect_t MGL_defRect(int left, int top, int right, int bottom);
void MGL_fillEllipse(rect_t r);
// The ellipse of the box (x - rx, y - ry, x + rx, y + ry): radius 0 is one
// pixel, radius 1 the 3 x 3 block; a zero rx gives a vertical line.
void MGL_fillEllipseCoord(int x, int y, int rx, int ry);
// Every pixel of the box (inclusive).
void MGL_fillRectCoord(int left, int top, int right, int bottom);

// --- Line engine ------------------------------------------------------------------
// The integer points of a segment, one per step of the longer axis, each
// point once, both ends included, each next to the one before. The walk
// always starts at the left end (smaller x) whatever order the ends are given
// in; a vertical segment is walked from the first end to the second.
class MGLLineWalk {
public:
    MGLLineWalk(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2);
    int count() const { return count_; }
    int x() const { return x_; }
    int y() const { return y_; }
    void next()
    {
        err_ += minor_;
        if (2 * err_ >= major_) {
            err_ -= major_;
            if (xMajor_) y_ += sy_; else x_ += 1;
        }
        if (xMajor_) x_ += 1; else y_ += sy_;
    }

private:
    int x_, y_, sy_, count_;
    bool xMajor_;
    std::int64_t major_, minor_, err_;
};

// Calls plot(x, y) for every point of the segment (x1, y1) - (x2, y2), given in
// 16.16 fixed point (MGL_TOFIX), in the order described for MGLLineWalk.
template <class Plot>
void MGL_lineEngine(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2, Plot&& plot)
{
    MGLLineWalk walk(x1, y1, x2, y2);
    for (int i = 0; i < walk.count(); ++i) {
        plot(walk.x(), walk.y());
        if (i + 1 < walk.count())
            walk.next();
    }
}
