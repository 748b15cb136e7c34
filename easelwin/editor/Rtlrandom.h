// The editor's one random generator. Every random term of the editor is
// r mod n of a 31-bit value r drawn here; start-up seeds it once from the
// clock, tests seed it with a fixed value to get repeatable pictures.
// Window thread only: the editor draws all its random terms on one thread.
#pragma once

#include <cstdint>

namespace rtl {

void Randomize(uint64_t seed);
// A uniform value 0 .. 2^31 - 1.
int32_t Random31();
// r mod n of a fresh 31-bit value; 0 when n is 0.
int32_t RandomMod(int32_t n);

} // namespace rtl
