// The editor's run-time random source: one generator, seeded once from the
// clock, that yields 31-bit values; every random term is r mod n of a draw.
#pragma once

#include <cstdint>

// A plain reference to whichever generator the editor uses, so engines draw
// through one indirect call and tests can hand in a seeded one.
struct RandomRef {
    uint32_t (*draw)(void*) = nullptr;
    void* state = nullptr;

    // A uniform value in 0 .. 2^31 - 1.
    uint32_t Next() const { return draw(state); }
    // r mod n of one draw; 0 (and no draw) when n is 0 or negative.
    int Mod(int n) const { return n > 0 ? int(draw(state) % uint32_t(n)) : 0; }
};

// A small, fast generator (xorshift64*) whose sequence depends on the seed only,
// so a seeded drawing repeats exactly on every machine.
class Random31 {
public:
    explicit Random31(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t Next();
    RandomRef Ref() { return RandomRef{&Random31::DrawThunk, this}; }

private:
    static uint32_t DrawThunk(void* self) { return static_cast<Random31*>(self)->Next(); }
    uint64_t state_ = 1;
};

// The program's one generator, seeded from the current time on first use.
Random31& RuntimeRandom();
