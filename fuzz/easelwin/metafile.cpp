// Feeds arbitrary bytes to the metafile renderer and draws what it loaded.
#include "Iemetafile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    imageio::TIEMetafile metafile;
    int width = 0, height = 0;
    bool enhanced = false;
    if (metafile.LoadFromBytes(std::vector<uint8_t>(data, data + size), width, height, enhanced)) {
        dib::Dib bitmap;
        bitmap.Create(64, 48, 24);
        metafile.Draw(bitmap);
    }
    return 0;
}
