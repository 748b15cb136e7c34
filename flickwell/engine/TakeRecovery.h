// Takes that a crash, a kill or a power cut left behind: the temporary
// movies of this program in the take folder that no live take holds, and
// making them play again up to their last complete frame. Plain C++, safe on
// any thread.
#pragma once

#include "AviRepair.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace flickwell {

// The name every take's temporary movie starts with.
inline constexpr const char* kTakeFilePrefix = "Vidlore Recorder_capture";

struct LeftoverTake {
    std::filesystem::path path;
    int64_t bytes = 0;
    int64_t writtenSecs = 0; // last written, seconds since 1970
};

// The leftover takes in `folder`, oldest first: regular files (not links)
// named like a take's temporary movie, owned by this user and held by no
// live take. The index reserves of takes that are gone are removed.
std::vector<LeftoverTake> FindLeftoverTakes(const std::filesystem::path& folder);

// The folder a take's temporary movie goes to: the settings' folder, or the
// system's temporary folder when that is empty.
std::filesystem::path TakeFolder(const std::string& videoTempDir);

// Cuts a leftover take after its last complete frame and rebuilds its index.
video::AviRepairResult RecoverTake(const std::filesystem::path& path);

} // namespace flickwell
