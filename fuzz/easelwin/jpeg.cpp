// Feeds arbitrary bytes to the JPEG reader, then writes what it read.
#include "Jpegfilt.h"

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
    imageio::ReadJPegStream(stream, bitmap, 0, false, params, progress);
    if (!aborted && !bitmap.Empty()) {
        imageio::TMemoryStream out;
        imageio::WriteJPegStream(out, bitmap, params, progress);
    }
    return 0;
}
