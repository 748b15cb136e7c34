// The picture work of the recorder: picture files for watermarks and shapes,
// depth changes between its DIBs, resampling, rectangle copies, the copy that
// leaves one colour out, emboss, and window regions from masks. Plain data
// in, plain data out; no window is touched.
#pragma once

#include "Dib.h"

#include <optional>
#include <string>
#include <vector>

namespace flickwell::kit {

struct PictureInfo {
    int width = 0, height = 0, bits = 0;
};

// Size and depth of a picture file without loading its pixels.
std::optional<PictureInfo> ReadPictureInfo(const std::string& path);

// Loads a picture file (BMP, PNG, JPEG, ...) into a 24-bit DIB. On failure
// `error` holds the text the user sees and `out` is unchanged.
bool LoadPicture(const std::string& path, dib::Dib& out, std::string& error);

// Any 1-, 8-, 24- or 32-bit DIB as 24 bits.
dib::Dib To24(const dib::Dib& src);
// A 24-bit DIB back to 8 bits with `palette` (up to 256 entries): each pixel
// takes the nearest entry.
dib::Dib To8(const dib::Dib& src, const std::vector<dib::RGBQuad>& palette);

// A 24- or 32-bit DIB resized to width × height in its own depth; smooth
// interpolates, plain picks the nearest pixel. Empty on a size of 0 or beyond
// the DIB limit.
dib::Dib Resize(const dib::Dib& src, int width, int height, bool smooth);

// The part of a 24-bit DIB at (left, top) in view order (top row 0); the
// rectangle is clipped to the picture.
dib::Dib CopyRect(const dib::Dib& src, int left, int top, int width, int height);

// Copies `src` (24 bits) onto `dst` (24 bits) at (x, y) in view order, leaving
// the target's pixels where the source has `transparent` (0x00BBGGRR).
void CopyTransparent(dib::Dib& dst, int x, int y, const dib::Dib& src, uint32_t transparent);

// Emboss of a 24-bit DIB: `direction` 0..7 (0 north, clockwise by 45°),
// `depth` 0..1000. The result is grey around 128 where the picture is flat.
void Emboss(dib::Dib& picture, int direction, int depth);

// Rectangle in view order (top row 0), right and bottom exclusive.
struct KitRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const KitRect&) const = default;
};
// The opaque part of a mask (pixels not equal to `transparent`), as runs of
// rows merged into rectangles, for a window's shape.
std::vector<KitRect> MaskRegion(const dib::Dib& mask, uint32_t transparent);

} // namespace flickwell::kit
