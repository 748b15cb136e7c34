// The see-through colour of a GIF file: the colour its first picture's
// graphic control names as transparent, looked up in that picture's own
// colour table or the global one. Picture readers may replace that entry's
// colour, so a shape imported from a GIF takes it from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace flickwell {

// Bytes of a file scanned for the first picture.
constexpr size_t kGifScanBytes = size_t(1) << 20;

// 0x00BBGGRR, or none for a file that is no GIF, names no see-through index
// or names one outside its table. Every length is checked against `size`.
std::optional<uint32_t> GifTransparentColour(const uint8_t* data, size_t size);
std::optional<uint32_t> GifTransparentColourOfFile(const std::string& path);

} // namespace flickwell
