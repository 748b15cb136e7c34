// The Warp page's warps: pushes, ripples, radial bulges and twirls sampled
// pixel by pixel from the work picture into the display, the quadrangle
// warp and the warps through displacement maps (run by the image-processing
// library). Every warp guards its divisors: a drag, strength or distance
// that would divide by zero changes nothing.
#pragma once

#include "Ipl.h"
#include "Pixelpainter.h"

#include <array>
#include <cstdint>

// The Warp page's kinds, in list order.
inline constexpr const char* kWarpNames[17] = {
    "Move",         "Smear",         "Smudge",     "Ripples",  "Long ripple", "Baloon",
    "Double baloon", "Splash",       "Blob",       "Blub",     "Inside twirl", "Outside twirl",
    "Full twirl",   "ROI warp",      "Explode",    "Motion",   "Waves"};
inline constexpr int kWarpRoi = 13;

// A kind's default strength and its factor (1 or 1/pi; 0 keeps the last).
struct WarpDefaults {
    int32_t strength;
    double factor;
};
WarpDefaults WarpKindDefaults(int kind);

// A drag in picture coordinates (x from the left, y from the top).
struct WarpDrag {
    int32_t ax = 0, ay = 0, ex = 0, ey = 0;
};

// The quadrangle warp's corners (picture coordinates) and the source
// rectangle {x, bottom y, width, height} that a drawn rectangle gives.
struct WarpPointXY {
    int32_t x = 0, y = 0;
};
struct WarpSourceRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool inUse = false;
};

class TWarpEngine {
public:
    explicit TWarpEngine(PainterState& state) : s_(state) {}

    bool Antialias = true; // bilinear samples (nearest otherwise)
    bool BackFill = true;  // the quadrangle and map warps start from the background colour

    // Push: mode 0 "Move", 1 "Smear", 2 "Smudge", from `src` into `dst`
    // (memory of the picture's layout; they may be the same).
    void WarpMoveSmear(int mode, const WarpDrag& drag, const uint8_t* src, uint8_t* dst, double scale);
    void WarpRipples(int type, const WarpDrag& drag, double scale);
    void WarpSplash(int type, const WarpDrag& drag, double scale);
    void WarpTwirl(int type, const WarpDrag& drag);
    // The work picture onto the quadrangle in the display ("Perspective"
    // method 0, "Bilinear" 1); with fullHouse the bands between it and the
    // picture's corners too. False when the library refused the quadrangle
    // (the display may then hold a part of the warp).
    bool WarpQuadrangle(IplImage* work, IplImage* display, const std::array<WarpPointXY, 4>& corners,
                        const WarpSourceRect& source, int method, bool fullHouse);
    // Map warps: 0 "Explode", 1 "Motion", 2 "Waves vertical", 3 "Waves horizontal".
    void RemapWarp(int type, const WarpDrag& drag, double scale, IplImage* work, IplImage* display);

    // Fills the display with the background colour.
    void FillBackground();

private:
    // (x, memory row) of a picture point.
    double Row(int32_t y) const { return double(s_.MaxY - y); }
    template <class Source>
    void Visit(int32_t x0, int32_t x1, int32_t r0, int32_t r1, const uint8_t* src, uint8_t* dst, Source source);

    PainterState& s_;
};

// Moves corner k (0..3) of a quadrangle to (x, y) and the others by the
// movement constraint: 1 free points, 2 the horizontal partner keeps the
// x length, 3 the vertical partner keeps the y length, 4 and 5 mirror them,
// 6 the opposite corner mirrors, 7 the whole quadrangle moves.
void MoveQuadCorner(std::array<WarpPointXY, 4>& corners, int k, int32_t x, int32_t y, int constraint);
