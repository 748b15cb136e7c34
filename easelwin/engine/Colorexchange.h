// The Colors and Adjust pages' per-pixel colour rules: the painters that
// blend the changed colour like a brush, and their whole-picture passes.
// Plain C++ over the painter state; the pages read their controls into the
// settings here and install the painters.
#pragma once

#include "Pixelpainter.h"

#include <cstdint>

namespace dib {
class Dib;
}

// The Colors page's exchange kinds, in list order ("Red-Green" .. the
// empty item).
inline constexpr const char* kExchangeNames[19] = {
    "Red-Green", "Green-Blue", "Blue-Red", "Max RG",     "Max GB",      "Max RGB",     "Max BR",
    "Min RG",    "Min GB",     "Min BR",   "Min RGB",    "MinMax",      "Circular",    "F<>B byte",
    "F<>B color", "Cast colors", "Treshold", "Reduction", ""};
inline constexpr int kExchangeReduction = 17;

// The Adjust page's modes, in list order.
inline constexpr const char* kAdjustNames[5] = {"Brightness", "Color stretch", "MinMedMax", "HSV", "LMH"};
enum class AdjustMode : int32_t { Brightness, ColorStretch, MinMedMax, Hsv, Lmh };

// The Adjust words of the restriction block.
namespace adjustword {
inline constexpr int Mode = 0;
inline constexpr int MaxFlag = 1;   // 1 "Max %", 0 "Current %"
inline constexpr int Amount0 = 2;   // pixel byte 0 (blue slot)
} // namespace adjustword

class TColourPages {
public:
    explicit TColourPages(PainterState& state) : s_(state) {}

    // --- Colors page -----------------------------------------------------
    int32_t ExchangeKind = 0;
    int32_t Tolerance = 0;
    // Takes the page's kind and tolerance, sets the paint colour to the
    // foreground and installs ColorsPainter.
    void InstallColors(int32_t kind, int32_t tolerance);
    // The exchanged colour of `pixel` (B, G, R) by `kind`; the pixel's own
    // colour when the restriction test fails or the kind has no rule.
    ColorSpec ColourExchange(const uint8_t* pixel, int32_t kind, const RestrictBlock& block);
    void ColorsPainter();
    // Every display pixel exchanged and blended back with the transparency,
    // row by row with progress; false when stopped (the rows done stay).
    bool ExchangeImage(int32_t kind, const RestrictBlock& block);
    // "Reduction": the work picture (whose pixels the state's WorkBits are)
    // reduced in place to `colours` palette entries, then copied to the
    // display, or blended into it when a channel setting asks for that;
    // false when stopped or when nothing could be done.
    bool ReduceColors(dib::Dib& work, int32_t colours);

    // --- Adjust page -----------------------------------------------------
    // Sets the paint colour to the foreground and installs AdjustPainter;
    // the Adjust words are the caller's (in the state's restriction block).
    void InstallAdjust();
    ColorSpec AdjustPixel(const uint8_t* pixel, const RestrictBlock& block) const;
    void AdjustPainter();
    // Every display pixel from its adjusted work pixel, with the
    // transparency; false when stopped.
    bool AdjustImage(const RestrictBlock& block);

private:
    PainterState& s_;
};
