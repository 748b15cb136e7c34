// The take's wave file reader and the pump over it, on any bytes.
#include "WaveFiles.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = std::filesystem::temp_directory_path() / ("fuzz-wave-" + std::to_string(::getpid()) + ".wav");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    flickwell::CWaveFileSource source;
    if (source.Setup(path) == 1) {
        flickwell::CWaveSink discard;
        source.SetSink(&discard);
        source.Run(nullptr);
    }
    return 0;
}
