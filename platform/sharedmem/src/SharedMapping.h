// Named file mappings that another process creates (POSIX shared memory):
// opened by name, mapped whole for reading and writing, unmapped and closed
// by the destructor. Only mappings of this process's own user are opened,
// and names are bounded, since both come from outside.
//
// Threads: a mapping belongs to the thread that opened it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace sharedmem {

// Longest name a mapping may have (without the leading "/").
constexpr size_t kMaxNameLength = 250;
// Largest mapping opened: larger ones are refused, not mapped.
constexpr size_t kMaxMappingBytes = size_t(1) << 30;

class Mapping {
public:
    // Null, with the reason in `error`, when there is no such mapping, the
    // name is empty, too long or holds a "/", the mapping belongs to another
    // user, is empty or larger than kMaxMappingBytes, or cannot be mapped.
    static std::unique_ptr<Mapping> Open(const std::string& name, std::string& error);
    ~Mapping();
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    // The creator has not shrunk the mapping since it was opened (a write
    // beyond its end would fault).
    bool StillWhole() const;

private:
    Mapping(int fd, uint8_t* data, size_t size) : fd_(fd), data_(data), size_(size) {}
    int fd_;
    uint8_t* data_;
    size_t size_;
};

// A name is one a mapping may have: 1 to kMaxNameLength characters, no "/"
// and no control character.
bool ValidName(const std::string& name);

} // namespace sharedmem
