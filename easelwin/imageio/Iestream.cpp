/*
 * Implements little-endian integers on top of Read and Write, a buffering reader, and the memory
 * and file streams. TStreamReader first asks the stream for mapped memory and walks it in place;
 * otherwise it refills its own buffer through Read. Either way its position marks the end of the
 * bytes it holds, not of those consumed, so Release has to be called before others use the stream
 * again.
 */
#include "Iestream.h"

#include <sys/mman.h>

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
    // The low byte comes first: 0x34, 0x12 gives 0x1234.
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

// The end is cut to the stream's size, and an end before the current position leaves nothing to
// read. With mapped memory the stream itself does not move until Release.
TStreamReader::TStreamReader(TStream& stream, int64_t end, size_t bufferSize)
    : stream_(stream), end_(std::min(end, stream.Size())), position_(stream.Position()), size_(bufferSize)
{
    size_t count = 0;
    const uint8_t* map = stream.Mapped(position_, count);
    if (map) {
        // All the bytes up to the end are there already: nothing is copied.
        mapped_ = true;
        base_ = map;
        held_ = size_t(std::clamp<int64_t>(end_ - position_, 0, int64_t(count)));
        position_ += int64_t(held_);
        return;
    }
    buffer_ = std::make_unique_for_overwrite<uint8_t[]>(bufferSize);
    base_ = buffer_.get();
}

// Refills only once everything is consumed; a refill overwrites the buffer, so earlier pointers
// into it lose their bytes.
const uint8_t* TStreamReader::Window(size_t& count)
{
    if (at_ == held_ && !mapped_) {
        const int64_t left = std::max<int64_t>(0, end_ - position_);
        held_ = stream_.Read(buffer_.get(), size_t(std::min<int64_t>(int64_t(size_), left)));
        position_ += int64_t(held_);
        at_ = 0;
        if (held_ == 0)
            end_ = position_; // a stream shorter than it said
    }
    count = held_ - at_;
    return base_ + at_;
}

const uint8_t* TStreamReader::Window(size_t least, size_t& count)
{
    // More than the buffer holds can never be delivered in one piece.
    least = std::min(least, size_);
    if (held_ - at_ < least && !mapped_) {
        // Keep what is left and top the buffer up behind it.
        const size_t kept = held_ - at_;
        // The two ranges may overlap, hence memmove. With a buffer of 8 and 3 bytes unread, those
        // move to the front and up to 5 are read behind them.
        std::memmove(buffer_.get(), buffer_.get() + at_, kept);
        const int64_t left = std::max<int64_t>(0, end_ - position_);
        const size_t got = stream_.Read(buffer_.get() + kept, size_t(std::min<int64_t>(int64_t(size_ - kept), left)));
        position_ += int64_t(got);
        held_ = kept + got;
        at_ = 0;
        // Pulling the end in makes Remaining count just the bytes still held.
        if (got == 0 && left > 0)
            end_ = position_;
    }
    count = held_ - at_;
    return base_ + at_;
}

bool TStreamReader::ReadByte(uint8_t& value)
{
    size_t n = 0;
    const uint8_t* p = Window(n);
    if (n == 0)
        return false;
    value = *p;
    ++at_;
    return true;
}

size_t TStreamReader::Read(void* buffer, size_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        // Bypassing the buffer is allowed only when it is empty, or its unread bytes would come
        // out after later ones.
        if (at_ == held_ && count - done >= size_ && !mapped_) {
            // Large reads go straight to the caller's memory.
            const int64_t left = std::max<int64_t>(0, end_ - position_);
            const size_t got = stream_.Read(out + done, size_t(std::min<int64_t>(int64_t(count - done), left)));
            position_ += int64_t(got);
            done += got;
            if (got == 0)
                break;
            continue;
        }
        size_t n = 0;
        const uint8_t* p = Window(n);
        if (n == 0)
            break;
        n = std::min(n, count - done);
        std::memcpy(out + done, p, n);
        at_ += n;
        done += n;
    }
    return done;
}

void TStreamReader::Release()
{
    // Steps back over what was buffered but not consumed: position 1000 with 100 held and 40 used
    // seeks to 940.
    stream_.Seek(position_ - int64_t(held_ - at_));
    if (mapped_) {
        // Still mapped: the window starts again where the stream now is.
        base_ += at_;
        held_ -= at_;
        at_ = 0;
        return;
    }
    held_ = at_ = 0;
    position_ = stream_.Position();
}

