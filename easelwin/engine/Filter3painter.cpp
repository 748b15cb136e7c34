/*
 * Computes 3x3 neighbourhood filters on 24-bit pixels, one brush pixel at a time or over a whole
 * picture. Install supplies the block that the other methods read and hooks the per-pixel painter
 * into the shared painter state. Both routes use Filter, which gathers nine pointers into the work
 * buffer and lets Channel work out each colour byte on its own. The whole-picture route hands the
 * plain linear case to the image library and loops over the pixels otherwise. That loop reads
 * neighbours from the work buffer and writes to the display buffer, so with separate buffers a
 * filtered pixel does not feed its neighbours.
 */
#include "Filter3painter.h"

#include "Iplpageframe.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Elements and sums come from typed text and user files: any int32 may turn
// up, so every product and sum is formed in 64 bits before it is clamped.
int32_t ClampWide(int64_t v, uint8_t low, uint8_t high)
{
    // An empty or single-valued range gives 0, not the limit: with both ends at 200 the result is
    // 0. The test also keeps an inverted range from std::clamp, where it is undefined.
    if (low >= high)
        return 0;
    return int32_t(std::clamp<int64_t>(v, low, high));
}

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

// The element order of "ArithBool": the centre first, then the others.
constexpr int kArithOrder[9] = {4, 0, 1, 2, 3, 5, 6, 7, 8};

} // namespace

void TFilter3Painter::Install(const FilterBlock& block)
{
    block_ = block;
    // The five rules in Channel all divide by this word.
    if (block_[filterword::Divisor] == 0)
        block_[filterword::Divisor] = 1;
    // Only the low byte of the word decides, so 256 reads as off.
    wrap_ = (block_[filterword::Wrap] & 0xFF) != 0;
    s_.PaintColor = s_.ForeColor;
    s_.Painter = PixelPainter::Of<&TFilter3Painter::Filter3Painter>(this);
}

void TFilter3Painter::Neighbours(int32_t col, int32_t row, const uint8_t* (&n)[9]) const
{
    const int32_t maxX = s_.MaxX, maxY = s_.MaxY;
    // With MaxX at 399, column -1 becomes 399 when wrapping and 0 otherwise. The centre's own row
    // and column are not fitted, so the caller must pass a position inside the picture.
    auto fit = [this](int32_t v, int32_t last) {
        if (wrap_)
            return v < 0 ? last : v > last ? 0 : v;
        return std::clamp(v, 0, last);
    };
    // Element row 0 is the row above on screen: memory row + 1.
    const int32_t rows[3] = {fit(row + 1, maxY), row, fit(row - 1, maxY)};
    const int32_t cols[3] = {fit(col - 1, maxX), col, fit(col + 1, maxX)};
    for (int a = 0; a < 3; ++a) {
        const uint8_t* line = s_.WorkBits + size_t(rows[a]) * size_t(s_.RowStride24);
        for (int b = 0; b < 3; ++b)
            n[3 * a + b] = line + size_t(cols[b]) * 3;
    }
}

int32_t TFilter3Painter::Channel(const uint8_t* const (&n)[9], int c) const
{
    const FilterBlock& k = block_;
    const int64_t D = k[filterword::Divisor], B = k[filterword::Bias];
    const uint8_t low = s_.LowColor.Bgr[size_t(c)], high = s_.HighColor.Bgr[size_t(c)];
    int64_t v[9], w[9], sum = 0;
    for (int e = 0; e < 9; ++e) {
        v[e] = n[e][c];
        w[e] = v[e] * k[size_t(e)];
        sum += w[e];
    }
    switch (Filter3Rule(k[filterword::Rule])) {
    case Filter3Rule::Linear:
        // The division truncates towards zero before the bias is added: a sum of -7 over 2 gives
        // -3.
        return ClampWide(sum / D + B, low, high);
    case Filter3Rule::ClosestColor: {
        const int64_t target = Abs64(sum / D);
        int best = 0;
        // The strict comparison lets the lowest element win a tie: for target 100, a 90 at element
        // 2 beats a 110 at element 5.
        for (int e = 1; e < 9; ++e)
            if (Abs64(v[e] - target) < Abs64(v[best] - target))
                best = e;
        return ClampWide(v[best] + B, low, high);
    }
    case Filter3Rule::Difference: {
        const int64_t centre = w[4];
        int64_t d = 0;
        // Sizes are compared, but the signed difference is kept. With centre 100 and a neighbour
        // of -150 the sizes differ by 50 while d becomes 250, so a later neighbour must differ in
        // size by more than 250 to replace it.
        for (int e = 0; e < 9; ++e)
            if (e != 4 && Abs64(Abs64(w[e]) - Abs64(centre)) > Abs64(d))
                d = centre - w[e];
        return ClampWide(d / D + B, low, high);
    }
    case Filter3Rule::MinMax: {
        int lo = -1, hi = -1;
        int64_t vMin = 99999, vMax = -99999, weights = 0;
        for (int e = 0; e < 9; ++e) {
            weights += k[size_t(e)];
            if (v[e] < vMin)
                vMin = v[e], lo = e;
            if (v[e] > vMax)
                vMax = v[e], hi = e;
        }
        // The mean of the elements left without the two extremes decides which extreme is further
        // away. With extremes 10 and 200 and a mean of 50, 150 beats 40 and 200 is picked; a tie
        // picks the minimum. Bytes always replace both starting values, so lo and hi are valid
        // indices here.
        const int64_t s = sum - w[hi] - w[lo];
        const int64_t wsum = weights - k[size_t(hi)] - k[size_t(lo)];
        const int64_t m = wsum != 0 ? s / wsum : s;
        const int64_t pick = vMax - m > m - vMin ? vMax : vMin;
        return ClampWide(pick / D + B, low, high);
    }
    case Filter3Rule::ArithBool: {
        int32_t a = s_.ForeColor.Bgr[size_t(c)];
        for (int e : kArithOrder) {
            const int32_t code = k[size_t(e)];
            // Codes beyond 11 either way keep the byte; this also keeps the
            // most negative word from being negated.
            if (code < -11 || code > 11)
                continue;
            a = uint8_t(s_.CombineChannel(uint8_t(a), uint8_t(v[e]), s_.DivColor.Bgr[size_t(c)], code, c));
        }
        return ClampWide(a / D + B, low, high);
    }
    }
    return s_.ForeColor.Bgr[size_t(c)];
}

