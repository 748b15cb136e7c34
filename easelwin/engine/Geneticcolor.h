// Colour genetics of the painters: random bit flips of a channel byte and
// the bit crossover that the noise walk uses to breed colours.
#pragma once

#include "Random31.h"

#include <cstdint>

// Flips one random low bit of `value`: bits 0 .. `bits` are candidates;
// 0 leaves the value, -1 always flips bit 0. A drawn index of 8 or more
// leaves the byte as it is.
uint8_t MutateColorBits(uint8_t value, int bits, RandomRef random);

// Per channel, crosses the bits of `a` and `b` at one random cut and moves
// `b` to one of the two children; `a` is not changed.
void CrossColors(const uint8_t* a, uint8_t* b, RandomRef random);
