// Internal: checks images and lays the walk of a pointwise operation over
// the part of their regions that lies inside every image.
#pragma once

#include "IplCore.h"

#include <initializer_list>
#include <vector>

namespace ipl_detail {

void Fail(int status);
int ChannelBytes(int depth); // 1, 4, or 0 for an unknown depth
// True when the header describes a supported image with pixels; otherwise
// sets the error status.
bool Usable(const IplImage* image);

// One image's share of a walk: `p` is the first selected channel of the
// first pixel, rows `step` bytes apart, pixels `pixelBytes` apart.
struct Plane {
    std::uint8_t* p = nullptr;
    std::ptrdiff_t step = 0;
    int pixelBytes = 0;
    int channelOffset = 0; // bytes from the pixel start to `p`
    int x = 0, y = 0;      // the image's column and row of the first pixel
};

struct Walk {
    int width = 0, height = 0; // pixels in the common region (may be 0)
    int channels = 0;          // channels per pixel taken from each image
    int depth = 0;
    int count = 0;             // images; the destination is plane[count - 1]
    Plane plane[3];
};

// Fills `walk` for up to three images of one depth, the destination last.
// False (error status set) when an image is unusable, the depths differ or
// the selected channel counts disagree. An empty common region is not an
// error: width or height is then 0.
// With wholePixels the channel of interest is ignored: every channel is taken.
bool Prepare(Walk& walk, std::initializer_list<const IplImage*> images, bool wholePixels = false);

// Copies source plane `i` aside when writing the destination could change
// pixels of it that are still to be read (shared memory at another place).
void Protect(Walk& walk, int i, std::vector<std::uint8_t>& store);

// Runs op(src..., dst) for each pixel row: op gets the row pointers and the
// pixel count. Used by the 8u operations.
template <class RowOp>
void ForEachRow(const Walk& walk, int planes, RowOp&& op)
{
    for (int y = 0; y < walk.height; ++y) {
        std::uint8_t* rows[3] = {};
        for (int i = 0; i < planes; ++i)
            rows[i] = walk.plane[i].p + walk.plane[i].step * y;
        op(rows);
    }
}

} // namespace ipl_detail
