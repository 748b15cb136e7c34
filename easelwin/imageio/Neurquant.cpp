#include "Neurquant.h"

namespace imageio {

struct TNeuralState {
};

TIEQuantizer::TIEQuantizer(const dib::Dib& bitmap, TRGB* palette, int highestIndex, int colors, int, int method)
    : method_(method)
{
    median_ = CreateMedianCutQuantizer(bitmap, palette, highestIndex, colors, &made_);
}

TIEQuantizer::~TIEQuantizer() = default;

int TIEQuantizer::GetRGBIndex(TRGB color) const
{
    return median_ ? MedianCutFindIndex(*median_, color) : 0;
}

} // namespace imageio
