// A metafile opened as a picture file: the I/O object sizes the picture from
// the metafile's header and draws it with the renderer start-up installs.
#include "FuzzSupport.h"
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
    const fuzzsupport::TempFile file(data, size, size > 0 && (data[0] & 1) ? ".emf" : ".wmf");
    dib::Dib bitmap;
    imageio::TImageIO io;
    io.SetAttachedBitmap(&bitmap);
    io.LoadFromFile(file.Name());
    return 0;
}
