// Shared pieces of the format readers: bounded little-endian reads and the
// one place where a 24-bit output picture is sized.
#pragma once

#include "Picture.h"

#include <cstring>

namespace picture::detail {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : p_(data), n_(data ? size : 0) {}
    size_t Size() const { return n_; }
    const uint8_t* At(size_t off) const { return p_ + off; }
    bool Has(size_t off, size_t len) const { return off <= n_ && len <= n_ - off; }
    uint8_t U8(size_t off) const { return Has(off, 1) ? p_[off] : 0; }
    uint16_t U16(size_t off) const { return Has(off, 2) ? uint16_t(p_[off] | p_[off + 1] << 8) : 0; }
    uint32_t U32(size_t off) const
    {
        return Has(off, 4) ? uint32_t(p_[off]) | uint32_t(p_[off + 1]) << 8 | uint32_t(p_[off + 2]) << 16 |
                                 uint32_t(p_[off + 3]) << 24
                           : 0;
    }
    int32_t I32(size_t off) const { return int32_t(U32(off)); }

private:
    const uint8_t* p_;
    size_t n_;
};

inline Decoded Fail(std::string text)
{
    Decoded d;
    d.error = std::move(text);
    return d;
}

// Sizes `out` as a black 24-bit picture after the limits check; with
// `overwrite`, for a reader that writes every pixel, the pixels are left
// as the memory holds them.
bool Make24(dib::Dib& out, int64_t width, int64_t height, std::string* error, bool overwrite = false);

// Writes one BGR pixel into a view row (counted from the top).
inline void Put(uint8_t* row, int x, uint8_t r, uint8_t g, uint8_t b)
{
    uint8_t* p = row + size_t(x) * 3;
    p[0] = b;
    p[1] = g;
    p[2] = r;
}

std::optional<Info> BmpInfo(const uint8_t* data, size_t size, std::string* error);
Decoded BmpDecode(const uint8_t* data, size_t size);
std::optional<Info> TgaInfo(const uint8_t* data, size_t size, std::string* error);
Decoded TgaDecode(const uint8_t* data, size_t size);
std::optional<Info> PcxInfo(const uint8_t* data, size_t size, std::string* error);
Decoded PcxDecode(const uint8_t* data, size_t size);
std::optional<Info> JpegInfo(const uint8_t* data, size_t size, std::string* error);
Decoded JpegDecode(const uint8_t* data, size_t size);
std::optional<Info> PngInfo(const uint8_t* data, size_t size, std::string* error);
Decoded PngDecode(const uint8_t* data, size_t size);

} // namespace picture::detail
