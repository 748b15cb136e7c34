// Picture helpers the format units share: creating pictures of checked size,
// converting between 1-bit and 24-bit pictures, two-colour reduction,
// black-and-white dithering and the nearest palette colour.
#pragma once

#include "Dib.h"
#include "Imageio.h"

#include <algorithm>
#include <memory>
#include <string>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace imageio {

// A byte buffer that keeps the largest size asked for and is never cleared:
// for data that is about to be overwritten.
class IEBuffer {
public:
    uint8_t* Get(size_t size)
    {
        if (size > capacity_) {
            data_ = std::make_unique_for_overwrite<uint8_t[]>(size);
            capacity_ = size;
        }
        return data_.get();
    }
    uint8_t* Data() { return data_.get(); }

private:
    std::unique_ptr<uint8_t[]> data_;
    size_t capacity_ = 0;
};

// Creates a zero-filled picture after checking the size against
// kIEMaxPixels and the picture memory limits; false when it is refused.
bool IECreatePicture(dib::Dib& bitmap, int width, int height, int bits);
// The same for a reader that writes every row itself: the pixels are not
// cleared first. Pair it with IERowsWritten.
bool IECreatePictureForOverwrite(dib::Dib& bitmap, int width, int height, int bits);
// The refusal of a picture `what` ("The JPEG picture") that has no pixels,
// breaks the picture limit (with `extraBytes` of decoding memory) or, within
// it, could not be allocated.
std::string IETooLarge(const std::string& what, int64_t width, int64_t height, int64_t extraBytes = 0);

// Counts the rows a reader has written into a picture made for overwriting
// and clears, when it goes, the rows it did not get to (it was stopped, its
// data ended or was damaged). Rows count from the top or from the bottom,
// in the order the reader writes them.
class IERowsWritten {
public:
    IERowsWritten(dib::Dib& bitmap, bool fromTop) : bitmap_(bitmap), fromTop_(fromTop) {}
    IERowsWritten(const IERowsWritten&) = delete;
    IERowsWritten& operator=(const IERowsWritten&) = delete;
    ~IERowsWritten();
    void Set(int rows) { rows_ = rows; }

private:
    dib::Dib& bitmap_;
    bool fromTop_;
    int rows_ = 0;
};

// Whether `present` bytes of a file's picture data could hold `needed`
// bytes of decoded picture data when one byte decodes to at most
// `mostPerByte` bytes (pixels, where the caller counts pixels). Readers ask
// this before they allocate, so that a tiny file claiming a huge picture
// costs nothing. Plain (uncoded) data passes with kIEPlainShare: a file cut
// short still opens in part as long as that share of its data is there.
bool IEDataCanHold(int64_t present, int64_t mostPerByte, int64_t needed);
constexpr int64_t kIEPlainShare = 8;

// The warning of a read that ended early: the picture holds what was there.
void IEWarnEndsEarly(TProgressRec& progress, const char* format);

// A 24-bit copy of a 1-, 4-, 8-, 24- or 32-bit picture (palette applied).
bool IECopyTo24(const dib::Dib& source, dib::Dib& target);
// Converts a picture that is neither 24 nor 1 bit to 24 bits in place.
void IEMake24Or1(dib::Dib& bitmap);

// When a 24-bit picture holds at most two distinct colours, makes a 1-bit
// picture of it (bit 0 the darker colour, bit 1 the lighter) and returns the
// two colours; false when it holds more.
bool IEReduceToTwoColors(const dib::Dib& source, dib::Dib& target, TRGB& dark, TRGB& light);
// Gives a 1-bit picture read from a file the file's two colours (0 and 1)
// as its palette, the darker one at 0: the bits are turned over when the
// file has its lighter colour first, as for a white-on-black file, so that
// black-and-white pictures always read 0 as black.
void IESetTwoColors(dib::Dib& bitmap, TRGB zero, TRGB one);
// The two colours of a 1-bit picture (black and white when it has no palette).
void IEGetTwoColors(const dib::Dib& bitmap, TRGB& zero, TRGB& one);
// A black-and-white 1-bit copy of a 24-bit picture by ordered dithering
// (palette black, white).
void IEDitherToBW(const dib::Dib& source, dib::Dib& target);

// Index of the palette colour nearest to `color` (squared distance, first on ties).
int IEFindNearestColor(const TRGB* palette, int count, TRGB color);

