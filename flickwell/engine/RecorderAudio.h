// The sound part of a take as the recorder keeps it: what the take reads from
// the settings about sound, the wave-input recorder and its temporary file.
// The member functions that use it are CRecorder's (RecorderAudio.cpp).
#pragma once

#include "AviInterleave.h"
#include "WaveIn.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace flickwell {

class CRecorderSettings;

struct RecorderAudioSetup {
    bool recordAudio = false;
    bool recordClickAudio = false;
    bool recordKeyAudio = false;
    bool live = false;
    bool timeLapse = false;
    int deviceId = 0; // -1: the default device
    std::vector<uint8_t> aviAudioFmt;
    std::string clickDownFile, clickUpFile, keyDownFile;
    int clickVolume = 100, keyVolume = 100;
    InterleaveOptions interleave;

    // The level meter (called on the audio thread; must not wait).
    CWaveIn::LevelHandler onLevel;
    // Shows a message at once (called on any thread; must not wait).
    std::function<void(const std::string&)> say;
    // The "Creating AVI file..." window; may stay null.
    IInterleaveProgress* progress = nullptr;

    static RecorderAudioSetup FromSettings(const CRecorderSettings& s);
};

// Guarded by `lock`: every field.
struct RecorderAudio {
    std::mutex lock;
    RecorderAudioSetup setup;
    std::unique_ptr<CWaveIn> waveIn;
    std::filesystem::path wavePath;
    bool recorded = false; // the recorder was resumed at least once
};

} // namespace flickwell
