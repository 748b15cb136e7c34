/*
 * Turns colours, percentages, points and field values into the small pieces that the generators
 * draw. The colour functions work through CHsv, the size functions measure against the picture's
 * diagonal, and the point functions do their sums in 64 bits before returning to int. Functions
 * that use random numbers take them in a fixed order, which has to stay as it is for the same
 * sequence to give the same picture.
 */
#include "DrawHelpers.h"

#include "Hsv.h"
#include "XformContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Products and sums that leave the int range stop at its ends instead of overflowing.
int ClampToInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

COLORREF WobbleColor(COLORREF colour, double wobble)
{
    // Written as a negated test so that NaN also returns the colour untouched, without using a
    // random number.
    if (!(wobble >= 0.0 && wobble <= 1.0))
        return colour;
    CHsv hsv;
    hsv.SetFromRgb(colour);
    // Separate statements fix the order of the three draws; as arguments of one call their order
    // would be up to the compiler. A wobble of 0.2 moves the hue by up to 35.8 degrees and the
    // other two by up to 0.1.
    const double dh = RandomReal(-179.0 * wobble, 179.0 * wobble);
    const double ds = RandomReal(-wobble / 2, wobble / 2);
    const double dv = RandomReal(-wobble / 2, wobble / 2);
    hsv.SetHsv(hsv.GetHue() + dh, hsv.GetSaturation() + ds, hsv.GetValue() + dv);
    return hsv.GetRgb();
}

COLORREF ComplementaryColor(COLORREF colour)
{
    CHsv hsv;
    hsv.SetFromRgb(colour);
    // Because saturation and value are inverted too, the result is not the usual opposite hue:
    // pure red and white both end at value 0, which is black.
    hsv.SetHsv(hsv.GetHue() + 180.0, 1.0 - hsv.GetSaturation(), 1.0 - hsv.GetValue());
    return hsv.GetRgb();
}

void RandomColorAndComplement(COLORREF& colour, COLORREF& complement)
{
    const int r = RandomInt(0, 255);
    const int g = RandomInt(0, 255);
    const int b = RandomInt(0, 255);
    colour = RGB(r, g, b);
    complement = ComplementaryColor(colour);
}

void SelectPenAndBrush(gdi::DC& dc, int penStyle, int penWidth, COLORREF penColour, COLORREF brushColour)
{
    dc.SelectObject(gdi::Pen(penStyle, penWidth, penColour));
    dc.SelectObject(gdi::Brush(brushColour));
}

void DrawBackgroundOrImage(gdi::DC& drawing, const gdi::DC& original, const BackgroundParams& background,
                           const std::atomic<int>* stop)
{
    if (!background.m_bUseOriginal) {
        background.Draw(drawing, gdi::RECT{0, 0, drawing.Width(), drawing.Height()}, stop);
        return;
    }
    // The stretch fits the original to a drawing of another size by repeating or dropping pixels,
    // without mixing colours. It does not look at the stop flag.
    drawing.SetStretchBltMode(gdi::COLORONCOLOR);
    drawing.StretchBlt(0, 0, drawing.Width(), drawing.Height(), original, 0, 0, original.Width(), original.Height(),
                       gdi::SRCCOPY);
}

double GetRealFromDiagonalPercent(double percent, SIZE size)
{
    if (!(percent >= 0.0 && percent <= 100.0))
        return 3.0;
    const double w = size.cx, h = size.cy;
    return percent / 100.0 * std::sqrt(w * w + h * h);
}

int GetPixelsFromDiagonalPercent(double percent, SIZE size)
{
    if (!(percent >= 0.0 && percent <= 100.0))
        return 3;
    const double w = size.cx, h = size.cy;
    // For 300 by 400 the diagonal is 500: 1 percent gives 5, while 0.1 percent gives 0.5, cut to 0
    // and raised to 1, so a pen or cell never vanishes. Zero percent gives 1 as well.
    const int n = gdi::TruncToInt(percent * std::sqrt(w * w + h * h) / 100.0);
    return n == 0 ? 1 : n;
}

void ScalePoints(gdi::POINT* destination, const gdi::POINT* source, int count, int factor)
{
    // Each point is read whole before it is written, so source and destination may be the same
    // array.
    for (int i = 0; i < count; ++i)
        destination[i] = {ClampToInt(int64_t(source[i].x) * factor), ClampToInt(int64_t(source[i].y) * factor)};
}

gdi::POINT PointsCentroid(const gdi::POINT* points, int count)
{
    if (count <= 0)
        return {};
    int64_t x = 0, y = 0;
    for (int i = 0; i < count; ++i) {
        x += points[i].x;
        y += points[i].y;
    }
    // Integer division cuts toward zero: x values 0 and 5 give 2.
    return {int(x / count), int(y / count)};
}

void JitterPoint(gdi::POINT& point, int amount)
{
    point.x = ClampToInt(int64_t(point.x) + RandomInt(-amount, amount));
    point.y = ClampToInt(int64_t(point.y) + RandomInt(-amount, amount));
}

void JitterPointWithin(gdi::POINT& point, int amount, SIZE size)
{
    JitterPoint(point, amount);
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires;
    // an empty size gives 0.
    point.x = std::clamp(point.x, 0, std::max(0, size.cx - 1));
    point.y = std::clamp(point.y, 0, std::max(0, size.cy - 1));
}