TMemoryStream::TMemoryStream(const void* data, size_t size)
{
    // Sized first and copied in one go: filling the vector from the range
    // would construct its bytes one by one through the allocator.
    data_.resize(size);
    if (size)
        std::memcpy(data_.data(), data, size);
}

// Reading ends the claim on a room given earlier, as writing and seeking do, so a later GiveBack
// does nothing.
size_t TMemoryStream::Read(void* buffer, size_t count)
{
    room_ = false;
    const size_t n = pos_ < data_.size() ? std::min(count, data_.size() - pos_) : 0;
    if (n)
        std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count)
{
    room_ = false;
    if (count == 0)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // Growth leaves the new bytes unfilled, so appending is one copy too
    // (insert would construct the bytes one by one through the allocator).
    if (pos_ + count > data_.size())
        data_.resize(pos_ + count);
    std::memcpy(data_.data() + pos_, bytes, count);
    pos_ += count;
    return count;
}

uint8_t* TMemoryStream::WriteRoom(size_t count)
{
    // Comparing by subtraction keeps the sum from wrapping around, and refusing before any change
    // leaves the stream as it was.
    if (count > data_.max_size() - pos_)
        return nullptr;
    room_ = true;
    roomFrom_ = pos_;
    sizeBefore_ = data_.size();
    if (pos_ + count > data_.size())
        data_.resize(pos_ + count);
    uint8_t* room = data_.data() + pos_;
    pos_ += count;
    return room;
}

// Works once per room and takes back no more than was given. With size 10 and position 8, a room
// of 6 makes both 14; giving back 3 leaves both at 11, while giving back 5 puts the position at 9
// and keeps the size at 10.
void TMemoryStream::GiveBack(size_t count)
{
    if (!room_)
        return;
    room_ = false;
    count = std::min(count, pos_ - roomFrom_);
    pos_ -= count;
    if (data_.size() > sizeBefore_)
        data_.resize(std::max(pos_, sizeBefore_));
}

const uint8_t* TMemoryStream::Mapped(int64_t position, size_t& count) const
{
    // A position equal to the size is valid and yields a count of 0.
    if (position < 0 || uint64_t(position) > data_.size()) {
        count = 0;
        return nullptr;
    }
    count = data_.size() - size_t(position);
    return data_.data() + position;
}

bool TMemoryStream::Seek(int64_t position)
{
    room_ = false;
    if (position < 0 || uint64_t(position) > data_.size())
        return false;
    pos_ = size_t(position);
    return true;
}

bool TFileStream::Open(const std::string& name, Mode mode)
{
    Close();
    // Create empties an existing file; ReadWrite needs the file to exist.
    const char* how = mode == Mode::Read ? "rb" : mode == Mode::Create ? "w+b" : "r+b";
    file_.reset(std::fopen(name.c_str(), how));
    if (file_ && mode == Mode::Read) {
        // Close has set readSize_ to -1, so this call measures the file; later calls return the
        // stored value.
        readSize_ = Size();
        // Without a mapping (a pipe, an empty file) reads go through the FILE.
        if (readSize_ > 0 && uint64_t(readSize_) <= SIZE_MAX) {
            void* map = mmap(nullptr, size_t(readSize_), PROT_READ, MAP_PRIVATE, fileno(file_.get()), 0);
            map_ = map == MAP_FAILED ? nullptr : map;
        }
    }
    return file_ != nullptr;
}

void TFileStream::Close()
{
    // Unmapping needs the length in readSize_, so it comes before that is reset.
    Unmap();
    file_.reset();
    readSize_ = -1;
}

void TFileStream::Unmap()
{
    if (map_)
        munmap(map_, size_t(readSize_));
    map_ = nullptr;
}

const uint8_t* TFileStream::Mapped(int64_t position, size_t& count) const
{
    if (!map_ || position < 0 || position > readSize_) {
        count = 0;
        return nullptr;
    }
    count = size_t(readSize_ - position);
    return static_cast<const uint8_t*>(map_) + position;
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
    // fseeko would accept a position past the end, so the range is checked here.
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
    if (readSize_ >= 0)
        return readSize_;
    // A file open for writing can grow, so its end is looked up each time and the position
    // restored afterwards.
    FILE* f = file_.get();
    const off_t here = ftello(f);
    fseeko(f, 0, SEEK_END);
    const off_t end = ftello(f);
    fseeko(f, here, SEEK_SET);
    return int64_t(end);
}

} // namespace imageio
