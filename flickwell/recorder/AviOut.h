// Files of a take: moving the finished temporary movie to where the user
// wants it. Safe on any thread.
#pragma once

#include <filesystem>
#include <string>

namespace flickwell {

// Moves `from` to `to`, replacing `to`. A rename when both lie on one file
// system; otherwise a copy that is flushed to disk before the original is
// removed, so a failure part-way leaves the original in place. False with the
// reason in `error` (and `from` untouched) on failure.
bool MoveTakeFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);

} // namespace flickwell
