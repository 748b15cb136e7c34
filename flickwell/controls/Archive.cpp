/*
 * Storing appends to an owned buffer, while loading moves a position through bytes owned by the
 * caller. Write and Read do the copying for both directions; the wider forms split and join values
 * by shifts, so the stream is the same whatever the machine's byte order. Using a storing archive
 * to read marks it failed.
 */
#include "Archive.h"

#include <cstring>

namespace controls {

CArchive::CArchive() : storing_(true) {}

// Null data counts as empty, so a read of one byte or more fails before the pointer is used.
CArchive::CArchive(const uint8_t* data, size_t size) : storing_(false), data_(data), size_(data ? size : 0) {}

void CArchive::Write(const void* data, size_t size)
{
    if (size == 0)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    buffer_.insert(buffer_.end(), p, p + size);
}

void CArchive::Write16(uint16_t v)
{
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    Write(b, 2);
}

void CArchive::Write32(uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Write(b, 4);
}

bool CArchive::Read(void* data, size_t size)
{
    // pos_ never exceeds size_, so the subtraction cannot wrap, whereas pos_ + size could for a
    // huge size.
    if (!ok_ || storing_ || size > size_ - pos_) {
        ok_ = false;
        if (size)
            std::memset(data, 0, size);
        return false;
    }
    if (size)
        std::memcpy(data, data_ + pos_, size);
    pos_ += size;
    return true;
}

bool CArchive::Read8(uint8_t& v)
{
    return Read(&v, 1);
}

bool CArchive::Read16(uint16_t& v)
{
    uint8_t b[2];
    const bool ok = Read(b, 2);
    v = uint16_t(b[0] | b[1] << 8);
    return ok;
}

bool CArchive::Read32(uint32_t& v)
{
    uint8_t b[4];
    const bool ok = Read(b, 4);
    v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return ok;
}

bool CArchive::Skip(size_t size)
{
    if (!ok_ || storing_ || size > size_ - pos_) {
        ok_ = false;
        return false;
    }
    pos_ += size;
    return true;
}

} // namespace controls
