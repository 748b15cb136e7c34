// CDIBSection: the editable picture of the paint control, with its own copy
// of the header and colour table and a logical palette kept in step with it.
// Drawing goes through a memory context (a device context of platform/gdi
// over a 24-bit view of the pixels): a 24-bit picture is drawn in place,
// other depths through a 24-bit copy that is mapped back onto the picture's
// colours when the context is released. Used on the window thread only.
#pragma once

#include "BitmapTypes.h"
#include "DC.h"

#include <QRect>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QFont;
class QImage;
class QPainter;
class QPoint;
class QSize;

namespace controls {

// Text format flags of DrawText.
constexpr unsigned DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
                   DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100,
                   DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800;

class CDIBSection {
public:
    static constexpr const char* kClassName = "CDIBSection";

    CDIBSection() = default;
    ~CDIBSection();
    CDIBSection(const CDIBSection&) = delete;
    CDIBSection& operator=(const CDIBSection&) = delete;

    void DeleteObject();
    bool Empty() const { return pixels_.Empty(); }

    // ---- Creation; each empties the object first and leaves it empty on failure.
    bool Create(const BITMAPINFOHEADER& header, const RGBQUAD* table, const uint8_t* bits);
    // A white picture; without a palette, the standard one of its depth.
    bool CreateEmpty(int width, int height, int planes, int bitsPerPixel, const uint8_t* bits = nullptr,
                     const std::vector<PALETTEENTRY>* palette = nullptr);
    // From a Qt image at the image's own depth (the device bitmap); 16-bit
    // images become 24-bit pictures.
    bool CreateFromBitmap(const QImage& image, const std::vector<PALETTEENTRY>* palette = nullptr);
    // A ".bmp" file with a 40-byte header; `error` (when given) says why not.
    bool Load(const std::string& path, std::string* error = nullptr);
    bool Copy(const CDIBSection& source);
    bool ChangeFormat(int width, int height, int planes, int bitsPerPixel, const gdi::POINT* origin = nullptr);

    // ---- Output: a ".bmp" file; false when it cannot be written.
    bool Save(const std::string& path) const;
    // The whole ".bmp" file in memory.
    std::vector<uint8_t> SaveToBytes() const;

    // ---- Format.
    int GetWidth() const { return header_.biWidth; }
    int GetHeight() const { return header_.biHeight; }
    int GetPlanes() const { return header_.biPlanes; }
    int GetBitCount() const { return header_.biBitCount; }
    uint32_t GetImageSize() const { return header_.biSizeImage; }
    const BITMAPINFOHEADER& GetHeader() const { return header_; }
    int GetColourCount() const { return colourCount_; }
    const RGBQUAD* GetColorTable() const { return table_.data(); }
    uint8_t* GetBits() { return pixels_.Empty() ? nullptr : pixels_.Bits8(); }
    const uint8_t* GetBits() const { return pixels_.Empty() ? nullptr : pixels_.Bits8(); }
    // Row `row` in storage order (0 is the bottom row); null out of range.
    uint8_t* GetScanLine(int row);

    // ---- Colour table and palette.
    bool SetColorTable(int count, const RGBQUAD* entries);
    bool StoreColorTable(int count, const RGBQUAD* entries);
    bool CreatePaletteFromColorTable();
    bool SetPalette(const std::vector<PALETTEENTRY>& palette);
    bool SetLogPalette(const std::vector<PALETTEENTRY>* palette);
    const std::vector<PALETTEENTRY>& GetLogPalette() const { return palette_; }
    bool HasPalette() const { return !palette_.empty(); }

    // The accelerated drawing path of the original has no counterpart here;
    // the choice is kept because callers switch it around their drawing.
    void SetUseDrawDib(bool use) { useDrawDib_ = use; }
    bool UsingDrawDib() const { return useDrawDib_ && header_.biBitCount > 8; }

