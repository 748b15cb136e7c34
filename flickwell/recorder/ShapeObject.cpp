/*
 * Stores, loads and checks annotation shapes. One Serialize method works both ways, with the
 * archive's mode choosing the branch; ToBlock and FromBlock wrap it for whole blocks in memory,
 * and a load that fails leaves its reason in `error`, which FromBlock hands on before dropping the
 * shape. A separate helper finds the next number for a default name in a library.
 */
#include "ShapeObject.h"

#include "Catalogue.h"
#include "CatalogueOb.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace flickwell {

using controls::CArchive;

CShapeObject::CShapeObject() : created(uint32_t(std::time(nullptr))) {}

void CShapeObject::SetScale(bool keep, uint32_t horizontal, uint32_t vertical)
{
    scaleX = horizontal;
    scaleY = vertical;
    keepEqual = keep && horizontal == vertical ? 1 : 0;
}

void CShapeObject::GetScale(bool& keep, uint32_t& horizontal, uint32_t& vertical) const
{
    horizontal = scaleX;
    vertical = scaleY;
    // Checked again here because a loaded block can carry keepEqual = 1 with scales such as 100
    // and 200; that reads as not kept.
    keep = keepEqual != 0 && scaleX == scaleY;
}

void CShapeObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The loading half reads in this same order, and this method tags no field, so both halves
        // must change together.
        ar.Write32(created);
        // Negative places survive the unsigned field: -5 is written as 0xFFFFFFFB, and the int32_t
        // cast on loading gives -5 back.
        ar.Write32(uint32_t(centreX));
        ar.Write32(uint32_t(centreY));
        picture.Serialize(ar);
        controls::catalogue::WriteString(ar, name);
        ar.Write32(transparent);
        ar.Write32(scaleX);
        ar.Write32(scaleY);
        ar.Write32(keepEqual);
        return;
    }
    uint32_t x = 0, y = 0;
    if (!ar.Read32(created) || !ar.Read32(x) || !ar.Read32(y)) {
        error = "The shape is cut short.";
        ar.Fail();
        return;
    }
    centreX = int32_t(x);
    centreY = int32_t(y);
    picture.Serialize(ar);
    if (!ar.Ok()) {
        error = picture.LastError().empty() ? "The shape's picture is damaged." : picture.LastError();
        return;
    }
    if (!controls::catalogue::ReadString(ar, name) || !ar.Read32(transparent) || !ar.Read32(scaleX) ||
        !ar.Read32(scaleY) || !ar.Read32(keepEqual)) {
        error = "The shape is cut short.";
        ar.Fail();
        return;
    }
    // The scales size the floating window; a block that claims more than the
    // dialog allows would make a window of any size.
    const auto inRange = [](uint32_t s) { return s >= kMinScale && s <= kMaxScale; };
    if (!inRange(scaleX) || !inRange(scaleY)) {
        error = "The shape's scale is not between 10 and 400 percent.";
        ar.Fail();
    }
}

std::vector<uint8_t> CShapeObject::ToBlock()
{
    CArchive ar;
    Serialize(ar);
    return ar.TakeBuffer();
}

std::unique_ptr<CShapeObject> CShapeObject::FromBlock(const uint8_t* data, size_t size, std::string& why)
{
    auto shape = std::make_unique<CShapeObject>();
    CArchive ar(data, size);
    shape->Serialize(ar);
    if (!ar.Ok()) {
        why = shape->error.empty() ? "The shape is damaged." : shape->error;
        return nullptr;
    }
    return shape;
}

int NextDefaultNameNumber(const controls::CCatalogue& library, const std::string& prefix)
{
    int largest = 0;
    for (int i = 0; i < library.GetCount(); ++i) {
        const std::string& name = library.GetItem(i)->GetName();
        if (name.size() < prefix.size() ||
            !std::equal(prefix.begin(), prefix.end(), name.begin(), [](unsigned char a, unsigned char b) {
                return std::tolower(a) == std::tolower(b);
            }))
            continue;
        int n = 0;
        // With the prefix "Shape", "shape12b" gives 12 and "Shape" alone 0. The six-character
        // limit keeps n at 999999 or less, so it cannot overflow.
        for (size_t k = prefix.size(); k < name.size() && k < prefix.size() + 6; ++k) {
            if (!std::isdigit(static_cast<unsigned char>(name[k])))
                break;
            n = n * 10 + (name[k] - '0');
        }
        largest = std::max(largest, n);
    }
    return largest + 1;
}

} // namespace flickwell
