#include "Rtlrandom.h"

namespace rtl {

namespace {
// PCG-XSH-RR 64/32: small state, good statistics in the low bits, which
// matter here because every caller takes r mod n.
uint64_t state = 0x853c49e6748fea9bULL;
constexpr uint64_t kMul = 6364136223846793005ULL;
constexpr uint64_t kInc = 1442695040888963407ULL;

uint32_t Next32()
{
    const uint64_t old = state;
    state = old * kMul + kInc;
    const uint32_t xorshifted = uint32_t(((old >> 18) ^ old) >> 27);
    const uint32_t rot = uint32_t(old >> 59);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}
} // namespace

void Randomize(uint64_t seed)
{
    state = 0;
    Next32();
    state += seed;
    Next32();
}

int32_t Random31()
{
    return int32_t(Next32() >> 1);
}

int32_t RandomMod(int32_t n)
{
    if (n == 0)
        return 0;
    return Random31() % n;
}

} // namespace rtl
