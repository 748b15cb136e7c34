/*
 * Varies colour bytes at random, by flipping one bit of a single byte or by recombining the bits
 * of two three-byte colours.
 */
#include "Geneticcolor.h"

#include <algorithm>

uint8_t MutateColorBits(uint8_t value, int bits, RandomRef random)
{
    if (bits == 0)
        return value;
    if (bits == -1)
        return uint8_t(value ^ 1u);
    const int k = random.Mod(bits + 1);
    if (k >= 8)
        return value;
    return uint8_t(value ^ (1u << k));
}

void CrossColors(const uint8_t* a, uint8_t* b, RandomRef random)
{
    const int s = random.Mod(8);
    // A cut of s = 3 gives masks 0x1F and 0xE0, so each child joins one parent's top three bits to
    // the other's low five.
    const unsigned low = 0xFFu >> s;
    const unsigned high = (0xFFu << (8 - s)) & 0xFFu;
    for (int i = 0; i < 3; ++i) {
        const unsigned child1 = (a[i] & high) | (b[i] & low);
        const unsigned child2 = (b[i] & high) | (a[i] & low);
        const unsigned hi = std::max(child1, child2);
        const unsigned lo = std::min(child1, child2);
        if (b[i] < a[i] && b[i] < hi)
            b[i] = uint8_t(hi);
        if (b[i] > a[i] && lo < b[i])
            b[i] = uint8_t(lo);
    }
}
