/*
 * Answers every call with failure and a fixed message in `error`, ignoring its other arguments.
 */
#include "AviInterleave.h"

namespace flickwell {

bool InterleaveAvi(const std::filesystem::path&, const std::filesystem::path&, const std::filesystem::path&,
                   const InterleaveOptions&, IInterleaveProgress*, std::string& error)
{
    error = "Unable to render AVI file.";
    return false;
}

} // namespace flickwell
