#include "Paint24.h"

#include "Rop.h"

#include <cstring>

namespace gdi::paint24 {

namespace {

uint8_t Blue(COLORREF c) { return uint8_t(c >> 16); }
uint8_t Green(COLORREF c) { return uint8_t(c >> 8); }
uint8_t Red(COLORREF c) { return uint8_t(c); }

// n pixels of one colour from p on, sixteen at a time (three 16-byte
// stores), then four, then one.
void FillPixels(uint8_t* p, size_t n, const uint8_t bgr[3])
{
    uint8_t pattern[48];
    for (int i = 0; i < 48; ++i)
        pattern[i] = bgr[i % 3];
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
        std::memcpy(p + 3 * i, pattern, 48);
    for (; i + 4 <= n; i += 4)
        std::memcpy(p + 3 * i, pattern, 12);
    for (; i < n; ++i)
        std::memcpy(p + 3 * i, pattern, 3);
}

} // namespace

void Spans(dib::Dib& picture, const std::vector<Span>& spans, COLORREF colour, int rop2)
{
    const uint8_t bgr[3] = {Blue(colour), Green(colour), Red(colour)};
    const rop::ByteOp ops[3] = {rop::ForPen(rop2, bgr[0]), rop::ForPen(rop2, bgr[1]), rop::ForPen(rop2, bgr[2])};
    if (ops[0].keep == 0 && ops[1].keep == 0 && ops[2].keep == 0) {
        // The pixel does not matter: a plain fill with the result colour.
        const uint8_t out[3] = {ops[0].flip, ops[1].flip, ops[2].flip};
        for (const Span& s : spans)
            FillPixels(picture.ViewRow(s.y) + size_t(s.x0) * 3, size_t(s.x1 - s.x0), out);
        return;
    }
    // Sixteen pixels (48 bytes, a whole number of pixels and of words) at a
    // time: the merged glows of wide pens cover many pixels per span.
    constexpr size_t kBlock = 48, kWords = kBlock / 8;
    uint8_t keep[kBlock], flip[kBlock];
    for (size_t i = 0; i < kBlock; ++i) {
        keep[i] = ops[i % 3].keep;
        flip[i] = ops[i % 3].flip;
    }
    uint64_t keepWords[kWords], flipWords[kWords];
    std::memcpy(keepWords, keep, kBlock);
    std::memcpy(flipWords, flip, kBlock);
    for (const Span& s : spans) {
        uint8_t* p = picture.ViewRow(s.y) + size_t(s.x0) * 3;
        const size_t n = size_t(s.x1 - s.x0) * 3;
        size_t i = 0;
        for (; i + kBlock <= n; i += kBlock) {
            uint64_t v[kWords];
            std::memcpy(v, p + i, kBlock);
            for (size_t w = 0; w < kWords; ++w)
                v[w] = (v[w] & keepWords[w]) ^ flipWords[w];
            std::memcpy(p + i, v, kBlock);
        }
        for (; i < n; ++i)
            p[i] = uint8_t((p[i] & keep[i % kBlock]) ^ flip[i % kBlock]);
    }
}

void Rect(dib::Dib& picture, const RECT& r, COLORREF colour)
{
    if (r.IsEmpty())
        return;
    const uint8_t bgr[3] = {Blue(colour), Green(colour), Red(colour)};
    const size_t bytes = size_t(r.right - r.left) * 3;
    uint8_t* first = picture.ViewRow(r.top) + size_t(r.left) * 3;
    FillPixels(first, size_t(r.right - r.left), bgr);
    for (int y = r.top + 1; y < r.bottom; ++y)
        std::memcpy(picture.ViewRow(y) + size_t(r.left) * 3, first, bytes);
}

COLORREF Get(const dib::Dib& picture, int x, int y)
{
    const uint8_t* p = picture.ViewRow(y) + size_t(x) * 3;
    return COLORREF(p[2]) | COLORREF(p[1]) << 8 | COLORREF(p[0]) << 16;
}

void Set(dib::Dib& picture, int x, int y, COLORREF colour)
{
    uint8_t* p = picture.ViewRow(y) + size_t(x) * 3;
    p[0] = Blue(colour);
    p[1] = Green(colour);
    p[2] = Red(colour);
}

} // namespace gdi::paint24
