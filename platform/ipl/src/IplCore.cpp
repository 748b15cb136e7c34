/*
 * Creates, clones and releases image headers and their pixel blocks, and reads, writes, fills and
 * copies pixels. A header is built first, with its row step and total size worked out; the
 * allocation functions then size the block from that total and point imageData into the vector the
 * image owns. Single-pixel access addresses the block directly and ignores regions, while fill and
 * copy let Prepare settle the area and channels and then work row by row. Failures found here go
 * to the error status through Fail.
 */
#include "IplRegion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

using ipl_detail::ChannelBytes;
using ipl_detail::Fail;

namespace {

// Clears all five bytes and copies at most four, so the result is always terminated: "GRAY" fills
// the array exactly, a longer name is cut, and null gives an empty name.
void CopyName(char (&to)[5], const char* from)
{
    std::memset(to, 0, sizeof to);
    if (from)
        std::memcpy(to, from, strnlen(from, sizeof to - 1));
}

// Relies on imageSize being set already. The new block starts zeroed, padding included, and
// imageData points into ownData, so that vector must not be resized elsewhere while the pointer is
// in use. Running out of memory becomes an error status and a false result, not an exception.
bool GiveOwnPixels(IplImage* image)
{
    if (!image) {
        Fail(IPL_StsNullPtr);
        return false;
    }
    try {
        image->ownData.assign(image->imageSize, 0);
    } catch (const std::bad_alloc&) {
        image->ownData = {};
        Fail(IPL_StsNoMem);
        return false;
    }
    image->imageData = image->ownData.data();
    image->imageDataOrigin = image->imageData;
    return true;
}

} // namespace

IplImagePtr iplCreateImageHeader(int nChannels, int alphaChannel, int depth, const char* colorModel,
                                 const char* channelSeq, int dataOrder, int origin, int align,
                                 int width, int height, IplROI* roi)
{
    const bool format = (depth == IPL_DEPTH_8U && (nChannels == 1 || nChannels == 3)) ||
                        (depth == IPL_DEPTH_32F && nChannels == 1);
    // A power of two has a single bit set, so align & (align - 1) is zero only for those: 8 & 7 =
    // 0 passes, 12 & 11 = 8 is refused. The rounding below depends on this.
    const bool alignOk = align >= 4 && align <= 64 && (align & (align - 1)) == 0;
    if (!format || !alignOk || alphaChannel != 0 || dataOrder != IPL_DATA_ORDER_PIXEL ||
        width <= 0 || height <= 0) {
        Fail(IPL_StsBadArg);
        return nullptr;
    }
    // Widened before multiplying, so a large width cannot overflow int.
    const std::size_t rowBytes = std::size_t(width) * std::size_t(nChannels) * std::size_t(ChannelBytes(depth));
    // Rounds up to the next multiple of align: 5 pixels of 3 channels take 15 bytes, and with
    // align 4 that is (15 + 3) & ~3 = 16.
    const std::size_t step = (rowBytes + std::size_t(align) - 1) & ~(std::size_t(align) - 1);
    // Dividing the limit, with height already known to be positive, tests the total without
    // forming a product that might overflow.
    if (step > IPL_MAX_IMAGE_BYTES / std::size_t(height)) {
        Fail(IPL_StsBadArg);
        return nullptr;
    }
    auto image = std::make_unique<IplImage>();
    image->nChannels = nChannels;
    image->alphaChannel = alphaChannel;
    image->depth = depth;
    CopyName(image->colorModel, colorModel);
    CopyName(image->channelSeq, channelSeq);
    image->dataOrder = dataOrder;
    image->origin = origin;
    image->align = align;
    image->width = width;
    image->height = height;
    image->roi = roi;
    image->widthStep = int(step);
    image->imageSize = step * std::size_t(height);
    return image;
}

void iplAllocateImage(IplImage* image, int doFill, int fillValue)
{
    // A null image passes this test and is reported by GiveOwnPixels instead, which gives it the
    // null-pointer status.
    if (image && image->depth != IPL_DEPTH_8U) {
        Fail(IPL_StsBadArg);
        return;
    }
    if (!GiveOwnPixels(image))
        return;
    if (doFill)
        std::fill(image->ownData.begin(), image->ownData.end(), std::uint8_t(std::clamp(fillValue, 0, 255)));
}

