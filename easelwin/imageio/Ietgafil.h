// Truevision TGA pictures (header, image ID, colour map, plain or run-length
// rows, extension area and footer): read at 1, 4, 8, 16, 24 and 32 bits,
// written at 1, 4, 8 and 24 bits.
#pragma once

#include "Imageio.h"

#include <vector>

namespace imageio {

bool TryTGA(TStream& stream);
// Reads one TGA whose data starts at the stream position. Returns 0.
int ReadTGAStream(TStream& stream, dib::Dib& bitmap, int64_t size, bool paramsOnly, TIOParamsVals& params,
                  TProgressRec& progress);
// Writes the bitmap (24 or 1 bit) as one TGA with extension area and footer.
void WriteTGAStream(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress);

// Run-length codes one row of `n` pixels of `pixelBytes` bytes each into `out`.
void TGAEncodeRow(const uint8_t* row, int n, int pixelBytes, std::vector<uint8_t>& out);

} // namespace imageio
