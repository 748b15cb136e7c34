// Shape ("Vidlore Format") and layout ("Vidlore Layout") blocks from library
// files and the clipboard. Whatever is accepted must write itself back and
// read that back to the same fields.
#include "LayoutObject.h"
#include "ShapeObject.h"

#include <cstddef>
#include <cstdint>

namespace {

void SameShape(const flickwell::CShapeObject& a, const flickwell::CShapeObject& b)
{
    if (a.created != b.created || a.centreX != b.centreX || a.centreY != b.centreY || a.name != b.name ||
        a.transparent != b.transparent || a.scaleX != b.scaleX || a.scaleY != b.scaleY ||
        a.keepEqual != b.keepEqual || a.picture.GetDataSize() != b.picture.GetDataSize())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string why;
    if (auto shape = flickwell::CShapeObject::FromBlock(data, size, why)) {
        const std::vector<uint8_t> again = shape->ToBlock();
        auto back = flickwell::CShapeObject::FromBlock(again.data(), again.size(), why);
        if (!back)
            __builtin_trap();
        SameShape(*shape, *back);
    }
    if (auto layout = flickwell::CLayoutObject::FromBlock(data, size, why)) {
        const std::vector<uint8_t> again = layout->ToBlock();
        auto back = flickwell::CLayoutObject::FromBlock(again.data(), again.size(), why);
        if (!back || back->name != layout->name || back->Shapes().size() != layout->Shapes().size())
            __builtin_trap();
        for (size_t i = 0; i < back->Shapes().size(); ++i)
            SameShape(*layout->Shapes()[i], *back->Shapes()[i]);
    }
    return 0;
}
