/*
 * Reduces an effect drawing of 1, 2 or 4 times the view's size to the view picture and, when
 * asked, blends it with the original. AAMixBlit checks sizes, prepares what the mix type needs,
 * then averages a block of drawing pixels for each view pixel. ComputeMixWeights gives the two
 * shares at that pixel, shaping a position value from PositionWeight by the sharpness and original
 * percentage. For type 12 the position value comes from a force field built out of the original
 * beforehand.
 */
#include "Mixer.h"

#include "XformContext.h"
#include "ForceField.h"
#include "Log.h"
#include "Utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// The index is the mix type, in both directions of the lookup and in the cases of PositionWeight,
// so the order must not change.
const char* const kMixTypeText[kMixTypeCount] = {
    "Off (No Mix)",         "Even",                "Left-Right",         "Right-Left",
    "Top-Bottom",           "Bottom-Top",          "Circular In-Out",    "Circular Out-In",
    "Elliptical In-Out",    "Elliptical Out-In",   "Rectangular In-Out", "Rectangular Out-In",
    "Hue Saturation Value.",
};

// Gives the unshaped value at a view pixel. For type 2 in a picture 200 wide, x = 50 gives 1 -
// 0.25 = 0.75, and type 3 gives 0.25.
double PositionWeight(const MixParams& mix, int x, int y, SIZE size, double halfDiagonal, const uint8_t* field)
{
    const double W = size.cx, H = size.cy;
    const double fx = x / W, fy = y / H;
    switch (mix.m_iMixType) {
    case 2: return 1 - fx;
    case 3: return fx;
    case 4: return 1 - fy;
    case 5: return fy;
    case 6:
    case 7: {
        const double d = std::sqrt((x - W / 2) * (x - W / 2) + (y - H / 2) * (y - H / 2));
        return mix.m_iMixType == 6 ? 1 - d / halfDiagonal : d / halfDiagonal;
    }
    case 8:
    case 9: {
        const double ex = 2 * std::fabs(fx - 0.5), ey = 2 * std::fabs(fy - 0.5);
        // e is 1 at the middle of an edge and about 1.41 at a corner, so e / 2 runs from 0 at the
        // centre to about 0.71.
        const double e = std::sqrt(ex * ex + ey * ey);
        return mix.m_iMixType == 8 ? 1 - e / 2 : e / 2;
    }
    case 10: return 1 - RectMixWeight(x, y, size);
    case 11: return RectMixWeight(x, y, size);
    // A field value of 0 gives 1 and 255 gives 0. AAMixBlit gives up when it has no field, so the
    // 0.5 does not arise from there.
    case 12: return field ? 1 - GetForceFieldValue(field, x, y, size) / 255.0 : 0.5;
    default: return mix.m_iPercentOrig / 100.0;
    }
}

} // namespace

std::string GetMixTypeDesc(int type)
{
    if (type < 0 || type >= kMixTypeCount) {
        TheLog().Log(0, "GetMixTypeDesc could not match type%d\n", type);
        return kMixTypeText[0];
    }
    return kMixTypeText[type];
}

// The whole text must match apart from case, including the full stop that ends the last one. No
// match gives 0, the same answer as for "Off (No Mix)".
int GetMixTypeFromDesc(const std::string& text)
{
    for (int i = 0; i < kMixTypeCount; ++i)
        if (strcasecmp(text.c_str(), kMixTypeText[i]) == 0)
            return i;
    TheLog().Log(0, "GetMixTypeFromDesc(%s) could not match\n", text.c_str());
    return 0;
}

// Grows in rectangles from 0 at the centre to 1 at the border: in a 100 by 100 picture (75, 50)
// gives 0.5 and (0, 50) gives 1.
double RectMixWeight(int x, int y, SIZE size)
{
    return 2 * std::max(std::fabs(double(x) / size.cx - 0.5), std::fabs(0.5 - double(y) / size.cy));
}

void ComputeMixWeights(double& orig, double& effect, const MixParams& mix, int x, int y, SIZE size,
                       double halfDiagonal, const uint8_t* field)
{
    double w = PositionWeight(mix, x, y, size, halfDiagonal, field);
    // Piecewise-linear shaping that maps 0→0, s→1−s, 1→1.
    const double s = mix.m_iMixSharpness / 100.0;
    // Sharpness 0 and 100 are left out because k would be 0 or divide by zero. With 25, k is 1/3,
    // so 0.125 becomes 0.375 and 0.25 becomes 0.75; with 50 nothing changes.
    if (s > 0 && s < 1) {
        const double k = s / (1 - s);
        w = w < s ? w * (1 / k) : (w - s) * k + (1 - s);
    }
    if (mix.m_iMixType >= 2 && mix.m_iMixType <= 11) {
        // The percentage is halved as an integer and widens the flat zones at both ends. With 50,
        // p is 0.25 and q 0.75: values up to 0.25 give the original all, from 0.75 nothing, and
        // 0.3 gives 0.9. The ramp thus runs downwards. At 100, p equals q and the division is
        // never reached.
        const double p = (mix.m_iPercentOrig / 2) / 100.0, q = 1 - p;
        if (w <= p)
            w = 1;
        else if (w >= q)
            w = 0;
        else
            w = (w - q) / (p - q);
    }
    orig = w;
    effect = 1 - w;
}

