// The live consumer's control block: sizes, depth, byte count and flags as
// another process may write them. The pixel buffer's name is always the
// target's own buffer, so that the fuzzer never writes into another
// program's shared memory.
#include "Dib.h"
#include "LiveOutput.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct Shm {
    std::string name;
    explicit Shm(std::string n, const uint8_t* data, size_t size) : name(std::move(n))
    {
        const int fd = ::shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return;
        if (::ftruncate(fd, off_t(size)) == 0 && data)
            (void)!::pwrite(fd, data, size, 0);
        ::close(fd);
    }
    ~Shm() { ::shm_unlink(("/" + name).c_str()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string pid = std::to_string(::getpid());
    const std::string pixelName = "fw-fuzz-live-px-" + pid;
    const size_t nameAt = flickwell::kLiveName;
    // The fixed fields from the input, then our buffer's name.
    std::string block(reinterpret_cast<const char*>(data), std::min(size, nameAt));
    block.resize(nameAt, '\0');
    block += pixelName;
    block.push_back('\0');
    const Shm pixels(pixelName, nullptr, size > nameAt ? std::min<size_t>(data[nameAt] * 97u, 1u << 16) : 4096);
    const Shm control("fw-fuzz-live-" + pid, reinterpret_cast<const uint8_t*>(block.data()), block.size());

    flickwell::CLiveOutput live(control.name);
    const flickwell::LiveFormat f = live.Start();
    dib::Dib frame;
    if (f.width <= 320 && f.height <= 240 && frame.Create(f.width, f.height, 32)) {
        live.Deliver(dib::ViewOf(frame));
        live.Deliver(dib::ViewOf(frame));
    }
    live.ClearReady();
    return 0;
}
