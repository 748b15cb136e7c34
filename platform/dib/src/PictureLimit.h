// The one limit on the size of a picture made from outside data, the same in
// every reader of the three programs (the area limit Debian's ImageMagick
// policy sets), and the words a refusal says it in. A reader counts the
// memory its decoding needs beyond the picture (a progressive JPEG's
// coefficients) as pixels of three bytes each.
#pragma once

#include <cstdint>
#include <string>

namespace dib {

#ifdef SUITE_FUZZ_PICTURE_PIXELS
// The fuzz build decodes smaller pictures, to try more inputs a second.
inline constexpr int64_t kMaxPicturePixels = SUITE_FUZZ_PICTURE_PIXELS;
#else
inline constexpr int64_t kMaxPicturePixels = 128'000'000;
#endif
// Bytes of the largest picture at 24 bits, the measure of decoding memory.
inline constexpr int64_t kMaxPictureBytes = kMaxPicturePixels * 3;

// Most scans a progressive JPEG may have: encoders write about ten, and each
// scan costs a pass over the whole picture.
inline constexpr int kMaxJpegScans = 100;

// Whether a width × height picture, and `extraBytes` of memory its decoding
// needs besides, keep the limit.
bool PictureWithinLimit(int64_t width, int64_t height, int64_t extraBytes = 0);

// The end of a refusal: "20000 by 20000 pixels is more than the 128
// megapixels a picture may hold" (with the decoding memory named when there
// is some).
std::string PictureLimitText(int64_t width, int64_t height, int64_t extraBytes = 0);

} // namespace dib
