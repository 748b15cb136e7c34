// The byte stream that objects of the component set store themselves into
// and load themselves from, in little-endian order. A loading archive reads
// from bytes that came from outside: every read is checked against what is
// left, and the first short read leaves the archive failed for good, so a
// cut or crafted stream ends the load instead of being trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace controls {

class CArchive {
public:
    // A storing archive that appends to its own buffer.
    CArchive();
    // A loading archive over `size` bytes, which must outlive it.
    CArchive(const uint8_t* data, size_t size);

    bool IsStoring() const { return storing_; }
    bool IsLoading() const { return !storing_; }
    // False once a read ran past the end (or a caller marked it failed).
    bool Ok() const { return ok_; }
    void Fail() { ok_ = false; }

    // Storing.
    void Write(const void* data, size_t size);
    void Write8(uint8_t v) { Write(&v, 1); }
    void Write16(uint16_t v);
    void Write32(uint32_t v);
    const std::vector<uint8_t>& Buffer() const { return buffer_; }
    std::vector<uint8_t> TakeBuffer() { return std::move(buffer_); }

    // Loading: each returns false (and leaves the archive failed) when the
    // bytes are not there; the out-value is then 0.
    bool Read(void* data, size_t size);
    bool Read8(uint8_t& v);
    bool Read16(uint16_t& v);
    bool Read32(uint32_t& v);
    // Moves past `size` bytes.
    bool Skip(size_t size);
    // Bytes not yet read.
    size_t Remaining() const { return ok_ ? size_ - pos_ : 0; }
    size_t Position() const { return pos_; }
    // Pointer to the unread bytes (valid while the source lives).
    const uint8_t* Current() const { return data_ + pos_; }

private:
    bool storing_;
    bool ok_ = true;
    std::vector<uint8_t> buffer_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
};

} // namespace controls
