// The LZW coder of TIFF strips (Compression 5), row by row: codes most
// significant bit first, 9 to 12 bits wide, with TIFF's early width change.
// Horizontal differencing is the TIFF reader's and writer's business.
#pragma once

#include "Imageio.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lzw {
class StringSlots;
}

namespace tiflzw {

// Decodes one strip. Rows come out in order; a string that crosses a row's
// end is kept for the next row. Never reads beyond the strip's bytes.
class Decoder {
public:
    Decoder(const uint8_t* data, size_t size, size_t rowLength);
    // The next row's rowLength bytes, or nullptr once the stream is corrupt.
    // Rows the code stream does not reach (it ended early) are zero-filled.
    const uint8_t* NextRow();
    bool Failed() const { return error_; }

private:
    // The string table: each entry's string is its prefix entry's string and
    // one more byte, and knows its length and where in the output it was
    // made (its prefix's string was written there, and its last byte
    // followed), so it is copied from there while the buffer still holds
    // that place, and written backwards along its prefixes otherwise.
    struct Table {
        uint16_t prefix[4096];
        uint16_t length[4096];
        uint8_t suffix[4096];
        uint8_t first[4096];
        uint64_t start[4096];
    };
    const uint8_t* data_;
    size_t size_;
    size_t rowLength_;
    size_t pos_ = 0;     // next byte of data_ to load
    uint64_t bits_ = 0;  // loaded bits, the next one highest
    int count_ = 0;      // how many of them
    int codeWidth_ = 9;
    int prev_ = -1;
    uint64_t prevStart_ = 0; // where the previous code's string was written
    int nextFree_ = 258;
    bool error_ = false;
    bool ended_ = false;
    std::unique_ptr<Table> table_;
    // The rows decoded lately: the current one at rowAt_, the strings that
    // ran past its end behind it, the output before it as far as it is kept.
    std::unique_ptr<uint8_t[]> buffer_;
    size_t bufferSize_ = 0;
    uint64_t base_ = 0;  // the output position of buffer_[0]
    size_t rowAt_ = 0;   // where the last row handed out starts
    size_t held_ = 0;    // bytes in buffer_, counted from its start
    size_t served_ = 0;  // bytes of buffer_ handed out as the last row
};

// Encodes one strip. Bytes go to `sink` as the 254-byte buffer fills and at
// the end; no count bytes.
class Encoder {
public:
    using Sink = void (*)(void* context, const uint8_t* bytes, size_t count);
    Encoder(Sink sink, void* context);
    ~Encoder();
    void Row(const uint8_t* bytes, size_t count);
    // Last prefix, end code, the remaining bits padded with zeros.
    void Finish();

private:
    void Output(int code);
    void PutByte(uint8_t b);
    void ClearHash();

    Sink sink_;
    void* context_;
    uint32_t acc_ = 0;
    int accBits_ = 0;
    uint32_t prefix_ = 0; // the slot of the string read so far, when havePrefix_
    bool havePrefix_ = false;
    int codeWidth_ = 9;
    int maxCode_ = 511;
    int nextFree_ = 258;
    bool clearFlag_ = false;
    bool started_ = false;
    std::unique_ptr<lzw::StringSlots> strings_;
    std::vector<uint8_t> out_;
};

// Convenience for tests and callers holding whole strips in memory.
std::vector<uint8_t> EncodeStrip(const uint8_t* data, size_t rowLength, size_t rows);

} // namespace tiflzw

namespace imageio {

// The hook entry points (TTIFFLZWDecompFunc, TTIFFLZWCompFunc).
// Decoder: state nil creates the decoder over data/size and returns the first
// row; later calls return the following rows (data is not looked at again);
// data nil frees the state and returns nil. Nil also reports a corrupt strip.
const uint8_t* TIFFLZWDecompress(const uint8_t* data, size_t size, int rowLength,
                                 TTIFFLZWDecompState*& state);
// Encoder: state nil starts a code stream; rowBytes nil ends it and frees the state.
void TIFFLZWCompress(const uint8_t* rowBytes, int rowLength, TStream& stream, TTIFFLZWCompState*& state);

} // namespace imageio
