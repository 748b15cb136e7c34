/*
 * Reduces the original to a byte map of ink levels and prints that map many times over into the
 * drawing. MakeInkLevels measures each pixel's distance to the selection colour, has SplodgeLevels
 * average the distances, and cuts the averages into bands; PrintCopies then reads the finished map
 * at reduced scale for every copy. The map belongs to ApplyVessalineGostrelFilter, has one byte
 * per original pixel in row order, and must be complete before printing, since each copy samples
 * all of it. A band number is an index into a copy's palette, so banding and printing must limit
 * the ink count alike.
 */
#include "VessalineGostrel.h"

#include "Blocks.h"
#include "DrawHelpers.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

bool VessalineGostrelParams::GoodParams()
{
    m_iCopiesAcross = std::clamp(m_iCopiesAcross, int32_t(1), int32_t(VESSALINE_MAX_COPIES));
    m_iCopiesDown = std::clamp(m_iCopiesDown, int32_t(1), int32_t(VESSALINE_MAX_COPIES));
    m_iInks = std::clamp(m_iInks, int32_t(VESSALINE_MIN_INKS), int32_t(VESSALINE_MAX_INKS));
    // The splodge radius is not limited here; SplodgeLevels fits it to the picture, whose size is
    // unknown at this point.
    m_iSteadiness = std::clamp(m_iSteadiness, int32_t(1), int32_t(10));
    return true;
}

void VessalineGostrelParams::AutoChoose()
{
    m_iCopiesAcross = RandomInt(1, VESSALINE_MAX_COPIES);
    m_iCopiesDown = RandomInt(1, VESSALINE_MAX_COPIES);
    m_iInks = RandomInt(VESSALINE_MIN_INKS, VESSALINE_MAX_INKS);
    m_iSteadiness = RandomInt(1, 10);
    m_iSplodge = RandomInt(2, 10);
}

void SplodgeLevels(uint8_t* levels, const uint8_t* distances, SIZE size, int splodge, const XformContext& context)
{
    const int w = size.cx, h = size.cy;
    // A radius beyond the picture averages all of it, as the picture's own
    // size does; a negative one averages nothing but the pixel itself.
    const int r = std::clamp(splodge, 0, std::max(w, h));
    // Sums over any square in four look-ups: sum[y][x] holds the distances
    // above and left of (x, y).
    const size_t stride = size_t(w) + 1;
    // The extra row and column of zeros let squares touching the top or left edge use the same
    // formula as the others. 64 bits are needed because distances of 255 would overflow a 32-bit
    // sum at about 16.8 million pixels.
    std::vector<uint64_t> sum(stride * (size_t(h) + 1), 0);
    for (int y = 0; y < h; ++y) {
        uint64_t row = 0;
        for (int x = 0; x < w; ++x) {
            row += distances[size_t(y) * size_t(w) + size_t(x)];
            // The entry above already covers all earlier rows, so adding this row's running sum
            // completes the rectangle.
            sum[(size_t(y) + 1) * stride + size_t(x) + 1] = sum[size_t(y) * stride + size_t(x) + 1] + row;
        }
    }
    for (int y = 0; y < h; ++y) {
        const int top = std::max(0, y - r), bottom = std::min(h, y + r + 1);
        for (int x = 0; x < w; ++x) {
            const int left = std::max(0, x - r), right = std::min(w, x + r + 1);
            // The strips above and to the left are subtracted, and the corner they share, taken
            // off twice, is added back.
            const uint64_t total = sum[size_t(bottom) * stride + size_t(right)] - sum[size_t(top) * stride + size_t(right)] -
                                   sum[size_t(bottom) * stride + size_t(left)] + sum[size_t(top) * stride + size_t(left)];
            // Only pixels inside the picture count: with radius 6 a full square has 169, but the
            // one round a corner pixel has 49 in a large enough picture. The pixel itself is
            // included, so the count is at least 1.
            const uint64_t count = uint64_t(bottom - top) * uint64_t(right - left);
            levels[size_t(y) * size_t(w) + size_t(x)] = uint8_t(total / count);
        }
        if (context.Stopped())
            return;
        context.Progress(25, 50, int(int64_t(y) * 100 / h));
    }
}

bool MakeInkLevels(uint8_t* levels, const CDADC& original, const VessalineGostrelParams& params,
                   const CHsv& selection, const XformContext& context)
{
    const int w = original.Width(), h = original.Height();
    SetStatusText("Creating...");
    std::unique_ptr<uint8_t[]> distances(new (std::nothrow) uint8_t[size_t(w) * size_t(h)]());
    if (!distances)
        return false;
    // The seeds are crossed so that the first pixel replaces both.
    int smallest = 255, largest = 0;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = &distances[size_t(y) * size_t(w)];
        for (int x = 0; x < w; ++x) {
            // The distance has to fit the byte map, and later index a table of 256 entries.
            const int d = std::clamp(selection.ColorDistance(OriginalPixel(original, x, y)), 0, 255);
            row[x] = uint8_t(d);
            smallest = std::min(smallest, d);
            largest = std::max(largest, d);
        }
        if (context.Stopped())
            break;
        context.Progress(0, 25, int(int64_t(y) * 100 / h));
    }
    if (smallest >= largest)
        return false; // one colour: no inks to tell apart
    SetStatusText("Splodging...");
    SplodgeLevels(levels, distances.get(), SIZE{w, h}, params.m_iSplodge, context);
    // Only the averages are needed from here on, so the raw distances are freed early.
    distances.reset();

    const int n = std::clamp(int(params.m_iInks), VESSALINE_MIN_INKS, VESSALINE_MAX_INKS);
    // Distances from 20 to 220 in 4 inks give limits 70, 120 and 170: 70 is still band 0, 71 is
    // band 1, and everything above 170 is band 3. The limits come from the raw distances, so
    // averaging, which narrows the spread, can leave the outer bands empty.
    const int range = largest - smallest;
    // The first band each value reaches; the top band ends at the largest.
    uint8_t band[256];
    for (int v = 0; v < 256; ++v) {
        int L = 0;
        while (L < n - 1 && v > smallest + (L + 1) * range / n)
            ++L;
        band[v] = uint8_t(L);
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* row = levels + size_t(y) * size_t(w);
        // The averages are replaced in place, so this pass may run only once over a map.
        for (int x = 0; x < w; ++x)
            row[x] = band[row[x]];
        if (context.Stopped())
            break;
        context.Progress(50, 75, int(int64_t(y) * 100 / h));
    }
    return true;
}

