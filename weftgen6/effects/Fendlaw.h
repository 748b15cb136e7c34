// Fendlaw: the picture as flat rectangles in five colours after the manner
// of De Stijl. A square grid's cells take a palette colour by the value and
// hue of the original at their centres; equal neighbours join in pairs,
// across and down in a random order; the rectangles may get dark borders.
#pragma once

#include "DC.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int FENDLAW_MIN_TILES = 4 * 2;
constexpr int FENDLAW_MAX_TILES = 100;
constexpr int FENDLAW_COLOURS = 5;
// The wizard keeps to the default tile count on pictures below this side.
constexpr int FENDLAW_SMALL_SIDE = 350;

// Dark cells, light cells, hue below 120, 120 to below 240, 240 and above.
inline constexpr COLORREF kFendlawPalette[FENDLAW_COLOURS] = {0x505050, 0xFFFFFF, 0x0000FF, 0x00FFFF, 0xFF0000};

struct FendlawParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_bBordered = 1;
    COLORREF m_crPalette[FENDLAW_COLOURS] = {kFendlawPalette[0], kFendlawPalette[1], kFendlawPalette[2],
                                             kFendlawPalette[3], kFendlawPalette[4]};
    COLORREF m_crBorder = 0x000000;
    int32_t m_iTiles = (FENDLAW_MIN_TILES + FENDLAW_MAX_TILES) / 2;

    // Keeps the tile count in the grid's range (the dialog's slider range).
    bool GoodParams();
    void AutoChoose(SIZE original);
};

// A cell of the grid: its rectangle in the drawing, colour, whether a
// neighbour joined it or it joined one this pass, and whether it is painted.
struct FendlawCell {
    gdi::RECT rect{0, 0, 20, 20};
    COLORREF colour = 0;
    uint8_t merged = 0;
    uint8_t visible = 1;
};

COLORREF ClassifyFendlawColor(const FendlawParams& params, COLORREF colour);
// Joins equal neighbours in pairs along rows (across) or columns (down) of
// `cells` (rows × columns, row-major); progress from start to end by row.
// False when stopped.
bool MergeCellsAcross(FendlawCell* cells, int columns, int rows, int start, int end, const XformContext& context);
bool MergeCellsDown(FendlawCell* cells, int columns, int rows, int start, int end, const XformContext& context);

// Draws into the context's drawing; false when the pictures are missing or
// the user stopped. Worker thread. One random number: the merge order.
bool ApplyFendlawFilter(const FendlawParams& params, XformContext& context);

template <int I>
bool SetFendlawPalette(FendlawParams& p, const char* text)
{
    return ParseFieldValue(text, p.m_crPalette[I]);
}

template <>
struct XformUnit<26> {
    using Params = FendlawParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.size); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyFendlawFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"tiles", SetMember<Params, &Params::m_iTiles>},
        {"bordered", SetMember<Params, &Params::m_bBordered>},
        {"border", SetMember<Params, &Params::m_crBorder>},
        {"dark", SetFendlawPalette<0>},
        {"light", SetFendlawPalette<1>},
        {"hue1", SetFendlawPalette<2>},
        {"hue2", SetFendlawPalette<3>},
        {"hue3", SetFendlawPalette<4>},
    };
};
