// The take's wave file reader and the pump over it, on any bytes.
#include "FuzzSupport.h"
#include "WaveFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzsupport::TempFile file(data, size, ".wav");
    flickwell::CWaveFileSource source;
    if (source.Setup(file.Name()) == 1) {
        flickwell::CWaveSink discard;
        source.SetSink(&discard);
        source.Run(nullptr);
    }
    return 0;
}
