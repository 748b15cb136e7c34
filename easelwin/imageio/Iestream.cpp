#include "Iestream.h"

#include <algorithm>
#include <cstring>

namespace imageio {

bool TStream::ReadU8(uint8_t& value)
{
    value = 0;
    return ReadExact(&value, 1);
}

bool TStream::ReadU16(uint16_t& value)
{
    uint8_t b[2];
    value = 0;
    if (!ReadExact(b, 2))
        return false;
    value = uint16_t(b[0] | (b[1] << 8));
    return true;
}

bool TStream::ReadU32(uint32_t& value)
{
    uint8_t b[4];
    value = 0;
    if (!ReadExact(b, 4))
        return false;
    value = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return true;
}

bool TStream::ReadI32(int32_t& value)
{
    uint32_t v;
    const bool ok = ReadU32(v);
    value = int32_t(v);
    return ok;
}

bool TStream::WriteU8(uint8_t value)
{
    return WriteExact(&value, 1);
}

bool TStream::WriteU16(uint16_t value)
{
    const uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
    return WriteExact(b, 2);
}

bool TStream::WriteU32(uint32_t value)
{
    const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return WriteExact(b, 4);
}

TMemoryStream::TMemoryStream(const void* data, size_t size)
    : data_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)
{
}

size_t TMemoryStream::Read(void* buffer, size_t count)
{
    const size_t n = pos_ < data_.size() ? std::min(count, data_.size() - pos_) : 0;
    if (n)
        std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count)
{
    if (count == 0)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    if (pos_ == data_.size()) {
        // Appending, the common case: no zero fill before the copy.
        data_.insert(data_.end(), bytes, bytes + count);
    } else {
        if (pos_ + count > data_.size())
            data_.resize(pos_ + count);
        std::memcpy(data_.data() + pos_, bytes, count);
    }
    pos_ += count;
    return count;
}

bool TMemoryStream::Seek(int64_t position)
{
    if (position < 0 || uint64_t(position) > data_.size())
        return false;
    pos_ = size_t(position);
    return true;
}

bool TFileStream::Open(const std::string& name, Mode mode)
{
    const char* how = mode == Mode::Read ? "rb" : mode == Mode::Create ? "w+b" : "r+b";
    file_.reset(std::fopen(name.c_str(), how));
    return file_ != nullptr;
}

size_t TFileStream::Read(void* buffer, size_t count)
{
    return file_ && count ? std::fread(buffer, 1, count, file_.get()) : 0;
}

size_t TFileStream::Write(const void* buffer, size_t count)
{
    return file_ && count ? std::fwrite(buffer, 1, count, file_.get()) : 0;
}

bool TFileStream::Seek(int64_t position)
{
    if (!file_ || position < 0 || position > Size())
        return false;
    return fseeko(file_.get(), off_t(position), SEEK_SET) == 0;
}

int64_t TFileStream::Position() const
{
    return file_ ? int64_t(ftello(file_.get())) : 0;
}

int64_t TFileStream::Size() const
{
    if (!file_)
        return 0;
    FILE* f = file_.get();
    const off_t here = ftello(f);
    fseeko(f, 0, SEEK_END);
    const off_t end = ftello(f);
    fseeko(f, here, SEEK_SET);
    return int64_t(end);
}

} // namespace imageio
