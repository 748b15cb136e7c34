/*
 * Builds one-bit masks, copies pictures through them and draws hatch lines. A mask is created,
 * then blackened where field values fall in a range, and a blit lets the source through at its
 * black pixels. The whole-picture copy works directly on mask bytes and 24-bit rows, the rectangle
 * copy through three stretched raster operations. The field mask and the hatches poll an optional
 * stop flag and leave their work partly done when it is raised.
 */
#include "Masks.h"

#include "Log.h"
#include "Paint1.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A null flag means the work cannot be stopped.
bool StopRaised(const std::atomic<int>* stop)
{
    return stop && stop->load() != 0;
}

// 24 bits, because TransparentBlit copies three bytes per pixel.
bool WritableColour(const CDADC* p)
{
    return p && p->Ok() && p->Dib().Bits() == 24;
}

// Draws `line(k)` for each k the hatch has, with the pen selected, until a
// stop.
template <typename Line>
void Hatch(gdi::DC& dc, int penWidth, COLORREF colour, const std::atomic<int>* stop, Line line)
{
    const gdi::Pen old = dc.SelectObject(gdi::Pen(gdi::PS_SOLID, penWidth, colour));
    for (int k = 0; line(k); ++k)
        if (StopRaised(stop))
            break;
    dc.SelectObject(old);
}

} // namespace

std::unique_ptr<gdi::DC> CreateMonochromeDC(int width, int height)
{
    auto mask = width > 0 && height > 0 ? gdi::DC::CreateMonochrome(width, height) : nullptr;
    if (!mask)
        TheLog().Log(1, "CreateMonochromeDC: Could not create monochrome\nbitmap of size %d %d\n", width, height);
    return mask;
}

void SetMaskForRange(gdi::DC* mask, int low, int high, const uint8_t* field, SIZE fieldSize, int cell,
                     const std::atomic<int>* stop)
{
    // A box from here would wait for the window thread from the worker:
    // the log shows the error when the idea ends.
    if (!mask || mask->Picture().Bits() != 1) {
        TheLog().Log(1, "Bad pMask in SetMaskFor Range: %p", static_cast<void*>(mask));
        return;
    }
    if (!field) {
        TheLog().Log(1, "Bad pFF in SetMaskFor Range: %p", static_cast<const void*>(field));
        return;
    }
    const int c = std::max(1, cell);
    dib::Dib& bits = mask->Picture();
    const int W = fieldSize.cx, H = fieldSize.cy;
    // Only the area under the field is whitened; a larger mask keeps its old contents beyond it.
    // The products are 64-bit since cell times field size may pass the int range.
    mask->FillSolidRect(0, 0, int(std::min<int64_t>(int64_t(c) * W, bits.Width())),
                        int(std::min<int64_t>(int64_t(c) * H, bits.Height())), 0xFFFFFF);
    // Rounded up so that a cut block counts: a mask 10 wide with cells of 4 has 3 columns, the
    // last 2 pixels wide.
    const int columns = int(std::min<int64_t>(W, (bits.Width() + c - 1) / c));
    const int rows = int(std::min<int64_t>(H, (bits.Height() + c - 1) / c));
    // The whole width of a mask row is the field's: its first row of each
    // block is made and the others copied.
    const bool copyRows = int64_t(c) * W >= bits.Width();
    for (int y = 0; y < rows; ++y) {
        const uint8_t* values = field + size_t(y) * size_t(W);
        const int top = y * c, blockRows = std::min(c, bits.Height() - top);
        for (int r = 0; r < (copyRows ? 1 : blockRows); ++r) {
            uint8_t* row = bits.ViewRow(top + r);
            for (int x = 0; x < columns; ++x) {
                const int v = values[x];
                if (v < low || v > high)
                    continue;
                const int left = x * c, right = std::min(left + c, bits.Width());
                for (int px = left; px < right; ++px)
                    gdi::paint1::SetBitAt(row, px, 0);
            }
        }
        // This copies whole strides, which would overwrite mask bits to the right of a narrower
        // field; hence the copyRows test.
        if (copyRows)
            for (int r = 1; r < blockRows; ++r)
                std::memcpy(bits.ViewRow(top + r), bits.ViewRow(top), bits.Stride());
        if (StopRaised(stop))
            return;
    }
}

