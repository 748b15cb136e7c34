// Playing a wave file on the default sound output, for the sound pickers:
// the call returns once the sound has been heard. The system behind it is
// ALSA unless a test puts its own player in place.
#pragma once

#include "WaveFormat.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace audio {

// Plays `samples` (whole blocks of `format`, PCM); false with the reason
// in `error` when no output takes them.
using WavePlayer = std::function<bool(const video::WaveFormat& format, const std::vector<uint8_t>& samples,
                                      std::string& error)>;

// Reads the PCM wave file at `path` and plays it to its end; false with the
// reason in `error` when the file cannot be read or played.
bool PlayWaveFile(const std::filesystem::path& path, std::string& error);

// Replaces the player (tests); null puts ALSA back.
void SetWavePlayer(WavePlayer player);

} // namespace audio
