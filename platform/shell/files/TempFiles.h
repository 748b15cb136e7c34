// The part of the shell that needs no windows: the user's private temporary
// folder, creating files that did not exist, and the tick clock. Engines use
// it without linking the window toolkit.
#pragma once

#include <cstdint>
#include <string>

namespace shell {

// A folder of the current user's own under the system temporary folder
// (mode 0700, owned by the user, not a link), created when missing. Empty
// when it cannot be made safe.
std::string UserTempFolder();

enum class CreateResult { Created, Exists, Failed };
// Creates an empty file that did not exist (O_EXCL, mode 0600, never
// through a symbolic link).
CreateResult CreateNewFile(const std::string& path);

// Milliseconds of a monotonic clock.
uint64_t TickCount();

} // namespace shell
