// The string table of the GIF and TIFF LZW encoders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lzw {

// The strings seen so far, keyed by their prefix code and last byte, in an
// open-addressed table of twice the most entries there can be: one 32-bit
// word a slot (the key above, the code below; 0 is empty, as no string's
// code is), so a probe is one load and a clear one small fill.
class StringDictionary {
public:
    StringDictionary() { Clear(); }
    void Clear() { std::memset(slots_, 0, sizeof slots_); }
    // The slot of `key` (prefix | byte << 12): `code` is its code, or -1
    // when it is not there and the slot is where it goes.
    uint32_t* Find(uint32_t key, int& code)
    {
        size_t h = (key * 0x9E3779B1u) >> (32 - kBits);
        for (;;) {
            const uint32_t e = slots_[h];
            if (e == 0) {
                code = -1;
                return slots_ + h;
            }
            if (e >> 12 == key) {
                code = int(e & 0xFFF);
                return slots_ + h;
            }
            h = (h + 1) & (kSlots - 1);
        }
    }
    static void Enter(uint32_t* slot, uint32_t key, int code) { *slot = key << 12 | uint32_t(code); }

private:
    static constexpr int kBits = 13;
    static constexpr size_t kSlots = size_t(1) << kBits;
    uint32_t slots_[kSlots];
};

} // namespace lzw
