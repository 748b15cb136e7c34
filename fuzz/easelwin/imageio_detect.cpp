// Feeds arbitrary bytes to the I/O object's content detection and stream
// loader, and to the parameter stream. The GIF and TIFF codecs and their LZW
// coders are installed as the program installs them at start, so that the
// detection reaches GIF pictures and LZW-compressed TIFF files too.
#include "Iecoders.h"
#include "Imageio.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    imageio::IEInstallCoders();
    return 0;
}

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
