/*
 * Put expands one row of colours into a band of m_a drawing rows: it writes the top row pixel by
 * pixel, then copies it downwards. The colour buffer is reused, so it must be refilled before the
 * next Put.
 */
#include "Blocks.h"

#include <algorithm>
#include <cstring>

BlockRows::BlockRows(CDADC& drawing, int A)
    : m_drawing(drawing), m_a(std::max(1, A)), m_colours(size_t(std::max(0, drawing.Width() / std::max(1, A))))
{
}

void BlockRows::Put(int y)
{
    dib::Dib& dib = m_drawing.Dib();
    const int top = y * m_a;
    if (top < 0 || top >= dib.Height())
        return;
    uint8_t* first = dib.ViewRow(top);
    const int width = dib.Width();
    uint8_t* p = first;
    for (size_t i = 0; i < m_colours.size(); ++i) {
        const COLORREF c = m_colours[i];
        const uint8_t b = uint8_t(GetBValue(c)), g = uint8_t(GetGValue(c)), r = uint8_t(GetRValue(c));
        const int count = std::min(m_a, width - int(i) * m_a);
        for (int k = 0; k < count; ++k, p += 3) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
    // Counts just the bytes written, so row padding is not copied.
    const size_t bytes = size_t(p - first);
    for (int k = 1; k < m_a && top + k < dib.Height(); ++k)
        std::memcpy(dib.ViewRow(top + k), first, bytes);
}

COLORREF OriginalPixel(const CDADC& picture, int x, int y)
{
    // Pixels are stored blue, green, red; x must lie within the row.
    const uint8_t* p = picture.Dib().ViewRow(y) + size_t(x) * 3;
    return RGB(p[2], p[1], p[0]);
}