bool AAMixBlit(CDADC* target, const CDADC* effect, const CDADC* original, const MixParams* mix,
               std::atomic<int>* percent)
{
    TheLog().Log(2, "AAMixBlit starting\n");
    if (!target || !effect || !target->Ok() || !effect->Ok())
        return false;
    const int W = target->Width(), H = target->Height();
    const double ratioX = double(effect->Width()) / W, ratioY = double(effect->Height()) / H;
    const int level = int(ratioX);
    // The original is read with the view's x and y, so its size must match exactly.
    if (original) {
        if (!mix) {
            TheLog().Log(1, "AAMB: insufficient mix data");
            return false;
        }
        if (original->Width() != W) {
            TheLog().Log(1, "AAMB: Origin and destination\nx sizes are different...");
            return false;
        }
        if (original->Height() != H) {
            TheLog().Log(1, "AAMB: Origin and destination\ny sizes are different...");
            return false;
        }
    }
    const bool mixing = mix && mix->m_iMixType != 0 && original;
    const SIZE size{W, H};
    double halfDiagonal = 0;
    ForceField field;
    if (mixing) {
        halfDiagonal = std::sqrt(double(W) * W + double(H) * H) / 2;
        if (mix->m_iMixType == 12) {
            SetStatusText("Hsv mix analysis...");
            SetPercent(percent, 0, 100, 5);
            field = CreateForceField(original, &mix->m_Hsv);
            if (!field) {
                // A stop while the field is built is the user's, not an error.
                TheLog().Log(AbortFlag().load() ? 2 : 1, "Could not create ff for mix\n");
                return false;
            }
        }
    }
    if (ratioX != ratioY) {
        AlertBox("AAMixBlit, non square pixel error");
        return false;
    }
    if (level != 1 && level != 2 && level != 4) {
        AlertBox("AAMixBlit, Bad aa level (%d)", level);
        return false;
    }
    // Averaging down from the same size to a larger target is impossible;
    // the ratio test above also refuses a drawing with fractional size.
    if (double(level) != ratioX) {
        AlertBox("AAMixBlit, Bad aa level (%d)", level);
        return false;
    }
    // With one drawing pixel per view pixel and no mix, the buffers are copied whole, which needs
    // equal byte counts.
    if (level == 1 && !mixing) {
        TheLog().Log(2, "AAMixBlit, no mixing, no antialias \n");
        SetStatusText("Output...");
        if (target->ImageBytes() != effect->ImageBytes()) {
            TheLog().Log(1, "Problems with AAMixBlit special case\n");
            SetStatusText("");
            return false;
        }
        std::memcpy(target->Bits(), effect->Bits(), target->ImageBytes());
        SetStatusText("");
        TheLog().Log(2, "AAMixBlit, no mixing, no antialias finished ok.\n");
        return true;
    }
    TheLog().Log(2, "AAMixBlit, mixing and-or antialiassing...\n");
    SetStatusText(mixing ? "Mixing..." : "Anti-alias...");
    // The shift divides by the pixels in a block: 1, 4 or 16. At level 4 the largest sum, 16 * 255
    // = 4080, comes back to 255.
    const int shift = level == 1 ? 0 : level == 2 ? 2 : 4;
    for (int y = 0; y < H; ++y) {
        // Rows are stored bottom-up, so y = 0, the top, is the last row in memory; all three
        // pictures are addressed this way.
        uint8_t* out = target->Bits() + size_t(H - 1 - y) * size_t(target->RowBytes());
        const uint8_t* orig = original ? original->Bits() + size_t(H - 1 - y) * size_t(original->RowBytes()) : nullptr;
        for (int x = 0; x < W; ++x) {
            unsigned sum[3] = {0, 0, 0};
            for (int dy = 0; dy < level; ++dy) {
                // At level 2, view pixel (3, 1) averages columns 6 and 7 of rows 2 and 3.
                const int ey = level * y + dy;
                const uint8_t* src =
                    effect->Bits() + size_t(effect->Height() - 1 - ey) * size_t(effect->RowBytes()) + size_t(level * x) * 3;
                for (int dx = 0; dx < level; ++dx, src += 3) {
                    sum[0] += src[0];
                    sum[1] += src[1];
                    sum[2] += src[2];
                }
            }
            uint8_t* p = out + size_t(x) * 3;
            if (!mixing) {
                for (int c = 0; c < 3; ++c)
                    p[c] = uint8_t(sum[c] >> shift);
                continue;
            }
            double wo = 0, we = 0;
            ComputeMixWeights(wo, we, *mix, x, y, size, halfDiagonal, field.get());
            const uint8_t* o = orig + size_t(x) * 3;
            // The shares add up to 1. An average of 200 at 0.25 with an original of 100 at 0.75
            // gives 125; fractions are cut off.
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(int((sum[c] >> shift) * we + o[c] * wo));
        }
        SetPercent(percent, 0, 100, y * 100 / H);
    }
    SetStatusText("");
    TheLog().Log(2, "AAMixBlit, mixing and-or antialiassing... ended OK.\n");
    return true;
}
