// Four-character codes, as AVI files and compressors name their formats.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace video {

// The code whose first character is the low byte, as it lies in a file.
constexpr uint32_t FourCC(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

// The same from text; missing characters count as spaces.
constexpr uint32_t FourCCFromText(std::string_view s)
{
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i)
        code |= uint32_t(uint8_t(i < s.size() ? s[i] : ' ')) << (8 * i);
    return code;
}

// Uncompressed frames: the picture's own rows, bottom-up.
inline constexpr uint32_t kDib = FourCC("DIB ");

// The four characters (non-printing ones as '?').
std::string FourCCText(uint32_t code);

} // namespace video
