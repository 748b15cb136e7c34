// Dice: the picture built from dice laid on a square grid over a background.
// A die lies where the force field reaches the threshold of the area to
// cover, and shows more dots (one to six) where the field is stronger.
#pragma once

#include "Background.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int DICE_MIN = 5; // the dialog's range of both numbers
constexpr int DICE_MAX = 100;

struct DiceParams {
    int32_t m_iWizardChooses = 1;
    uint32_t m_uDiceAcross = 52;
    uint32_t m_uAreaCovered = 52; // percent of the picture that gets dice
    BackgroundParams m_Background;
    COLORREF m_crDot = 0x000000;
    COLORREF m_crDice = 0xFFFFFF;

    // Both numbers into the dialog's range: the grid refuses a damaged
    // count with an error in the log.
    bool GoodParams();
    void AutoChoose();
};

// Dot size factor and offset from a face's centre, in fractions of its side.
constexpr double kDiceDotSize = (1 - 6 * 0.02) / 6;
constexpr double kDiceDotOffset = 2 * kDiceDotSize + 0.02;

// One die in the face (left, top, right, bottom) of drawing pixels with n
// dots (1 to 6); the context keeps its pen.
void DrawDie(gdi::DC& dc, const gdi::RECT& face, COLORREF faceColour, COLORREF dotColour, int n);

// Draws into the context's drawing; false when the pictures are missing,
// the force field cannot be made, the field leaves no range above the
// threshold (the idea then ends as stopped) or the user stopped. Draws no
// random numbers. Worker thread.
bool ApplyDiceFilter(const DiceParams& params, XformContext& context);

template <>
struct XformUnit<9> {
    using Params = DiceParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyDiceFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"across", SetMember<Params, &Params::m_uDiceAcross>},
        {"area", SetMember<Params, &Params::m_uAreaCovered>},
        {"dot", SetMember<Params, &Params::m_crDot>},
        {"dice", SetMember<Params, &Params::m_crDice>},
        {"use-image", SetMember<Params, &Params::m_Background, &BackgroundParams::m_bUseOriginal>},
        {"bg-color1", SetMember<Params, &Params::m_Background, &BackgroundParams::m_crColor1>},
        {"bg-color2", SetMember<Params, &Params::m_Background, &BackgroundParams::m_crColor2>},
        {"bg-geometry", SetMember<Params, &Params::m_Background, &BackgroundParams::m_iGeometry>},
    };
};
