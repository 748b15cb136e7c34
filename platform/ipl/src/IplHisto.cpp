/*
 * Counts 8u pixels into histogram records and maps pixels through tables built from such records.
 * Start checks the images and the records for each public function, so nothing is written before
 * they have passed. Both mapping functions go through MapThrough, which turns each record into a
 * 256-entry byte table and has MapChannels apply it; they differ only in the function that builds
 * the table. Bins resolves keys to byte values for counting and mapping alike.
 */
#include "IplHisto.h"
#include "IplRegion.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

using u8 = std::uint8_t;
using Table = std::array<u8, 256>;
using Counts = std::array<std::int64_t, 256>;

// A null record fails here too, so code after Start may dereference the records it checked.
// Strictly rising keys keep the bins from overlapping, which lets Bins give each byte value at
// most one bin.
bool LutOk(const IplLUT* lut)
{
    if (!lut || lut->interpolateType != IPL_LUT_LOOKUP || lut->key.size() < 2 ||
        lut->value.size() != lut->key.size() - 1)
        return false;
    for (std::size_t i = 1; i < lut->key.size(); ++i)
        if (lut->key[i] <= lut->key[i - 1])
            return false;
    return true;
}

// The walk over the images and the record of each walked channel.
struct Channels {
    ipl_detail::Walk walk;
    int count = 0;
    int first = 0; // image channel of the first walked one
};

// Sets the status and returns false on refusal. The source must come first in images, because
// plane 0 decides which records are used. Records are indexed by image channel: with the second
// channel of a three-channel source selected, first is 1 and count is 1, so only luts[1] is read.
bool Start(Channels& ch, std::initializer_list<const IplImage*> images, const IplLUT* const* luts)
{
    if (!luts) {
        ipl_detail::Fail(IPL_StsNullPtr);
        return false;
    }
    if (!ipl_detail::Prepare(ch.walk, images))
        return false;
    if (ch.walk.depth != IPL_DEPTH_8U) {
        ipl_detail::Fail(IPL_StsUnsupported);
        return false;
    }
    ch.count = ch.walk.channels;
    ch.first = ch.walk.plane[0].channelOffset; // 8u: a byte per channel
    for (int c = 0; c < ch.count; ++c) {
        if (!LutOk(luts[ch.first + c])) {
            ipl_detail::Fail(IPL_StsBadArg);
            return false;
        }
    }
    return true;
}

// The bin of every byte value, or -1 outside all bins.
std::array<int, 256> Bins(const IplLUT& lut)
{
    std::array<int, 256> bin;
    bin.fill(-1);
    for (std::size_t i = 0; i + 1 < lut.key.size(); ++i) {
        // Keys may lie beyond the byte range, so they are clipped to keep v a valid index. Keys
        // -10, 100, 300 give bin 0 for 0..99 and bin 1 for 100..255.
        const int from = std::max(lut.key[i], 0), to = std::min(lut.key[i + 1], 256);
        for (int v = from; v < to; ++v)
            bin[std::size_t(v)] = int(i);
    }
    return bin;
}

void MapChannels(const Channels& ch, const std::array<Table, 3>& tables)
{
    const ipl_detail::Walk& walk = ch.walk;
    const int sp = walk.plane[0].pixelBytes, dp = walk.plane[1].pixelBytes;
    ipl_detail::ForEachRow(walk, 2, [&](std::uint8_t** rows) {
        const u8* s = rows[0];
        u8* d = rows[1];
        // Three walked channels mean that both images have three-byte pixels and no channel
        // selected. Otherwise the row pointers already stand on the selected channel, and the
        // separate strides sp and dp let a one-channel image pair with one channel of a
        // three-channel image.
        if (ch.count == 3) {
            const Table &b = tables[0], &g = tables[1], &r = tables[2];
            for (int x = 0; x < walk.width; ++x, s += sp, d += dp) {
                d[0] = b[s[0]];
                d[1] = g[s[1]];
                d[2] = r[s[2]];
            }
        } else {
            const Table& t = tables[0];
            for (int x = 0; x < walk.width; ++x, s += sp, d += dp)
                d[0] = t[s[0]];
        }
    });
}

