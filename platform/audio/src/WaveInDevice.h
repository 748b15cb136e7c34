// Wave-input devices: the list the user chooses from, opening one in a PCM
// format without waiting for a busy device, and reading its samples. The
// system behind it is ALSA unless a test puts its own in place.
//
// Threads: one device object is used by one thread at a time. The system
// functions may be called from any thread.
#pragma once

#include "WaveFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

using video::WaveFormat;

// The "wave mapper": whichever device the system records from by default.
inline constexpr int kWaveMapper = -1;

// Results of opening a device, numbered as the programs have always shown them.
enum OpenResult : int {
    kOpenOk = 0,
    kOpenError = 1,
    kOpenBadDeviceId = 2,
    kOpenAllocated = 4,
    kOpenBadFormat = 32,
};

class IWaveInDevice {
public:
    virtual ~IWaveInDevice() = default;
    // Starts delivering samples; false when the device refuses.
    virtual bool Start() = 0;
    // Fills `buffer` with up to `size` bytes (whole sample frames), waiting at
    // most `timeoutMs` for data. Answers the bytes read, which may be fewer
    // than asked (0 after a time-out), or -1 when the device failed.
    virtual long Read(uint8_t* buffer, size_t size, int timeoutMs) = 0;
};

class IWaveInSystem {
public:
    virtual ~IWaveInSystem() = default;
    // Device names; index i is device number i.
    virtual std::vector<std::string> Devices() = 0;
    // Opens device `device` (or kWaveMapper) in a PCM format; null with the
    // reason in `result` when it cannot.
    virtual std::unique_ptr<IWaveInDevice> Open(int device, const WaveFormat& format, OpenResult& result) = 0;
};

// The system in use: ALSA unless replaced.
std::shared_ptr<IWaveInSystem> WaveInSystem();
// Replaces the system (tests); null puts ALSA back.
void SetWaveInSystem(std::shared_ptr<IWaveInSystem> system);

// "default" first, then each capture device ALSA knows of.
std::vector<std::string> WaveInDevices();
int WaveInDeviceCount();
// "default" first, then each playback device ALSA knows of; empty without
// any.
std::vector<std::string> WaveOutDevices();

} // namespace audio
