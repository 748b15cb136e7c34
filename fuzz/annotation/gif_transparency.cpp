// GIF files scanned for the see-through colour of an imported shape.
#include "GifTransparency.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto colour = flickwell::GifTransparentColour(data, size);
    if (colour && (*colour >> 24) != 0)
        __builtin_trap();
    return 0;
}
