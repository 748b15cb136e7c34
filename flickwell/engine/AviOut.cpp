/*
 * Chooses how a take's movie is compressed, words the messages for a movie that cannot be opened,
 * and puts the finished temporary movie in its final place. The compression choice copies
 * settings, codec state and fallbacks into one plain value, so later changes to the settings do
 * not reach it. The move tries a rename first and falls back to a flushed copy across file
 * systems, deleting the source only after the copy has its final name. No state is shared between
 * calls.
 */
#include "AviOut.h"

#include "CodecState.h"
#include "RecorderSettings.h"

#include "Compressors.h"
#include "FourCC.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace flickwell {

uint32_t DefaultHandlerForDepth(int bits)
{
    switch (bits) {
    case 8:
    case 16:
    case 24:
    case 32: return video::FourCC("qvsc");
    default: return video::kDib;
    }
}

// Presence is tested by really opening the H.264 compressor; the opened object is dropped at once,
// so the caller opens its own.
uint32_t AutoConfigHandler(int bits)
{
    // Lossless H.264 keeps the rate on a moving full-HD screen where the
    // single-threaded screen codec falls to a few frames a second.
    if ((bits == 24 || bits == 32) && video::Compressor::Open(video::kLosslessH264))
        return video::kLosslessH264;
    return DefaultHandlerForDepth(bits);
}

AviCompression AviCompressionFor(const CRecorderSettings& s, int captureBits, const registry::Key* key)
{
    AviCompression c;
    if (s.AviAutoConfig) {
        c.handler = AutoConfigHandler(captureBits);
        c.quality = -1;
        c.keyFrameEvery = 80;
        c.dataRateBytesPerSec = 0;
    } else {
        c.handler = s.AviHandler ? uint32_t(s.AviHandler) : DefaultHandlerForDepth(captureBits);
        c.quality = s.AviQuality;
        c.keyFrameEvery = s.AviKeyframeRate;
        // Widened to 64 bits before multiplying, so a large setting cannot overflow an int; 300
        // becomes 307200 bytes a second.
        c.dataRateBytesPerSec = int64_t(s.AviDataRate) * 1024;
    }
    // With a key but no kept block for this handler, the state stays empty; the built-in state is
    // used only when there is no key.
    if (key) {
        if (auto block = GetCodecState(*key, c.handler))
            c.state = std::move(*block);
    } else {
        c.state = BuiltInCodecState(c.handler);
    }
    // Written low byte first whatever the machine's byte order: 6016 is 0x1780, giving 80 17 00
    // 00. A state shorter than four bytes is left as it is.
    if (c.handler == video::FourCC("qvsc") && c.state.size() >= 4) {
        const uint32_t first = 6016;
        for (size_t i = 0; i < 4; ++i)
            c.state[i] = uint8_t(first >> (8 * i));
    }
    return c;
}

namespace {

// `format` is a plain prefix, not a printf pattern, so a percent sign in it or in the path is
// harmless. The code is shown in hex: 13 gives "(d)".
std::string WithPathAndCode(const char* format, const std::filesystem::path& path, int code)
{
    char number[32];
    std::snprintf(number, sizeof number, "%lx", static_cast<unsigned long>(code));
    return std::string(format) + path.string() + " (" + number + ")";
}

} // namespace

std::string AviOpenFileError(const std::filesystem::path& path, int code)
{
    std::string text = WithPathAndCode("Unable to open temporary AVI file: ", path, code) + "\n";
    switch (code) {
    case ENOMEM: text += "The file could not be opened because of insufficient memory."; break;
    case EIO: text += "A disk error occurred while opening the file."; break;
    default:
        if (code)
            text += std::strerror(code);
    }
    return text;
}

std::string AviStreamError(const std::filesystem::path& path, int code)
{
    return WithPathAndCode("Unable to create AVI file stream: ", path, code);
}

std::string AviNoCompressorError(const std::filesystem::path& path)
{
    return WithPathAndCode("Unable to make compressed AVI file stream: ", path, 0) +
           "\nA suitable compressor cannot be found.";
}

namespace {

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
    // Appending keeps the part file in the target's directory, so the final rename stays on one
    // file system and replaces the target in one step.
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
        // A write may take less than asked: if 40000 of 65536 bytes go out, the next pass sends
        // the remaining 25536.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.fd, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                // The message is built before the unlink, which could overwrite errno.
                error = "Cannot write " + to.string() + ": " + std::strerror(errno);
                ::unlink(part.c_str());
                return false;
            }
            done += w;
        }
    }
    if (::fsync(out.fd) != 0 || ::close(out.fd) != 0) {
        out.fd = -1;
        error = "Cannot write " + to.string() + ": " + std::strerror(errno);
        ::unlink(part.c_str());
        return false;
    }
    // Already closed; without this the destructor would close the number again, perhaps after
    // another thread had reused it.
    out.fd = -1;
    if (::rename(part.c_str(), to.c_str()) != 0) {
        error = "Cannot write " + to.string() + ": " + std::strerror(errno);
        ::unlink(part.c_str());
        return false;
    }
    return true;
}

// The process's file mode mask, read without changing it (umask() would
// change it for every thread while it is read).
mode_t CurrentUmask()
{
    // The value is octal text after the label; strtoul skips the blank between them, so 0022
    // yields 022.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    // Used when the file or its line is absent; new movies then get mode 0644.
    return 022;
}

} // namespace

bool MoveTakeFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error)
{
    // The temporary movie was private while recorded; the saved one gets the
    // mode of any file the user makes.
    ::chmod(from.c_str(), 0666 & ~CurrentUmask());
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    // Only a target on another file system is worth copying to; other rename errors are reported
    // as they are.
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
