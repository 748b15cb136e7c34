// CShapeObject: one annotation shape, a picture the user places on the screen
// as a floating window so that it shows in a recording, with its name, its
// last place, its see-through colour and its scale. Shapes travel inside
// library items, and on the clipboard, as "Vidlore Format" blocks; a block
// comes from outside and is checked field by field before it is trusted.
#pragma once

#include "Archive.h"
#include "BitmapTypes.h"
#include "PackedDib.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace controls {
class CCatalogue;
}

namespace flickwell {

class CShapeObject {
public:
    // The clipboard and library-block format of one shape.
    static constexpr const char* kFormat = "Vidlore Format";
    static constexpr uint32_t kNoColour = 0xFFFFFFFF;
    static constexpr uint32_t kMinScale = 10, kMaxScale = 400;

    CShapeObject();
    virtual ~CShapeObject() = default;
    CShapeObject(const CShapeObject&) = default;
    CShapeObject& operator=(const CShapeObject&) = default;

    // Stores into or loads from `ar`. A load that finds the block cut short,
    // a damaged picture or a scale outside 10..400 leaves the archive failed
    // and `error` saying why; the shape is then not to be used.
    virtual void Serialize(controls::CArchive& ar);
    std::string error;

    void SetScale(bool keep, uint32_t horizontal, uint32_t vertical);
    void GetScale(bool& keep, uint32_t& horizontal, uint32_t& vertical) const;

    uint32_t created = 0;
    int32_t centreX = 0, centreY = 0;
    controls::CDib picture;
    std::string name;
    uint32_t transparent = 0;
    uint32_t scaleX = 100, scaleY = 100;
    uint32_t keepEqual = 1;

    // ---- Blocks.
    std::vector<uint8_t> ToBlock();
    // The shape of a block; null with `why` set for a damaged one.
    static std::unique_ptr<CShapeObject> FromBlock(const uint8_t* data, size_t size, std::string& why);
    // The fewest bytes a stored shape takes (an empty picture, an empty name).
    static constexpr size_t kMinRecord = 12 + 6 + 1 + 16;
};

// The next number for a default name "<prefix><n>": one more than the largest
// number that follows the prefix (compared without regard to case, up to six
// characters read as a decimal number, 0 when none) among the library's
// items, or 1.
int NextDefaultNameNumber(const controls::CCatalogue& library, const std::string& prefix);

} // namespace flickwell
