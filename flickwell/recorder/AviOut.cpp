/*
 * Moves a finished movie to its destination. MoveTakeFile tries a plain rename first and turns to
 * CopyFlushed only when source and target lie on different file systems. The copy goes to a
 * ".part" file that takes the target's name only once it is complete, and the original is removed
 * last.
 */
#include "AviOut.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace flickwell {

namespace {

// Closes its descriptor on every return path; -1 means there is nothing to close.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool CopyFlushed(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error)
{
    Fd in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) {
        error = "Cannot read " + from.string() + ": " + std::strerror(errno);
        return false;
    }
    // Written beside the target first so that a failed copy never leaves a
    // half movie under the user's name.
    std::filesystem::path part = to;
    part += ".part";
    Fd out{::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (out.fd < 0) {
        error = "Cannot write " + to.string() + ": " + std::strerror(errno);
        return false;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = "Cannot read " + from.string() + ": " + std::strerror(errno);
            ::unlink(part.c_str());
            return false;
        }
        if (n == 0)
            break;
        // A write may take fewer bytes than asked: if 40000 of 65536 go out, the next call starts
        // at offset 40000.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.fd, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                error = "Cannot write " + to.string() + ": " + std::strerror(errno);
                ::unlink(part.c_str());
                return false;
            }
            done += w;
        }
    }
    // Write errors can surface as late as fsync or close, so both are checked before the rename
    // exposes the copy.
    if (::fsync(out.fd) != 0 || ::close(out.fd) != 0) {
        out.fd = -1;
        error = "Cannot write " + to.string() + ": " + std::strerror(errno);
        ::unlink(part.c_str());
        return false;
    }
    // Already closed, so ~Fd must not close this number again; by then it could belong to another
    // file.
    out.fd = -1;
    if (::rename(part.c_str(), to.c_str()) != 0) {
        error = "Cannot write " + to.string() + ": " + std::strerror(errno);
        ::unlink(part.c_str());
        return false;
    }
    return true;
}

} // namespace

bool MoveTakeFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    // EXDEV is the one rename error that a copy can get round; any other is reported.
    if (errno != EXDEV) {
        error = "Cannot move " + from.string() + " to " + to.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!CopyFlushed(from, to, error))
        return false;
    ::unlink(from.c_str());
    return true;
}

} // namespace flickwell