void DrawStick(const STICK& stick, gdi::DC& dc)
{
    // These are half extents, with the angle measured from the vertical: angle 0 stands upright.
    int hx = gdi::TruncToInt(stick.length * std::sin(stick.angle)) / 2;
    const int hy = gdi::TruncToInt(stick.length * std::cos(stick.angle)) / 2;
    // Keeps a very short stick from shrinking to nothing: length 1 becomes a line from x - 1 to x
    // + 1. It also leans an upright stick by a pixel to each side and lengthens a level one.
    if (hx == 0 || hy == 0)
        ++hx;
    dc.MoveTo(ClampToInt(int64_t(stick.x) - hx), ClampToInt(int64_t(stick.y) - hy));
    dc.LineTo(ClampToInt(int64_t(stick.x) + hx), ClampToInt(int64_t(stick.y) + hy));
}

double StickAngleTo(const STICK& stick, gdi::POINT point)
{
    // With DrawStick's angle this lays the stick across the direction to the point, not along it:
    // a point straight to the right gives pi, an upright stick.
    return std::atan2(double(point.y) - stick.y, double(stick.x) - point.x);
}

int DrawRipples(gdi::DC& dc, int cellSize, int period, COLORREF colourA, COLORREF colourB, const uint8_t* field,
                SIZE size, std::atomic<int>* percent, int stageStart, int stageEnd, const char* text)
{
    SetStatusText(text ? text : "");
    const int half = period / 2;
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x) {
            // A period below 2 makes every value a multiple of it.
            double t = 0.0;
            if (half > 0) {
                const int g = int(field[size_t(y) * size_t(size.cx) + size_t(x)]) % period;
                // A triangle wave from 0 to 1 and back. With period 10, value 23 gives 3 / 5 = 0.6
                // and value 28 gives 2 / 5 = 0.4; squaring makes these 0.36 and 0.16, which widens
                // the bands near colour B.
                t = double(g <= half ? g : period - g) / half;
            }
            dc.FillSolidRect(ClampToInt(int64_t(cellSize) * x), ClampToInt(int64_t(cellSize) * y), cellSize,
                             cellSize, BlendColors(t * t, colourA, colourB));
        }
        SetPercent(percent, stageStart, stageEnd, int(int64_t(y) * 100 / size.cy));
        // The flag is read once a row, so a stop takes effect after the current row is finished.
        if (AbortFlag().load() != 0)
            return 0;
    }
    return 1;
}

void DrawWobbledPixel(gdi::DC& dc, int x, int y, int cellSize, COLORREF colour, double wobble)
{
    // The colour is made before the size is looked at, so each cell uses the same random numbers
    // at any cell size.
    const COLORREF c = WobbleColor(colour, wobble);
    if (cellSize == 1)
        dc.SetPixelV(x, y, c);
    else
        dc.FillSolidRect(ClampToInt(int64_t(x) * cellSize), ClampToInt(int64_t(y) * cellSize), cellSize, cellSize, c);
}

gdi::LOGFONT DefaultEffectFont()
{
    gdi::LOGFONT font;
    font.lfWeight = 400;
    gdi::SetFaceName(font, "Arial");
    return font;
}

std::unique_ptr<CVertexList> MakeLeafShape(int kind, double offset)
{
    auto list = std::make_unique<CVertexList>();
    if (kind == 1) {
        static constexpr double kBroad[10][2] = {{-0.5, 0},    {-0.25, 0.6}, {0.15, 1.0},   {0.35, 0.8}, {0.4, 0.4},
                                                 {0.5, 0},     {0.4, -0.4},  {0.35, -0.8},  {0.15, -1.0}, {-0.25, -0.6}};
        for (const auto& p : kBroad)
            list->AddVertex(p[0] + offset, p[1], 0.0);
    } else if (kind == 2) {
        static constexpr double kSlim[9][2] = {{-0.5, 0},     {-0.47, 0.1}, {-0.47, 0.2}, {-0.4, 0.29}, {-0.26, 0.33},
                                               {-0.1, 0.28},  {0.13, 0.15}, {0.37, 0.02}, {0.45, 0}};
        for (const auto& p : kSlim)
            list->AddVertex(p[0] + offset, p[1], 0.0);
        // The lower edge mirrors the upper one backwards and leaves out both tips, which lie on
        // the axis and would otherwise appear twice: 9 + 7 = 16 vertices.
        for (int i = 7; i >= 1; --i)
            list->AddVertex(kSlim[i][0] + offset, -kSlim[i][1], 0.0);
    } else {
        double x[6], y[6];
        for (int i = 0; i <= 5; ++i) {
            // x runs from -0.5 to 0.5 before the offset, so an offset of 0.5 puts the left tip at
            // 0.
            x[i] = i / 5.0 + offset - 0.5;
            y[i] = std::sin(PI * i / 5.0) / 2.0;
            list->AddVertex(x[i], y[i], 0.0);
        }
        for (int i = 4; i >= 1; --i)
            list->AddVertex(x[i], -y[i], 0.0);
    }
    return list;
}
