// Text: the picture rewritten as text. A phrase is typed letter after
// letter, over and over, into a grid of cells over the picture, on a
// background or over the original. Dark places get several letters typed
// on top of each other; or every letter is typed once in a brightened
// colour of the original under it.
//
// The phrase is kept one byte per character in code page 1252 (Latin-1
// with the typographic signs in 0x80-0x9F), the text layer's encoding; the
// dialog converts to and from it.
#pragma once

#include "Background.h"
#include "GdiObjects.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int TEXT_MIN_LETTERS = 20, TEXT_MAX_LETTERS = 80;
constexpr int TEXT_PHRASE_SIZE = 256;
constexpr int TEXT_DEFAULT_PHRASES = 12;

// The default phrases, code page 1252; the first is the record's default.
const char* TextDefaultPhrase(int index);

struct CText {
    COLORREF m_crText = 0xFFFFFF;
    BackgroundParams m_Background;
    int32_t m_iLettersAcross = 50;
    int32_t m_iWizardChooses = 1;
    char m_szPhrase[TEXT_PHRASE_SIZE] = {};
    int32_t m_bColorsFromImage = 0;
    gdi::LOGFONT m_Font; // its height is set by the generator

    CText();
    // Letters across into 20..80; a phrase without a terminator is cut to
    // its first 8 characters, an empty one becomes the first default.
    bool GoodParams();
    void AutoChoose(SIZE size);
};

// The letter height for a drawing `drawingWidth` wide with `across`
// letters and anti-alias level A: 1.5 cell widths (1.33 at level 1), at
// least 1 pixel.
int TextLetterHeight(int drawingWidth, int across, int A);

bool ApplyTextFilter(const CText& params, XformContext& context);

template <>
struct XformUnit<44> {
    using Params = CText;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.size); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyTextFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"colour", SetMember<Params, &Params::m_crText>},
        {"across", SetMember<Params, &Params::m_iLettersAcross>},
        {"from-image", SetMember<Params, &Params::m_bColorsFromImage>},
        {"weight", SetMember<Params, &Params::m_Font, &gdi::LOGFONT::lfWeight>},
        {"italic", SetMember<Params, &Params::m_Font, &gdi::LOGFONT::lfItalic>},
        {"bg-color1", SetMember<Params, &Params::m_Background, &BackgroundParams::m_crColor1>},
        {"bg-color2", SetMember<Params, &Params::m_Background, &BackgroundParams::m_crColor2>},
        {"bg-geometry", SetMember<Params, &Params::m_Background, &BackgroundParams::m_iGeometry>},
        {"bg-original", SetMember<Params, &Params::m_Background, &BackgroundParams::m_bUseOriginal>},
    };
};