void iplAllocateImageFP(IplImage* image, int doFill, float fillValue)
{
    if (image && image->depth != IPL_DEPTH_32F) {
        Fail(IPL_StsBadArg);
        return;
    }
    if (!GiveOwnPixels(image))
        return;
    // Only the pixels are written here; row padding keeps the zeros from the allocation. The value
    // goes in through memcpy because the block is a byte array, not an array of floats.
    const float v = doFill ? fillValue : 0.0f;
    for (int y = 0; y < image->height; ++y) {
        std::uint8_t* row = image->imageData + std::size_t(y) * image->widthStep;
        for (int x = 0; x < image->width * image->nChannels; ++x)
            std::memcpy(row + std::size_t(x) * sizeof v, &v, sizeof v);
    }
}

IplImagePtr iplCloneImage(const IplImage* image)
{
    if (!image) {
        Fail(IPL_StsNullPtr);
        return nullptr;
    }
    // Going through the normal constructor applies its format checks to the source too, so a
    // header with an unsupported format or alignment yields null. The region is left at its null
    // default.
    IplImagePtr copy = iplCreateImageHeader(image->nChannels, image->alphaChannel, image->depth,
                                            image->colorModel, image->channelSeq, image->dataOrder,
                                            image->origin, image->align, image->width, image->height);
    if (!copy)
        return nullptr;
    std::copy(std::begin(image->BorderMode), std::end(image->BorderMode), copy->BorderMode);
    std::copy(std::begin(image->BorderConst), std::end(image->BorderConst), copy->BorderConst);
    copy->widthStep = image->widthStep; // a foreign layout may pad more than ours
    // The size has to follow the copied row step, since GiveOwnPixels allocates by it and the
    // memcpy below reads the same number of bytes from the source.
    copy->imageSize = std::size_t(image->widthStep) * std::size_t(image->height);
    if (image->imageData) {
        // The limit tested at creation was for our own row step; a wider foreign one can exceed
        // it.
        if (copy->imageSize > IPL_MAX_IMAGE_BYTES) {
            Fail(IPL_StsBadArg);
            return nullptr;
        }
        if (!GiveOwnPixels(copy.get()))
            return nullptr;
        std::memcpy(copy->imageData, image->imageData, copy->imageSize);
    }
    return copy;
}

void iplDeallocate(IplImagePtr& image, int flag)
{
    if (!image)
        return;
    if (flag & IPL_IMAGE_ROI)
        image->roi = nullptr;
    if (flag & IPL_IMAGE_DATA) {
        image->ownData = {};
        image->imageData = nullptr;
        image->imageDataOrigin = nullptr;
    }
    // Comes last because the steps above still write to the image that this destroys.
    if (flag & IPL_IMAGE_HEADER)
        image.reset();
}

IplROIPtr iplCreateROI(int coi, int xOffset, int yOffset, int width, int height)
{
    return std::make_unique<IplROI>(IplROI{coi, xOffset, yOffset, width, height});
}

void iplSetROI(IplROI* roi, int coi, int xOffset, int yOffset, int width, int height)
{
    if (!roi) {
        Fail(IPL_StsNullPtr);
        return;
    }
    *roi = IplROI{coi, xOffset, yOffset, width, height};
}

void iplDeleteROI(IplROIPtr& roi) { roi.reset(); }

void iplSetBorderMode(IplImage* image, int mode, int border, int constVal)
{
    if (!image) {
        Fail(IPL_StsNullPtr);
        return;
    }
    if (mode < IPL_BORDER_CONSTANT || mode > IPL_BORDER_WRAP) {
        Fail(IPL_StsBadArg);
        return;
    }
    // Listed in the order of the side indexes, so entry i of both border arrays belongs to
    // bits[i]. A border of 5 (top and left) changes entries 0 and 2; sides not named keep their
    // settings.
    const int bits[4] = {IPL_SIDE_TOP, IPL_SIDE_BOTTOM, IPL_SIDE_LEFT, IPL_SIDE_RIGHT};
    for (int i = 0; i < 4; ++i) {
        if (border & bits[i]) {
            image->BorderMode[i] = mode;
            image->BorderConst[i] = constVal;
        }
    }
}

