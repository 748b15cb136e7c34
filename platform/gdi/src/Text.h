// Text: the glyph outlines of the installed font files, placed the way the
// programs' text calls place them. Outlines come unhinted from the font
// files (through Qt's raw font access) and are filled by the rasteriser,
// so text redraws identically wherever the same font files are installed.
//
// Strings are single bytes in the Windows-1252 code page (Latin-1 with
// typographic signs in 0x80-0x9F), the programs' own encoding of text.
// Any thread may draw text: faces are read under one lock and never change
// afterwards.
#pragma once

#include "GdiObjects.h"
#include "GdiTypes.h"
#include "Raster.h"

#include <memory>
#include <string_view>

namespace gdi::text {

// The character a byte of code page 1252 stands for (the five bytes the
// code page leaves undefined stand for themselves), and the byte of a
// character, or -1 for a character the code page does not have.
char16_t FromCodePage1252(uint8_t byte);
int ToCodePage1252(char16_t character);

// The glyphs of one font file for the 256 characters of the code page.
class Face;

// The face a font is drawn with (Fonts.h), read once per process and
// shared; null when no installed file serves it or none can be read (a
// font file is read through Qt, which needs a QGuiApplication).
std::shared_ptr<const Face> FaceFor(const LogFont& font);

// A font's sizes in pixels. A positive height is the cell height (ascent
// plus descent), a negative one the character height (the em); 0 is a cell
// of 16. Heights are capped at 65536 pixels.
struct Metrics {
    int ascent = 0, descent = 0;
    double scale = 0; // pixels per font unit
};
Metrics MetricsOf(const Face& face, const LogFont& font);

// The width of the text (the characters' advances, each rounded to whole
// pixels, added up) and the cell height. Escapement does not change it.
SIZE Extent(const Face& face, const LogFont& font, std::string_view text);

// The outlines of the text with its reference point at `origin`: the
// alignment says which point of the text's cell that is (TA_LEFT, TA_CENTER
// or TA_RIGHT of its width; TA_TOP, TA_BASELINE or TA_BOTTOM of its
// height), and the whole text turns about it by the font's escapement
// (tenths of a degree, counter-clockwise). Contours in sixteenths of a
// pixel (raster::kSub), filled by the non-zero rule. `cell`, when given,
// receives the text's cell as one contour. Glyphs that lie wholly outside
// `clip` are left out.
void Outline(raster::Contours& glyphs, raster::Contours* cell, const Face& face, const LogFont& font,
             std::string_view text, POINT origin, unsigned align, const RECT& clip);

} // namespace gdi::text
