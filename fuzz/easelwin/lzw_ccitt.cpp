// The GIF and TIFF LZW decoders and the CCITT row decoders on arbitrary code
// streams; the first bytes choose the decoder, the picture width and the
// fill order.
#include "Giflzw.h"
#include "Tifccitt.h"
#include "Tiflzw.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Runs one of five decoders per input over the bytes left after a three-byte header. Output
// buffers are sized exactly from the chosen width, so a decoder that writes too far leaves its
// allocation. Row counts are capped to keep each run short.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int which = data[0] % 5;
    // Twelve bits plus one give widths 1 to 4096: bytes 0xFF and 0x0F make 4096. The third byte's
    // top two bits stay free for the flags below.
    const int width = 1 + (data[1] | (data[2] & 0x0F) << 8);
    const int fillOrder = (data[2] & 0x80) ? 2 : 1;
    const bool interlaced = (data[2] & 0x40) != 0;
    data += 3;
    size -= 3;
    const int rows = 8;
    switch (which) {
    case 0: {
        std::vector<uint8_t> index(size_t(width) * rows);
        giflzw::DecodeBuffer(data, size, rows, width, interlaced, index.data());
        break;
    }
    case 1: {
        tiflzw::Decoder decoder(data, size, size_t(width));
        for (int r = 0; r < 64 && decoder.NextRow(); ++r) {
        }
        break;
    }
    case 2: {
        std::vector<uint8_t> row(size_t(width + 7) / 8);
        size_t pos = 0;
        // This decoder returns bytes consumed, while the next two cases carry a bit position from
        // the start of the data.
        for (int r = 0; r < rows && pos < size; ++r)
            pos += tifccitt::CCITTHuffmanGetLine(row.data(), data + pos, size - pos, width, fillOrder);
        break;
    }
    case 3: {
        std::vector<uint8_t> row(size_t(width + 7) / 8);
        size_t bit = 0;
        for (int r = 0; r < rows; ++r)
            bit = tifccitt::_CCITTHuffmanGetLine(row.data(), data, size, width, bit, fillOrder);
        break;
    }
    default: {
        std::vector<uint8_t> row(size_t(width + 7) / 8), reference(row.size(), 0xFF);
        // The reference row is never updated, so each row is decoded against the same 0xFF bytes.
        size_t bit = 0;
        for (int r = 0; r < rows; ++r)
            bit = tifccitt::CCITT3_2D_GetLine(row.data(), data, size, width, reference.data(), bit, fillOrder);
        break;
    }
    }
    return 0;
}
