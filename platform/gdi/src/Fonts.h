// The fonts text is drawn with: only the font files the project installs
// (Liberation and DejaVu, from fonts-liberation2 and fonts-dejavu-core), so
// that text looks the same on every machine. A face name the programs use
// maps to one of them; an unknown face becomes Liberation Sans.
#pragma once

#include "GdiObjects.h"

#include <string>
#include <vector>

namespace gdi {

// The faces whose files are installed, sorted by name: the choices a font
// dialog offers.
std::vector<std::string> InstalledFontFaces();

// The face a font name is drawn with: an installed face named without
// regard to case, the stand-in for a face the programs name ("Arial" is
// Liberation Sans, "Times New Roman" Liberation Serif, "Courier New"
// Liberation Mono, "Tahoma" DejaVu Sans), else Liberation Sans.
std::string FontFaceFor(const std::string& faceName);

namespace fonts {

// The file a font is drawn from, and whether its slant is made by
// shearing (a family without an italic file).
struct FontFile {
    std::string path; // empty when no installed file serves the font
    bool oblique = false;
};

// Bold from weight 600 on; a missing family falls back to Liberation Sans.
FontFile FileFor(const LogFont& font);

} // namespace fonts

} // namespace gdi
