#include "Random31.h"

#include <ctime>

void Random31::Seed(uint64_t seed)
{
    // Spread the seed so that neighbouring seeds (successive clock values)
    // start far apart; the state must never be zero.
    uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    state_ = z ? z : 0x2545F4914F6CDD1Dull;
}

uint32_t Random31::Next()
{
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return uint32_t((state_ * 0x2545F4914F6CDD1Dull) >> 33);
}

Random31& RuntimeRandom()
{
    static Random31 generator(uint64_t(std::time(nullptr)));
    return generator;
}
