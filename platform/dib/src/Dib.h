// Device-independent bitmaps in the Windows layout the programs were designed
// around: bottom row first, blue-green-red pixels, rows padded to 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace dib {

struct RGBQuad {
    uint8_t blue = 0, green = 0, red = 0, reserved = 0;
    bool operator==(const RGBQuad&) const = default;
};

// Bytes in one stored row of a picture `width` pixels wide at `bits` per pixel.
// Returns 0 when the row would not fit in 32 bits.
size_t RowStride(int width, int bits);

// A picture whose pixel pointer stays put for its whole life unless it is
// resized to a larger byte size; callers that laid headers over the memory
// (image-processing or drawing contexts) must rebuild them after Resize.
class Dib {
public:
    Dib() = default;
    // Sizes up to this many pixels a side are accepted.
    static constexpr int kMaxSide = 65535;
    static constexpr size_t kMaxBytes = size_t(1) << 31;

    // A zero-filled picture; false (and an empty picture) when the size is
    // impossible or too large.
    bool Create(int width, int height, int bits);
    // The same for a caller that writes every pixel itself (a file reader):
    // the pixels are left as the memory holds them, only the padding at the
    // end of each row is cleared.
    bool CreateForOverwrite(int width, int height, int bits);
    // Changes the size keeping the memory block when it is large enough;
    // the pixels are zeroed.
    bool Resize(int width, int height);
    void Clear();

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Bits() const { return bits_; }
    int MaxY() const { return height_ - 1; }
    size_t Stride() const { return stride_; }
    size_t ByteSize() const { return stride_ * size_t(height_); }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    uint8_t* Bits8() { return pixels_.data(); }
    const uint8_t* Bits8() const { return pixels_.data(); }
    // Memory row `row` (0 = bottom row of the picture).
    uint8_t* Row(int row) { return pixels_.data() + stride_ * size_t(row); }
    const uint8_t* Row(int row) const { return pixels_.data() + stride_ * size_t(row); }
    // Row of view line `y` counted from the top (memory row MaxY - y).
    uint8_t* ViewRow(int y) { return Row(MaxY() - y); }
    const uint8_t* ViewRow(int y) const { return Row(MaxY() - y); }

    std::vector<RGBQuad>& Palette() { return palette_; }
    const std::vector<RGBQuad>& Palette() const { return palette_; }

    // Fills every pixel: 24/32 bit with the colour, 8 bit with `index`, 1 bit
    // with index & 1.
    void Fill(uint8_t blue, uint8_t green, uint8_t red);
    void FillIndex(uint8_t index);

    // 24-bit pixel at memory column x, memory row `row`; no range check.
    uint8_t* Pixel24(int x, int row) { return Row(row) + size_t(x) * 3; }

    bool SameSize(const Dib& o) const { return width_ == o.width_ && height_ == o.height_ && bits_ == o.bits_; }

private:
    // Grows the pixel memory without clearing it; Resize clears it once.
    // Large blocks are offered to the kernel for huge pages: faulting in a
    // drawing of 8000 × 6000 page by small page can take longer than
    // drawing it.
    struct ForOverwrite : std::allocator<uint8_t> {
        template <class U>
        struct rebind {
            using other = ForOverwrite;
        };
        void construct(uint8_t* p) { ::new (static_cast<void*>(p)) uint8_t; }
        uint8_t* allocate(size_t n);
        void deallocate(uint8_t* p, size_t n) noexcept;
    };
    bool Make(int width, int height, int bits, bool clear);
    bool Size(int width, int height, bool clear);

    int width_ = 0, height_ = 0, bits_ = 0;
    size_t stride_ = 0;
    std::vector<uint8_t, ForOverwrite> pixels_;
    std::vector<RGBQuad> palette_;
};

// Copies a w × h block from `src` at memory (sx, srow) to `dst` at memory
// (dx, drow). Both pictures must have the same depth (8, 24 or 32 bits).
// Offsets may be negative or run past either picture: only the part that
// lies inside both is copied. Returns false when the depths differ.
bool Blit(Dib& dst, int dx, int drow, const Dib& src, int sx, int srow, int w, int h);

} // namespace dib
