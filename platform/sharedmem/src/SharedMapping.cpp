/*
 * Opens an existing shared memory object by name and maps all of it. Open() checks the name, then
 * the owner and size of the opened object, and maps last; each failure fills `error` and returns
 * null. The descriptor belongs to Fd until the mapping exists, then moves to Mapping, which keeps
 * it open so that StillWhole() can ask for the current size.
 */
#include "SharedMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace sharedmem {

namespace {

// Closes the descriptor on every path but success.
struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int Release() { return std::exchange(fd, -1); }
};

} // namespace

bool ValidName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    // The cast keeps bytes above 0x7F, as in UTF-8 names, from turning negative and passing for
    // control characters.
    for (const char c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::unique_ptr<Mapping> Mapping::Open(const std::string& name, std::string& error)
{
    if (!ValidName(name)) {
        error = "Not a shared memory name.";
        return nullptr;
    }
    // Without O_CREAT a missing name fails here instead of creating an object.
    Fd fd{::shm_open(("/" + name).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0)};
    if (fd.fd < 0) {
        error = "Unable to open shared memory \"" + name + "\": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0) {
        error = "Unable to read shared memory \"" + name + "\": " + std::strerror(errno);
        return nullptr;
    }
    // Frames are handed only to a consumer of the same user.
    if (st.st_uid != ::geteuid()) {
        error = "Shared memory \"" + name + "\" belongs to another user.";
        return nullptr;
    }
    if (st.st_size <= 0 || uint64_t(st.st_size) > kMaxMappingBytes) {
        error = "Shared memory \"" + name + "\" has an impossible size.";
        return nullptr;
    }
    const size_t size = size_t(st.st_size);
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.fd, 0);
    if (data == MAP_FAILED) {
        error = "Unable to map shared memory \"" + name + "\": " + std::strerror(errno);
        return nullptr;
    }
    // Release() leaves -1 behind, so Fd's destructor does not close the descriptor Mapping now
    // owns.
    return std::unique_ptr<Mapping>(new Mapping(fd.Release(), static_cast<uint8_t*>(data), size));
}

Mapping::~Mapping()
{
    ::munmap(data_, size_);
    ::close(fd_);
}

bool Mapping::StillWhole() const
{
    struct stat st {};
    // Growth is fine: with 4113 bytes mapped, 5000 passes and 100 does not.
    return ::fstat(fd_, &st) == 0 && st.st_size >= 0 && uint64_t(st.st_size) >= size_;
}

} // namespace sharedmem
