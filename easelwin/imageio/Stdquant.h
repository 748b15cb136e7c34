// Variance-based median cut on 5-bit colour cells: palettes of up to 256
// colours and a one-table-read lookup.
#pragma once

#include "Dib.h"
#include "Imageio.h"

#include <memory>

namespace imageio {

struct TMedianCutState;

struct TMedianCutDeleter {
    void operator()(TMedianCutState* state) const;
};
using TMedianCutHandle = std::unique_ptr<TMedianCutState, TMedianCutDeleter>;

// Builds a palette of at most `colors` (1..256) entries for a 24-bit picture
// into `palette` (which must hold `colors` entries); `made` receives the
// number of entries filled.
TMedianCutHandle CreateMedianCutQuantizer(const dib::Dib& bitmap, TRGB* palette, int highestIndex,
                                          int colors, int* made = nullptr);
int MedianCutFindIndex(const TMedianCutState& state, TRGB color);
void FreeMedianCutQuantizer(TMedianCutHandle& state);

} // namespace imageio
