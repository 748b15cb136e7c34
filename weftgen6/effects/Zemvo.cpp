/*
 * Divides the drawing into a grid, gives each cell one of four passes at random and paints one
 * square per cell in the original's colour at that spot, wobbled. The painter sets up the null pen
 * and the grid; the square helper handles only the brush and the corners. Stop requests are looked
 * at after each column, and a stopped run returns false with its drawing unfinished.
 */
#include "Zemvo.h"

#include "DrawHelpers.h"
#include "ParamChecks.h"

#include <vector>

bool ZemvoParams::GoodParams()
{
    // Out-of-range values are clamped rather than refused, so this returns true whatever it was
    // given.
    ClampParam(m_iStrokesAcross, ZEMVO_MIN_STROKES, ZEMVO_MAX_STROKES);
    ClampParam(m_dColorFreedom, ZEMVO_MIN_FREEDOM, ZEMVO_MAX_FREEDOM);
    return true;
}

void ZemvoParams::AutoChoose()
{
    m_iStrokesAcross = RandomInt(30, ZEMVO_MAX_STROKES);
    m_dColorFreedom = RandomReal(ZEMVO_MIN_FREEDOM, ZEMVO_MAX_FREEDOM);
}

void DrawZemvoSquare(gdi::DC& dc, gdi::POINT centre, int size, COLORREF colour)
{
    const int q = size / 5, h = size / 2;
    const gdi::Brush oldBrush = dc.SelectObject(gdi::Brush(colour));
    // Top-left, top-right, bottom-right, bottom-left: x, then y, each
    // pushed outwards.
    static constexpr int kSign[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    gdi::POINT corners[4];
    for (int i = 0; i < 4; ++i) {
        const int rx = RandomInt(0, q);
        const int ry = RandomInt(0, q);
        // With size 40, q is 8 and h is 20, so a corner lies 20 to 28 pixels from the centre along
        // each axis.
        corners[i] = {centre.x + kSign[i][0] * (rx + h), centre.y + kSign[i][1] * (ry + h)};
    }
    dc.Polygon(corners, 4);
    // The inner corners move q inwards on both axes, 20 to 28 becoming 12 to 20. With q at 0 the
    // second square would cover the first completely.
    if (RandomBool() && q > 0) {
        dc.SelectObject(gdi::Brush(WobbleColor(colour, 0.11)));
        for (int i = 0; i < 4; ++i)
            corners[i] = {corners[i].x - kSign[i][0] * q, corners[i].y - kSign[i][1] * q};
        dc.Polygon(corners, 4);
    }
    dc.SelectObject(oldBrush);
}

bool ApplyZemvoFilter(const ZemvoParams& record, XformContext& context)
{
    // The record is const, so the limits are applied to a copy; they also keep n from being 0 in
    // the divisions below.
    ZemvoParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int W = out.Width(), H = out.Height();
    const int w = in.Width(), h = in.Height();
    const int n = params.m_iStrokesAcross;
    const int f = W / w;
    context.Progress(0, 5, 100, "Ostrevin...");
    // For W 800, H 600 and n 30 this gives 22 rows and squares of 36, about 1.35 times the column
    // step of nearly 27, so neighbours overlap.
    const int m = int(int64_t(n) * H / W);
    const int s = int(int64_t(W) * 135 / (n * 100));

    // The pass (1 to 4) each square is painted in, row by row.
    std::vector<uint8_t> pass(size_t(m) * size_t(n));
    for (uint8_t& k : pass)
        k = uint8_t(RandomInt(1, 4));

    gdi::DC drawing(out.Dib());
    const gdi::DC original(in.Dib());
    drawing.FillSolidRect(0, 0, W, H, 0x7F7F7F);
    const gdi::Pen oldPen = drawing.SelectObject(gdi::Pen(gdi::PS_NULL, 1, 0));
    // A picture more than n times as wide as high has no rows; only the
    // ground is painted.
    const int64_t squares = int64_t(n) * m;
    int64_t painted = 0;
    bool stopped = false;
    for (int k = 1; k <= 4 && !stopped; ++k) {
        for (int i = 0; i < n; ++i) {
            const int x = int(int64_t(i) * W / n) + s / 2;
            for (int j = 0; j < m; ++j) {
                if (pass[size_t(j) * size_t(n) + size_t(i)] != k)
                    continue;
                const int y = int(int64_t(j) * H / m) + s / 2;
                COLORREF colour = original.GetPixel(std::min(x / f, w - 1), std::min(y / f, h - 1));
                colour = WobbleColor(colour, params.m_dColorFreedom);
                DrawZemvoSquare(drawing, {x, y}, s, colour);
                ++painted;
            }
            context.Progress(5, 100, squares > 0 ? int(painted * 100 / squares) : 100);
            if (context.Stopped()) {
                stopped = true;
                break;
            }
        }
    }
    SetStatusText("");
    drawing.SelectObject(oldPen);
    return !stopped;
}
