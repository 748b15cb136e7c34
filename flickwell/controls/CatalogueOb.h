// CCatalogueOb: one item of an annotation library: a name, an icon made of
// a colour picture and a 1-bit mask, and data blocks filed under clipboard
// format names. It knows the offsets of its four stored parts in its
// library's file, so that a save writes only the parts that changed, and it
// reads and writes itself as the whole-item stream of the clipboard.
#pragma once

#include "Archive.h"
#include "PackedDib.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QImage;
class QMimeData;
class QPainter;

namespace controls {

class CCatalogueOb {
public:
    static constexpr const char* kClassName = "CCatalogueOb";
    static constexpr const char* kPropertyBlock = "Catalogue Property Object";
    // The clipboard format of a whole item.
    static constexpr const char* kClipboardFormat = "Vidlore Inkpane";
    // The system's predefined formats a block may come under.
    static constexpr uint32_t kTextId = 1;
    static constexpr uint32_t kPackedBitmapId = 8;

    // The separately placed parts of an item in a library file.
    enum Part { kPartName, kPartColour, kPartMask, kPartData, kPartCount };

    struct Block {
        uint32_t id = 0;   // clipboard format number; 0 for blocks filed by name
        std::string name;  // registered format name; empty for predefined formats
        std::vector<uint8_t> bytes;
    };

    CCatalogueOb() = default;
    // Copies carry no part offsets: their library writes them anew.
    CCatalogueOb(const CCatalogueOb& other);
    CCatalogueOb& operator=(const CCatalogueOb& other);

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name);

    // ---- Data blocks (names compare case-sensitively).
    int FindData(const std::string& format) const;
    // 0 and the bytes copied; −1 when there is no such block or `size` (set
    // to the block's size) was too small.
    int GetData(const std::string& format, void* buffer, uint32_t& size) const;
    int SetData(const std::string& format, const void* bytes, uint32_t size);
    int RemoveData(const std::string& format);
    // A block as it came from the clipboard: its format number and name.
    void AddClipboardData(uint32_t format, const std::string& formatName, const void* bytes, uint32_t size);
    bool IsCatalogueProperty() const { return FindData(kPropertyBlock) >= 0; }
    const std::vector<Block>& Blocks() const { return blocks_; }

    // ---- Icon pictures (either may be absent).
    const CDib* GetColour() const { return colour_.get(); }
    const CDib* GetMask() const { return mask_.get(); }
    void SetPictures(std::unique_ptr<CDib> colour, std::unique_ptr<CDib> mask);

    // ---- Icon and clipboard (Qt side). A mask is black where the icon is
    // opaque and white where it is see-through.
    // The icon with see-through pixels; null unless both pictures are there.
    QImage CreateIcon() const;
    // From an icon's alpha channel; a null icon removes both pictures.
    void SetIcon(const QImage& icon);
    // Colour at 24 bits, the mask at 1 bit (all opaque without one).
    void SetIconBitmaps(const QImage& colour, const QImage* mask);
    // A square icon of `size`: a larger picture stretched over it, a smaller
    // one centred in a see-through square.
    void SetIconFromImage(const QImage& picture, const QImage* mask, int size);
    void DrawTransparent(QPainter& dc, int x, int y, int size) const;
    // The whole item under "Vidlore Inkpane".
    void CopyToClipboard(QMimeData& data) const;
    // One block under its format; false when it has none that can be offered.
    bool PutOnClipboard(QMimeData& data, int index) const;
    void PutAllOnClipboard(QMimeData& data) const;

    // ---- Bookkeeping of the library file.
    uint32_t GetPartOffset(Part part) const { return offsets_[part]; }
    void SetPartOffset(Part part, uint32_t offset) { offsets_[part] = offset; }
    bool NeedsWrite() const;
    void SetModified() { offsets_ = {}; }

    // One part as the library file stores it.
    void WritePart(Part part, CArchive& ar) const;
    // False (and `error` set) when the part's bytes are not a sound part.
    bool ReadPart(Part part, CArchive& ar, std::string& error);

    // ---- The whole-item stream ("Vidlore Inkpane").
    std::vector<uint8_t> ToStream() const;
    // The item of a stream, or null with `error` saying why.
    static std::unique_ptr<CCatalogueOb> FromStream(const uint8_t* data, size_t size, std::string& error);

private:
    void WriteBlocks(CArchive& ar) const;
    bool ReadBlocks(CArchive& ar, std::string& error);

    std::string name_;
    std::unique_ptr<CDib> colour_;
    std::unique_ptr<CDib> mask_;
    std::vector<Block> blocks_;
    std::array<uint32_t, kPartCount> offsets_{};
};

// The encodings the library file and the item stream share.
namespace catalogue {
void WriteCount(CArchive& ar, uint32_t n);
bool ReadCount(CArchive& ar, uint32_t& n);
void WriteString(CArchive& ar, const std::string& s);
bool ReadString(CArchive& ar, std::string& s);
} // namespace catalogue

} // namespace controls
