/*
 * Does the geometry behind picking a window or region on screen, with no drawing or window calls.
 * PrepareForSelection must run over the list first, because PickWindowAt relies on the depth,
 * parent and exclusion flags it fills in. The remaining functions keep no state: they turn pointer
 * positions and sizes into rectangles, or a size into cursor bits.
 */
#include "SelectionPick.h"

#include <algorithm>

namespace flickwell {

PickRect PickRect::Intersect(const PickRect& o) const
{
    // Disjoint inputs give crossed edges, which are then pulled together: 0..10 with 20..30 yields
    // left 20, right 10, so right becomes 20 and the width 0, never negative.
    PickRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

void PrepareForSelection(std::vector<PickRecord>& list)
{
    // One forward pass is enough only because parents come before their children: a parent's depth
    // and exclusion are final when its child reads them. Flags are only added, so an exclusion
    // from an earlier run stays.
    for (size_t i = 0; i < list.size(); ++i) {
        PickRecord& r = list[i];
        r.parent = -1;
        r.depth = 0;
        if (r.parentWindow == 0) {
            r.flags |= kPickTopLevel;
        } else if (i > 0 && list[i - 1].window == r.parentWindow) {
            r.parent = int(i - 1);
        } else {
            for (size_t j = 0; j < i; ++j)
                if (list[j].window == r.parentWindow)
                    r.parent = int(j);
        }
        if (r.parent >= 0)
            r.depth = list[size_t(r.parent)].depth + 1;
        if (!r.visible)
            r.flags |= kPickExcluded;
        if (r.parent >= 0) {
            const PickRecord& p = list[size_t(r.parent)];
            if ((p.flags & kPickExcluded) || p.minimised)
                r.flags |= kPickExcluded;
            // A minimised ancestor further up excluded the parent already.
        }
    }
}

namespace {

bool AncestorsHold(const std::vector<PickRecord>& list, const PickRecord& r, int x, int y)
{
    for (int p = r.parent; p >= 0; p = list[size_t(p)].parent)
        if (!list[size_t(p)].rect.Contains(x, y))
            return false;
    return true;
}

} // namespace

int PickWindowAt(const std::vector<PickRecord>& list, int x, int y)
{
    int menu = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if ((list[i].flags & kPickMenu) && !(list[i].flags & kPickExcluded) && list[i].rect.Contains(x, y))
            menu = int(i);
    if (menu >= 0)
        return menu;
    int taken = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        const PickRecord& r = list[i];
        // Deeper records directly after the taken one are its descendants and may replace it. The
        // first record at the same or a lesser depth ends that subtree, so a window stacked
        // further down cannot win.
        if (taken >= 0 && r.depth <= list[size_t(taken)].depth)
            break;
        if ((r.flags & kPickExcluded) || !r.rect.Contains(x, y) || !AncestorsHold(list, r, x, y))
            continue;
        taken = int(i);
    }
    return taken;
}

PickRect PlaceFixed(int x, int y, int w, int h, int cx, int cy)
{
    PickRect r;
    auto place = [](int p, int size, int& lo, int& hi) {
        if (size < 2) {
            lo = p;
            hi = p + 1;
        } else {
            // For x = 100 and w = 321 this gives -60..261, which the left-edge check below then
            // shifts to 0..321, keeping the size.
            lo = p - size / 2;
            hi = lo + size;
        }
    };
    place(x, w, r.left, r.right);
    place(y, h, r.top, r.bottom);
    if (r.top < 0)
        r.top = 0, r.bottom = h;
    if (r.left < 0)
        r.left = 0, r.right = w;
    if (r.bottom > cy)
        r.bottom = cy, r.top = cy - h;
    if (r.right > cx)
        r.right = cx, r.left = cx - w;
    return r;
}

PickRect SpanRect(int ax, int ay, int bx, int by)
{
    // Right and bottom are exclusive, so a click without a drag gives an empty rectangle.
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

namespace {

// Digits 0-9, five rows of three columns each, drawn two pixels per dot.
constexpr uint16_t kDigits[10] = {
    0b111101101101111, 0b010110010010111, 0b111001111100111, 0b111001111001111, 0b101101111001001,
    0b111100111001111, 0b111100111101111, 0b111001001001001, 0b111101111101111, 0b111101111001111,
};

// Writes `value` right-aligned into the seven-row band starting at `row`,
// least significant digit at the right.
void WriteNumber(SizeCursorBits& bits, int row, int value)
{
    if (value < 0 || value > 99999)
        value = 99999;
    int column = 31; // right edge of the next digit
    // The body runs once even for 0, so a zero size still shows a digit. Each digit takes three
    // columns plus a blank one; five digits end at columns 31, 27, 23, 19 and 15, which fits the
    // 32-bit row.
    do {
        const uint16_t glyph = kDigits[value % 10];
        for (int gy = 0; gy < 5; ++gy)
            for (int gx = 0; gx < 3; ++gx)
                if (glyph & (1u << (14 - (gy * 3 + gx))))
                    bits[size_t(row + 1 + gy)] |= 1u << (31 - (column - 2 + gx));
        column -= 4;
        value /= 10;
    } while (value > 0 && column >= 2);
}

} // namespace

SizeCursorBits MakeSizeCursor(int width, int height)
{
    SizeCursorBits bits{};
    // A cross whose centre is the hot spot (7, 7).
    for (int i = 0; i < 15; ++i) {
        bits[7] |= 1u << (31 - i);
        bits[size_t(i)] |= 1u << (31 - 7);
    }
    WriteNumber(bits, 16, width);
    WriteNumber(bits, 24, height);
    return bits;
}

} // namespace flickwell
