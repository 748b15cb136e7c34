// CDib: one picture as a single packed block laid out exactly as a ".bmp"
// file (file header, information header, colour table, bottom-up rows). It
// is the picture type that travels: library items, annotation shapes, the
// clipboard's packed form and the paint control's hand-over all use it.
//
// Every block that comes from outside (a file, an archive record, the
// clipboard) is checked before it is kept: header sizes, colour counts and
// row sizes against the bytes that are there, and a fixed size limit. A
// kept block therefore always holds what its headers promise.
#pragma once

#include "Archive.h"
#include "BitmapTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QImage;
class QPainter;

namespace controls {

class CDib {
public:
    // The name and schema under which an archive knows the class.
    static constexpr const char* kClassName = "CDib";
    static constexpr uint16_t kSchema = 0;

    // Asked by ReadFromFile for files of other formats: the path, the
    // transparent-colour out-pointer and the caller's value; answers a
    // picture or a null image. Nothing in the program installs one.
    using LoaderHook = std::function<bool(const std::string& path, COLORREF* transparent, uint32_t value, QImage& out)>;
    // Compresses (direction 1) or expands (0) a block; false on failure.
    using CompressionHook = std::function<bool(int direction, const std::vector<uint8_t>& in, std::vector<uint8_t>& out)>;

    CDib() = default;
    virtual ~CDib() = default;
    CDib(const CDib& other) { Copy(&other); }
    CDib& operator=(const CDib& other)
    {
        if (this != &other)
            Copy(&other);
        return *this;
    }

    void Free();
    bool Empty() const { return block_.empty(); }

    // ---- Building a picture.
    // The clipboard's packed form: information header, colour table, rows.
    bool FromPackedDIB(const uint8_t* data, size_t size);
    // Everything after the file header; empty for an empty picture.
    std::vector<uint8_t> ToPackedDIB() const;
    // A picture of another depth from a Qt image: 1, 4, 8, 16, 24 or 32 bits,
    // any other request takes the image's own depth. Pictures of 8 bits or
    // fewer use the standard palette of their depth.
    bool FromBitmap(const QImage& image, int bitCount);
    // Deep copy with both hooks; null changes nothing.
    void Copy(const CDib* other);
    // A whole ".bmp" file in memory.
    bool ReadBmpBytes(const uint8_t* data, size_t size);
    // Reads a picture file: the loader hook for other formats, icons, then
    // ".bmp"; false leaves the picture empty (LastError says why).
    bool ReadFromFile(const std::string& path, COLORREF* transparent = nullptr, uint32_t value = 0);
    // Writes the whole block, a complete ".bmp" file.
    bool WriteToFile(const std::string& path) const;
    // The tagged archive record ("BA" raw, "BZ" through the compression hook).
    virtual void Serialize(CArchive& ar);

    // ---- Drawing and conversion (Qt side).
    bool Draw(QPainter& dc, int x, int y) const;
    bool StretchDraw(QPainter& dc, int x, int y, int cx, int cy) const;
    bool DrawTransparent(QPainter& dc, int x, int y, int cx, int cy, COLORREF transparent) const;
    // The picture as a 32-bit Qt image (the device-dependent bitmap); null
    // for an empty picture.
    QImage CreateBitmap() const;
    // Maps the picture onto the parallelogram of the four corner points
    // (top-left, top-right, bottom-left, bottom-right); `image` gets the
    // pixels, `mask` a 1-bit picture with 1 where the picture lands, and
    // `originX`, `originY` the top-left of their box.
    bool Transform(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3, CDib& image, CDib& mask,
                   int& originX, int& originY) const;

    // ---- Queries.
    uint32_t GetBitCount() const { return bitCount_; }
    uint32_t GetDataSize() const { return uint32_t(block_.size()); }
    int GetWidth() const;
    int GetHeight() const;
    const uint8_t* GetBits() const;
    uint8_t* GetBits();
    const uint8_t* GetBlock() const { return block_.data(); }
    BITMAPINFOHEADER GetInfoHeader() const;
    // Colour-table entries that follow the header.
    std::vector<RGBQUAD> GetColourTable() const;
    bool GetPaletteRGB(uint8_t* rgb768) const;
    bool IsCompressed() const;
    bool GetMonoColours(COLORREF& c0, COLORREF& c1) const;
    void SetMonoColours(COLORREF c0, COLORREF c1);

    void SetLoaderHook(LoaderHook hook) { loader_ = std::move(hook); }
    void SetCompressionHook(CompressionHook hook) { compressor_ = std::move(hook); }

    // Why the last load was refused, for the person who asked for it.
    const std::string& LastError() const { return error_; }

    // Checks a whole ".bmp" block: empty when it may be kept as it is.
    static std::string CheckBlock(const uint8_t* data, size_t size);

    // Builds a block from a header, its colour table and rows that the
    // caller vouches for (sizes from the header); false when too large.
    bool Build(const BITMAPINFOHEADER& header, const RGBQUAD* table, uint32_t entries, const uint8_t* bits);

private:
    bool Adopt(std::vector<uint8_t> block);
    bool FromIcon(const std::string& path, COLORREF* transparent, QImage& out);
    uint32_t TableEntries() const;

    std::vector<uint8_t> block_;
    uint32_t bitCount_ = 0;
    LoaderHook loader_;
    CompressionHook compressor_;
    std::string error_;
};

} // namespace controls
