// CLayoutObject: a named set of shapes with their screen places, stored as a
// "Vidlore Layout" block in the layout library. The layout never owns the
// shapes it lists: the shapes read from a block go to the floating windows
// that place them, and a layout saved from the open windows only borrows
// theirs.
#pragma once

#include "ShapeObject.h"

#include <memory>
#include <string>
#include <vector>

namespace flickwell {

class CLayoutObject {
public:
    static constexpr const char* kFormat = "Vidlore Layout";
    // More shapes than this in one block is taken as damage.
    static constexpr int32_t kMaxShapes = 4096;

    // An empty layout named "Layout-<number>".
    explicit CLayoutObject(int number);
    // A layout that borrows `shapes` in their order.
    CLayoutObject(int number, const std::vector<CShapeObject*>& shapes);
    virtual ~CLayoutObject() = default;

    // Storing writes the borrowed shapes; loading creates the shapes, which
    // `TakeShapes` hands on. A failed load leaves the archive failed, `error`
    // set and no shapes.
    virtual void Serialize(controls::CArchive& ar);
    std::string error;

    const std::vector<CShapeObject*>& Shapes() const { return shapes_; }
    // The shapes a load created, to their new owner.
    std::vector<std::unique_ptr<CShapeObject>> TakeShapes();

    uint32_t created = 0;
    std::string name;

    std::vector<uint8_t> ToBlock();
    static std::unique_ptr<CLayoutObject> FromBlock(const uint8_t* data, size_t size, std::string& why);

private:
    std::vector<CShapeObject*> shapes_;
    std::vector<std::unique_ptr<CShapeObject>> loaded_;
};

} // namespace flickwell
