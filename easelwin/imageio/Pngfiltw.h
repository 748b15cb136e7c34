// PNG writing through libpng: RGB, 256-colour palette or black-and-white.
#pragma once

#include "Imageio.h"

namespace imageio {

// The message of a failed PNG write.
inline constexpr const char* kPNGWriteError = "Error on creating PNG";

// Writes the bitmap as one PNG at the stream position. A failure of the PNG
// library raises the abort flag with kPNGWriteError.
void WritePNGStream(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress);

} // namespace imageio
