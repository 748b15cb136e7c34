// Names for finished movies: the numbered name ("Capture-001.avi" ...) and
// the fixed name. Plain file-system look-ups; window thread.
#pragma once

#include <filesystem>
#include <string>

namespace flickwell {

// What numbered naming remembers for the life of the program.
struct NumberedNameMemory {
    std::string lastPattern;
    std::filesystem::path lastPath;
    int lastNumber = 0;
};

// The next numbered name in `folder`: prefix, a three-digit number and
// `extension`. It follows the highest number present (or the last name given
// while that file exists), starts again at 1 after 999, and never names a
// file that exists: a taken number moves on to the next free one.
std::filesystem::path NumberedName(const std::filesystem::path& folder, const std::string& prefix,
                                   std::string extension, NumberedNameMemory& memory);

// folder + name, with ".avi" added unless the name already ends in it (any case).
std::filesystem::path FixedName(const std::filesystem::path& folder, const std::string& name);

} // namespace flickwell
