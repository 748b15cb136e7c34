// Small images for the image-processing tests.
#pragma once

#include "Ipl.h"

#include <cstdint>
#include <vector>

namespace ipltest {

inline IplImagePtr Rgb(int w, int h, int fill = 0)
{
    IplImagePtr im = iplCreateImageHeader(3, 0, IPL_DEPTH_8U, "RGB", "BGR", IPL_DATA_ORDER_PIXEL,
                                          IPL_ORIGIN_BL, IPL_ALIGN_4BYTES, w, h);
    iplAllocateImage(im.get(), 1, fill);
    return im;
}

inline IplImagePtr Gray(int w, int h, int fill = 0)
{
    IplImagePtr im = iplCreateImageHeader(1, 0, IPL_DEPTH_8U, "GRAY", "GRAY", IPL_DATA_ORDER_PIXEL,
                                          IPL_ORIGIN_BL, IPL_ALIGN_4BYTES, w, h);
    iplAllocateImage(im.get(), 1, fill);
    return im;
}

inline std::uint8_t* At(IplImage* im, int x, int y, int c = 0)
{
    return im->imageData + std::size_t(y) * im->widthStep + std::size_t(x) * im->nChannels + c;
}

// Every pixel byte gets a different value (wrapping), padding bytes 0xEE.
inline void Pattern(IplImage* im, int seed = 0)
{
    for (int y = 0; y < im->height; ++y) {
        std::uint8_t* row = im->imageData + std::size_t(y) * im->widthStep;
        for (int i = 0; i < im->widthStep; ++i)
            row[i] = i < im->width * im->nChannels ? std::uint8_t(seed + 7 * y + 3 * i + 1) : 0xEE;
    }
}

inline std::vector<std::uint8_t> Bytes(const IplImage* im)
{
    return {im->imageData, im->imageData + im->imageSize};
}

// Memory with guard bytes around a header's pixel block, for headers laid
// over outside memory as the document does.
struct Guarded {
    static constexpr int kGuard = 64;
    std::vector<std::uint8_t> mem;
    explicit Guarded(IplImage* im)
        : mem(im->imageSize + 2 * kGuard, 0xA5)
    {
        im->imageData = im->imageDataOrigin = mem.data() + kGuard;
        std::fill(im->imageData, im->imageData + im->imageSize, 0);
    }
    bool GuardsIntact() const
    {
        for (int i = 0; i < kGuard; ++i)
            if (mem[i] != 0xA5 || mem[mem.size() - 1 - i] != 0xA5)
                return false;
        return true;
    }
};

} // namespace ipltest
