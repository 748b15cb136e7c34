// The program's one picture type: a 24-bit bottom-up picture with its BMP
// headers ready, so that it can be written as a cache file in one go; and
// the free functions on packed bitmaps (header, colour table and rows in
// one block), the form pictures arrive in from files and the clipboard.
#pragma once

#include "Dib.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using PackedDib = std::vector<uint8_t>;

struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

class CDADC {
public:
    CDADC() = default;
    // A failed construction is logged at level 1 and leaves an empty picture.
    CDADC(int width, int height);
    CDADC(const CDADC&) = delete;
    CDADC& operator=(const CDADC&) = delete;

    bool ConstructForSize(int width, int height);
    // The same without a word in the log: the caller explains a failure.
    bool TryConstructForSize(int width, int height);
    // Takes the pixels of a 24-bit picture (a decoded file) without copying
    // them; false, and the picture left as it was, for any other picture.
    bool Adopt(dib::Dib&& picture);
    bool Ok() const { return !m_dib.Empty(); }
    // Exchanges the pixels (and sizes) of the two pictures.
    void Swap(CDADC& other) { std::swap(m_dib, other.m_dib); }

    int Width() const { return m_dib.Width(); }
    int Height() const { return m_dib.Height(); }
    int RowBytes() const { return int(m_dib.Stride()); }
    size_t ImageBytes() const { return m_dib.ByteSize(); }
    uint8_t* Bits() { return m_dib.Bits8(); }
    const uint8_t* Bits() const { return m_dib.Bits8(); }
    dib::Dib& Dib() { return m_dib; }
    const dib::Dib& Dib() const { return m_dib; }

    bool WriteBmpFile(const std::string& path) const;
    bool WriteBitmap(FILE* file) const;
    bool ReadCacheFile(const std::string& path);
    int GetReduceFactor() const;

    // The 54 bytes that precede the pixels in a BMP file of this picture.
    std::vector<uint8_t> BmpHeaders() const;

private:
    dib::Dib m_dib;
};

// Which of the program's picture limits a width × height picture breaks,
// as the end of a sentence ("wider than ..."); empty when it keeps them.
std::string PictureSizeLimit(int64_t width, int64_t height);

std::unique_ptr<CDADC> CreateDADCFromDib(const PackedDib& packed);
std::unique_ptr<CDADC> MakeThumbnail(double factor, const CDADC& source);
// A copy of the picture; null when there is no memory for it.
std::unique_ptr<CDADC> CopyDADC(const CDADC& source);
// Stretches the whole of `source` over the whole of `target`, dropping or
// repeating rows and columns; false when either picture is empty.
bool StretchDADC(CDADC& target, const CDADC& source);
// Copies (same size) or stretches (dropping rows and columns) `src` of the
// packed bitmap into `dst` of the picture; false when nothing was drawn.
bool DrawPackedDib(CDADC& picture, const PixelRect& dst, const PackedDib& packed, const PixelRect& src);
// The picture as a packed 24-bit bitmap.
PackedDib PackedDibFromDADC(const CDADC& picture);

// Header queries; 0 when the block is too short to hold the header.
int PackedDibWidth(const PackedDib& packed);
int PackedDibHeight(const PackedDib& packed);
int PackedDibNumColors(const PackedDib& packed);
int PackedDibPaletteSize(const PackedDib& packed);
// Offset of the pixels within the block.
size_t PackedDibBits(const PackedDib& packed);

// A BMP file from its start: everything after the 14-byte file header.
std::optional<PackedDib> ReadBmpFile(FILE* file);
