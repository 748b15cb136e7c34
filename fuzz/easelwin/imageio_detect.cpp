// Feeds arbitrary bytes to the I/O object's content detection and stream
// loader, and to the parameter stream.
#include "Imageio.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        imageio::TMemoryStream stream(data, size);
        dib::Dib bitmap;
        imageio::TImageIO io;
        io.SetAttachedBitmap(&bitmap);
        io.LoadFromStream(stream);
    }
    imageio::TMemoryStream params(data, size);
    imageio::TIOParamsVals p;
    p.LoadFromStream(params);
    return 0;
}
