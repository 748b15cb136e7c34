// Facsimile coding of bilevel rows as TIFF uses it: modified Huffman
// (Compression 2), group 3 one- and two-dimensional (Compression 3) and
// group 4 (Compression 4).
//
// Rows are packed 1 bit per pixel, leftmost pixel in the most significant bit.
// Decoders deliver white as 1 bits and black as 0 bits; encoders take 0 bits
// as white and 1 bits as black. Decoders never fail and never read beyond
// `size` bytes of coded data: unknown codes are skipped, runs are clipped to
// the row, and a row the data runs out on keeps white in its unreached part.
//
// Both directions work on a row's changing elements (where the colour
// changes), not on its bits, so a row costs time by its runs, not its width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tifccitt {

// One-dimensional decoding from any bit; returns the bit position after the row.
size_t _CCITTHuffmanGetLine(uint8_t* row, const uint8_t* data, size_t size, int width,
                            size_t startBit, int fillOrder);
// One-dimensional decoding from bit 0; returns the bytes used (whole bytes).
size_t CCITTHuffmanGetLine(uint8_t* row, const uint8_t* data, size_t size, int width, int fillOrder);
// Two-dimensional decoding against `reference` (decoder colours, (width+7)/8
// bytes, all white at a strip's start), which receives the decoded row.
// Returns the bit position after the row.
size_t CCITT3_2D_GetLine(uint8_t* row, const uint8_t* data, size_t size, int width,
                         uint8_t* reference, size_t startBit, int fillOrder);

// The rows of one strip in order, the previous row's changing elements kept
// as the next row's reference (the TIFF reader's way in; the functions above
// do the same for one row at a time).
class StripDecoder {
public:
    StripDecoder(const uint8_t* data, size_t size, int width, int fillOrder);
    // Compression 2: one-dimensional, each row from a byte boundary.
    void RowByteAligned(uint8_t* row);
    // Compression 3 without two-dimensional coding.
    void RowOneDimensional(uint8_t* row);
    // Compression 3 with two-dimensional coding, and Compression 4.
    void RowTwoDimensional(uint8_t* row);
    // Whether the data was used up before the last row asked for.
    bool Exhausted() const { return exhausted_; }

private:
    std::vector<uint8_t> reversed_; // the data in fill order 1, when it came in 2
    const uint8_t* data_;
    size_t size_;
    int width_;
    size_t bitPos_ = 0;
    bool exhausted_ = false;
    std::vector<int> reference_, current_;
    std::vector<uint64_t> words_;
};

// The rows of one strip coded in order, the previous row's changing elements
// kept as the next row's reference (the TIFF writer's way in; the functions
// below do the same for one row at a time).
class StripEncoder {
public:
    enum class Scheme { ModifiedHuffman, Group3, Group3TwoD, Group4 };
    // `pendingByte` and `pendingBits`: bits left over from rows coded before.
    StripEncoder(Scheme scheme, int width, uint8_t pendingByte = 0, int pendingBits = 0);
    // Rows after this one are coded against `bits` (encoder colours).
    void SetReference(const uint8_t* bits);
    // Codes one row (encoder colours); whole bytes go to `out`.
    void Row(const uint8_t* row, std::vector<uint8_t>& out);
    // Ends the strip as its scheme ends it, padded to a byte.
    void Finish(std::vector<uint8_t>& out);
    uint8_t PendingByte() const { return count_ ? uint8_t(acc_ << (8 - count_)) : 0; }
    int PendingBits() const { return count_; }

private:
    Scheme scheme_;
    int width_;
    bool haveReference_ = false;
    uint32_t acc_ = 0;
    int count_ = 0;
    std::vector<int> reference_, current_;
};

// The one-dimensional code of one row appended to a bit buffer at `bitPos`.
void _CCITTHuffmanPutLine(const uint8_t* row, int width, std::vector<uint8_t>& bits, size_t& bitPos);

// Compression 2: one row, padded to a byte.
void CCITTHuffmanPutLine(const uint8_t* row, int width, std::vector<uint8_t>& out);
// Compression 3 one-dimensional: an end-of-line code before every row, rows
// not byte aligned. row == nullptr finishes: the pending bits padded to a byte.
void CCITTHuffmanPutLineG3(const uint8_t* row, int width, std::vector<uint8_t>& out,
                           uint8_t& pendingByte, int& pendingBits);
// Compression 3 two-dimensional: end of line and tag bit before each row, the
// first row one-dimensional, later rows against the previous one (kept in
// `reference`, empty before the first row). row == nullptr writes one end of
// line and pads to a byte.
void CCITTHuffmanPutLineG32D(const uint8_t* row, int width, std::vector<uint8_t>& out,
                             uint8_t& pendingByte, int& pendingBits, std::vector<uint8_t>& reference);
// Compression 4: every row against the previous one (all white before the
// first). row == nullptr writes the end-of-facsimile block and pads to a byte.
void CCITTHuffmanPutLineG4(const uint8_t* row, int width, std::vector<uint8_t>& out,
                           uint8_t& pendingByte, int& pendingBits, std::vector<uint8_t>& reference);

// A row's bits in decoder colours (white is 1, bits past the last pixel
// too) from its changing elements, ascending; those outside [0, width) are
// passed over.
void RenderChanges(const std::vector<int>& changes, int width, uint8_t* row);
// The same with room for the row's 64-pixel words that outlives the row.
void RenderChanges(const std::vector<int>& changes, int width, uint8_t* row, std::vector<uint64_t>& words);
// The changing elements of a packed row; `oneIsWhite` says which colour a 1
// bit is (decoder colours or encoder colours).
void ChangesOf(const uint8_t* row, int width, bool oneIsWhite, std::vector<int>& out);

} // namespace tifccitt
