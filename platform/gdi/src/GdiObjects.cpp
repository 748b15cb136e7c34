/*
 * Builds the pen, brush and font values, and converts between the fixed-size LOGFONT record and
 * the LogFont that Font holds. Only CreateFontIndirect goes beyond plain values: it asks the text
 * drawer whether the font can be served.
 */
#include "GdiObjects.h"

#include "Text.h"

#include <algorithm>

namespace gdi {

Pen::Pen(int style, int width, COLORREF colour)
    : style_(style), width_(std::clamp(width, 0, kMaxWidth)), colour_(colour)
{
}

Brush Brush::Null()
{
    Brush b;
    b.style_ = BS_NULL;
    // A fixed colour keeps null brushes equal under the defaulted comparison.
    b.colour_ = 0;
    return b;
}

std::string FaceNameOf(const LOGFONT& font)
{
    // The search stops at the array's end, so a name filling all 32 bytes without a terminator is
    // still read within bounds.
    const char* end = std::find(std::begin(font.lfFaceName), std::end(font.lfFaceName), '\0');
    return std::string(font.lfFaceName, end);
}

void SetFaceName(LOGFONT& font, std::string_view face)
{
    // Clearing first supplies the terminator and leaves no old bytes behind a shorter name; `face`
    // must therefore not point into this same array.
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), '\0');
    face = face.substr(0, sizeof font.lfFaceName - 1);
    std::copy(face.begin(), face.end(), font.lfFaceName);
}

LogFont ToLogFont(const LOGFONT& font)
{
    LogFont out;
    out.height = font.lfHeight;
    out.width = font.lfWidth;
    out.escapement = font.lfEscapement;
    out.orientation = font.lfOrientation;
    out.weight = font.lfWeight;
    out.italic = font.lfItalic != 0;
    out.underline = font.lfUnderline != 0;
    out.strikeOut = font.lfStrikeOut != 0;
    out.charSet = font.lfCharSet;
    out.faceName = FaceNameOf(font);
    return out;
}

Font::Font()
{
    font_.height = 16;
    font_.weight = 700;
    font_.faceName = "System";
}

bool Font::CreateFontIndirect(const LogFont& description)
{
    // Checked before assigning, so a failure keeps the old font.
    if (!text::FaceFor(description))
        return false;
    font_ = description;
    return true;
}

Brush StockBrush(StockBrushId id)
{
    switch (id) {
    case WHITE_BRUSH: return Brush(0xFFFFFF);
    case LTGRAY_BRUSH: return Brush(0xC0C0C0);
    case GRAY_BRUSH: return Brush(0x808080);
    case DKGRAY_BRUSH: return Brush(0x404040);
    case BLACK_BRUSH: return Brush(0x000000);
    case NULL_BRUSH: break;
    }
    // NULL_BRUSH and values outside the enumeration end here.
    return Brush::Null();
}

Pen StockPen(StockPenId id)
{
    switch (id) {
    case WHITE_PEN: return Pen(PS_SOLID, 1, 0xFFFFFF);
    case BLACK_PEN: return Pen(PS_SOLID, 1, 0x000000);
    case NULL_PEN: break;
    }
    return Pen(PS_NULL, 1, 0);
}

Font StockFont(StockFontId)
{
    return Font();
}

} // namespace gdi
