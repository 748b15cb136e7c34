#include "Gradientmask.h"

#include "Mgl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// Draws lines of rising level into the current context; rows count from the
// bottom (the context's rows), the level advances after every line.
class GradientLines {
public:
    GradientLines(int width, int height, double step) : width_(width), height_(height), step_(step) {}

    void Row(int row)
    {
        if (row >= 0 && row < height_)
            Line(0, row, width_ - 1, row);
        Advance();
    }
    void Column(int col)
    {
        if (col >= 0 && col < width_)
            Line(col, 0, col, height_ - 1);
        Advance();
    }
    // Parallel slanted lines from edge to edge, each one pixel further along
    // the sweep axis (y when the lines run between the left and right edges,
    // x otherwise), until the whole line has left the picture.
    void SlantRun(int a0, int a1, bool alongX, int direction)
    {
        const int limit = alongX ? height_ : width_;
        for (;;) {
            const int low = std::min(a0, a1), high = std::max(a0, a1);
            if (direction > 0 ? low >= limit : high < 0)
                return;
            if (high >= 0 && low < limit) {
                if (alongX)
                    Line(0, a0, width_, a1);
                else
                    Line(a0, 0, a1, height_);
            }
            Advance();
            a0 += direction;
            a1 += direction;
        }
    }

private:
    void Line(int x0, int y0, int x1, int y1)
    {
        MGL_setColorCI(int(std::lround(level_)));
        MGL_lineEngine(MGL_TOFIX(x0), MGL_TOFIX(y0), MGL_TOFIX(x1), MGL_TOFIX(y1),
                       [](int x, int y) { MGL_pixelCoordFast(x, y); });
    }
    void Advance()
    {
        level_ += step_;
        if (level_ > 255.0)
            level_ = 255.0;
    }

    int width_, height_;
    double step_;
    double level_ = 0.0;
};

struct EdgePoints {
    double x0, y0, x1, y1;
};

// Where the line through (x, y) with slope m = dx/dy meets the picture's
// bottom and top edges, or (alongX) its left and right edges.
EdgePoints Intersections(double x, double y, double m, bool alongX, int width, int height)
{
    if (alongX)
        return {0.0, y - x / m, double(width), y + (width - x) / m};
    return {x - y * m, 0.0, x + m * (height - y), double(height)};
}

} // namespace

bool DrawLinearGradient(const LineRecord& rec, int width, int height)
{
    const double L = rec.Length, A = rec.Angle;
    if (!(L > 0.1) || width <= 0 || height <= 0)
        return false;
    const int maxY = height - 1;
    const int ax = int(rec.X0), ay = int(rec.Y0); // anchor, view coordinates
    MGL_beginPixel();
    if (std::abs(A - 90.0) < 1.0 || std::abs(A + 90.0) < 1.0 || std::abs(A) < 1.0 ||
        std::abs(std::abs(A) - 180.0) < 1.0) {
        GradientLines lines(width, height, 255.0 / L);
        if (std::abs(A - 90.0) < 1.0) {
            for (int y = ay; y >= 0; --y)
                lines.Row(maxY - y);
        } else if (std::abs(A + 90.0) < 1.0) {
            for (int y = ay; y <= maxY; ++y)
                lines.Row(maxY - y);
        } else if (std::abs(A) < 1.0) {
            for (int x = ax; x < width; ++x)
                lines.Column(x);
        } else {
            for (int x = ax; x >= 0; --x)
                lines.Column(x);
        }
        MGL_endPixel();
        return true;
    }

    // The lines stand perpendicular to the drag; in the context's rows (y up)
    // their slope dx/dy is -tan(A).
    const double m = -std::tan(A * std::numbers::pi / 180.0);
    const double absA = std::abs(A);
    const bool alongX = absA >= 45.0 && absA < 135.0;
    const int direction = absA < 45.0 ? 1 : absA >= 135.0 ? -1 : A > 0.0 ? 1 : -1;
    const EdgePoints start = Intersections(rec.X0, maxY - rec.Y0, m, alongX, width, height);
    const EdgePoints end = Intersections(rec.X1, maxY - rec.Y1, m, alongX, width, height);
    const double distance = alongX ? std::abs(end.y0 - start.y0) : std::abs(end.x0 - start.x0);
    if (!(distance > 0.0)) {
        MGL_endPixel();
        return false;
    }
    // Rounded once, then moved in whole pixels, so that every line is the
    // same line shifted and together they cover each pixel ahead.
    const double a0 = alongX ? start.y0 : start.x0, a1 = alongX ? start.y1 : start.x1;
    GradientLines lines(width, height, 255.0 / distance);
    lines.SlantRun(int(std::lround(a0)), int(std::lround(a1)), alongX, direction);
    MGL_endPixel();
    return true;
}