    // ---- Memory context: a device context over the picture, open until
    // ReleaseMemoryDC, which writes the drawing back. Null when empty.
    gdi::DC* GetMemoryDC();
    bool ReleaseMemoryDC();

    // ---- Painting into the picture (false when empty).
    bool DrawPoint(int x, int y, int width, COLORREF colour);
    bool DrawLine(int x1, int y1, int x2, int y2, int width, COLORREF colour);
    bool DrawRectangle(int x1, int y1, int x2, int y2, int width, COLORREF colour, bool filled, bool rounded);
    bool DrawEllipse(int x1, int y1, int x2, int y2, int width, COLORREF colour, bool filled);
    // Text in the rectangle with DT_ format flags; the colour 0xFF000000 is
    // the desktop's window-text colour. True when something was drawn (or the
    // text is empty).
    bool DrawText(const QString& text, const gdi::RECT& rect, unsigned format, COLORREF colour,
                  const QFont* font = nullptr);
    bool FloodFill(int x, int y, COLORREF colour);
    bool Fill(COLORREF colour);
    bool FillRect(const gdi::RECT* rect, COLORREF colour);
    COLORREF GetPixel(int x, int y);
    COLORREF SetPixel(int x, int y, COLORREF colour);

    // ---- Drawing the picture onto the screen.
    // The picture (or the part from `origin` of `size`) as a Qt image.
    QImage ToImage(const QPoint* origin = nullptr, const QSize* size = nullptr) const;
    bool Draw(QPainter& dc, const QPoint& dest, const QPoint* origin = nullptr, const QSize* size = nullptr) const;
    bool StretchDraw(QPainter& dc, int x, int y, int cx, int cy) const;
    bool DrawTransparent(QPainter& dc, int x, int y, COLORREF transparent, const QPoint* origin = nullptr,
                         const QSize* size = nullptr) const;
    bool StretchDrawTransparent(QPainter& dc, int x, int y, int cx, int cy, COLORREF transparent) const;
    // Leaves out the pixels whose mask bit is 1 (a one-bit Qt image of the
    // picture's size, where colour index 1 is a set bit).
    bool DrawMasked(QPainter& dc, int x, int y, const QImage& mask, const QPoint* origin = nullptr,
                    const QSize* size = nullptr) const;
    bool StretchDrawMasked(QPainter& dc, int x, int y, int cx, int cy, const QImage& mask) const;

    // ---- The system clipboard (pictures are exchanged with other programs
    // in the desktop's picture formats; a palette travels beside them).
    static bool IsClipboardBitmapAvailable();
    static QSize GetClipboardBitmapSize();
    bool Paste(const gdi::RECT* dest = nullptr, bool usePalette = false);
    bool PasteFromClipboard(const gdi::RECT* dest = nullptr, bool usePalette = false);
    bool PasteTransparent(const gdi::RECT* dest, COLORREF transparent, bool usePalette = false);
    bool CopyToClipboard(const gdi::RECT* source = nullptr) const;

    // The clipboard's picture as a checked Qt image; null when there is none
    // or it is too large.
    static QImage ClipboardImage();
    static std::vector<PALETTEENTRY> ClipboardPalette();

private:
    bool Adopt(const BITMAPINFOHEADER& header, const RGBQUAD* table);
    std::vector<RGBQUAD> TableVector() const;
    // Draws a part of the picture, with `keep(x, y)` deciding per source
    // pixel whether it is drawn.
    QImage KeyedImage(COLORREF transparent, const QPoint* origin, const QSize* size) const;

    BITMAPINFOHEADER header_{};
    std::array<RGBQUAD, 256> table_{};
    int colourCount_ = 0;
    dib::Dib pixels_;
    std::vector<PALETTEENTRY> palette_;
    bool useDrawDib_ = false;

    // The open memory context and, for pictures that are not 24-bit, the
    // 24-bit copy it draws on.
    std::unique_ptr<dib::Dib> shadow_;
    std::unique_ptr<gdi::DC> memoryDC_;
};

} // namespace controls