void PrintCopies(CDADC& drawing, const uint8_t* levels, const CDADC& original, const VessalineGostrelParams& params,
                 int aa, const XformContext& context)
{
    const unsigned w = unsigned(original.Width()), h = unsigned(original.Height());
    const unsigned c = unsigned(std::clamp(int(params.m_iCopiesAcross), 1, VESSALINE_MAX_COPIES));
    const unsigned r = unsigned(std::clamp(int(params.m_iCopiesDown), 1, VESSALINE_MAX_COPIES));
    const int n = std::clamp(int(params.m_iInks), VESSALINE_MIN_INKS, VESSALINE_MAX_INKS);
    const unsigned W = unsigned(drawing.Width()), H = unsigned(drawing.Height());
    const unsigned a = unsigned(std::max(1, aa));

    // The palettes, copy column by copy column.
    std::vector<COLORREF> palettes(size_t(c) * r * size_t(n));
    for (unsigned i = 0; i < c; ++i)
        for (unsigned j = 0; j < r; ++j)
            for (int k = 0; k < n; ++k)
                palettes[(size_t(i) * r + j) * size_t(n) + size_t(k)] = RandomColor();

    // Steadiness 10 gives 0, 5 gives 0.05 and 1 gives 0.09.
    const double wobble = (10 - std::clamp(int(params.m_iSteadiness), 1, 10)) / 10.0 * 0.1;
    COLORREF inks[VESSALINE_MAX_INKS];
    unsigned done = 0;
    for (unsigned j = 0; j < r; ++j) {
        for (unsigned i = 0; i < c; ++i) {
            // Each copy ends where the next begins, so rounding leaves no gaps: 5 copies over 1003
            // pixels start at 0, 200, 401, 601 and 802.
            const unsigned x0 = i * W / c, x1 = (i + 1) * W / c, y0 = j * H / r, y1 = (j + 1) * H / r;
            const COLORREF* palette = &palettes[(size_t(i) * r + j) * size_t(n)];
            for (unsigned y = y0; y < y1; ++y) {
                // Each scanline starts again from the copy's palette, not from the line before, so
                // the inks waver without drifting away.
                for (int k = 0; k < n; ++k)
                    inks[k] = WobbleColor(palette[k], wobble);
                // Dividing by the anti-alias level turns drawing rows into original rows, and
                // multiplying by the copies squeezes the picture into the cell: with 5 copies at
                // level 2, row 10 of a copy reads original row 25. The remainder keeps the index
                // inside the map.
                const uint8_t* levelRow = levels + size_t((y - y0) * r / a % h) * w;
                // Pixels are written straight into the bitmap as three bytes, blue first.
                uint8_t* out = drawing.Dib().ViewRow(int(y)) + size_t(x0) * 3;
                for (unsigned x = x0; x < x1; ++x, out += 3) {
                    const COLORREF ink = inks[levelRow[(x - x0) * c / a % w]];
                    out[0] = uint8_t(GetBValue(ink));
                    out[1] = uint8_t(GetGValue(ink));
                    out[2] = uint8_t(GetRValue(ink));
                }
                if (context.Stopped())
                    break;
            }
            ++done;
            context.Progress(75, 100, int(done * 100 / (c * r)));
        }
        if (context.Stopped())
            break;
    }
}

bool ApplyVessalineGostrelFilter(const VessalineGostrelParams& params, XformContext& context)
{
    const int aa = context.GetAntiAliasLevel();
    const CHsv selection = context.selection;
    if (!context.CheckDCsOK())
        return false;
    const CDADC& original = *context.pdcIn;
    SetStatusText("Nolwe Nolwe...");
    context.Progress(0, 100, 0);
    // The map starts as zeros, so rows that a stop leaves unfilled still hold valid levels.
    std::unique_ptr<uint8_t[]> levels(new (std::nothrow) uint8_t[size_t(original.Width()) * size_t(original.Height())]());
    if (!levels)
        return false;
    if (!MakeInkLevels(levels.get(), original, params, selection, context))
        return false;
    PrintCopies(*context.pdcFil, levels.get(), original, params, aa, context);
    context.Progress(0, 100, 101);
    SetStatusText("");
    // A stopped sheet is not a finished idea.
    return !context.Stopped();
}
