// The objects a device context draws with: pens, brushes and fonts (and,
// in their own unit, regions). They are small values: selecting one into a context copies it,
// so an object can never be destroyed while a context still uses it, and
// "deleting" one is letting it go out of scope.
#pragma once

#include "GdiTypes.h"
#include "Region.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace gdi {

class Pen {
public:
    // The pen of a new device context: solid black, one pixel.
    Pen() = default;
    // Width 0 and 1 draw one pixel wide; wider pens cover every pixel within
    // half the width of the path. Widths are capped at kMaxWidth.
    Pen(int style, int width, COLORREF colour);

    static constexpr int kMaxWidth = 1 << 16;

    int Style() const { return style_; }
    int Width() const { return width_; }
    COLORREF Color() const { return colour_; }
    bool IsNull() const { return style_ == PS_NULL; }
    // Drawn by the one-pixel line rules rather than as a wide stroke.
    bool IsCosmetic() const { return width_ <= 1; }
    bool operator==(const Pen&) const = default;

private:
    int style_ = PS_SOLID;
    int width_ = 1;
    COLORREF colour_ = 0;
};

class Brush {
public:
    // The brush of a new device context: solid white.
    Brush() = default;
    explicit Brush(COLORREF colour) : style_(BS_SOLID), colour_(colour) {}
    static Brush Null();

    int Style() const { return style_; }
    COLORREF Color() const { return colour_; }
    bool IsNull() const { return style_ == BS_NULL; }
    bool operator==(const Brush&) const = default;

private:
    int style_ = BS_SOLID;
    COLORREF colour_ = 0xFFFFFF;
};

// What a font asks for; the text drawer maps the face to an installed font
// (Fonts.h). Height: positive the cell height, negative the character
// height, in pixels (Text.h); weight 600 and more is bold; escapement in
// tenths of a degree, counter-clockwise, turns glyphs and baseline alike.
// Width, orientation, underline, strike-out and character set are kept but
// not drawn.
struct LogFont {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 0;
    std::string faceName;
    bool operator==(const LogFont&) const = default;
};

// The same description in a fixed-size record, for records that are copied
// byte for byte (the effects' parameter records): the face name is at most
// 31 bytes, zero-terminated.
struct LOGFONT {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};
// The face name up to its terminator or the end of the array, whichever
// comes first.
std::string FaceNameOf(const LOGFONT& font);
// Cut to 31 bytes.
void SetFaceName(LOGFONT& font, std::string_view face);
LogFont ToLogFont(const LOGFONT& font);

class Font {
public:
    // The font of a new device context, the stock SYSTEM_FONT: face
    // "System" (drawn as Liberation Sans), bold, a cell 16 pixels high.
    Font();
    explicit Font(LogFont description) : font_(std::move(description)) {}

    // Makes this the font the description asks for when an installed font
    // file serves it and can be read; false (and unchanged) otherwise.
    bool CreateFontIndirect(const LogFont& description);

    const LogFont& Description() const { return font_; }
    bool operator==(const Font&) const = default;

private:
    LogFont font_;
};

// Stock objects, numbered as the programs know them.
enum StockBrushId { WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4, NULL_BRUSH = 5 };
constexpr StockBrushId HOLLOW_BRUSH = NULL_BRUSH;
enum StockPenId { WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8 };
enum StockFontId { SYSTEM_FONT = 13 };

Brush StockBrush(StockBrushId id);
Pen StockPen(StockPenId id);
Font StockFont(StockFontId id);

} // namespace gdi
