/*
 * Checks a picture's area plus its decoding memory against one pixel budget, and words the
 * refusal.
 */
#include "PictureLimit.h"

namespace dib {

bool PictureWithinLimit(int64_t width, int64_t height, int64_t extraBytes)
{
    if (width <= 0 || height <= 0 || extraBytes < 0)
        return false;
    // Dividing instead of multiplying keeps huge sides from overflowing; past this test width *
    // height fits.
    if (width > kMaxPicturePixels || height > kMaxPicturePixels / width)
        return false;
    const int64_t pixels = width * height;
    // Three bytes cost one pixel, rounded down: 3,000,000 extra bytes use up 1,000,000 pixels of
    // the budget.
    return extraBytes / 3 <= kMaxPicturePixels - pixels;
}

std::string PictureLimitText(int64_t width, int64_t height, int64_t extraBytes)
{
    std::string megapixels = std::to_string(kMaxPicturePixels / 1'000'000);
    if (kMaxPicturePixels % 1'000'000)
        megapixels = std::to_string(double(kMaxPicturePixels) / 1e6);
    const std::string size = std::to_string(width) + " by " + std::to_string(height) + " pixels";
    const std::string what =
        extraBytes > 0 ? size + " with the " + std::to_string(extraBytes / 1'000'000) + " MB its decoding needs is"
                       : size + " is";
    return what + " more than the " + megapixels + " megapixels a picture may hold";
}

} // namespace dib
