// Colour quantizer of the palette formats: median cut for up to 256
// colours, a Kohonen network (NeuQuant) for more.
#pragma once

#include "Dib.h"
#include "Imageio.h"
#include "Stdquant.h"

#include <memory>

namespace imageio {

struct TNeuralState;

class TIEQuantizer {
public:
    // `bitmap` must be 24 bits per pixel. `palette` must hold `colors`
    // entries; entries beyond the colours made are left as they were.
    // quality -1 lets the network choose its sampling from the picture size.
    TIEQuantizer(const dib::Dib& bitmap, TRGB* palette, int highestIndex, int colors, int quality,
                 int method);
    ~TIEQuantizer();
    TIEQuantizer(const TIEQuantizer&) = delete;
    TIEQuantizer& operator=(const TIEQuantizer&) = delete;

    // Palette index of `color`; -1 from the network when no neuron is near.
    int GetRGBIndex(TRGB color) const;
    // Number of palette entries the quantizer filled.
    int ColorsMade() const { return made_; }
    // The method the caller asked for; the palette size decides the quantizer.
    int Method() const { return method_; }

private:
    int method_ = 0;
    int made_ = 0;
    TMedianCutHandle median_;
    std::unique_ptr<TNeuralState> neural_;
};

} // namespace imageio
