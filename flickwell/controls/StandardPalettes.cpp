/*
 * Builds the fixed palettes, converts between the two entry layouts and matches colours to a
 * table. The 16 base colours feed both the 16-entry palette and the two ends of the 256-entry one,
 * which is built on the first request and copied from then on. NearestColour works on a table of
 * its own and keeps its answers, which stay valid because that table doesn't change after
 * construction.
 */
#include "StandardPalettes.h"

#include <array>

namespace controls {

namespace {

// The order matters: a colour's position is its index in the 16-entry palette, and Build256 splits
// the list after the eighth entry.
constexpr std::array<std::array<uint8_t, 3>, 16> kSixteen = {{{0, 0, 0},
                                                              {128, 0, 0},
                                                              {0, 128, 0},
                                                              {128, 128, 0},
                                                              {0, 0, 128},
                                                              {128, 0, 128},
                                                              {0, 128, 128},
                                                              {192, 192, 192},
                                                              {128, 128, 128},
                                                              {255, 0, 0},
                                                              {0, 255, 0},
                                                              {255, 255, 0},
                                                              {0, 0, 255},
                                                              {255, 0, 255},
                                                              {0, 255, 255},
                                                              {255, 255, 255}}};

// The parts must add up to 256: 8 base colours, 2 extra ones, 213 from the colour cube, 23 greys,
// 2 more and the last 8 base colours.
std::vector<PALETTEENTRY> Build256()
{
    std::vector<PALETTEENTRY> p;
    p.reserve(256);
    const auto add = [&p](int r, int g, int b) { p.push_back({uint8_t(r), uint8_t(g), uint8_t(b), 0}); };
    for (int i = 0; i < 8; ++i)
        add(kSixteen[i][0], kSixteen[i][1], kSixteen[i][2]);
    add(192, 220, 192);
    add(166, 202, 240);
    static constexpr int kLevels[6] = {0, 44, 86, 135, 192, 255};
    for (int b = 0; b < 6; ++b)
        for (int g = 0; g < 6; ++g)
            for (int r = 0; r < 6; ++r) {
                const int R = kLevels[r], G = kLevels[g], B = kLevels[b];
                // These three are already among the base colours; leaving them out cuts the cube
                // from 216 to 213. Other repeats stay: pure red stands at 14 and again at 249.
                if ((R == 0 && G == 0 && B == 0) || (R == 192 && G == 192 && B == 192) ||
                    (R == 0 && G == 255 && B == 255))
                    continue;
                add(R, G, B);
            }
    for (int v : {17, 24, 30, 37, 44, 52, 60, 68, 77, 86, 95, 105, 114, 125, 146, 157, 168, 180, 204, 216, 229, 242, 255})
        add(v, v, v);
    add(255, 251, 240);
    add(160, 160, 164);
    for (int i = 8; i < 16; ++i)
        add(kSixteen[i][0], kSixteen[i][1], kSixteen[i][2]);
    return p;
}

} // namespace

std::vector<PALETTEENTRY> StandardPalette(int entries)
{
    if (entries == 1 || entries == 2)
        return {{0, 0, 0, 0}, {255, 255, 255, 0}};
    if (entries >= 3 && entries <= 16) {
        std::vector<PALETTEENTRY> p;
        for (const auto& c : kSixteen)
            p.push_back({c[0], c[1], c[2], 0});
        return p;
    }
    static const std::vector<PALETTEENTRY> k256 = Build256();
    return k256;
}

std::vector<RGBQUAD> StandardColourTable(int entries)
{
    return TableFromPalette(StandardPalette(entries));
}

std::vector<RGBQUAD> TableFromPalette(const std::vector<PALETTEENTRY>& palette)
{
    std::vector<RGBQUAD> t;
    t.reserve(palette.size());
    // The table entry starts with blue and the palette entry with red, so the order is turned
    // round. The palette entry's flags are not carried over.
    for (const auto& e : palette)
        t.push_back({e.peBlue, e.peGreen, e.peRed, 0});
    return t;
}

std::vector<PALETTEENTRY> PaletteFromTable(const std::vector<RGBQUAD>& table)
{
    std::vector<PALETTEENTRY> p;
    p.reserve(table.size());
    for (const auto& q : table)
        p.push_back({q.red, q.green, q.blue, 0});
    return p;
}

uint8_t NearestColour::Index(uint8_t red, uint8_t green, uint8_t blue)
{
    // Each colour has its own 24-bit key: red 1, green 2, blue 3 gives 0x030201.
    const uint32_t key = uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
    if (const auto it = cache_.find(key); it != cache_.end())
        return it->second;
    int best = 0;
    int bestDistance = INT32_MAX;
    // The limit of 256 keeps the index within a byte. An empty table gives 0.
    for (size_t i = 0; i < table_.size() && i < 256; ++i) {
        const int dr = table_[i].red - red, dg = table_[i].green - green, db = table_[i].blue - blue;
        const int d = dr * dr + dg * dg + db * db;
        // Strictly less keeps the first of equal entries, so pure red in the 256-entry palette
        // gives 14, not 249.
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
            if (d == 0)
                break;
        }
    }
    cache_.emplace(key, uint8_t(best));
    return uint8_t(best);
}

} // namespace controls