std::array<uint8_t, 3> TFilter3Painter::Filter(int32_t col, int32_t row) const
{
    const uint8_t* n[9];
    Neighbours(col, row, n);
    return {uint8_t(Channel(n, 0)), uint8_t(Channel(n, 1)), uint8_t(Channel(n, 2))};
}

void TFilter3Painter::Filter3Painter()
{
    if (*s_.CurLevel >= *s_.CurMask)
        return;
    const std::array<uint8_t, 3> bgr = Filter(s_.CurCol, s_.CurRow);
    std::copy(bgr.begin(), bgr.end(), s_.PaintColor.Bgr.begin());
    s_.PaintColor.Factor = 1.0f;
    s_.BlendBrushPixel();
}

bool TFilter3Painter::CanRunLinearPass() const
{
    const ChannelSpec& ch = s_.Channels;
    if (Filter3Rule(block_[filterword::Rule]) != Filter3Rule::Linear || s_.Restrict.RestrictIndex > 0 ||
        ch.Transparency > 0 || ch.PixelVary > 0 || ch.Mutation > 0 || !ch.ChannelB || !ch.ChannelG || !ch.ChannelR)
        return false;
    // The library pass is given no channel limits, so it can replace the pixel loop only when they
    // span 0..255.
    for (size_t c = 0; c < 3; ++c)
        if (s_.LowColor.Bgr[c] != 0 || s_.HighColor.Bgr[c] != 255)
            return false;
    return true;
}

bool TFilter3Painter::LinearImage(IplImage* work, IplImage* display, const std::function<void(int32_t, int32_t)>& rowsDone)
{
    // Beyond the edges the rule repeats the edge pixels, or wraps.
    iplSetBorderMode(work, wrap_ ? IPL_BORDER_WRAP : IPL_BORDER_REPLICATE, IPL_SIDE_ALL, 0);
    const int32_t done = RunInBands(s_, work, display, true, [this](const IplImage* src, IplImage* dst) {
        iplFilter3x3(src, dst, block_.data(), block_[filterword::Divisor], block_[filterword::Bias]);
    }, rowsDone);
    // Runs after a stopped pass too, so the caller's header does not keep the wrap or replicate
    // mode.
    iplSetBorderMode(work, IPL_BORDER_CONSTANT, IPL_SIDE_ALL, 0);
    const bool stopped = done < s_.ImageHeight;
    if (!stopped && s_.Progress)
        s_.Progress(100, 100);
    return !stopped;
}

bool TFilter3Painter::Filter3Image(IplImage* work, IplImage* display, const std::function<void(int32_t, int32_t)>& rowsDone)
{
    if (work && display && CanRunLinearPass())
        return LinearImage(work, display, rowsDone);
    const ChannelSpec& ch = s_.Channels;
    const bool blend = ch.Transparency > 0 || ch.PixelVary > 0 || ch.Mutation > 0 || !ch.ChannelB || !ch.ChannelG ||
                       !ch.ChannelR;
    const bool restricted = s_.Restrict.RestrictIndex > 0;
    s_.PaintColor.Factor = 1.0f;
    for (int32_t row = 0; row < s_.ImageHeight; ++row) {
        if (s_.Progress && s_.Progress(row, s_.ImageHeight))
            return false;
        uint8_t* p = s_.DisplayBits + size_t(row) * size_t(s_.RowStride24);
        for (int32_t col = 0; col < s_.ImageWidth; ++col, p += 3) {
            // The restriction looks at the display pixel before it is overwritten, not at the work
            // pixel the filter reads.
            if (restricted && !s_.PassesRestriction(p, s_.Restrict))
                continue;
            const std::array<uint8_t, 3> bgr = Filter(col, row);
            if (blend) {
                std::copy(bgr.begin(), bgr.end(), s_.PaintColor.Bgr.begin());
                s_.BlendColourIntoPixel(p, ch.Transparency, s_.PaintColor);
            } else {
                std::copy(bgr.begin(), bgr.end(), p);
            }
        }
    }
    if (s_.Progress)
        s_.Progress(100, 100);
    return true;
}