namespace {

// Single precision, raised to 0 when negative, to nearest with halves to even.
uint8_t RoundByte(float v)
{
    if (v < 0.0f)
        v = 0.0f;
    return uint8_t(std::min(std::nearbyint(v), 255.0f));
}

// Entries from..to become the blend from entry `from` towards `target`,
// one 128th of the way per entry.
void Blend(std::array<ColorSpec, 256>& palette, int from, int to, const ColorSpec& target)
{
    const ColorSpec base = palette[size_t(from)];
    float step[3];
    for (size_t c = 0; c < 3; ++c)
        step[c] = float(int(target.Bgr[c]) - int(base.Bgr[c])) * 0.0078125f;
    for (int i = from; i <= to; ++i) {
        ColorSpec e = base;
        for (size_t c = 0; c < 3; ++c)
            e.Bgr[c] = RoundByte(float(i - from) * step[c] + float(base.Bgr[c]));
        palette[size_t(i)] = PainterState::SetColourRecordBgr(e);
    }
}

} // namespace

void SetDefaultGradient(std::array<ColorSpec, 256>& palette)
{
    palette[0] = MakeColourRecord(0x0000FF);   // red
    palette[127] = MakeColourRecord(0x008000); // green
    palette[255] = MakeColourRecord(0x800080); // purple
    Blend(palette, 0, 127, palette[127]);
    Blend(palette, 127, 255, palette[255]);
}

NeighbourTable NeighbourOffsets(const PainterState& s, int32_t x, int32_t y, bool wrap, bool eightBit)
{
    const int32_t above = y < s.MaxY ? y + 1 : wrap ? 0 : s.MaxY;
    const int32_t below = y > 0 ? y - 1 : wrap ? s.MaxY : 0;
    const int32_t left = x > 0 ? x - 1 : wrap ? s.MaxX : 0;
    const int32_t right = x < s.MaxX ? x + 1 : wrap ? 0 : s.MaxX;
    const int32_t stride = eightBit ? s.RowStride8 : s.RowStride24;
    const int32_t bytes = eightBit ? 1 : 3;
    const int32_t rows[3] = {above, y, below};
    const int32_t cols[3] = {left, x, right};
    NeighbourTable n{};
    for (size_t a = 0; a < 3; ++a)
        for (size_t b = 0; b < 3; ++b)
            n[3 * a + b] = rows[a] * stride + cols[b] * bytes;
    return n;
}

int PickNeighbour(const PainterState& s, int32_t x, int32_t y, bool wrap, int mode, bool mask8)
{
    const NeighbourTable n = NeighbourOffsets(s, x, y, wrap, mask8);
    const uint8_t* base = mask8 ? s.MaskBits : s.WorkBits;
    auto value = [&](size_t k) {
        const uint8_t* p = base + n[k];
        return mask8 ? int32_t(p[0]) : int32_t(p[0]) + p[1] + p[2];
    };
    const int32_t centre = value(4);
    int least = 4, most = 4;
    int32_t leastD = 999, mostD = 0;
    for (size_t k = 0; k < 9; ++k) {
        if (k == 4)
            continue;
        const int32_t d = std::abs(value(k) - centre);
        if (d < leastD) {
            leastD = d;
            least = int(k);
        }
        if (d > mostD) {
            mostD = d;
            most = int(k);
        }
    }
    return mode == 1 ? least : most;
}

void WeightedCentroid(const PainterState& s, int32_t x, int32_t y, int32_t radius, double& colOffset,
                      double& rowOffset)
{
    auto luminance = [&s](int32_t col, int32_t row) {
        const uint8_t* p = s.WorkBits + size_t(row) * size_t(s.RowStride24) + size_t(col) * 3;
        return 0.11 * p[0] + 0.59 * p[1] + 0.30 * p[2];
    };
    colOffset = rowOffset = 0.0;
    if (x < 0 || x > s.MaxX || y < 0 || y > s.MaxY)
        return;
    const double centre = luminance(x, y);
    double weight = 0.0, rowSum = 0.0, colSum = 0.0;
    for (int32_t row = std::max(y - radius, 0); row <= std::min(y + radius, s.MaxY); ++row)
        for (int32_t col = std::max(x - radius, 0); col <= std::min(x + radius, s.MaxX); ++col) {
            if (row == y && col == x)
                continue;
            const double d = std::abs(luminance(col, row) - centre);
            weight += d;
            rowSum += (row - y) * d;
            colSum += (col - x) * d;
        }
    if (weight > 0.0) {
        colOffset = colSum / weight;
        rowOffset = rowSum / weight;
    }
}
