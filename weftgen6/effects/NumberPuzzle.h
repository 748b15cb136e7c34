// Number Puzzle: the picture cut into square tiles and shuffled like a
// sliding-tile puzzle. Every tile of the original lands on another place of
// the drawing, optionally framed by a raised bevel and labelled with the
// number of the place it came from.
#pragma once

#include "DC.h"
#include "XformUnit.h"

#include <cstdint>
#include <optional>

constexpr int PUZZLE_MIN_TILES = 4, PUZZLE_MAX_TILES = 15;

struct NumberPuzzleParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_iTilesAcross = 9;
    double m_dScramblePower = 50.0; // exchanges as a percent of the tile count
    uint8_t m_bBorders = 1;
    uint8_t m_bNumbers = 1;
    COLORREF m_crTile = 0xC8C8C8; // the bevel's light edge; the dark edge is 0.666 of it
    COLORREF m_crNumber = 0x000000;

    // Tiles across into the dialog's 4 to 15, the scramble power into 0 to
    // 100 (a damaged value would make endless or undefined exchanges).
    bool GoodParams();
    void AutoChoose();
};

// Selects the tile number font (height a third of the cell's) and returns
// the font it replaced; none, with a line in the log, when it cannot be made.
std::optional<gdi::Font> CreateTileFont(gdi::DC& dc, unsigned cellHeight);
// "%d" of the number with its extent centred on the point.
void DrawTileNumber(gdi::DC& dc, gdi::POINT centre, int number);
void DrawTileBevel(gdi::DC& dc, const gdi::RECT& r, const NumberPuzzleParams& params, int A);

bool ApplyNumberPuzzleFilter(const NumberPuzzleParams& params, XformContext& context);

template <>
struct XformUnit<29> {
    using Params = NumberPuzzleParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyNumberPuzzleFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"tiles", SetMember<Params, &Params::m_iTilesAcross>},
        {"scramble", SetMember<Params, &Params::m_dScramblePower>},
        {"borders", SetMember<Params, &Params::m_bBorders>},
        {"numbers", SetMember<Params, &Params::m_bNumbers>},
        {"tile", SetMember<Params, &Params::m_crTile>},
        {"number", SetMember<Params, &Params::m_crNumber>},
    };
};
