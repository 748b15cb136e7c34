/*
 * Spreads jittered points over a picture into one flat vector, whose running index follows the
 * order of the loops, and samples colours at such points.
 */
#include "NodeMesh.h"

#include "Utils.h"

#include <algorithm>
#include <cstdint>

namespace {

int NodeCoordinate(int i, int n, int size, int jitter)
{
    // Tested first, so with n = 0, where 0 is the only index, the division below is never reached.
    if (i == 0)
        return 0;
    if (i == n)
        return size - 1;
    // i = 1, n = 4, size = 100 gives 25 plus the jitter.
    return int(int64_t(i) * size / n) + RandomInt(-jitter, jitter);
}

} // namespace

std::vector<gdi::POINT> MakeJitteredMesh(int W, int H, int nx, int ny, int jitter, const XformContext& context,
                                         int stageStart, int stageEnd, const char* text)
{
    const int64_t total = int64_t(nx + 1) * (ny + 1);
    std::vector<gdi::POINT> nodes(static_cast<size_t>(total));
    int64_t made = 0;
    for (int c = 0; c <= nx; ++c) {
        for (int r = 0; r <= ny; ++r) {
            gdi::POINT& p = nodes[size_t(made++)];
            p.x = NodeCoordinate(c, nx, W, jitter);
            p.y = NodeCoordinate(r, ny, H, jitter);
            if (context.Stopped())
                return {};
        }
        context.Progress(stageStart, stageEnd, int(made * 100 / total), text);
    }
    return nodes;
}

COLORREF ColourAtClamped(const gdi::DC& original, gdi::POINT p)
{
    // The inner max keeps the upper bound from falling below 0, which clamp does not allow.
    const int x = std::clamp(p.x, 0, std::max(0, original.Width() - 1));
    const int y = std::clamp(p.y, 0, std::max(0, original.Height() - 1));
    return original.GetPixel(x, y);
}
