// The LZW coders of GIF image data. The core works on byte buffers (tests and
// fuzz targets drive it directly); the hook entry points wrap it for streams.
#pragma once

#include "Iestream.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace giflzw {

// Largest minimum code size a decoder accepts; 1 and 10 up are refused.
constexpr int kMinCodeSizeLow = 2;
constexpr int kMinCodeSizeHigh = 9;

// Rows in the order the coders visit them: natural, or GIF interlace order.
std::vector<int> RowOrder(int height, bool interlaced);

// Gathers the image data that starts at the minimum-code-size byte: the code
// size and the bytes of every sub-block up to the zero terminator (or up to
// where `readByte`/`readBlock` run dry). Returns false when the code size
// cannot be read.
bool GatherImageData(const std::function<bool(uint8_t&)>& readByte,
                     const std::function<size_t(uint8_t*, size_t)>& readBlock,
                     int& minCodeSize, std::vector<uint8_t>& codes);

// Decodes a gathered code stream into `index` (width × height bytes, rows top
// to bottom). Pixels the stream does not reach take index 0. Returns false
// on a code size outside 2..9, a clear code followed by the end code, or a
// code above the next free table entry (the rows not reached then keep their
// value).
bool DecodeCodes(int minCodeSize, const std::vector<uint8_t>& codes,
                 int height, int width, bool interlaced, uint8_t* index);

// Decodes image data held in memory from its minimum-code-size byte on.
// Returns the bytes consumed (through the terminator) or nothing on failure.
std::optional<size_t> DecodeBuffer(const uint8_t* data, size_t size,
                                   int height, int width, bool interlaced, uint8_t* index);

// Appends the minimum code size, the sub-blocks and the terminator.
void EncodeLzw(std::vector<uint8_t>& out, int height, int width, bool interlaced,
               const uint8_t* index, int bitsPerPixel);
// The same format without string matching: single pixel codes and run codes.
void EncodeNonLzw(std::vector<uint8_t>& out, int height, int width, bool interlaced,
                  const uint8_t* index, int bitsPerPixel);

} // namespace giflzw

namespace imageio {

// The hook entry points (TGIFLZWDecompFunc, TGIFLZWCompFunc). The decoder reads
// from the minimum-code-size byte and leaves the stream behind the block
// terminator; on failure it puts the stream position back where it was.
void GIFLZWDecompress(TStream& stream, int height, int width, bool interlaced, uint8_t* indexes);
void GIFLZWCompress(TStream& stream, int height, int width, bool interlaced, const uint8_t* indexes,
                    int bitsPerPixel);
// Writes the same format without searching for repeated strings.
void GIFNONLZWCompress(TStream& stream, int height, int width, bool interlaced, const uint8_t* indexes,
                       int bitsPerPixel);

} // namespace imageio
