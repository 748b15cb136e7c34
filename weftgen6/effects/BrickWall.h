// The brick wall that Ivy grows over and Peeling Plaster crumbles off: rows
// of bricks over mortar, every corner jittered as the wall is irregular,
// each brick's colour wobbled, some bricks speckled, and a bevel of light
// on the top and left edges and of shade on the bottom and right. A plain
// record inside the two effects' records; its dialog is the window
// library's (BrickWallDlg.h). Draw runs on the worker, AutoChoose on the
// window thread.
#pragma once

#include "Utils.h"
#include "XformContext.h"

#include <cstdint>

constexpr double BRICK_MIN_SIZE = 5.0;
constexpr double BRICK_MAX_SIZE = 20.0;
constexpr double BRICK_MIN_RANDOM_REGULARITY = 0.25;
constexpr double BRICK_MAX_RANDOM_REGULARITY = 0.95;

// The colours the random choice picks from; the first of each is the default.
extern const COLORREF kBrickColours[6];
extern const COLORREF kMortarColours[5];

struct BrickWallParams {
    double m_dBrickSize = 12.5; // percent of the original's diagonal
    COLORREF m_crBrick = 0x665E83;
    COLORREF m_crMortar = 0x878F8F;
    double m_dGeomRegularity = 0.75;  // 1: straight bricks in straight rows
    double m_dColorRegularity = 0.75; // 1: bricks of one colour

    // Brings the size into 5..20 and the regularities into 0..1 (a value
    // that is not a number takes the lower bound).
    void GoodParams();
    void AutoChoose();
    // The wall over the whole drawing of the context. False when a picture
    // is missing or the user stopped (the wall drawn so far stays).
    bool Draw(XformContext& context) const;
};

// The rows of a wall over an original of `size`: the brick length and the
// row step in original pixels, and the number of rows. A picture too small
// for the size still gets bricks of at least one pixel and rows of at least
// one pixel, so that no row step is 0.
struct BrickWallLayout {
    int length = 1;
    int rowStep = 1;
    int rows = 1;
};
BrickWallLayout BrickWallRows(double brickSize, SIZE size);
