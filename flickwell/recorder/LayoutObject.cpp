/*
 * Writes and reads one layout record in a fixed order: creation time, name, shape count, then the
 * record of each shape. One Serialize serves both directions, and ToBlock and FromBlock wrap it
 * around a memory archive. A loaded shape is owned by loaded_ and also listed in shapes_ until
 * TakeShapes gives it away.
 */
#include "LayoutObject.h"

#include "CatalogueOb.h"

#include <ctime>

namespace flickwell {

using controls::CArchive;

CLayoutObject::CLayoutObject(int number)
    : created(uint32_t(std::time(nullptr))), name("Layout-" + std::to_string(number))
{
}

CLayoutObject::CLayoutObject(int number, const std::vector<CShapeObject*>& shapes) : CLayoutObject(number)
{
    shapes_ = shapes;
}

void CLayoutObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.Write32(created);
        controls::catalogue::WriteString(ar, name);
        ar.Write32(uint32_t(shapes_.size()));
        for (CShapeObject* shape : shapes_)
            shape->Serialize(ar);
        return;
    }
    shapes_.clear();
    loaded_.clear();
    uint32_t count = 0;
    if (!ar.Read32(created) || !controls::catalogue::ReadString(ar, name) || !ar.Read32(count)) {
        error = "The layout is cut short.";
        ar.Fail();
        return;
    }
    // A count below 1 is an empty layout; one that the bytes left cannot
    // hold is damage, found before a single shape is made.
    const int32_t n = int32_t(count);
    // Read as signed, a count of 0xFFFFFFFF is -1 and so gives an empty layout, not an error.
    if (n < 1)
        return;
    // The limit is tested first, then the product in 64 bits, so a large count cannot wrap round
    // and pass.
    if (n > kMaxShapes || uint64_t(n) * CShapeObject::kMinRecord > ar.Remaining()) {
        error = "The layout claims more shapes than it holds.";
        ar.Fail();
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        auto shape = std::make_unique<CShapeObject>();
        shape->Serialize(ar);
        if (!ar.Ok()) {
            error = shape->error;
            shapes_.clear();
            loaded_.clear();
            return;
        }
        shapes_.push_back(shape.get());
        loaded_.push_back(std::move(shape));
    }
}

std::vector<std::unique_ptr<CShapeObject>> CLayoutObject::TakeShapes()
{
    // The list is emptied too, as its pointers would otherwise refer to shapes this layout no
    // longer owns.
    shapes_.clear();
    return std::move(loaded_);
}

std::vector<uint8_t> CLayoutObject::ToBlock()
{
    CArchive ar;
    Serialize(ar);
    return ar.TakeBuffer();
}

std::unique_ptr<CLayoutObject> CLayoutObject::FromBlock(const uint8_t* data, size_t size, std::string& why)
{
    auto layout = std::make_unique<CLayoutObject>(0);
    CArchive ar(data, size);
    layout->Serialize(ar);
    if (!ar.Ok()) {
        why = layout->error.empty() ? "The layout is damaged." : layout->error;
        return nullptr;
    }
    return layout;
}

} // namespace flickwell
