// The Windows bitmap headers as the component set's pictures store them,
// read and written field by field in little-endian order, and the checks
// that make a header from outside safe to size buffers with.
#pragma once

#include "Dib.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace controls {

using COLORREF = uint32_t; // 0x00BBGGRR
using RGBQUAD = dib::RGBQuad;

constexpr COLORREF kNoColour = 0xFFFFFFFF;

constexpr uint16_t kBitmapType = 0x4D42; // "BM"
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

struct BITMAPFILEHEADER {
    uint16_t bfType = kBitmapType;
    uint32_t bfSize = 0;
    uint16_t bfReserved1 = 0, bfReserved2 = 0;
    uint32_t bfOffBits = 0;
};

struct BITMAPINFOHEADER {
    uint32_t biSize = kInfoHeaderSize;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = BI_RGB;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

struct PALETTEENTRY {
    uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
    bool operator==(const PALETTEENTRY&) const = default;
};

inline uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

BITMAPFILEHEADER ReadFileHeader(const uint8_t* p);
void WriteFileHeader(uint8_t* p, const BITMAPFILEHEADER& h);
BITMAPINFOHEADER ReadInfoHeader(const uint8_t* p);
void WriteInfoHeader(uint8_t* p, const BITMAPINFOHEADER& h);

inline COLORREF RGB(int r, int g, int b) { return COLORREF(r & 255) | COLORREF(g & 255) << 8 | COLORREF(b & 255) << 16; }
inline int GetRValue(COLORREF c) { return int(c & 255); }
inline int GetGValue(COLORREF c) { return int(c >> 8 & 255); }
inline int GetBValue(COLORREF c) { return int(c >> 16 & 255); }
inline RGBQUAD QuadOf(COLORREF c) { return {uint8_t(GetBValue(c)), uint8_t(GetGValue(c)), uint8_t(GetRValue(c)), 0}; }
inline COLORREF ColourOf(const RGBQUAD& q) { return RGB(q.red, q.green, q.blue); }

// Bytes of one stored row: rows padded to 4 bytes; 0 when impossible.
uint32_t BytesPerLine(int width, int bitsPerPixel);
// 2, 16 or 256 for 1, 4 and 8 bits per pixel; 0 for deeper pictures.
int NumColours(int bitsPerPixel);

// Limits for pictures that come from outside (files, archives, the
// clipboard): a side and a byte count past which a header is refused
// before anything is allocated for it.
constexpr int kMaxPictureSide = 32767;
constexpr uint64_t kMaxPictureBytes = uint64_t(256) << 20;

// What a checked information header allows: the colour-table entries that
// follow it (and the three masks of bit fields), the row size and the bytes
// of pixel data it needs.
struct BitmapLayout {
    uint32_t colourEntries = 0;
    uint32_t maskBytes = 0;
    uint32_t rowBytes = 0;
    uint64_t imageBytes = 0; // the rows, or the compressed size it declares
    uint64_t TableBytes() const { return uint64_t(colourEntries) * 4 + maskBytes; }
};

// Checks an information header taken from outside: header size, planes,
// depth, compression, sizes and colour counts. The message says what is
// wrong, for the person who opened the file.
struct LayoutResult {
    std::optional<BitmapLayout> layout;
    std::string error;
};
LayoutResult CheckInfoHeader(const BITMAPINFOHEADER& h);

} // namespace controls
