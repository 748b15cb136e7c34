/*
 * Combines picture pixels with a work-copy pixel taken a fixed offset away or from the 3x3
 * neighbourhood, then blends the result into the display. Install comes first, since it sets the
 * offset and mode that both painting paths read. ShiftCombinePixel handles one pixel at the
 * stroke's cursor, while ShiftCombineImage walks the picture itself; both find their source
 * through PixelAddress.
 */
#include "Shiftcombine.h"

#include "Gradientmask.h"

#include <algorithm>

void TShiftCombiner::Install(int32_t dx, int32_t dy, bool highest)
{
    ShiftDX = dx;
    ShiftDY = dy;
    // An offset overrides the neighbour choice: (3, 0, true) gives mode 0, while (0, 0, true)
    // gives mode 2.
    NeighbourMode = dx != 0 || dy != 0 ? 0 : highest ? 2 : 1;
    s_.PaintColor = s_.ForeColor;
    s_.Painter = PixelPainter::Of<&TShiftCombiner::ShiftCombinePixel>(this);
}

const uint8_t* TShiftCombiner::PixelAddress(int32_t x, int32_t y, const uint8_t* base, bool eightBit, bool wrap,
                                            int32_t mode) const
{
    const PainterState& s = s_;
    if (mode > 0) {
        const NeighbourTable n = NeighbourOffsets(s, x, y, wrap, eightBit);
        return base + n[size_t(PickNeighbour(s, x, y, wrap, mode, eightBit))];
    }
    // One period at most is added or taken: the page moves by a pixel a press.
    if (wrap) {
        if (x < 0)
            x += s.ImageWidth;
        else if (x > s.MaxX)
            x -= s.ImageWidth;
        if (y < 0)
            y += s.ImageHeight;
        else if (y > s.MaxY)
            y -= s.ImageHeight;
    }
    // Needed with wrapping too, since only one period is added: at width 100, x = -150 becomes -50
    // and is held at 0.
    x = std::clamp(x, 0, s.MaxX);
    y = std::clamp(y, 0, s.MaxY);
    return eightBit ? base + size_t(y) * size_t(s.RowStride8) + size_t(x)
                    : base + size_t(y) * size_t(s.RowStride24) + size_t(x) * 3;
}

void TShiftCombiner::ShiftCombinePixel()
{
    PainterState& s = s_;
    if (*s.CurLevel >= *s.CurMask)
        return;
    // The offset is subtracted because it says where the content moves: with ShiftDX 1, column 10
    // takes column 9, so the picture shifts right.
    const uint8_t* p = PixelAddress(s.CurCol - ShiftDX, s.CurRow - ShiftDY, s.WorkBits, false, true, NeighbourMode);
    if (s.Restrict.RestrictIndex > 0 && !s.PassesRestriction(s.CurWork, s.Restrict))
        return;
    s.PaintColor = s.CombineDrawMode(s.CurWork, p[0], p[1], p[2], s.DrawModeParam, s.DrawComplement, s.DrawMode);
    s.BlendBrushPixel();
}

bool TShiftCombiner::ShiftCombineImage()
{
    PainterState& s = s_;
    const bool restricted = s.Restrict.RestrictIndex > 0;
    for (int32_t row = 0; row < s.ImageHeight; ++row) {
        if (s.Progress && s.Progress(row, s.ImageHeight))
            return false;
        uint8_t* d = s.DisplayBits + size_t(row) * size_t(s.RowStride24);
        for (int32_t x = 0; x < s.ImageWidth; ++x, d += 3) {
            // Skipping is harmless to the walk, as the loop header still advances d by one pixel.
            if (restricted && !s.PassesRestriction(d, s.Restrict))
                continue;
            const uint8_t* p = PixelAddress(x - ShiftDX, row - ShiftDY, s.WorkBits, false, true, NeighbourMode);
            const ColorSpec c = s.CombineDrawMode(d, p[0], p[1], p[2], s.DrawModeParam, s.DrawComplement, s.DrawMode);
            s.BlendColourIntoPixel(d, s.Channels.Transparency, c);
        }
    }
    if (s.Progress)
        s.Progress(100, 100);
    return true;
}
