// JPEG (JFIF and Adobe) pictures through libjpeg: read into 24-bit pictures
// (grey, YCbCr, RGB, CMYK and YCCK files, scaled decoding) and written with
// the quality, progression, Huffman, smoothing, DCT and colour-space choices
// of the parameters.
#pragma once

#include "Imageio.h"

namespace imageio {

// True when the stream starts with 0xFF 0xD8 0xFF; the position is kept.
bool JpegTryStream(TStream& stream);
// Reads one JPEG at the stream position; `size` limits the bytes it may use
// (0 or less: up to the stream's end). Returns 0.
int ReadJPegStream(TStream& stream, dib::Dib& bitmap, int64_t size, bool paramsOnly, TIOParamsVals& params,
                   TProgressRec& progress);
// Writes the bitmap (24 or 1 bit) as one JPEG at the stream position.
void WriteJPegStream(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress);

} // namespace imageio
