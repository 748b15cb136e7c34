// Background tiles: the JPEG pictures of the tiles folder that can serve as
// a tile, and the grey 8-bit tile a chosen picture becomes. The painters
// repeat the tile over the picture and cap every pixel's mask level by it,
// reading it in rows of exactly its width, so only pictures whose width is
// a multiple of 4 (rows without padding) can be tiles.
#pragma once

#include "Dib.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TileCandidate {
    std::string fileName; // inside the folder
    dib::Dib picture;     // 24-bit, as decoded
};

struct TileListing {
    std::vector<TileCandidate> tiles;
    // One line for every picture that could not be read; the others are
    // still listed.
    std::vector<std::string> notes;
};

// Reads a picture file into a 24-bit picture; false with a message.
using TileReader = std::function<bool(const std::string& path, dib::Dib& picture, std::string& error)>;

// The usable tiles of `folder`: every "*.jpg" file (any case), by name,
// that `read` decodes and whose rows need no padding. Pictures that cannot
// be read are left out with a note; a missing folder lists nothing.
TileListing ListTiles(const std::string& folder, const TileReader& read);

// True when a picture `width` pixels wide can be a tile.
bool TileWidthFits(int width);

// The grey tile of a 24-bit picture: one byte a pixel, memory rows in the
// picture's order, each pixel the grey nearest its colour. Empty when the
// picture cannot be a tile.
std::vector<uint8_t> GreyTile(const dib::Dib& picture);
