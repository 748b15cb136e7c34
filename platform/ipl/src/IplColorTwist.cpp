#include "IplColorTwist.h"
#include "IplRegion.h"

#include <algorithm>
#include <cstdint>

IplColorTwistPtr iplCreateColorTwist(const int data[16], int scalingValue)
{
    if (!data) {
        ipl_detail::Fail(IPL_StsNullPtr);
        return nullptr;
    }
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

    const auto& m = twist->data;
    const int shift = twist->scalingValue;
    const std::int64_t half = shift > 0 ? std::int64_t(1) << (shift - 1) : 0;
    ipl_detail::ForEachRow(walk, 2, [&](std::uint8_t** rows) {
        const std::uint8_t* sp = rows[0];
        std::uint8_t* dp = rows[1];
        for (int x = 0; x < walk.width; ++x, sp += 3, dp += 3) {
            const std::int64_t in[3] = {sp[0], sp[1], sp[2]};
            std::uint8_t out[3];
            for (int i = 0; i < 3; ++i) {
                const std::int64_t acc = std::int64_t(m[4 * i]) * in[0] + std::int64_t(m[4 * i + 1]) * in[1] +
                                         std::int64_t(m[4 * i + 2]) * in[2] + std::int64_t(m[4 * i + 3]);
                out[i] = std::uint8_t(std::clamp<std::int64_t>((acc + half) >> shift, 0, 255));
            }
            dp[0] = out[0];
            dp[1] = out[1];
            dp[2] = out[2];
        }
    });
}

void iplDeleteColorTwist(IplColorTwistPtr& twist) { twist.reset(); }
