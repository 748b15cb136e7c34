// Feeds arbitrary bytes to the user filter file reader as each of the three
// kinds; what it accepts must write back to the same words.
#include "Userfilters.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (UserFilterKind kind : {UserFilterKind::Filter3, UserFilterKind::Convolve7, UserFilterKind::Lut}) {
        std::string error;
        const auto parsed = ParseUserFilter(kind, {data, size}, error);
        if (!parsed) {
            if (error.empty())
                std::abort();
            continue;
        }
        const std::vector<uint8_t> again = EncodeUserFilter(parsed->description, parsed->words);
        std::string error2;
        const auto reread = ParseUserFilter(kind, again, error2);
        if (!reread || reread->words != parsed->words)
            std::abort();
    }
    return 0;
}
