/*
 * Types a phrase over the picture cell by cell, pairing two grids with the same number of letters
 * across: one in original pixels, where the field and colours are read, and one in drawing pixels,
 * where the letters land. The parameters are first put in range on a private copy, because the
 * typing loop relies on a phrase that is not empty. The text settings of the drawing context are
 * saved before the loop and put back after it, also when the user stops.
 */
#include "TextEffect.h"

#include "Blocks.h"
#include "DC.h"
#include "DrawHelpers.h"
#include "ForceField.h"
#include "Grids.h"

#include <algorithm>
#include <cstring>

namespace {

// Short quotations, each 20 to 52 characters.
const char* const kPhrases[TEXT_DEFAULT_PHRASES] = {
    "All the world's a stage",
    "To be, or not to be: that is the question",
    "It was the best of times, it was the worst of times",
    "A thing of beauty is a joy for ever",
    "I wandered lonely as a cloud",
    "Hope is the thing with feathers",
    "Tyger Tyger, burning bright",
    "The quality of mercy is not strained",
    "Water, water, every where",
    "Shall I compare thee to a summer's day?",
    "Beauty is truth, truth beauty",
    "The woods are lovely, dark and deep",
};

// strncpy writes no terminator when the text fills its count, so the last byte relies on the zeros
// set beforehand. At most 255 characters survive.
void SetPhrase(char (&phrase)[TEXT_PHRASE_SIZE], const char* text)
{
    std::memset(phrase, 0, sizeof phrase);
    std::strncpy(phrase, text, sizeof phrase - 1);
}

} // namespace

const char* TextDefaultPhrase(int index)
{
    return kPhrases[std::clamp(index, 0, TEXT_DEFAULT_PHRASES - 1)];
}

CText::CText()
{
    SetPhrase(m_szPhrase, kPhrases[0]);
    m_Font = DefaultEffectFont();
}

bool CText::GoodParams()
{
    m_iLettersAcross = std::clamp(m_iLettersAcross, int32_t(TEXT_MIN_LETTERS), int32_t(TEXT_MAX_LETTERS));
    if (!std::memchr(m_szPhrase, '\0', sizeof m_szPhrase)) {
        // The eight bytes go through a separate buffer because SetPhrase clears its destination
        // before it reads the text.
        char first[9] = {};
        std::memcpy(first, m_szPhrase, 8);
        SetPhrase(m_szPhrase, first);
    }
    // This test comes last, so the phrase has at least one character afterwards whatever it held
    // before; ApplyTextFilter takes its letter index modulo that length.
    if (m_szPhrase[0] == '\0')
        SetPhrase(m_szPhrase, kPhrases[0]);
    return true;
}

void CText::AutoChoose(SIZE size)
{
    m_Background.AutoChoose(0.25, 10, 45);
    if (m_Background.m_bUseOriginal) {
        m_bColorsFromImage = 0;
        m_crText = RandomColor();
    } else {
        m_bColorsFromImage = RandomInt(0, 100) < 75 ? 1 : 0;
    }
    if (m_bColorsFromImage || m_Background.m_bUseOriginal) {
        m_crText = RandomColor();
    } else if (RandomBool()) {
        RandomColorAndComplement(m_crText, m_Background.m_crColor1);
        m_crText = ScaleColor(m_crText, 3.0);
        m_Background.m_crColor1 = ScaleColor(m_Background.m_crColor1, 0.5);
    } else {
        m_crText = 0x000000;
        m_Background.m_crColor1 = 0xFFFFFF;
    }
    m_iLettersAcross = size.cx < 450 ? RandomInt(20, 23) : RandomInt(20, 80);
    SetPhrase(m_szPhrase, kPhrases[RandomInt(0, TEXT_DEFAULT_PHRASES - 1)]);
}

int TextLetterHeight(int drawingWidth, int across, int A)
{
    // With 50 letters on a drawing 1000 wide a cell is 20 pixels, which gives height 30, or 26 at
    // level 1. The products are made in 64 bits so that a wide drawing cannot overflow them.
    const int64_t w = drawingWidth, n = std::max(across, 1);
    const int64_t h = A == 1 ? w * 4 / (n * 3) : w * 3 / (n * 2);
    // Height 0 would ask for the font's default size, not for tiny letters.
    return int(std::clamp<int64_t>(h, 1, 65536));
}

bool ApplyTextFilter(const CText& record, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    CText p = record;
    p.GoodParams();
    const int A = context.GetAntiAliasLevel();
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const SIZE size{in.Width(), in.Height()}, drawingSize{out.Width(), out.Height()};
    context.Progress(0, 5, 100, "Composing...");
    CHsv selection = context.selection;
    const ForceField field = CreateForceField(&in, &selection);
    if (!field)
        return false;
    context.Progress(0, 10, 100, "Looking for some ink...");
    gdi::DC drawing(out.Dib());
    const gdi::DC original(in.Dib());
    DrawBackgroundOrImage(drawing, original, p.m_Background, context.abort);
    SetStatusText("Compositing...");
    const CSquareGrid source(size, p.m_iLettersAcross), target(drawingSize, p.m_iLettersAcross);
    gdi::LOGFONT lf = p.m_Font;
    lf.lfHeight = TextLetterHeight(drawingSize.cx, p.m_iLettersAcross, A);
    gdi::Font font;
    if (!font.CreateFontIndirect(gdi::ToLogFont(lf)))
        return false;
    const gdi::Font oldFont = drawing.SelectObject(font);
    // Letters hang from their top edge, so raising them by half the height of an O centres them on
    // the cell.
    const int h = drawing.GetTextExtent("O").cy / 2;
    const COLORREF oldColour = drawing.SetTextColor(p.m_crText);
    // With an opaque background each letter's box would cover the letters typed under it.
    const int oldMode = drawing.SetBkMode(gdi::TRANSPARENT);
    const unsigned oldAlign = drawing.SetTextAlign(gdi::TA_TOP | gdi::TA_CENTER);
    const size_t n = std::strlen(p.m_szPhrase);
    size_t i = 0;
    // The grids are laid over pictures of different sizes, so the loop keeps to cells that exist
    // in both.
    const int rows = int(std::min(source.m_uDown, target.m_uDown));
    const int columns = int(std::min(source.m_uAcross, target.m_uAcross));
    for (int j = 0; j < rows; ++j) {
        for (int k = 0; k < columns; ++k) {
            const gdi::POINT at = source.GetCellCentre(k, j);
            gdi::POINT q = target.GetCellCentre(k, j);
            q.y -= h;
            const int v = int(GetForceFieldValue(field.get(), at.x, at.y, size));
            // A field value of 255 gives 1 letter, 128 gives 127 * 8 / 255 + 1 = 4, and 0 gives 9.
            // With colours from the image it stays at 1.
            int letters = 1;
            if (p.m_bColorsFromImage)
                drawing.SetTextColor(ScaleColor(OriginalPixel(in, at.x, at.y), 1.5));
            else
                letters = (255 - v) * 8 / 255 + 1;
            for (int l = 0; l < letters; ++l) {
                drawing.TextOut(q.x, q.y, std::string_view(&p.m_szPhrase[i], 1));
                // The phrase moves on with every letter typed, not with every cell, so a stack
                // holds successive letters of it.
                i = (i + 1) % n;
            }
        }
        context.Progress(10, 100, j * 100 / rows);
        if (context.Stopped())
            break;
    }
    drawing.SetTextColor(oldColour);
    drawing.SetBkMode(oldMode);
    drawing.SetTextAlign(oldAlign);
    SetStatusText("");
    drawing.SelectObject(oldFont);
    return !context.Stopped();
}
