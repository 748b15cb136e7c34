// PNG reading through libpng: every colour type and depth, interlacing,
// alpha composited over the background colour.
#pragma once

#include "Imageio.h"

namespace imageio {

// Reads one PNG from the stream position into a 24-bit (or, for 1-bit files,
// 1-bit) picture.
void ReadPNGStream(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress,
                   bool paramsOnly);
// Content test: the eight-byte PNG signature at the stream position (the
// position is restored).
bool IsPNGStream(TStream& stream);

} // namespace imageio
