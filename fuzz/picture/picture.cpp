// Every picture reader on the same bytes: the first byte picks the format.
#include "Picture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const auto format = static_cast<picture::Format>(data[0] % 5);
    const picture::Decoded d = picture::Decode(format, data + 1, size - 1);
    (void)picture::ReadInfo(format, data + 1, size - 1);
    (void)picture::DecodePackedDib(data + 1, size - 1);
    return d.Ok() ? 0 : 0;
}