// Copies `pixels` three-byte pixels swapping their first and third bytes
// (red, green, blue to blue, green, red and back); `dst` may be `src`.
void IESwapRedBlue(const uint8_t* src, uint8_t* dst, size_t pixels);
// The same for rows of a large picture that is not looked at again soon:
// the stores bypass the caches, which spares reading the destination in
// first. src and dst must not overlap.
void IESwapRedBlueStreaming(const uint8_t* src, uint8_t* dst, size_t pixels);
// The same without the fence that ends it, for a caller that stores many
// rows so and fences once (IEStreamedStoresDone) before the picture is
// handed on: a fence a row waits for every row to reach the memory.
void IESwapRedBlueStreamingUnfenced(const uint8_t* src, uint8_t* dst, size_t pixels);
// Orders the streaming stores made so far before every later store.
inline void IEStreamedStoresDone()
{
#if defined(__x86_64__)
    _mm_sfence();
#endif
}
// Fences the streaming stores of a scope when it is left, however it is
// left, where `streaming` says there were any.
struct IEStreamedStoresFence {
    bool streaming = true;
    ~IEStreamedStoresFence()
    {
        if (streaming)
            IEStreamedStoresDone();
    }
};
// Whether a picture of `bytes` is large enough for streaming stores: far
// larger than the caches.
constexpr bool IEStreamingSize(uint64_t bytes) { return bytes >= (uint64_t(16) << 20); }

// Asks for the first bytes of the row a coder will take next. Rows are
// walked from the top of the picture, the bottom of memory up: the
// processor's own prefetch sees each row only once it is well under way.
inline void IEPrefetchRowStart(const uint8_t* row, size_t bytes)
{
    for (size_t at = 0; at < std::min<size_t>(bytes, 2048); at += 64)
        __builtin_prefetch(row + at);
}

// Asks, for writing, for the ends of the picture row that streaming
// stores fill next. Those stores pass the caches, but a row's first and
// last bytes, short of whole aligned blocks, go through them: with rows
// going down through memory the processor fetches those lines only when
// they are stored to, and the streaming stores behind wait for them.
inline void IEPrefetchRowEnds(uint8_t* row, size_t bytes)
{
    for (size_t at = 0; at < std::min<size_t>(bytes, 256); at += 64) {
        __builtin_prefetch(row + at, 1);
        __builtin_prefetch(row + bytes - 1 - at, 1);
    }
}

// The widest vector instructions the codecs' run-length loops may use: the
// best the processor has unless limited (tests run every path that way).
// Avx512 stands for 64-byte vectors with byte compress, expand and permute
// (AVX-512 BW, VL, VBMI and VBMI2) and BMI2's bit deposit and extract.
enum class IEVectors { None, Ssse3, Avx2, Avx512 };
void IELimitVectors(IEVectors widest);
// Whether the processor has `kind` (with popcnt) and the limit allows it.
bool IEHasVectors(IEVectors kind);

#if defined(__x86_64__)
// Four groups of four 3-byte pixels, each in the low 12 bytes of its vector
// with the top four bytes clear, packed into the 48 bytes at `to` by three
// whole 16-byte stores; past the caches when `streamed` (`to` 16-byte
// aligned then).
template <bool streamed>
inline void IEStorePixelGroups(uint8_t* to, __m128i a, __m128i b, __m128i c, __m128i d)
{
    const __m128i out[3] = {_mm_or_si128(a, _mm_slli_si128(b, 12)),
                            _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)),
                            _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4))};
    auto* const at = reinterpret_cast<__m128i*>(to);
    for (int k = 0; k < 3; ++k) {
        if constexpr (streamed)
            _mm_stream_si128(at + k, out[k]);
        else
            _mm_storeu_si128(at + k, out[k]);
    }
}
#endif

// Shuffle masks that gather one byte plane of sixteen 3-byte pixels out of
// their three 16-byte vectors: mask 3 * plane + k, applied to vector k, moves
// byte 3 j + plane - 16 k to byte j and clears the bytes that lie in the
// other vectors, so or-ing the three shuffles gives the plane. 16-byte aligned.
const int8_t* IEPlaneGatherMask(int index);

// Rounds to the nearest integer, halves to even.
int IERound(double value);

// Resolution in pixels per metre (as BMP, PNG and icons keep it) to dots
// per inch, rounded; 0 gives `fallback`.
int IEPpmToDpi(int64_t ppm, int fallback);
// Dots per inch to pixels per metre, rounded and held to [least, INT32_MAX]
// (a resolution read from another file may be anything).
int32_t IEDpiToPpm(int dpi, int32_t least);

} // namespace imageio
