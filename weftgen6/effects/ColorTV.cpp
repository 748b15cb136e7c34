/*
 * Paints the picture as square cells of three vertical stripes, each as bright as one channel of a
 * single sampled pixel. ApplyColorTVFilter lays the background first and then walks the cells in
 * original pixels, scaling the stripes by the anti-alias level. PixelAt and FillRect turn top-down
 * coordinates into the bitmap's bottom-up rows.
 */
#include "ColorTV.h"

#include "XformContext.h"

#include <algorithm>

bool ColorTVParams::GoodParams()
{
    m_iPixelSize = std::clamp(m_iPixelSize, int32_t(COLORTV_MIN_PIXEL), int32_t(COLORTV_MAX_PIXEL));
    return true;
}

void ColorTVParams::AutoChoose()
{
    // A multiple of 3, from 3 to 36, so the three stripes fill the cell without a remainder.
    m_iPixelSize = 3 * RandomInt(1, 12);
}

namespace {

// The original's colour at (x, y), y counted from the top.
COLORREF PixelAt(const CDADC& picture, int x, int y)
{
    // There is no range check here; the caller keeps x and y inside the picture.
    const uint8_t* p = picture.Bits() + size_t(picture.Height() - 1 - y) * size_t(picture.RowBytes()) + size_t(x) * 3;
    return RGB(p[2], p[1], p[0]);
}

// Fills [left, right) × [top, bottom), top-down coordinates, clipped.
void FillRect(CDADC& picture, int left, int top, int right, int bottom, COLORREF c)
{
    // Clipping lets callers pass cells that hang over the edges; a rectangle wholly outside leaves
    // both loops empty.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, picture.Width());
    bottom = std::min(bottom, picture.Height());
    const uint8_t b = uint8_t(GetBValue(c)), g = uint8_t(GetGValue(c)), r = uint8_t(GetRValue(c));
    for (int y = top; y < bottom; ++y) {
        uint8_t* p = picture.Bits() + size_t(picture.Height() - 1 - y) * size_t(picture.RowBytes()) + size_t(left) * 3;
        for (int x = left; x < right; ++x, p += 3) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
}

} // namespace

bool ApplyColorTVFilter(const ColorTVParams& params, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    const CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int W = in.Width(), H = in.Height();
    const int A = context.GetAntiAliasLevel();
    const int S = std::clamp(int(params.m_iPixelSize), COLORTV_MIN_PIXEL, COLORTV_MAX_PIXEL);
    context.Progress(0, 5, 100, "Tuning in...");
    FillRect(out, 0, 0, out.Width(), out.Height(), params.m_crBackground);
    // Whole pixels only: size 19 gives stripes of 6, and the 19th column of each cell stays
    // background.
    const int w = (S / 3) * A;
    for (int y = 0; y < H; y += S) {
        // Each cell reaches one original pixel beyond its top and bottom, so no background shows
        // between rows; the next row paints over the overlap. With size 19 and level 2, the row at
        // y = 19 covers 36 to 78.
        const int top = y * A - A, bottom = (y + S) * A + A;
        for (int x = 0; x < W; x += S) {
            // The cell's middle, held inside the picture for cells cut off at the right or bottom.
            const int sx = std::min(x + S / 2, W - 1), sy = std::min(y + S / 2, H - 1);
            const COLORREF c = PixelAt(in, sx, sy);
            const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            const int left = x * A;
            FillRect(out, left, top, left + w, bottom, RGB(r, 0, 0));
            FillRect(out, left + w, top, left + 2 * w, bottom, RGB(0, g, 0));
            // A third of the blue goes into red and green, which lightens the stripe: 150 becomes
            // (50, 50, 150).
            FillRect(out, left + 2 * w, top, left + 3 * w, bottom, RGB(b / 3, b / 3, b));
        }
        if (context.Stopped())
            break;
        context.Progress(5, 100, int(int64_t(y) * 100 / H));
    }
    SetStatusText("");
    return !context.Stopped();
}
