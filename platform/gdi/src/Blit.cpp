/*
 * Carries out a mapped transfer one destination row at a time. Stretch finds the columns that read
 * something, gathers the source row into the destination's form (24-bit pixels, or one byte per
 * pixel for a one-bit destination), and then combines each clip run of it with the destination
 * through the raster operation. Gathering is separate from combining so that a source row used for
 * several destination rows in succession is converted only once.
 */
#include "Blit.h"

#include "Paint1.h"
#include "Rop.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace gdi::blit {

namespace {

// A COLORREF keeps red in its low byte while the picture stores blue first: 0x0000FF becomes 0, 0,
// 255.
void ToBgr(COLORREF c, uint8_t out[3])
{
    out[0] = uint8_t(c >> 16);
    out[1] = uint8_t(c >> 8);
    out[2] = uint8_t(c);
}

// The entries a..b-1 of a map that read something.
struct Range {
    size_t a = 0, b = 0;
    bool straight = false; // reads consecutive source indices
};

// Trims the entries that read nothing from both ends: {-1, -1, 4, 5, 6, -1} gives a = 2, b = 5 and
// straight. With nothing to read a equals b, which Stretch tests for.
Range ValidRange(const std::vector<int>& from)
{
    Range r;
    r.b = from.size();
    while (r.a < r.b && from[r.a] < 0)
        ++r.a;
    while (r.b > r.a && from[r.b - 1] < 0)
        --r.b;
    r.straight = true;
    for (size_t j = r.a + 1; r.straight && j < r.b; ++j)
        r.straight = from[j] == from[r.a] + int(j - r.a);
    return r;
}

// Source row sy as 24-bit pixels for the destination columns of `cols`.
const uint8_t* Gather24(const dib::Dib& source, int sy, const std::vector<int>& fromX, const Range& cols,
                        const Op& op, std::vector<uint8_t>& buffer)
{
    const uint8_t* in = source.ViewRow(sy);
    const size_t n = cols.b - cols.a;
    // Nothing is copied here: the result points into the source row itself, so callers may only
    // read through it.
    if (source.Bits() == 24 && cols.straight)
        return in + size_t(fromX[cols.a]) * 3;
    buffer.resize(n * 3);
    uint8_t* out = buffer.data();
    if (source.Bits() == 24) {
        for (size_t j = cols.a; j < cols.b; ++j, out += 3)
            std::memcpy(out, in + size_t(fromX[j]) * 3, 3);
        return buffer.data();
    }
    uint8_t colours[2][3];
    ToBgr(op.zeroColour, colours[0]);
    ToBgr(op.oneColour, colours[1]);
    if (!cols.straight) {
        for (size_t j = cols.a; j < cols.b; ++j, out += 3)
            std::memcpy(out, colours[paint1::BitAt(in, fromX[j])], 3);
        return buffer.data();
    }
    // Consecutive bits: whole source bytes at a time, and runs of eight
    // equal bits (the common case in masks) as one block.
    uint8_t eight[2][24];
    for (int k = 0; k < 24; ++k)
        eight[0][k] = colours[0][k % 3], eight[1][k] = colours[1][k % 3];
    // Starting at bit 5, 20 columns split into 3 single bits up to the byte boundary, 2 whole
    // bytes and 1 last bit.
    int x = fromX[cols.a];
    size_t left = n;
    for (; left > 0 && (x & 7) != 0; --left, ++x, out += 3)
        std::memcpy(out, colours[paint1::BitAt(in, x)], 3);
    for (; left >= 8; left -= 8, x += 8, out += 24) {
        const uint8_t byte = in[x >> 3];
        if (byte == 0 || byte == 0xFF) {
            std::memcpy(out, eight[byte & 1], 24);
            continue;
        }
        // The leftmost pixel is the highest bit of the byte.
        for (int k = 0; k < 8; ++k)
            std::memcpy(out + 3 * k, colours[(byte >> (7 - k)) & 1], 3);
    }
    for (; left > 0; --left, ++x, out += 3)
        std::memcpy(out, colours[paint1::BitAt(in, x)], 3);
    return buffer.data();
}

// Raster operations act bit by bit, so the colour channels can be combined as plain bytes. The
// memcpy case relies on source and destination being separate memory.
void Combine24(uint8_t* d, const uint8_t* s, size_t bytes, unsigned table)
{
    switch (table) {
    case rop::kCopy:
        std::memcpy(d, s, bytes);
        return;
    case rop::kInvert:
        for (size_t i = 0; i < bytes; ++i)
            d[i] ^= s[i];
        return;
    case rop::kAnd:
        for (size_t i = 0; i < bytes; ++i)
            d[i] &= s[i];
        return;
    default:
        for (size_t i = 0; i < bytes; ++i)
            d[i] = rop::Apply(table, s[i], d[i]);
    }
}

// Source row sy as one byte per destination column (0 or 0xFF).
void GatherBits(const dib::Dib& source, int sy, const std::vector<int>& fromX, const Range& cols, const Op& op,
                std::vector<uint8_t>& buffer)
{
    const uint8_t* in = source.ViewRow(sy);
    // Whole bytes of 0 or 0xFF are in the form Combine1 gives the destination bit too, so both
    // operands of rop::Apply match.
    buffer.resize(cols.b - cols.a);
    uint8_t* out = buffer.data();
    if (source.Bits() == 1) {
        for (size_t j = cols.a; j < cols.b; ++j)
            *out++ = paint1::BitAt(in, fromX[j]) ? 0xFF : 0;
        return;
    }
    uint8_t bk[3];
    ToBgr(op.sourceBk, bk);
    for (size_t j = cols.a; j < cols.b; ++j)
        *out++ = std::memcmp(in + size_t(fromX[j]) * 3, bk, 3) == 0 ? 0xFF : 0;
}

void Combine1(uint8_t* row, int x0, const uint8_t* s, size_t n, unsigned table)
{
    for (size_t j = 0; j < n; ++j) {
        const int x = x0 + int(j);
        const uint8_t d = paint1::BitAt(row, x) ? 0xFF : 0;
        paint1::SetBitAt(row, x, rop::Apply(table, s[j], d) & 1);
    }
}

} // namespace

