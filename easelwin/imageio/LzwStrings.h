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

// The same strings for the GIF encoder, each known by the slot it sits in:
// a string is its prefix's slot and its last byte, found from those by a
// hash that, for each byte, is a one-to-one map of the prefix's slot, so a
// slot need hold only the byte, its distance from where the hash put it
// and the string's code. The encoder's next look-up needs nothing that this
// one loaded but whether it hit, which the processor guesses, and the table
// is sparse enough that nearly every look-up takes one probe. One-byte
// strings sit in fixed slots. A clear empties only the slots filled.
class StringSlots {
public:
    static constexpr int kBits = 15;

    StringSlots()
    {
        std::memset(slots_, 0, sizeof slots_);
        // Roots carry a distance no look-up reaches: at most 4094 slots are
        // ever full, so a probe ends within 4094 steps.
        for (uint32_t c = 0; c < 256; ++c)
            slots_[Root(c)] = kRootMark | c;
    }

    // The slot of the one-byte string `c`.
    static uint32_t Root(uint32_t c) { return c << (kBits - 8); }

    // The string of `prefix` (a slot) followed by byte `c`: true with its
    // slot in `slot`, or false with the empty slot where it goes and that
    // slot's `distance`.
    bool Find(uint32_t prefix, uint32_t c, uint32_t& slot, uint32_t& distance) const
    {
        const uint32_t home = (prefix * 5 + Spread(c)) & kMask;
        for (uint32_t d = 0;; ++d) {
            const uint32_t at = (home + d) & kMask;
            const uint32_t e = slots_[at];
            if (e == 0) {
                slot = at;
                distance = d;
                return false;
            }
            if (e >> 12 == (d << 8 | c)) {
                slot = at;
                return true;
            }
        }
    }
    int Code(uint32_t slot) const { return int(slots_[slot] & 0xFFF); }
    // Enters the string `code` where Find said (codes are 258 and up, so a
    // full slot is never 0).
    void Enter(uint32_t slot, uint32_t distance, uint32_t c, int code)
    {
        slots_[slot] = distance << 20 | c << 12 | uint32_t(code);
        filled_[count_++] = uint16_t(slot);
    }
    void Clear()
    {
        for (size_t i = 0; i < count_; ++i)
            slots_[filled_[i]] = 0;
        count_ = 0;
    }

private:
    static constexpr uint32_t kMask = (uint32_t(1) << kBits) - 1;
    static constexpr uint32_t kRootMark = uint32_t(4095) << 20;
    // Each byte's share of the hash, spread over the table by a
    // golden-ratio multiple.
    static constexpr uint32_t Spread(uint32_t c) { return (c * 0x9E3779B1u) >> (32 - kBits); }

    uint32_t slots_[size_t(1) << kBits];
    uint16_t filled_[4096];
    size_t count_ = 0;
};

} // namespace lzw
