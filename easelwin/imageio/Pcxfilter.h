// ZSoft PCX pictures: one plane of 1, 2, 4 or 8 bits, three planes of 8 bits
// and four planes of 1 bit, plain or run-length coded; written at 1, 4, 8 or
// 24 bits.
#pragma once

#include "Imageio.h"

#include <string>

namespace imageio {

// Reads one PCX at the stream position; `size` is the number of bytes it
// occupies there (header, picture data, trailing palette), or 0 or less for
// everything up to the stream's end. Returns 0.
int ReadPcxStream(TStream& stream, dib::Dib& bitmap, int64_t size, bool paramsOnly, TIOParamsVals& params,
                  TProgressRec& progress);
void ReadPcx(const std::string& fileName, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress);
// Writes the bitmap (24 or 1 bit) as one PCX at the stream position.
void WritePcxStream(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress);
void WritePcx(const std::string& fileName, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress);

// Run-length codes `n` bytes taken `stride` apart from `data`, a 0 byte
// following an odd count; appends to `out`.
void PcxEncodeLine(const uint8_t* data, size_t n, size_t stride, std::vector<uint8_t>& out);

} // namespace imageio
