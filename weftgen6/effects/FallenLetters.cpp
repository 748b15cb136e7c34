/*
 * Throws single letters at random spots over a background until the wanted number has been drawn.
 * ApplyFallenLettersFilter works on a checked copy of the parameters, reads the force field under
 * each spot to accept it and perhaps to size the letter, sets the text colour, and leaves the
 * turning and placing to DrawFallenLetter. One font record is reused for all letters, with height
 * and escapement rewritten each time.
 */
#include "FallenLetters.h"

#include "Blocks.h"
#include "DC.h"
#include "DrawHelpers.h"
#include "ForceField.h"

#include <algorithm>
#include <cmath>
#include <cstring>

FallenLettersParams::FallenLettersParams() : m_Font(DefaultEffectFont())
{
}

bool FallenLettersParams::GoodParams()
{
    // The terminator must be in place before the text is used as a string, or strlen would run
    // past the array.
    if (!std::memchr(m_szText, '\0', sizeof m_szText))
        m_szText[sizeof m_szText - 1] = '\0';
    if (m_szText[0] == '\0')
        std::strcpy(m_szText, "A");
    m_iLetters = std::clamp(m_iLetters, int32_t(FALLEN_MIN_LETTERS), int32_t(FALLEN_MAX_LETTERS));
    m_iColouring = std::clamp(m_iColouring, int32_t(FALLEN_SINGLE_SOLID), int32_t(FALLEN_RANDOM));
    // std::clamp would let a NaN through, since every comparison with it is false.
    m_dLetterSize = std::isnan(m_dLetterSize) ? FALLEN_MIN_SIZE : std::clamp(m_dLetterSize, FALLEN_MIN_SIZE, FALLEN_MAX_SIZE);
    return true;
}

void FallenLettersParams::AutoChoose(CHsv& selection)
{
    m_Background.AutoChoose(1.0, 15, 0);
    // Depends on the background's choice just made: over the original itself, letters always take
    // the picture's colours.
    if (m_Background.m_bUseOriginal)
        m_iColouring = FALLEN_BASED_ON_IMAGE;
    else
        m_iColouring = RandomInt(0, 100) < 75 ? FALLEN_BASED_ON_IMAGE : RandomInt(0, 2);
    selection.SetInvert(RandomBool());
    do {
        m_bIntensity = RandomBool() ? 1 : 0;
        m_bSizeByImage = RandomBool() ? 1 : 0;
    } while (!m_bIntensity && !m_bSizeByImage);
    // Replaces the background's first colour with the complement of the letters', so it has to
    // follow the background's own choice.
    RandomColorAndComplement(m_crLetter, m_Background.m_crColor1);
    m_iLetters = RandomInt(625, 850);
    m_dLetterSize = RandomReal(2.5, 7.5);
    const int n = RandomInt(1, 10);
    // Clearing the whole array first leaves a terminator after the ten characters at most that
    // follow. Codes 65 to 122 also include the six signs between 'Z' and 'a'.
    std::memset(m_szText, 0, sizeof m_szText);
    for (int i = 0; i < n; ++i)
        m_szText[i] = char(RandomInt(65, 122));
}

void DrawFallenLetter(gdi::DC& dc, char letter, int x, int y, int angle, gdi::LOGFONT& font)
{
    // Escapement counts tenths of a degree.
    font.lfEscapement = angle * 10;
    const std::string_view text(&letter, 1);
    // Measured in the layer's own default font, whatever the context holds.
    const gdi::Font previous = dc.SelectObject(gdi::StockFont(gdi::SYSTEM_FONT));
    const int w = dc.GetTextExtent(text).cx;
    // With w = 10 the shift is 7 to the left at angle 0, none at 45 and 7 to the right at 180.
    const int dx = -gdi::TruncToInt(std::cos((angle + 45) * TWO_PI / 360) * w);
    gdi::Font own;
    if (own.CreateFontIndirect(gdi::ToLogFont(font))) {
        dc.SelectObject(own);
        dc.TextOut(x + dx, y, text);
    }
    // Runs whether or not the font could be made; without one the letter is skipped.
    dc.SelectObject(previous);
}

bool ApplyFallenLettersFilter(const FallenLettersParams& record, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    FallenLettersParams p = record;
    p.GoodParams();
    const int n = int(std::strlen(p.m_szText));
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const SIZE size{in.Width(), in.Height()};
    const int A = out.Width() / size.cx;
    context.Progress(0, 5, 100, "Background...");
    gdi::DC drawing(out.Dib());
    const gdi::DC original(in.Dib());
    DrawBackgroundOrImage(drawing, original, p.m_Background, context.abort);
    CHsv selection = context.selection;
    const ForceField field = CreateForceField(&in, &selection);
    if (!field)
        return false;
    SetStatusText(p.m_szText);
    gdi::LOGFONT font = p.m_Font;
    const COLORREF oldColour = drawing.SetTextColor(p.m_crLetter);
    const int oldMode = drawing.SetBkMode(gdi::TRANSPARENT);
    const double S = GetRealFromDiagonalPercent(p.m_dLetterSize, SIZE{out.Width(), out.Height()});
    for (int count = 0; count < p.m_iLetters;) {
        if (context.Stopped())
            break;
        const int x = RandomIntRange(0, size.cx - 1), y = RandomIntRange(0, size.cy - 1);
        const int v = int(GetForceFieldValue(field.get(), x, y, size));
        // Brighter spots pass more often: a tone of 127 about half the time, 253 or more always.
        // Tone 0 still passes when the draw is 0, so a black field slows the loop but does not
        // block it.
        if (p.m_bIntensity && v < RandomIntRange(0, 253))
            continue;
        if (p.m_bSizeByImage) {
            // Tone 127 gives S and 255 about twice S. A height of 0 would ask for the font's
            // default size, so it becomes 1.
            const int h = gdi::TruncToInt(S * v / 127);
            font.lfHeight = h == 0 ? 1 : h;
        } else {
            font.lfHeight = gdi::TruncToInt(S);
        }
        const int angle = RandomInt(0, 359);
        const char letter = n < 2 ? p.m_szText[0] : p.m_szText[RandomInt(0, n - 1)];
        if (p.m_iColouring == FALLEN_BASED_ON_IMAGE)
            drawing.SetTextColor(WobbleColor(OriginalPixel(in, x, y), 0.2));
        else if (p.m_iColouring == FALLEN_RANDOM)
            drawing.SetTextColor(RandomColor());
        DrawFallenLetter(drawing, letter, A * x, A * y, angle, font);
        ++count;
        context.Progress(20, 100, count * 100 / p.m_iLetters);
    }
    context.Progress(0, 100, 101, "");
    drawing.SetTextColor(oldColour);
    drawing.SetBkMode(oldMode);
    return !context.Stopped();
}
