// Raster operations as byte arithmetic, shared by the painters of both
// depths: a binary operation (ROP2) with a fixed pen, and the operations of
// the blits on a source and the destination.
#pragma once

#include <cstdint>

namespace gdi::rop {

// A binary raster operation with a fixed pen byte is, bit by bit, one of
// 0, 1, D or not D: the result is (D & keep) ^ flip.
struct ByteOp {
    uint8_t keep = 0, flip = 0;
    uint8_t operator()(uint8_t d) const { return uint8_t((d & keep) ^ flip); }
};

// The operation rop2 (R2_BLACK = 1 ... R2_WHITE = 16) with the pen byte.
inline ByteOp ForPen(int rop2, uint8_t pen)
{
    // Bit (P << 1 | D) of rop2 - 1 is the result for pen bit P, pixel bit D.
    const unsigned t = unsigned(rop2 - 1);
    const uint8_t keep0 = ((t ^ (t >> 1)) & 1) ? 0xFF : 0, flip0 = (t & 1) ? 0xFF : 0;
    const uint8_t keep1 = (((t >> 2) ^ (t >> 3)) & 1) ? 0xFF : 0, flip1 = ((t >> 2) & 1) ? 0xFF : 0;
    return {uint8_t((pen & keep1) | (~pen & keep0)), uint8_t((pen & flip1) | (~pen & flip0))};
}

// A blit's operation on source S and destination D as a table of four
// bits: bit (S << 1 | D) is the result. Ternary codes name it in bits 16-23
// (the result for pattern 0xF0, source 0xCC, destination 0xAA); only codes
// whose result does not depend on the pattern have a table.
inline bool TableOf(uint32_t code, unsigned& table)
{
    const unsigned byte = (code >> 16) & 0xFF;
    if ((code >> 24) != 0 || (byte >> 4) != (byte & 15))
        return false;
    table = byte & 15;
    return true;
}

constexpr unsigned kCopy = 0xC;   // S
constexpr unsigned kInvert = 0x6; // S ^ D
constexpr unsigned kAnd = 0x8;    // S & D

// The table applied to every bit of s and d.
inline uint8_t Apply(unsigned table, uint8_t s, uint8_t d)
{
    const uint8_t m0 = (table & 1) ? 0xFF : 0, m1 = (table & 2) ? 0xFF : 0;
    const uint8_t m2 = (table & 4) ? 0xFF : 0, m3 = (table & 8) ? 0xFF : 0;
    return uint8_t((~s & ~d & m0) | (~s & d & m1) | (s & ~d & m2) | (s & d & m3));
}

} // namespace gdi::rop
