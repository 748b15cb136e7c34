/*
 * Paints a wall into the context's drawing in two coats: mortar over the whole area, then rows of
 * four-cornered bricks, so that whatever the bricks leave bare reads as joints. Draw works on a
 * clamped copy of the record, takes the brick length and row count from BrickWallRows, and hands
 * each row to a WallPainter. Lengths stay in original pixels until the corner points are made,
 * where the anti-alias level is multiplied in.
 */
#include "BrickWall.h"

#include "DC.h"
#include "DrawHelpers.h"
#include "ParamChecks.h"

#include <algorithm>
#include <cmath>

const COLORREF kBrickColours[6] = {0x665E83, 0x847894, 0x6C648C, 0x656277, 0xA3C7B6, 0x5D7E70};
const COLORREF kMortarColours[5] = {0x878F8F, 0xAE94A4, 0x69876E, 0x546F55, 0x638862};

void BrickWallParams::GoodParams()
{
    ClampParam(m_dBrickSize, BRICK_MIN_SIZE, BRICK_MAX_SIZE);
    ClampParam(m_dGeomRegularity, 0.0, 1.0);
    ClampParam(m_dColorRegularity, 0.0, 1.0);
}

void BrickWallParams::AutoChoose()
{
    m_dBrickSize = RandomReal(BRICK_MIN_SIZE, BRICK_MAX_SIZE);
    // The index ranges here and below must follow the sizes of the two colour tables.
    m_crBrick = kBrickColours[RandomInt(0, 5)];
    m_crMortar = kMortarColours[RandomInt(0, 4)];
    m_dGeomRegularity = RandomReal(BRICK_MIN_RANDOM_REGULARITY, BRICK_MAX_RANDOM_REGULARITY);
    m_dColorRegularity = RandomReal(BRICK_MIN_RANDOM_REGULARITY, BRICK_MAX_RANDOM_REGULARITY);
}

BrickWallLayout BrickWallRows(double brickSize, SIZE size)
{
    // If the size comes to 125 pixels, a picture 600 high gets length 62, row step 31 and 600 / 31
    // + 1 = 20 rows. The added 1 keeps the row count above 0, which Draw divides by.
    const int a = GetPixelsFromDiagonalPercent(brickSize, size);
    BrickWallLayout layout;
    layout.length = std::max(1, a / 2);
    layout.rowStep = std::max(1, a / 4);
    layout.rows = std::max(0, size.cy) / layout.rowStep + 1;
    return layout;
}

namespace {

struct Jitter {
    int x = 0;
    int y = 0;
};

class WallPainter {
public:
    WallPainter(const BrickWallParams& wall, XformContext& context, gdi::DC& dc, int aa)
        : wall_(wall), context_(context), dc_(dc), aa_(aa)
    {
    }

