// Byte streams with a position that the picture readers and writers work on:
// a growable memory stream and a file stream. Reads never fail loudly: they
// return how many bytes they delivered, and the codecs check that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace imageio {

class TStream {
public:
    virtual ~TStream() = default;
    // Copies up to `count` bytes to `buffer`; returns how many were copied.
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Writes `count` bytes; returns how many were written.
    virtual size_t Write(const void* buffer, size_t count) = 0;
    // Moves to an absolute position (0 .. Size()); false when that is impossible.
    virtual bool Seek(int64_t position) = 0;
    virtual int64_t Position() const = 0;
    virtual int64_t Size() const = 0;
    // The stream's bytes from `position` to its end where they already lie
    // in memory (a memory stream, a file opened for reading, which is
    // mapped), so that a decoder can work on them without copying; nullptr
    // (and `count` 0) where they must be read. The pointer is good until
    // the stream is written to or closed.
    virtual const uint8_t* Mapped(int64_t position, size_t& count) const
    {
        (void)position;
        count = 0;
        return nullptr;
    }

    // Room for `count` bytes at the position, to be filled by the caller
    // in any order, where the stream keeps its bytes in memory; the
    // position moves past them. Bytes of the room past the stream's old end
    // hold nothing defined until written: a writer fills every byte it
    // keeps (or gives it back). The room is good until the stream is next
    // written to or moved. nullptr (and nothing changed) where the bytes
    // must go through Write.
    virtual uint8_t* WriteRoom(size_t count)
    {
        (void)count;
        return nullptr;
    }
    // Hands back the last `count` bytes of the room WriteRoom just gave,
    // for a writer that learns only afterwards how much it needed: the
    // position moves back by `count`, and the stream is shortened again as
    // far as the room had lengthened it. Does nothing where no room was given.
    virtual void GiveBack(size_t count) { (void)count; }

    int64_t Remaining() const { return Size() - Position(); }
    // True only when all `count` bytes were read.
    bool ReadExact(void* buffer, size_t count) { return Read(buffer, count) == count; }
    bool WriteExact(const void* buffer, size_t count) { return Write(buffer, count) == count; }

    // Little-endian helpers; the read ones leave `value` 0 on a short read.
    bool ReadU8(uint8_t& value);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadI32(int32_t& value);
    bool WriteU8(uint8_t value);
    bool WriteU16(uint16_t value);
    bool WriteU32(uint32_t value);
    bool WriteI32(int32_t value) { return WriteU32(uint32_t(value)); }
};

// Buffered reading of a stream from its position up to `end`, for decoders
// that take their data a few bytes at a time: they work on the buffered
// window directly and consume what they used. The stream must not be moved
// by anyone else while a reader is in use.
class TStreamReader {
public:
    TStreamReader(TStream& stream, int64_t end, size_t bufferSize = 65536);

    // The buffered bytes not yet consumed, refilled when none are left;
    // empty only at the end of the data.
    const uint8_t* Window(size_t& count);
    // The same with at least `least` bytes (at most the buffer's size) unless
    // the data ends first, for codes that must be read in one piece.
    const uint8_t* Window(size_t least, size_t& count);
    void Consume(size_t count) { at_ += count; }
    bool ReadByte(uint8_t& value);
    // Copies up to `count` bytes; returns how many there were.
    size_t Read(void* buffer, size_t count);
    // Bytes left up to the end, buffered ones included.
    int64_t Remaining() const { return end_ - position_ + int64_t(held_ - at_); }
    // Puts the stream right behind the bytes consumed.
    void Release();

private:
    TStream& stream_;
    int64_t end_;
    int64_t position_;  // stream position behind the buffered bytes
    std::unique_ptr<uint8_t[]> buffer_;
    // Where the buffered bytes are: buffer_, or the stream's own memory
    // when it is mapped (then every byte up to the end is "buffered").
    const uint8_t* base_ = nullptr;
    bool mapped_ = false;
    size_t size_, held_ = 0, at_ = 0;
};

// An allocator whose growth leaves new bytes as they are: resize() on a
// vector of it does not clear what a writer is about to fill anyway. Only
// a bare resize() skips the clearing; resize(n, value), insert and the
// constructors from values behave as always.
template <class T>
struct TNoFillAllocator : std::allocator<T> {
    using value_type = T;
    TNoFillAllocator() = default;
    template <class U>
    TNoFillAllocator(const TNoFillAllocator<U>&) noexcept
    {
    }
    template <class U>
    struct rebind {
        using other = TNoFillAllocator<U>;
    };
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
template <class T, class U>
bool operator==(const TNoFillAllocator<T>&, const TNoFillAllocator<U>&) noexcept
{
    return true;
}

// A memory stream's bytes. Growing them by resize() leaves the new bytes
// undefined: whoever grows them fills them.
using TStreamBytes = std::vector<uint8_t, TNoFillAllocator<uint8_t>>;

// A stream over a byte vector that it owns; writing past the end grows it.
// Growth does not clear the new bytes first: Write copies over them and
// the room WriteRoom gives is the caller's to fill.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(TStreamBytes data) : data_(std::move(data)) {}
    explicit TMemoryStream(const std::vector<uint8_t>& data) : TMemoryStream(data.data(), data.size()) {}
    TMemoryStream(const void* data, size_t size);

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    bool Seek(int64_t position) override;
    int64_t Position() const override { return int64_t(pos_); }
    int64_t Size() const override { return int64_t(data_.size()); }
    const uint8_t* Mapped(int64_t position, size_t& count) const override;
    uint8_t* WriteRoom(size_t count) override;
    void GiveBack(size_t count) override;

    const TStreamBytes& Data() const { return data_; }
    TStreamBytes& Data() { return data_; }
    // The bytes copied into a plain vector, for keeping them apart.
    std::vector<uint8_t> CopyOfData() const { return {data_.begin(), data_.end()}; }
    void Clear() { data_.clear(); pos_ = 0; room_ = false; }

private:
    TStreamBytes data_;
    size_t pos_ = 0;
    // The room last given, while nothing else has touched the stream since:
    // where it began and the size before it, for GiveBack.
    bool room_ = false;
    size_t roomFrom_ = 0, sizeBefore_ = 0;
};

// A stream over a file. Open() reports failure by its result. A file
// opened for reading is also mapped into memory where the system allows,
// so that decoders of large pictures read it without copying.
class TFileStream : public TStream {
public:
    enum class Mode { Read, Create, ReadWrite };
    TFileStream() = default;
    ~TFileStream() override { Close(); }
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    bool Open(const std::string& name, Mode mode);
    bool IsOpen() const { return file_ != nullptr; }
    void Close();

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    bool Seek(int64_t position) override;
    int64_t Position() const override;
    int64_t Size() const override;
    const uint8_t* Mapped(int64_t position, size_t& count) const override;

private:
    void Unmap();
    struct Closer {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<FILE, Closer> file_;
    // A file opened for reading keeps the size it had then: asking the
    // system for it on every seek made small reads cost three system calls.
    int64_t readSize_ = -1;
    void* map_ = nullptr; // the file's readSize_ bytes, when mapped
};

} // namespace imageio
