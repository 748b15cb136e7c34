/*
 * Blends two 8u images into a third, with a one-channel alpha image giving the share of the first
 * in each pixel. Arguments are checked before anything is written, then Prepare lines up the two
 * sources and the destination as planes 0, 1 and 2, and the loop steps through them together,
 * looking up the alpha for each position.
 */
#include "IplComposite.h"

#include "IplRegion.h"

#include <vector>

void iplAlphaComposite(const IplImage* srcA, const IplImage* srcB, IplImage* dst, int compositeType,
                       const IplImage* alphaA, const IplImage* alphaB, const IplImage* alphaDst, bool premulAlpha,
                       bool divideMode)
{
    if ((compositeType != IPL_COMPOSITE_OVER && compositeType != IPL_COMPOSITE_PLUS) || alphaB || alphaDst ||
        premulAlpha || divideMode || !alphaA) {
        ipl_detail::Fail(IPL_StsUnsupported);
        return;
    }
    if (!ipl_detail::Usable(alphaA))
        return;
    if (alphaA->depth != IPL_DEPTH_8U || alphaA->nChannels != 1) {
        ipl_detail::Fail(IPL_StsBadArg);
        return;
    }
    ipl_detail::Walk walk;
    if (!ipl_detail::Prepare(walk, {srcA, srcB, dst}, true) || walk.depth != IPL_DEPTH_8U)
        return;
    std::vector<std::uint8_t> storeA, storeB;
    ipl_detail::Protect(walk, 0, storeA);
    ipl_detail::Protect(walk, 1, storeB);
    // The alpha image is read at A's positions.
    const int ax = walk.plane[0].x, ay = walk.plane[0].y;
    const int n = walk.channels;
    for (int y = 0; y < walk.height; ++y) {
        // The alpha image is not one of the walk's planes, so its bounds are tested here by row
        // and below by column; where it has no pixel, the destination keeps its old value.
        const int row = ay + y;
        if (row < 0 || row >= alphaA->height)
            continue;
        const std::uint8_t* al = alphaA->imageData + std::size_t(row) * std::size_t(alphaA->widthStep);
        const std::uint8_t* a = walk.plane[0].p + walk.plane[0].step * y;
        const std::uint8_t* b = walk.plane[1].p + walk.plane[1].step * y;
        std::uint8_t* d = walk.plane[2].p + walk.plane[2].step * y;
        for (int x = 0; x < walk.width; ++x, a += n, b += n, d += n) {
            const int col = ax + x;
            if (col < 0 || col >= alphaA->width)
                continue;
            const int w = al[col];
            // Adding 127 rounds to nearest: a = 200, b = 100, w = 127 gives 38200 + 127, over 255
            // = 150, where plain division would give 149. Weights 255 and 0 return a and b
            // exactly.
            for (int c = 0; c < n; ++c)
                d[c] = std::uint8_t((a[c] * w + b[c] * (255 - w) + 127) / 255);
        }
    }
}
