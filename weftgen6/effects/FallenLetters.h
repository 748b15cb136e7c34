// Fallen Letters: hundreds of letters, picked at random from a short text,
// scattered over a background at random angles. Where the original is
// bright more letters land and, on request, they are larger; their colour
// is one solid colour, the picture's colour where they land, or random.
#pragma once

#include "Background.h"
#include "GdiObjects.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int FALLEN_MIN_LETTERS = 400, FALLEN_MAX_LETTERS = 850;
constexpr double FALLEN_MIN_SIZE = 2.5, FALLEN_MAX_SIZE = 15.0;
constexpr int FALLEN_TEXT_SIZE = 28; // at most 26 letters and the terminator
enum { FALLEN_SINGLE_SOLID = 0, FALLEN_BASED_ON_IMAGE = 1, FALLEN_RANDOM = 2 };

struct FallenLettersParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_bIntensity = 1;
    int32_t m_bSizeByImage = 0;
    COLORREF m_crLetter = 0xFFFFFF;
    BackgroundParams m_Background;
    int32_t m_iLetters = 625;
    int32_t m_iColouring = FALLEN_SINGLE_SOLID;
    double m_dLetterSize = (FALLEN_MIN_SIZE + FALLEN_MAX_SIZE) / 2; // percent of the drawing's diagonal
    gdi::LOGFONT m_Font; // height and escapement are set per letter
    char m_szText[FALLEN_TEXT_SIZE] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

    FallenLettersParams();
    // An empty text becomes "A", one without a terminator is cut; the
    // letters, size and colouring go into the dialog's ranges.
    bool GoodParams();
    void AutoChoose(CHsv& selection);
};

// One letter at (x, y) turned by `angle` degrees, with `font` (whose
// escapement it sets), moved left by its width measured in the layer's
// default font so that the letters turn about their middles.
void DrawFallenLetter(gdi::DC& dc, char letter, int x, int y, int angle, gdi::LOGFONT& font);

bool ApplyFallenLettersFilter(const FallenLettersParams& params, XformContext& context);

template <>
struct XformUnit<14> {
    using Params = FallenLettersParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyFallenLettersFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"intensity", SetMember<Params, &Params::m_bIntensity>},
        {"size-by-image", SetMember<Params, &Params::m_bSizeByImage>},
        {"colour", SetMember<Params, &Params::m_crLetter>},
        {"letters", SetMember<Params, &Params::m_iLetters>},
        {"colouring", SetMember<Params, &Params::m_iColouring>},
        {"size", SetMember<Params, &Params::m_dLetterSize>},
        {"weight", SetMember<Params, &Params::m_Font, &gdi::LOGFONT::lfWeight>},
        {"italic", SetMember<Params, &Params::m_Font, &gdi::LOGFONT::lfItalic>},
        {"bg-color1", SetMember<Params, &Params::m_Background, &BackgroundParams::m_crColor1>},
        {"bg-color2", SetMember<Params, &Params::m_Background, &BackgroundParams::m_crColor2>},
        {"bg-geometry", SetMember<Params, &Params::m_Background, &BackgroundParams::m_iGeometry>},
        {"bg-original", SetMember<Params, &Params::m_Background, &BackgroundParams::m_bUseOriginal>},
    };
};
