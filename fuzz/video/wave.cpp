// The wave file reader on any bytes: open, then read every block.
#include "WaveFile.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto in = std::make_unique<std::istringstream>(std::string(reinterpret_cast<const char*>(data), size));
    video::WaveFileReader reader;
    if (!reader.Open(std::move(in)))
        return 0;
    std::vector<uint8_t> blocks;
    while (reader.Read(4096, blocks)) {
    }
    return 0;
}
