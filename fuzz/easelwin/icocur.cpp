// Feeds arbitrary bytes to the icon or cursor reader (the directory type picks one).
#include "Icofilt.h"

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
    const bool cursor = size > 2 && data[2] == 2;
    if (cursor) {
        imageio::CURTryStream(stream);
        imageio::CURReadStream(stream, bitmap, 0, false, params, progress);
    } else {
        imageio::ICOTryStream(stream);
        imageio::ICOReadStream(stream, bitmap, 0, false, params, progress);
    }
    return 0;
}
