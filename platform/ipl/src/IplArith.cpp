/*
 * Applies byte-wise XOR, addition and scaling to the regions of 8-bit images. The operations with
 * a constant first build a 256-entry table and leave the pixel work to MapBytes, while iplXor
 * reads two sources and walks them itself. Both routes check the images, protect the sources and
 * only then visit the rows.
 */
#include "IplArith.h"
#include "IplRegion.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

using Table = std::array<std::uint8_t, 256>;

bool Prepare8u(ipl_detail::Walk& walk, std::initializer_list<const IplImage*> images)
{
    if (!ipl_detail::Prepare(walk, images))
        return false;
    if (walk.depth != IPL_DEPTH_8U) {
        ipl_detail::Fail(IPL_StsUnsupported);
        return false;
    }
    return true;
}

// Every byte-to-byte operation with a constant is a table lookup.
void MapBytes(const IplImage* src, IplImage* dst, const Table& table)
{
    ipl_detail::Walk walk;
    if (!Prepare8u(walk, {src, dst}))
        return;
    std::vector<std::uint8_t> store;
    ipl_detail::Protect(walk, 0, store);
    // Each image advances by its own pixel size while the inner loop covers only the channels
    // being processed, so source and destination pixels may differ in width.
    const int sp = walk.plane[0].pixelBytes, dp = walk.plane[1].pixelBytes, k = walk.channels;
    ipl_detail::ForEachRow(walk, 2, [&](std::uint8_t** rows) {
        const std::uint8_t* s = rows[0];
        std::uint8_t* d = rows[1];
        for (int x = 0; x < walk.width; ++x, s += sp, d += dp)
            for (int c = 0; c < k; ++c)
                d[c] = table[s[c]];
    });
}

} // namespace

void iplXor(const IplImage* srcA, const IplImage* srcB, IplImage* dst)
{
    ipl_detail::Walk walk;
    if (!Prepare8u(walk, {srcA, srcB, dst}))
        return;
    // The destination may be either source, so each gets a store of its own, kept alive until the
    // rows are done. Plane indexes follow the order given to Prepare8u: srcA, srcB, dst.
    std::vector<std::uint8_t> storeA, storeB;
    ipl_detail::Protect(walk, 0, storeA);
    ipl_detail::Protect(walk, 1, storeB);
    const int ap = walk.plane[0].pixelBytes, bp = walk.plane[1].pixelBytes, dp = walk.plane[2].pixelBytes;
    const int k = walk.channels;
    ipl_detail::ForEachRow(walk, 3, [&](std::uint8_t** rows) {
        const std::uint8_t* a = rows[0];
        const std::uint8_t* b = rows[1];
        std::uint8_t* d = rows[2];
        for (int x = 0; x < walk.width; ++x, a += ap, b += bp, d += dp)
            for (int c = 0; c < k; ++c)
                d[c] = std::uint8_t(a[c] ^ b[c]);
    });
}

void iplXorS(const IplImage* src, IplImage* dst, unsigned int value)
{
    Table t;
    for (int v = 0; v < 256; ++v)
        t[v] = std::uint8_t(unsigned(v) ^ (value & 255u));
    MapBytes(src, dst, t);
}

void iplAddS(const IplImage* src, IplImage* dst, int value)
{
    Table t;
    // Summed in 64 bits because value may lie near the limits of int. With value 100, 200 becomes
    // 300 and is stored as 255; with -50, 30 is stored as 0.
    for (int v = 0; v < 256; ++v)
        t[v] = std::uint8_t(std::clamp<std::int64_t>(std::int64_t(v) + value, 0, 255));
    MapBytes(src, dst, t);
}

void iplMultiplySScale(const IplImage* src, IplImage* dst, int value)
{
    Table t;
    // Adding 127 before dividing rounds to nearest; 255 is odd, so exact halves don't occur. For v
    // = 3 and value = 128, (384 + 127) / 255 gives 2, where the exact quotient is about 1.51.
    for (int v = 0; v < 256; ++v) {
        const std::int64_t p = std::int64_t(v) * value;
        // Rounded to nearest; a negative product saturates to 0 anyway.
        t[v] = std::uint8_t(std::clamp<std::int64_t>(p <= 0 ? 0 : (p + 127) / 255, 0, 255));
    }
    MapBytes(src, dst, t);
}
