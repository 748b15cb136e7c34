/*
 * Checks images and works out the common area that an operation walks over. Prepare validates each
 * image through Usable, intersects the regions, and fills one Plane per image with a pointer to
 * its first walked pixel and its strides. Protect is the optional next step: it moves a source
 * aside when writing the destination could spoil pixels still to be read. Failures set the status
 * through Fail and return false, whereas an empty intersection counts as success.
 */
#include "IplRegion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace ipl_detail {

int ChannelBytes(int depth)
{
    if (depth == IPL_DEPTH_8U)
        return 1;
    if (depth == IPL_DEPTH_32F)
        return 4;
    return 0;
}

// A missing image or missing pixels give IPL_StsNullPtr, any other defect IPL_StsBadArg. The row
// size is computed in 64 bits so that a huge width cannot overflow and pass the check. A selected
// channel is checked only for multi-channel images; Prepare ignores it for the others.
bool Usable(const IplImage* image)
{
    if (!image || !image->imageData) {
        Fail(IPL_StsNullPtr);
        return false;
    }
    const int cb = ChannelBytes(image->depth);
    const bool format = (image->depth == IPL_DEPTH_8U && (image->nChannels == 1 || image->nChannels == 3)) ||
                        (image->depth == IPL_DEPTH_32F && image->nChannels == 1);
    if (!format || image->width <= 0 || image->height <= 0 ||
        int64_t(image->widthStep) < int64_t(image->width) * image->nChannels * cb) {
        Fail(IPL_StsBadArg);
        return false;
    }
    if (image->roi && image->nChannels > 1 && (image->roi->coi < 0 || image->roi->coi > image->nChannels)) {
        Fail(IPL_StsBadArg);
        return false;
    }
    return true;
}

// Regions are matched by their own origins, not by image coordinates. A 100-wide source with
// region offset -5 and width 50 allows columns 5..49; a 40-wide destination without a region cuts
// that to 5..39. The walk is then 35 wide and starts at column 0 of the source and column 5 of the
// destination.
bool Prepare(Walk& walk, std::initializer_list<const IplImage*> images, bool wholePixels)
{
    walk = Walk{};
    // Region-relative bounds [u0, u1) x [v0, v1) valid for every image.
    int64_t u0 = 0, v0 = 0, u1 = INT64_MAX, v1 = INT64_MAX;
    int channels = -1;
    int depth = -1;
    for (const IplImage* im : images) {
        if (!Usable(im))
            return false;
        if (depth >= 0 && im->depth != depth) {
            Fail(IPL_StsBadArg);
            return false;
        }
        depth = im->depth;
        IplROI r = im->roi ? *im->roi : IplROI{0, 0, 0, im->width, im->height};
        if (wholePixels)
            r.coi = 0;
        u0 = std::max<int64_t>(u0, -int64_t(r.xOffset));
        v0 = std::max<int64_t>(v0, -int64_t(r.yOffset));
        u1 = std::min<int64_t>(u1, std::min<int64_t>(r.width, int64_t(im->width) - r.xOffset));
        v1 = std::min<int64_t>(v1, std::min<int64_t>(r.height, int64_t(im->height) - r.yOffset));
        // A selected channel counts as one, so it can pair with a one-channel image, while one
        // channel against three is refused.
        const int k = (im->nChannels == 1 || r.coi > 0) ? 1 : im->nChannels;
        if (channels >= 0 && k != channels) {
            Fail(IPL_StsBadArg);
            return false;
        }
        channels = k;
    }
    // These are set before the test for an empty walk, so callers can still check depth and
    // channel count when there is nothing to do.
    walk.depth = depth;
    walk.channels = channels;
    walk.count = int(images.size());
    if (u1 <= u0 || v1 <= v0)
        return true; // nothing in common: an empty walk
    walk.width = int(u1 - u0);
    walk.height = int(v1 - v0);
    const int cb = ChannelBytes(depth);
    int i = 0;
    for (const IplImage* im : images) {
        IplROI r = im->roi ? *im->roi : IplROI{0, 0, 0, im->width, im->height};
        if (wholePixels)
            r.coi = 0;
        const int64_t x = r.xOffset + u0, y = r.yOffset + v0;
        Plane& pl = walk.plane[i++];
        pl.pixelBytes = im->nChannels * cb;
        pl.step = im->widthStep;
        pl.channelOffset = (im->nChannels > 1 && r.coi > 0) ? (r.coi - 1) * cb : 0;
        // The pointer includes the channel offset, so p[0] is the selected channel. Code that
        // needs the start of the pixel must subtract channelOffset, as Protect does.
        pl.p = im->imageData + y * pl.step + x * pl.pixelBytes + pl.channelOffset;
        pl.x = int(x);
        pl.y = int(y);
    }
    return true;
}

// The destination is taken to be the last plane of the walk, so asking to protect that plane does
// nothing.
void Protect(Walk& walk, int i, std::vector<std::uint8_t>& store)
{
    const int last = walk.count - 1;
    if (i >= last || walk.width == 0 || walk.height == 0)
        return;
    Plane& src = walk.plane[i];
    const Plane& dst = walk.plane[last];
    const std::uint8_t* srcPix = src.p - src.channelOffset;
    const std::uint8_t* dstPix = dst.p - dst.channelOffset;
    // Pixel starts are compared without the channel offsets, so going from one channel to another
    // within the same pixels also counts as in place.
    if (srcPix == dstPix && src.step == dst.step && src.pixelBytes == dst.pixelBytes)
        return; // pixel for pixel in place: each pixel is read before it is written
    const size_t rowBytes = size_t(walk.width) * src.pixelBytes;
    auto span = [&](const Plane& p) {
        const auto a = reinterpret_cast<std::uintptr_t>(p.p - p.channelOffset);
        const auto b = a + std::uintptr_t(p.step * (walk.height - 1));
        return std::pair{std::min(a, b), std::max(a, b) + rowBytes};
    };
    const auto [sa, sb] = span(src);
    const auto [da, db] = span(dst);
    if (sb <= da || db <= sa)
        return;
    // The caller owns store and must keep it alive, unchanged in size, as long as the walk is
    // used.
    store.resize(rowBytes * walk.height);
    for (int y = 0; y < walk.height; ++y)
        std::memcpy(store.data() + rowBytes * y, srcPix + src.step * y, rowBytes);
    // Whole pixels were copied, so the channel offset and pixelBytes still hold; only the row step
    // changes, to the tightly packed row size.
    src.p = store.data() + src.channelOffset;
    src.step = std::ptrdiff_t(rowBytes);
}

} // namespace ipl_detail