// The map's destination pixels must lie inside `dest`, because they are not checked here;
// DC::StretchBlt cuts its maps to the clip box beforehand.
void Stretch(dib::Dib& dest, const dib::Dib& source, const StretchMap& map, const Op& op, const Region* clip)
{
    const Range cols = ValidRange(map.fromX);
    if (cols.a >= cols.b)
        return;
    // The gathered line begins at column x0, hence the a - x0 offsets below: destX0 = 10 with two
    // leading idle entries gives x0 = 12.
    const int x0 = map.destX0 + int(cols.a), x1 = x0 + int(cols.b - cols.a);
    const Region::Run whole{x0, x1};
    std::vector<uint8_t> buffer;
    const uint8_t* line = nullptr;
    // No row that gets past the sy < 0 test equals -1, so the first one is converted.
    int lineRow = -1;
    for (size_t i = 0; i < map.fromY.size(); ++i) {
        const int sy = map.fromY[i], y = map.destY0 + int(i);
        if (sy < 0)
            continue;
        // Without a region the whole column range acts as a single run, and both cases share the
        // loop below.
        const std::span<const Region::Run> runs = clip ? clip->RowRuns(y) : std::span(&whole, 1);
        if (runs.empty())
            continue;
        // A row read again (stretching downwards) is converted once.
        if (sy != lineRow) {
            if (dest.Bits() == 24)
                line = Gather24(source, sy, map.fromX, cols, op, buffer);
            else
                GatherBits(source, sy, map.fromX, cols, op, buffer), line = buffer.data();
            lineRow = sy;
        }
        uint8_t* row = dest.ViewRow(y);
        for (const Region::Run& run : runs) {
            const int a = std::max(run.x0, x0), b = std::min(run.x1, x1);
            if (a >= b)
                continue;
            if (dest.Bits() == 24)
                Combine24(row + size_t(a) * 3, line + size_t(a - x0) * 3, size_t(b - a) * 3, op.table);
            else
                Combine1(row, a, line + (a - x0), size_t(b - a), op.table);
        }
    }
}

} // namespace gdi::blit
