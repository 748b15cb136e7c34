// Feeds arbitrary bytes to the PNG reader, then writes what it read.
#include "Pngfilt.h"
#include "Pngfiltw.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    imageio::TMemoryStream stream(data, size);
    dib::Dib bitmap;
    imageio::TIOParamsVals params;
    bool aborted = false;
    imageio::TProgressRec progress;
    progress.AbortFlag = &aborted;
    imageio::ReadPNGStream(stream, bitmap, params, progress, false);
    if (!aborted && !bitmap.Empty()) {
        imageio::TMemoryStream out;
        imageio::WritePNGStream(out, bitmap, params, progress);
    }
    return 0;
}