void iplGetPixel(const IplImage* image, int x, int y, void* pixel)
{
    if (!pixel || !ipl_detail::Usable(image))
        return;
    // The caller's buffer must hold this many bytes, as that many are written whether the position
    // is inside the image or not.
    const int bytes = image->nChannels * ChannelBytes(image->depth);
    if (x < 0 || y < 0 || x >= image->width || y >= image->height) {
        std::memset(pixel, 0, std::size_t(bytes));
        return;
    }
    std::memcpy(pixel, image->imageData + std::size_t(y) * image->widthStep + std::size_t(x) * bytes, std::size_t(bytes));
}

void iplPutPixel(IplImage* image, int x, int y, const void* pixel)
{
    if (!pixel || !ipl_detail::Usable(image))
        return;
    if (x < 0 || y < 0 || x >= image->width || y >= image->height)
        return;
    const int bytes = image->nChannels * ChannelBytes(image->depth);
    std::memcpy(image->imageData + std::size_t(y) * image->widthStep + std::size_t(x) * bytes, pixel, std::size_t(bytes));
}

void iplSet(IplImage* image, int value)
{
    ipl_detail::Walk walk;
    if (!ipl_detail::Prepare(walk, {image}))
        return;
    const ipl_detail::Plane& d = walk.plane[0];
    if (walk.depth == IPL_DEPTH_8U) {
        const auto v = std::uint8_t(std::clamp(value, 0, 255));
        ipl_detail::ForEachRow(walk, 1, [&](std::uint8_t** rows) {
            std::uint8_t* p = rows[0];
            // When every byte of a pixel is selected, the row is one unbroken run and a single
            // memset does it. Otherwise the loop moves on by whole pixels but writes just the
            // selected bytes, leaving the other channels alone.
            if (walk.channels * 1 == d.pixelBytes) {
                std::memset(p, v, std::size_t(walk.width) * d.pixelBytes);
                return;
            }
            for (int x = 0; x < walk.width; ++x, p += d.pixelBytes)
                std::memset(p, v, std::size_t(walk.channels));
        });
    } else {
        const auto v = float(value);
        ipl_detail::ForEachRow(walk, 1, [&](std::uint8_t** rows) {
            for (int x = 0; x < walk.width; ++x)
                std::memcpy(rows[0] + std::size_t(x) * d.pixelBytes, &v, sizeof v);
        });
    }
}

void iplCopy(const IplImage* src, IplImage* dst)
{
    ipl_detail::Walk walk;
    if (!ipl_detail::Prepare(walk, {src, dst}))
        return;
    // Declared outside the row loop so that anything Protect places in it stays alive until the
    // last row is copied.
    std::vector<std::uint8_t> store;
    ipl_detail::Protect(walk, 0, store);
    const ipl_detail::Plane& s = walk.plane[0];
    const ipl_detail::Plane& d = walk.plane[1];
    const std::size_t bytes = std::size_t(walk.channels) * std::size_t(ChannelBytes(walk.depth));
    ipl_detail::ForEachRow(walk, 2, [&](std::uint8_t** rows) {
        // Rows can be moved in one piece only if neither side has unselected channels between the
        // copied bytes. Copying grey into one channel of a BGR image has bytes = 1 but a
        // destination pixel of 3, so it goes pixel by pixel, with source and destination each
        // using their own stride.
        if (bytes == std::size_t(s.pixelBytes) && bytes == std::size_t(d.pixelBytes)) {
            std::memmove(rows[1], rows[0], bytes * std::size_t(walk.width));
            return;
        }
        for (int x = 0; x < walk.width; ++x)
            std::memmove(rows[1] + std::size_t(x) * d.pixelBytes, rows[0] + std::size_t(x) * s.pixelBytes, bytes);
    });
}