bool TransparentBlit(CDADC* destination, const CDADC* source, const gdi::DC* mask)
{
    if (!WritableColour(destination)) {
        TheLog().Log(1, "Bad pDest(%p) in TransparentBlit", static_cast<void*>(destination));
        return false;
    }
    if (!WritableColour(source)) {
        TheLog().Log(1, "Bad pSource(%p) in TransparentBlit", static_cast<const void*>(source));
        return false;
    }
    // The mask is read from its top left corner, so it may be larger, but a smaller one would be
    // read past its end.
    if (!mask || mask->Picture().Bits() != 1 || mask->Width() < destination->Width() ||
        mask->Height() < destination->Height()) {
        TheLog().Log(1, "Bad pMask(%p) in TransparentBlit", static_cast<const void*>(mask));
        return false;
    }
    if (destination->Width() != source->Width()) {
        TheLog().Log(1, "x size mismatch (%d %d) in TransparentBlit", destination->Width(), source->Width());
        return false;
    }
    if (destination->Height() != source->Height()) {
        TheLog().Log(1, "y size mismatch (%d %d) in TransparentBlit", destination->Height(), source->Height());
        return false;
    }
    // The same pixels as source XOR, mask AND (0 black, 1 white), source XOR
    // again, in one pass: where the bit is 0 the source's pixel, else the
    // destination's.
    const int W = destination->Width(), H = destination->Height();
    const dib::Dib& bits = mask->Picture();
    for (int y = 0; y < H; ++y) {
        const uint8_t* m = bits.ViewRow(y);
        uint8_t* d = destination->Dib().ViewRow(y);
        const uint8_t* s = source->Dib().ViewRow(y);
        // One mask byte covers eight pixels, the high bit leftmost: 0x7F copies just the first. A
        // width of 10 is handled as 8 and then 2, so padding bits cannot cause a copy.
        for (int x = 0; x < W; x += 8) {
            const uint8_t byte = m[x >> 3];
            const int n = std::min(8, W - x);
            if (byte == 0xFF)
                continue;
            if (byte == 0) {
                std::memcpy(d + 3 * x, s + 3 * x, size_t(n) * 3);
                continue;
            }
            for (int k = 0; k < n; ++k)
                if (!(byte & (0x80 >> k)))
                    std::memcpy(d + 3 * (x + k), s + 3 * (x + k), 3);
        }
    }
    return true;
}

bool TransparentBlitRect(gdi::DC& destination, gdi::POINT d, SIZE ds, const gdi::DC& source, gdi::POINT s,
                         SIZE ss, const gdi::DC& mask)
{
    // These colours make the mask's 1 bits white and 0 bits black for the AND, and they stay set
    // on the destination.
    destination.SetBkColor(0xFFFFFF);
    destination.SetTextColor(0);
    // Destination F0 and source 3C give CC. Under white, CC stays and the last XOR restores F0;
    // under black, 0 becomes 3C. The first and third calls need the same arguments to cancel out.
    destination.StretchBlt(d.x, d.y, ds.cx, ds.cy, source, s.x, s.y, ss.cx, ss.cy, gdi::SRCINVERT);
    destination.StretchBlt(d.x, d.y, ds.cx, ds.cy, mask, 0, 0, ds.cx, ds.cy, gdi::SRCAND);
    destination.StretchBlt(d.x, d.y, ds.cx, ds.cy, source, s.x, s.y, ss.cx, ss.cy, gdi::SRCINVERT);
    return true;
}

void SetBandLimits(std::span<int32_t> limits, double v, double minimum, double maximum)
{
    v = KeepWithinRange(v, minimum, maximum);
    const int n = int(limits.size());
    // An odd count gives the extra band to the second half: 5 splits into 2 and 3. One band leaves
    // h at 0, and the test below avoids dividing by it.
    const int h = n / 2, r = n - h;
    const auto fill = [&](int first, int count, double a, double b) {
        for (int i = 0; i < count; ++i)
            limits[size_t(first + i)] = int32_t(std::trunc(255.0 * a) + i * 255.0 * (b - a));
    };
    if (h > 0)
        fill(0, h, v / h, v);
    if (r > 0)
        fill(h, r, v * (1.0 + 1.0 / r), 1.0);
}

void DrawVerticalHatch(gdi::DC& dc, SIZE size, int spacing, int penWidth, COLORREF colour,
                       const std::atomic<int>* stop)
{
    // With a spacing of 0 the lines would not advance and the loop would not end. Width 100 and
    // spacing 30 put lines at 0, 30, 60 and 90.
    const int64_t s = std::max(1, spacing);
    Hatch(dc, penWidth, colour, stop, [&](int k) {
        const int64_t x = k * s;
        if (x >= size.cx)
            return false;
        dc.MoveTo(int(x), 0);
        dc.LineTo(int(x), size.cy);
        return true;
    });
}

void DrawHorizontalHatch(gdi::DC& dc, SIZE size, int spacing, int penWidth, COLORREF colour,
                         const std::atomic<int>* stop)
{
    const int64_t s = std::max(1, spacing);
    Hatch(dc, penWidth, colour, stop, [&](int k) {
        const int64_t y = k * s;
        if (y >= size.cy)
            return false;
        dc.MoveTo(0, int(y));
        dc.LineTo(size.cx, int(y));
        return true;
    });
}

void DrawDiagonalHatch(gdi::DC& dc, SIZE size, int spacing, int penWidth, COLORREF colour, bool fallingLeft,
                       const std::atomic<int>* stop)
{
    const int64_t s = std::max(1, spacing), W = size.cx, H = size.cy;
    Hatch(dc, penWidth, colour, stop, [&](int k) {
        // A line shifts by H on its way down, so the starts span W + H. For W 100, H 50 and
        // spacing 40 they are 0, 40, 80, 120 falling left, else -50, -10, 30, 70.
        const int64_t x = fallingLeft ? k * s : -H + k * s;
        if (k > 0 && x >= (fallingLeft ? W + H : W))
            return false;
        dc.MoveTo(int(x), 0);
        dc.LineTo(int(fallingLeft ? x - H : x + H), int(H));
        return true;
    });
}
