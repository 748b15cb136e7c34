// A cache file read back into a document picture, as walking through a
// sequence does; the picture takes the size the file claims when it is
// small, so that the rows are read too.
#include "Dadc.h"
#include "FuzzSupport.h"
#include "Utils.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetNotifier([](const BoxRequest&) { return int(IDOK); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int width = 16, height = 16;
    if (size >= 26) {
        const int32_t w = int32_t(data[18] | data[19] << 8 | data[20] << 16 | uint32_t(data[21]) << 24);
        const int32_t h = int32_t(data[22] | data[23] << 8 | data[24] << 16 | uint32_t(data[25]) << 24);
        if (w > 0 && w <= 256 && h > 0 && h <= 256)
            width = w, height = h;
    }
    const fuzzsupport::TempFile file(data, size, ".bmp");
    CDADC picture(width, height);
    picture.ReadCacheFile(file.Name());
    return 0;
}
