/*
 * Paints one-bit rows by turning a colour into a palette bit, spreading that bit over a whole byte
 * and combining it with the row eight pixels at a time. Spans and Rect both end in ApplyRun,
 * differing only in the byte operation they pass.
 */
#include "Paint1.h"

#include "Rop.h"


namespace gdi::paint1 {

namespace {

int64_t Distance2(COLORREF c, const dib::RGBQuad& q)
{
    // Widened to signed first, since an unsigned difference would wrap below zero.
    const int64_t r = int64_t(c & 0xFF) - q.red, g = int64_t((c >> 8) & 0xFF) - q.green,
                  b = int64_t((c >> 16) & 0xFF) - q.blue;
    return r * r + g * g + b * b;
}

// Pixels x0 .. x1 - 1 of a row become op(pixel), whole bytes at a time.
void ApplyRun(uint8_t* row, int x0, int x1, rop::ByteOp op)
{
    const int first = x0 >> 3, last = (x1 - 1) >> 3;
    for (int i = first; i <= last; ++i) {
        uint8_t mask = 0xFF;
        // The end masks protect neighbouring pixels: for x0 = 3, x1 = 6 they are 0x1F and 0xFC,
        // leaving 0x1C, pixels 3 to 5.
        if (i == first)
            mask &= uint8_t(0xFF >> (x0 & 7));
        if (i == last)
            mask &= uint8_t(0xFF << (7 - ((x1 - 1) & 7)));
        row[i] = uint8_t((row[i] & ~mask) | (op(row[i]) & mask));
    }
}

} // namespace

int BitOf(const dib::Dib& picture, COLORREF colour)
{
    const auto& palette = picture.Palette();
    // Without two entries, black and white stand in: 383 of 765 is the first sum nearer white.
    if (palette.size() < 2)
        return (colour & 0xFF) + ((colour >> 8) & 0xFF) + ((colour >> 16) & 0xFF) > 382 ? 1 : 0;
    return Distance2(colour, palette[1]) < Distance2(colour, palette[0]) ? 1 : 0;
}

COLORREF ColourOf(const dib::Dib& picture, int bit)
{
    const auto& palette = picture.Palette();
    if (palette.size() < 2)
        return bit ? 0xFFFFFF : 0;
    const dib::RGBQuad& q = palette[size_t(bit & 1)];
    return COLORREF(q.red) | COLORREF(q.green) << 8 | COLORREF(q.blue) << 16;
}

void Spans(dib::Dib& picture, const std::vector<Span>& spans, int bit, int rop2)
{
    const rop::ByteOp op = rop::ForPen(rop2, bit ? 0xFF : 0);
    for (const Span& s : spans)
        ApplyRun(picture.ViewRow(s.y), s.x0, s.x1, op);
}

void Rect(dib::Dib& picture, const RECT& r, int bit)
{
    if (r.IsEmpty())
        return;
    // Keeping no old bits makes this a plain overwrite.
    const rop::ByteOp op{0, uint8_t(bit ? 0xFF : 0)};
    for (int y = r.top; y < r.bottom; ++y)
        ApplyRun(picture.ViewRow(y), r.left, r.right, op);
}

int Get(const dib::Dib& picture, int x, int y)
{
    return BitAt(picture.ViewRow(y), x);
}

void Set(dib::Dib& picture, int x, int y, int bit)
{
    SetBitAt(picture.ViewRow(y), x, bit);
}

} // namespace gdi::paint1
