/*
 * Converts bitmap headers between raw bytes and structs, and decides which info headers are
 * acceptable. The read and write functions go by fixed offsets and check nothing, so a header just
 * read is unjudged until CheckInfoHeader has seen it. That returns either a layout, with its row
 * size from BytesPerLine, or a message saying why not.
 */
#include "BitmapTypes.h"

#include <cstdlib>

namespace controls {

// Goes field by field because the packed file form puts bfSize at offset 2, where a struct may
// have padding. The caller must supply 14 readable bytes.
BITMAPFILEHEADER ReadFileHeader(const uint8_t* p)
{
    BITMAPFILEHEADER h;
    h.bfType = Get16(p);
    h.bfSize = Get32(p + 2);
    h.bfReserved1 = Get16(p + 6);
    h.bfReserved2 = Get16(p + 8);
    h.bfOffBits = Get32(p + 10);
    return h;
}

void WriteFileHeader(uint8_t* p, const BITMAPFILEHEADER& h)
{
    Put16(p, h.bfType);
    Put32(p + 2, h.bfSize);
    Put16(p + 6, h.bfReserved1);
    Put16(p + 8, h.bfReserved2);
    Put32(p + 10, h.bfOffBits);
}

// Needs 40 readable bytes at p. Width and height are signed, so a negative height comes through
// intact.
BITMAPINFOHEADER ReadInfoHeader(const uint8_t* p)
{
    BITMAPINFOHEADER h;
    h.biSize = Get32(p);
    h.biWidth = int32_t(Get32(p + 4));
    h.biHeight = int32_t(Get32(p + 8));
    h.biPlanes = Get16(p + 12);
    h.biBitCount = Get16(p + 14);
    h.biCompression = Get32(p + 16);
    h.biSizeImage = Get32(p + 20);
    h.biXPelsPerMeter = int32_t(Get32(p + 24));
    h.biYPelsPerMeter = int32_t(Get32(p + 28));
    h.biClrUsed = Get32(p + 32);
    h.biClrImportant = Get32(p + 36);
    return h;
}

void WriteInfoHeader(uint8_t* p, const BITMAPINFOHEADER& h)
{
    Put32(p, h.biSize);
    Put32(p + 4, uint32_t(h.biWidth));
    Put32(p + 8, uint32_t(h.biHeight));
    Put16(p + 12, h.biPlanes);
    Put16(p + 14, h.biBitCount);
    Put32(p + 16, h.biCompression);
    Put32(p + 20, h.biSizeImage);
    Put32(p + 24, uint32_t(h.biXPelsPerMeter));
    Put32(p + 28, uint32_t(h.biYPelsPerMeter));
    Put32(p + 32, h.biClrUsed);
    Put32(p + 36, h.biClrImportant);
}

// Rounds a row up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, rounded to 256, so 32
// bytes. The result is 0 for bad arguments and for a row that does not fit in 32 bits.
uint32_t BytesPerLine(int width, int bitsPerPixel)
{
    if (width < 0 || bitsPerPixel <= 0)
        return 0;
    const uint64_t bytes = ((uint64_t(width) * uint64_t(bitsPerPixel) + 31) & ~uint64_t(31)) / 8;
    return bytes > UINT32_MAX ? 0 : uint32_t(bytes);
}

int NumColours(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

LayoutResult CheckInfoHeader(const BITMAPINFOHEADER& h)
{
    const auto refuse = [](std::string why) { return LayoutResult{std::nullopt, std::move(why)}; };
    if (h.biSize != kInfoHeaderSize)
        return refuse("The bitmap header has an unsupported size.");
    if (h.biPlanes != 1)
        return refuse("The bitmap has more than one colour plane.");
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return refuse("The bitmap has an unsupported number of bits per pixel.");
    // Negative heights mean rows stored from the top. Widening first matters, since the lowest
    // 32-bit value has no positive counterpart in 32 bits.
    const int64_t height = std::llabs(int64_t(h.biHeight));
    if (h.biWidth <= 0 || h.biWidth > kMaxPictureSide || height == 0 || height > kMaxPictureSide)
        return refuse("The bitmap's width or height is impossible or too large.");
    BitmapLayout layout;
    // Three 4-byte colour masks follow the header in this form.
    if (h.biCompression == BI_BITFIELDS && (bits == 16 || bits == 32))
        layout.maskBytes = 12;
    else if (h.biCompression != BI_RGB)
        return refuse("The bitmap is compressed in a form that is not supported.");
    if (bits <= 8) {
        const uint32_t most = uint32_t(1) << bits;
        if (h.biClrUsed > most)
            return refuse("The bitmap's colour table is larger than its depth allows.");
        // A count of 0 stands for the full table: at 4 bits that is 16 entries, and a count of 20
        // was refused above.
        layout.colourEntries = h.biClrUsed ? h.biClrUsed : most;
    } else {
        if (h.biClrUsed > 256)
            return refuse("The bitmap's colour table is too large.");
        // Above 8 bits the table is optional, so here 0 really means none.
        layout.colourEntries = h.biClrUsed;
    }
    layout.rowBytes = BytesPerLine(h.biWidth, bits);
    layout.imageBytes = uint64_t(layout.rowBytes) * uint64_t(height);
    // The product is 64 bits wide, so an oversized picture is caught here and does not wrap to a
    // small number.
    if (layout.rowBytes == 0 || layout.imageBytes > kMaxPictureBytes)
        return refuse("The bitmap is too large.");
    return {layout, {}};
}

} // namespace controls
