// The standard palettes that 1-, 4- and 8-bit pictures get when they have
// none, and the nearest-colour match that maps colours onto a palette.
#pragma once

#include "BitmapTypes.h"

#include <unordered_map>
#include <vector>

namespace controls {

// The palette for a requested entry count: below 1 or above 256 gives 256,
// 1 or 2 gives 2, 3 to 16 gives 16, otherwise 256.
std::vector<PALETTEENTRY> StandardPalette(int entries);
// The same as colour-table entries.
std::vector<RGBQUAD> StandardColourTable(int entries);

std::vector<RGBQUAD> TableFromPalette(const std::vector<PALETTEENTRY>& palette);
std::vector<PALETTEENTRY> PaletteFromTable(const std::vector<RGBQUAD>& table);

// Finds the entry nearest to a colour (sum of squared differences, the
// first entry on ties), remembering the answers.
class NearestColour {
public:
    explicit NearestColour(std::vector<RGBQUAD> table) : table_(std::move(table)) {}
    uint8_t Index(uint8_t red, uint8_t green, uint8_t blue);

private:
    std::vector<RGBQUAD> table_;
    std::unordered_map<uint32_t, uint8_t> cache_;
};

} // namespace controls
