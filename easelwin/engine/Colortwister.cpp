/*
 * Turns a 4 by 4 matrix of real numbers into the fixed-point colour twist of the Intel image
 * library and applies it to a picture. A scaling mode picks both the multiplier for the integers
 * and the shift passed along with them, so the two have to come from the same mode. The presets
 * supply ready matrices with a suitable mode, and their values are also available as text.
 */
#include "Colortwister.h"

#include <charconv>
#include <climits>
#include <cmath>

// The last number is the shift that undoes the multiplier: 8388608 is 2^23. The first multiplier
// stays just below 2^31 so that 1.0 becomes 2147483645 and still fits an int.
const std::array<TwistScaling, 3> kTwistScalings = {{
    {"[-1,1]", 2147483645.8525164, 31}, // 2^31 * 0.999999999
    {"(-256,256)", 8388608.0, 23},
    {"no scaling", 1.0, 0},
}};

namespace {

// Indices into kTwistScalings. A preset with an entry beyond 1 in size needs kWide, since kUnit
// would cut it off at the end of the int range.
constexpr int kUnit = 0, kWide = 1;

// Rows 0..2 as given; row 3 is 0 0 0 1.
constexpr TwistMatrix Rows(std::array<double, 12> r)
{
    return {r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], 0, 0, 0, 1};
}

constexpr double kThird = 0.3333333;

const TwistScaling& ScalingOf(int mode) { return kTwistScalings[std::size_t(mode >= 0 && mode < 3 ? mode : 0)]; }

} // namespace

const std::array<TwistPreset, 17> kTwistPresets = {{
    {"Average blue channel", Rows({kThird, kThird, kThird, 0, 0, 1, 0, 0, 0, 0, 1, 0}), kUnit},
    {"Average green channel", Rows({1, 0, 0, 0, kThird, kThird, kThird, 0, 0, 0, 1, 0}), kUnit},
    {"Average red channel", Rows({1, 0, 0, 0, 0, 1, 0, 0, kThird, kThird, kThird, 0}), kUnit},
    {"Kill blue channel", Rows({0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}), kUnit},
    {"Kill green channel", Rows({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}), kUnit},
    {"Kill red channel", Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}), kUnit},
    {"Sature colors a bit", Rows({1.1, -0.05, -0.05, 0, -0.05, 1.1, -0.05, 0, -0.05, -0.05, 1.1, 0}), kWide},
    {"Sature colors more", Rows({1.4, -0.2, -0.2, 0, -0.2, 1.4, -0.2, 0, -0.2, -0.2, 1.4, 0}), kWide},
    {"Sature color maximal", Rows({255, -127, -127, 0, -127, 255, -127, 0, -127, -127, 255, 0}), kWide},
    {"Lighten", Rows({1.1, 0, 0, 0, 0, 1.1, 0, 0, 0, 0, 1.1, 0}), kWide},
    {"Darken", Rows({0.9, 0, 0, 0, 0, 0.9, 0, 0, 0, 0, 0.9, 0}), kWide},
    {"Go to gray", Rows({0.8, 0.1, 0.1, 0, 0.1, 0.8, 0.1, 0, 0.1, 0.1, 0.8, 0}), kUnit},
    {"Cast colors a bit", Rows({1.1, 0, 0, -16, 0, 1.1, 0, -16, 0, 0, 1.1, -16}), kWide},
    {"Cast colors more", Rows({1.4, 0, 0, -64, 0, 1.4, 0, -64, 0, 0, 1.4, -64}), kWide},
    {"Cast colors maximal", Rows({1.8, 0, 0, -128, 0, 1.8, 0, -128, 0, 0, 1.8, -128}), kWide},
    {"Rotate colors", Rows({-2, 1, 1, 0, 1, -2, 1, 0, 1, 1, -2, 0}), kWide},
    {"Go to black & white", {1, 1, 1, -255, 1, 1, 1, -255, 1, 1, 1, -255, 1, 1, 1, 1}, kWide},
}};

std::array<std::string, 16> TwistPresetTexts(int index)
{
    // Index -1 gives the identity. Any other index outside the table gives zeros with a 1 in the
    // last place.
    TwistMatrix m{};
    m[15] = 1;
    if (index == -1)
        m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    else if (index >= 0 && index < int(kTwistPresets.size()))
        m = kTwistPresets[std::size_t(index)].matrix;
    std::array<std::string, 16> texts;
    for (std::size_t i = 0; i < m.size(); ++i) {
        char buf[32];
        // to_chars writes the shortest text that reads back as the same double, with a point in
        // any locale. It adds no terminator, hence the end pointer.
        const auto end = std::to_chars(buf, buf + sizeof buf, m[i]).ptr;
        texts[i].assign(buf, end);
    }
    return texts;
}

std::array<int, 16> TwistIntegers(const TwistMatrix& values, int mode)
{
    const TwistScaling& s = ScalingOf(mode);
    std::array<int, 16> t{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Fractions are cut toward zero: 1.1 in the wide mode is 9227468.8 and becomes 9227468.
        const double v = std::trunc(values[i] * s.multiplier);
        // NaN counts as 0; beyond the 32-bit range the value is held at its end.
        t[i] = std::isnan(v) ? 0 : v >= double(INT_MAX) ? INT_MAX : v <= double(INT_MIN) ? INT_MIN : int(v);
    }
    return t;
}

void ApplyColorTwist(const TwistMatrix& values, int mode, const IplImage* src, IplImage* dst)
{
    const std::array<int, 16> t = TwistIntegers(values, mode);
    IplColorTwistPtr twist = iplCreateColorTwist(t.data(), ScalingOf(mode).scaleFactor);
    if (!twist)
        return;
    iplApplyColorTwist(src, dst, twist.get(), 0);
    iplDeleteColorTwist(twist);
}