Table StretchTable(const IplLUT& lut)
{
    const std::array<int, 256> bin = Bins(lut);
    Table t;
    for (int v = 0; v < 256; ++v) {
        const int i = bin[std::size_t(v)];
        t[std::size_t(v)] = i < 0 ? u8(v) : u8(std::clamp(lut.value[std::size_t(i)], 0, 255));
    }
    return t;
}

// Counts 2, 0, 6, 4 give cdf 2, 2, 8, 12, so base is 2 and span is 10. Bins 0 and 1 map to 0, bin
// 2 to (255 * 6 + 5) / 10 = 153 and bin 3 to 255.
Table EqualizeTable(const IplLUT& lut)
{
    const std::size_t bins = lut.value.size();
    std::vector<std::int64_t> cdf(bins);
    std::int64_t total = 0;
    int firstUsed = -1, used = 0;
    for (std::size_t i = 0; i < bins; ++i) {
        const std::int64_t n = std::max(lut.value[i], 0);
        total += n;
        cdf[i] = total;
        if (n > 0) {
            ++used;
            if (firstUsed < 0)
                firstUsed = int(i);
        }
    }
    Table t;
    for (int v = 0; v < 256; ++v)
        t[std::size_t(v)] = u8(v);
    // With fewer than two used bins span would be 0 and the division below would fail, so the
    // identity table is returned instead.
    if (used < 2)
        return t;
    const std::int64_t base = cdf[std::size_t(firstUsed)], span = total - base;
    const std::array<int, 256> bin = Bins(lut);
    for (int v = 0; v < 256; ++v) {
        const int i = bin[std::size_t(v)];
        if (i < 0)
            continue;
        // Empty bins before the first used one have a cdf of 0, below base; they are held at 0 so
        // that the result cannot wrap when cast to a byte.
        const std::int64_t above = std::max<std::int64_t>(cdf[std::size_t(i)] - base, 0);
        t[std::size_t(v)] = u8((255 * above + span / 2) / span);
    }
    return t;
}

template <class Make>
void MapThrough(const IplImage* src, IplImage* dst, const IplLUT* const* luts, Make make)
{
    Channels ch;
    if (!Start(ch, {src, dst}, luts))
        return;
    std::array<Table, 3> tables{};
    for (int c = 0; c < ch.count; ++c)
        tables[std::size_t(c)] = make(*luts[ch.first + c]);
    if (ch.walk.width == 0 || ch.walk.height == 0)
        return;
    // A table maps pixel by pixel, so the same image in place is safe; only a
    // shifted overlap needs the source set aside.
    std::vector<std::uint8_t> store;
    // This may point plane 0 at store, so it has to run before MapChannels, and store must live
    // until the mapping is done.
    ipl_detail::Protect(ch.walk, 0, store);
    MapChannels(ch, tables);
}

} // namespace

void iplComputeHisto(const IplImage* src, IplLUT* const* luts)
{
    Channels ch;
    if (!Start(ch, {src}, luts))
        return;
    // Counting per byte value keeps bin look-ups out of the pixel loop, and the records stay
    // untouched until the walk is over.
    std::array<Counts, 3> counts{};
    const ipl_detail::Walk& walk = ch.walk;
    const int pb = walk.plane[0].pixelBytes;
    ipl_detail::ForEachRow(walk, 1, [&](std::uint8_t** rows) {
        const u8* s = rows[0];
        for (int x = 0; x < walk.width; ++x, s += pb)
            for (int c = 0; c < ch.count; ++c)
                ++counts[std::size_t(c)][s[c]];
    });
    for (int c = 0; c < ch.count; ++c) {
        IplLUT& lut = *luts[ch.first + c];
        const std::array<int, 256> bin = Bins(lut);
        std::fill(lut.value.begin(), lut.value.end(), 0);
        // A wide bin sums the counts of all its byte values; byte values outside every bin are not
        // counted.
        for (int v = 0; v < 256; ++v)
            if (const int i = bin[std::size_t(v)]; i >= 0)
                lut.value[std::size_t(i)] += int(counts[std::size_t(c)][std::size_t(v)]);
    }
}

void iplHistoEqualize(const IplImage* src, IplImage* dst, const IplLUT* const* luts)
{
    MapThrough(src, dst, luts, EqualizeTable);
}

void iplContrastStretch(const IplImage* src, IplImage* dst, const IplLUT* const* luts)
{
    MapThrough(src, dst, luts, StretchTable);
}
