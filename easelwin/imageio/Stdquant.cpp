/*
 * Reduces a 24-bit picture to a palette and then maps colours to palette indices.
 * CreateMedianCutQuantizer first tries to keep the picture's colours as they are; if there are too
 * many, it counts pixels in 32x32x32 cells and keeps splitting the box of greatest variance. Its
 * result is a state object that MedianCutFindIndex reads later, so the state must outlive the last
 * lookup. The cell histogram has to be complete before the first split, because each split
 * recounts its halves from it.
 */
#include "Stdquant.h"

#include "Ieutils.h"

#include <array>
#include <unordered_map>
#include <vector>

namespace imageio {

namespace {

// The starting score in SplitBox, above what a split can reach: one axis of 32 cells has a
// variance of at most 15.5 * 15.5 = 240.25, so three axes stay below 721.
constexpr double kFailedTry = 17523.6;

// Keeps the top five bits of each channel, giving 0..32767. For example (255, 128, 7) becomes 31,
// 16, 0 and so cell 31 * 1024 + 16 * 32 = 32256.
inline int CellOf(uint8_t r, uint8_t g, uint8_t b)
{
    return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
}

// A block of cells with its pixel counts projected on each axis. Axis 0 comes from the pixel's
// third byte and axis 2 from its first; means and bounds are in cell units, not channel values.
struct Box {
    double variance = 0;
    double mean[3] = {};
    int32_t count = 0;
    int32_t hist[3][32] = {};
    int lo[3] = {0, 0, 0};
    int hi[3] = {32, 32, 32}; // exclusive
};

} // namespace

struct TMedianCutState {
    std::vector<int32_t> histogram = std::vector<int32_t>(32768, 0);
    // Sums of the exact channels per cell, so that a box's colour is the
    // average of the colours it holds rather than of its cells.
    std::vector<uint64_t> sums = std::vector<uint64_t>(32768 * 3, 0);
    std::array<Box, 256> boxes{};
    // Palette index by cell. One byte per entry is enough because there are at most 256 boxes.
    std::vector<uint8_t> indexMap = std::vector<uint8_t>(32768, 0);
    int32_t pixelCount = 0;
    int32_t colorsWanted = 0;
    int32_t boxesMade = 0;
    // A picture with no more colours than the palette keeps them exactly.
    bool exact = false;
    std::vector<TRGB> exactColors;
    std::unordered_map<uint32_t, int> exactIndex;
};

namespace {

uint32_t Key(TRGB c)
{
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

// The squared deviations of the three axes are added and divided by the pixels of the whole
// picture, not of the box, so large boxes weigh more and the scores of two halves can be added.
// With 4 pixels in all, 2 at cell 10 and 2 at cell 12 of one axis: mean 11, 488 - 121 * 4 = 4,
// variance 1.
void Statistics(const TMedianCutState& st, Box& box)
{
    if (box.count == 0) {
        box.variance = 0;
        return;
    }
    double variance = 0;
    for (int a = 0; a < 3; ++a) {
        double sum = 0, sum2 = 0;
        for (int j = box.lo[a]; j < box.hi[a]; ++j) {
            sum += double(j) * box.hist[a][j];
            sum2 += double(j) * j * box.hist[a][j];
        }
        box.mean[a] = sum / box.count;
        variance += sum2 - box.mean[a] * box.mean[a] * box.count;
    }
    box.variance = variance / st.pixelCount;
}

// Drops empty cells from both ends of each axis. The lo < hi tests leave at least one cell even if
// the axis holds no pixels.
void Shrink(Box& box)
{
    for (int a = 0; a < 3; ++a) {
        int lo = box.lo[a], hi = box.hi[a] - 1;
        while (lo < hi && box.hist[a][lo] == 0)
            ++lo;
        while (hi > lo && box.hist[a][hi] == 0)
            --hi;
        box.lo[a] = lo;
        box.hi[a] = hi + 1;
    }
}

// Splits `box` on axis `a`; false when the axis cannot be split.
bool TryAxis(const TMedianCutState& st, const Box& box, int a, Box& half1, Box& half2)
{
    const int lo = box.lo[a], hi = box.hi[a];
    if (hi <= lo + 1)
        return false;
    const double mu = box.mean[a];
    const int n = box.count;
    // Only cuts between the midpoints from the mean to either end are tried. With lo 0, hi 32 and
    // mean 10 these are cells 5 to 21. The cap at hi - 1 keeps the index inside the box.
    const int first = IERound((lo + mu) / 2), last = std::min(IERound((mu + hi) / 2), hi - 1);
    double s = 0;
    for (int j = lo; j < first; ++j)
        s += box.hist[a][j];
    double m = 0, best = -1;
    int cut = -1, left = 0;
    for (int e = std::max(first, lo); e <= last; ++e) {
        s += box.hist[a][e];
        // Nothing would be left for the second half, and n - s, the divisor below, would be zero.
        if (s >= n)
            break;
        m += double(box.hist[a][e]) * e / n;
        const double c = s / (n - s) * (mu - m) * (mu - m);
        if (c > best) {
            cut = e;
            left = int(s);
            best = c;
        }
    }
    if (cut < 0 || left <= 0 || n - left <= 0)
        return false;
    half1 = box;
    half2 = box;
    half1.count = left;
    // The cut cell belongs to the first half, matching `left`, which counts the pixels up to and
    // including it.
    half1.hi[a] = cut + 1;
    half2.count = n - left;
    half2.lo[a] = cut + 1;
    for (auto& h : half1.hist)
        std::fill(std::begin(h), std::end(h), 0);
    // The other two projections can't be derived from the cut axis, so the first half is recounted
    // from the cells. The second half began as a copy of the whole box and gets its counts by
    // subtraction.
    for (int r = half1.lo[0]; r < half1.hi[0]; ++r)
        for (int g = half1.lo[1]; g < half1.hi[1]; ++g)
            for (int b = half1.lo[2]; b < half1.hi[2]; ++b) {
                const int32_t v = st.histogram[size_t((r << 10) | (g << 5) | b)];
                half1.hist[0][r] += v;
                half1.hist[1][g] += v;
                half1.hist[2][b] += v;
            }
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 32; ++j)
            half2.hist[k][j] -= half1.hist[k][j];
    Shrink(half1);
    Shrink(half2);
    Statistics(st, half1);
    Statistics(st, half2);
    return true;
}

// Tries all three axes and keeps the one whose halves have the smallest summed variance. Box k is
// overwritten by the first half and slot i takes the second; on false neither is touched.
bool SplitBox(TMedianCutState& st, int k, int i)
{
    double bestScore = kFailedTry;
    int bestAxis = -1;
    Box halves[3][2];
    for (int a = 0; a < 3; ++a) {
        if (!TryAxis(st, st.boxes[size_t(k)], a, halves[a][0], halves[a][1]))
            continue;
        const double score = halves[a][0].variance + halves[a][1].variance;
        if (score < bestScore) {
            bestScore = score;
            bestAxis = a;
        }
    }
    if (bestAxis < 0)
        return false;
    st.boxes[size_t(k)] = halves[bestAxis][0];
    st.boxes[size_t(i)] = halves[bestAxis][1];
    return true;
}

TRGB BoxColor(const TMedianCutState& st, const Box& box)
{
    uint64_t sum[3] = {}, count = 0;
    for (int r = box.lo[0]; r < box.hi[0]; ++r)
        for (int g = box.lo[1]; g < box.hi[1]; ++g)
            for (int b = box.lo[2]; b < box.hi[2]; ++b) {
                const size_t cell = size_t((r << 10) | (g << 5) | b);
                count += uint64_t(st.histogram[cell]);
                for (int c = 0; c < 3; ++c)
                    sum[c] += st.sums[cell * 3 + size_t(c)];
            }
    if (count == 0)
        return TRGB{uint8_t(IERound(box.mean[2]) * 8), uint8_t(IERound(box.mean[1]) * 8),
                    uint8_t(IERound(box.mean[0]) * 8)};
    // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives (10 + 2) / 4 = 3.
    auto avg = [&](int c) { return uint8_t((sum[c] + count / 2) / count); };
    return TRGB{avg(2), avg(1), avg(0)};
}

// Collects the distinct colours of the picture while there are at most `n`.
bool CollectExact(const dib::Dib& bitmap, int n, TMedianCutState& st)
{
    // No key equals this start value, since keys use only 24 bits. Remembering the last key spares
    // runs of one colour the hash lookup.
    uint32_t last = 0xFFFFFFFF;
    for (int row = 0; row < bitmap.Height(); ++row) {
        const uint8_t* p = bitmap.Row(row);
        for (int x = 0; x < bitmap.Width(); ++x, p += 3) {
            const TRGB c{p[0], p[1], p[2]};
            const uint32_t key = Key(c);
            if (key == last || st.exactIndex.find(key) != st.exactIndex.end()) {
                last = key;
                continue;
            }
            // A further colour has turned up with the list full. The partial list stays in the
            // state, and the caller clears it.
            if (int(st.exactColors.size()) == n)
                return false;
            st.exactIndex.emplace(key, int(st.exactColors.size()));
            st.exactColors.push_back(c);
            last = key;
        }
    }
    return true;
}

} // namespace

// Defined here because the header only declares the state type, and delete needs the complete one.
void TMedianCutDeleter::operator()(TMedianCutState* state) const
{
    delete state;
}

TMedianCutHandle CreateMedianCutQuantizer(const dib::Dib& bitmap, TRGB* palette, int /*highestIndex*/, int colors,
                                          int* made)
{
    TMedianCutHandle handle(new TMedianCutState);
    TMedianCutState& st = *handle;
    colors = std::clamp(colors, 1, 256);
    st.colorsWanted = colors;
    if (made)
        *made = 0;
    // The handle is still valid but describes no colours: `made` stays 0, the palette is untouched
    // and lookups return 0.
    if (bitmap.Bits() != 24 || bitmap.Empty())
        return handle;
    st.pixelCount = bitmap.Width() * bitmap.Height();

    if (CollectExact(bitmap, colors, st)) {
        st.exact = true;
        st.boxesMade = int(st.exactColors.size());
        for (size_t i = 0; i < st.exactColors.size(); ++i)
            palette[i] = st.exactColors[i];
        if (made)
            *made = st.boxesMade;
        return handle;
    }
    st.exactColors.clear();
    st.exactIndex.clear();

    Box& first = st.boxes[0];
    for (int row = 0; row < bitmap.Height(); ++row) {
        const uint8_t* p = bitmap.Row(row);
        for (int x = 0; x < bitmap.Width(); ++x, p += 3) {
            const size_t cell = size_t(CellOf(p[2], p[1], p[0]));
            ++st.histogram[cell];
            st.sums[cell * 3] += p[2];
            st.sums[cell * 3 + 1] += p[1];
            st.sums[cell * 3 + 2] += p[0];
            ++first.hist[0][p[2] >> 3];
            ++first.hist[1][p[1] >> 3];
            ++first.hist[2][p[0] >> 3];
        }
    }
    first.count = st.pixelCount;
    Statistics(st, first);

    int i = 1;
    while (i < colors) {
        int pick = -1;
        for (int k = 0; k < i; ++k)
            if (st.boxes[size_t(k)].variance > 0 && (pick < 0 || st.boxes[size_t(k)].variance > st.boxes[size_t(pick)].variance))
                pick = k;
        // No box can be divided further, so the palette may end up smaller than asked. If 300
        // different colours all share one cell, a single entry results.
        if (pick < 0)
            break;
        if (SplitBox(st, pick, i))
            ++i;
        else
            st.boxes[size_t(pick)].variance = 0;
    }
    st.boxesMade = i;
    for (int k = 0; k < i; ++k) {
        const Box& box = st.boxes[size_t(k)];
        palette[k] = BoxColor(st, box);
        // Boxes don't overlap, so each cell gets one owner. Cells trimmed off by Shrink hold no
        // pixels and keep index 0, which is what a colour absent from the picture may get.
        for (int r = box.lo[0]; r < box.hi[0]; ++r)
            for (int g = box.lo[1]; g < box.hi[1]; ++g)
                for (int b = box.lo[2]; b < box.hi[2]; ++b)
                    st.indexMap[size_t((r << 10) | (g << 5) | b)] = uint8_t(k);
    }
    if (made)
        *made = i;
    return handle;
}

int MedianCutFindIndex(const TMedianCutState& st, TRGB color)
{
    if (st.exact) {
        const auto it = st.exactIndex.find(Key(color));
        if (it != st.exactIndex.end())
            return it->second;
        // Reached only for a colour that the picture didn't contain.
        return IEFindNearestColor(st.exactColors.data(), int(st.exactColors.size()), color);
    }
    return st.indexMap[size_t(CellOf(color.r, color.g, color.b))];
}

void FreeMedianCutQuantizer(TMedianCutHandle& state)
{
    state.reset();
}

} // namespace imageio
