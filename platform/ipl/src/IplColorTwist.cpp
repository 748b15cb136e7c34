/*
 * Creates colour twists and applies them to 3-channel 8-bit images. Creation checks the scale and
 * copies the matrix; application expands that matrix into lookup tables once per call, then sums
 * three entries for each pixel.
 */
#include "IplColorTwist.h"
#include "IplRegion.h"

#include <algorithm>
#include <cstdint>
#include <vector>

IplColorTwistPtr iplCreateColorTwist(const int data[16], int scalingValue)
{
    if (!data) {
        ipl_detail::Fail(IPL_StsNullPtr);
        return nullptr;
    }
    // With 62 as the limit, the rounding term is at most 2^61, which leaves the 64-bit sums room
    // for the weighted bytes.
    if (scalingValue < 0 || scalingValue > 62) {
        ipl_detail::Fail(IPL_StsBadArg);
        return nullptr;
    }
    auto twist = std::make_unique<IplColorTwist>();
    std::copy(data, data + 16, twist->data.begin());
    twist->scalingValue = scalingValue;
    return twist;
}

void iplApplyColorTwist(const IplImage* src, IplImage* dst, const IplColorTwist* twist, int offset)
{
    if (!twist || !src || !dst) {
        ipl_detail::Fail(IPL_StsNullPtr);
        return;
    }
    if (offset != 0 || src->nChannels != 3 || dst->nChannels != 3 || src->depth != IPL_DEPTH_8U) {
        ipl_detail::Fail(IPL_StsBadArg);
        return;
    }
    // The twist maps whole pixels: any channel of interest is ignored.
    ipl_detail::Walk walk;
    if (!ipl_detail::Prepare(walk, {src, dst}, true))
        return;
    std::vector<std::uint8_t> store;
    ipl_detail::Protect(walk, 0, store);

    // Every product of a weight and a byte, once: per pixel the twist is
    // then three table rows added, with no multiplication.
    const auto& m = twist->data;
    const int shift = twist->scalingValue;
    // Half of the divisor, so that the shift rounds instead of flooring. A shift of 0 needs none,
    // and 1 << -1 would be undefined.
    const std::int64_t half = shift > 0 ? std::int64_t(1) << (shift - 1) : 0;
    struct Terms { std::int64_t out[3]; };
    std::vector<Terms> table(3 * 256);
    // The constant column and the rounding term go into the blue rows only, so they count once per
    // pixel. With shift 1 and a matrix row of 1, 1, 0, 0, blue 2 gives 2 + 1 = 3 and green 3 gives
    // 3; the sum 6 >> 1 is 3, which is 2.5 rounded up.
    for (int j = 0; j < 3; ++j)
        for (int v = 0; v < 256; ++v)
            for (int i = 0; i < 3; ++i)
                table[std::size_t(j * 256 + v)].out[i] = std::int64_t(m[4 * i + j]) * v + (j == 0 ? m[4 * i + 3] + half : 0);
    const Terms* blue = table.data();
    const Terms* green = blue + 256;
    const Terms* red = green + 256;
    ipl_detail::ForEachRow(walk, 2, [&](std::uint8_t** rows) {
        const std::uint8_t* sp = rows[0];
        std::uint8_t* dp = rows[1];
        for (int x = 0; x < walk.width; ++x, sp += 3, dp += 3) {
            const Terms &b = blue[sp[0]], &g = green[sp[1]], &r = red[sp[2]];
            // The clamp comes after the shift, so negative partial terms can still cancel against
            // positive ones.
            for (int i = 0; i < 3; ++i)
                dp[i] = std::uint8_t(std::clamp<std::int64_t>((b.out[i] + g.out[i] + r.out[i]) >> shift, 0, 255));
        }
    });
}

// Leaves the caller's pointer null, so a second call does nothing.
void iplDeleteColorTwist(IplColorTwistPtr& twist) { twist.reset(); }