    void Row(int top, int bottom, int x0, int length, int width)
    {
        // The inset is a tenth of the row's height on every side: a row of 30 pixels leaves 3, so
        // two neighbours have a joint of 6 between them. Rows lower than 10 pixels get no inset.
        const int inset = (bottom - top) / 10;
        const double loose = 1.0 - wall_.m_dGeomRegularity;
        // The jitter grows with the brick and with irregularity: length 62 at regularity 0.75
        // gives int(3.1) = 3 across and int(1.7) = 1 down.
        const Jitter j{int(loose * length / 5), int(loose * length / 9)};
        const gdi::Pen oldPen = dc_.SelectObject(gdi::StockPen(gdi::NULL_PEN));
        // 64-bit steps: a start far to the left of a tiny picture still ends.
        for (int64_t x = x0; x <= width; x += length)
            Brick(int(x) + inset, top + inset, int(x) + length - inset, bottom - inset, j);
        dc_.SelectObject(oldPen);
    }

private:
    // Corners stay 32-bit: a brick of a large drawing reaches beyond 16 bits.
    void Brick(int left, int top, int right, int bottom, Jitter j)
    {
        const int a = aa_;
        gdi::POINT p[4];
        // Corners run top left, top right, bottom right, bottom left, and jitter only pulls them
        // inward, so a brick does not spill over its neighbour. Speckles and both bevels rely on
        // this order.
        p[0].x = (left + RandomInt(0, j.x)) * a;
        p[0].y = (top + RandomInt(0, j.y)) * a;
        p[1].x = (right - RandomInt(0, j.x)) * a;
        p[1].y = (top + RandomInt(0, j.y)) * a;
        p[2].x = (right - RandomInt(0, j.x)) * a;
        p[2].y = (bottom - RandomInt(0, j.y)) * a;
        p[3].x = (left + RandomInt(0, j.x)) * a;
        p[3].y = (bottom - RandomInt(0, j.y)) * a;
        const COLORREF u = WobbleColor(wall_.m_crBrick, (1.0 - wall_.m_dColorRegularity) / 10.0);
        const gdi::Brush oldBrush = dc_.SelectObject(gdi::Brush(u));
        dc_.Polygon(p, 4);
        if (RandomInt(0, 100) > 70)
            Speckles(p);
        // The bevel is at least 2 original pixels wide and widens with the jitter; jitter 3 and 1
        // gives 4 / 3 + 2 = 3. It is painted after the speckles and covers those near the edges.
        const int t = ((j.x + j.y) / 3 + 2) * a;
        const gdi::POINT light[6] = {p[3], p[0], p[1], {p[1].x - t, p[1].y + t}, {p[0].x + t, p[0].y + t},
                                     {p[3].x + t, p[3].y - t}};
        dc_.SelectObject(gdi::Brush(ScaleColor(u, 1.5)));
        dc_.Polygon(light, 6);
        const gdi::POINT shade[6] = {p[1], p[2], p[3], {p[3].x + t, p[3].y - t}, {p[2].x - t, p[2].y - t},
                                     {p[1].x - t, p[1].y + t}};
        dc_.SelectObject(gdi::Brush(ScaleColor(u, 0.85)));
        dc_.Polygon(shade, 6);
        dc_.SelectObject(oldBrush);
    }

    void Speckles(const gdi::POINT* p)
    {
        const int a = aa_;
        // The largest upright rectangle inside the skewed corners, taken back to original pixels.
        // Corners that cross give an empty range and no speckles.
        const int x0 = std::max(p[0].x, p[3].x) / a, x1 = std::min(p[1].x, p[2].x) / a;
        const int y0 = std::max(p[0].y, p[1].y) / a, y1 = std::min(p[2].y, p[3].y) / a;
        for (int x = x0; x < x1; ++x) {
            for (int y = y0; y < y1; ++y)
                if (RandomInt(0, 100) > 90)
                    DrawWobbledPixel(dc_, x, y, a, wall_.m_crBrick, 0.25);
            if (context_.Stopped())
                return;
        }
    }

    const BrickWallParams& wall_;
    XformContext& context_;
    gdi::DC& dc_;
    const int aa_;
};

} // namespace

bool BrickWallParams::Draw(XformContext& context) const
{
    if (!context.CheckDCsOK())
        return false;
    BrickWallParams wall = *this;
    wall.GoodParams();
    const int W = context.pdcIn->Width(), H = context.pdcIn->Height();
    const int aa = context.GetAntiAliasLevel();
    gdi::DC dc(context.pdcFil->Dib());
    dc.FillSolidRect(0, 0, dc.Width(), dc.Height(), wall.m_crMortar);
    const BrickWallLayout rows = BrickWallRows(wall.m_dBrickSize, SIZE{W, H});
    const int L = rows.length, n = rows.rows;
    WallPainter painter(wall, context, dc, aa);
    for (int s = 0; s < n; ++s) {
        // Rows share their bounds and the last ends exactly at H, so rounding leaves no gap: with
        // H 600 and 20 rows, row 3 covers 90 to 120. The 64-bit product keeps s * H from
        // overflowing.
        const int top = int(int64_t(s) * H / n), bottom = int(int64_t(s + 1) * H / n);
        // Odd rows start half a brick to the left, and the random shift below also goes only left,
        // so the start is never right of the picture's edge.
        int offset = -(L * (s % 2)) / 2;
        const double b = (1.0 - wall.m_dGeomRegularity) * L / 4.0;
        offset += int(RandomReal(-b, 0.0));
        painter.Row(top, bottom, offset, L, W);
        if (context.Stopped())
            break;
    }
    return !context.Stopped();
}
