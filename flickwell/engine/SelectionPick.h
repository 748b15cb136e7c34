// What the screen pickers compute, apart from their windows: the pick list
// built from the window tree, the window under the pointer, the fixed-size
// rectangle that follows the pointer, the dragged band and the size read-out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace flickwell {

// Screen pixels; right and bottom exclusive.
struct PickRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    PickRect Intersect(const PickRect& o) const;
    PickRect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const PickRect&) const = default;
};

enum PickFlag : unsigned {
    kPickTopLevel = 0x1,
    kPickMenu = 0x2,
    kPickExcluded = 0x4,
    kPickDockedBar = 0x10,
};

// One window as the pickers see it, in stacking order (top first, each window
// followed by its descendants).
struct PickRecord {
    unsigned long window = 0;
    unsigned long parentWindow = 0; // 0 for top-level windows
    PickRect rect;
    unsigned flags = 0;
    int depth = -1;
    int parent = -1;       // index of the parent's record, -1 for none
    bool visible = true;   // mapped with every ancestor
    bool minimised = false;
    std::string className;
};

// Fills in depth and parent for every record and, for selection, excludes
// every invisible window with its descendants and every descendant of a
// minimised window (the minimised window itself stays).
void PrepareForSelection(std::vector<PickRecord>& list);

// The index of the window under the point: the last menu pop-up holding it,
// else the deepest child of the topmost window under it whose ancestors all
// hold the point. -1 when nothing holds it.
int PickWindowAt(const std::vector<PickRecord>& list, int x, int y);

// A w × h rectangle centred on (x, y) and pushed inside 0..cx × 0..cy.
PickRect PlaceFixed(int x, int y, int w, int h, int cx, int cy);

// The rectangle between the anchor and the pointer, whichever way it was dragged.
PickRect SpanRect(int ax, int ay, int bx, int by);

// The size read-out as a 32 × 32 cursor picture: one bit per pixel, row by
// row, set where the cursor is black. The width goes in one band of seven
// rows, the height in the next; values outside 0..99999 show as 99999.
using SizeCursorBits = std::array<uint32_t, 32>;
SizeCursorBits MakeSizeCursor(int width, int height);

} // namespace flickwell
