// The string table of the GIF and TIFF LZW encoders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lzw {

// The strings an LZW encoder has seen, each known by the slot it sits in:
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

    // `roots` one-byte strings, 0 .. roots - 1 (at most 256). With the
    // codes after them that fit in 12 bits, at most 4094 slots are ever
    // full, so a probe ends within 4094 steps and roots carry a distance no
    // look-up reaches.
    explicit StringSlots(uint32_t roots = 256)
    {
        std::memset(slots_, 0, sizeof slots_);
        for (uint32_t c = 0; c < roots && c < 256; ++c)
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
