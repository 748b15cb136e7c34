// Windows and OS/2 bitmap files: reading every header variant and depth
// (with 4- and 8-bit run-length data) and writing 1, 4, 8 and 24 bits.
#pragma once

#include "Imageio.h"

namespace imageio {

// Reads one BMP starting at the stream position. `size` is the number of
// bytes it occupies, or 0 or less when unknown (the file header's size is
// used then). Returns 0.
int BMPReadStream(TStream& stream, dib::Dib& bitmap, int64_t size, bool paramsOnly,
                  TIOParamsVals& params, TProgressRec& progress);
// Writes the bitmap (24 or 1 bit) as one BMP at the stream position.
void BMPWriteStream(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress);
// True when the stream holds a BMP from its start ('BM' and more than 14 bytes).
bool IsBMPStream(TStream& stream);

} // namespace imageio
