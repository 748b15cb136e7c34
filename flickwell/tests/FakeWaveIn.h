// A wave-input system for tests: devices that deliver a known signal (or
// nothing), refuse to open the way real ones do, and count what happened.
#pragma once

#include "WaveInDevice.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace fakewave {

struct Control {
    audio::OpenResult openResult = audio::kOpenOk; // what Open answers
    bool silentDevice = false;                       // delivers nothing, ever
    // Sample value i of channel 0 for 16-bit formats, byte i for 8-bit ones.
    std::function<uint8_t(size_t byteIndex)> signal = [](size_t) { return uint8_t(0); };
    std::atomic<int> opens{0};
    std::atomic<size_t> delivered{0};
};

class Device final : public audio::IWaveInDevice {
public:
    explicit Device(Control& c) : c_(c) {}
    bool Start() override { return true; }
    long Read(uint8_t* buffer, size_t size, int timeoutMs) override
    {
        if (c_.silentDevice) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return 0;
        }
        // Faster than real time, but not a busy loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const size_t base = c_.delivered.fetch_add(size);
        for (size_t i = 0; i < size; ++i)
            buffer[i] = c_.signal(base + i);
        return long(size);
    }

private:
    Control& c_;
};

class System final : public audio::IWaveInSystem {
public:
    explicit System(Control& c) : c_(c) {}
    std::vector<std::string> Devices() override { return {"default", "fake"}; }
    std::unique_ptr<audio::IWaveInDevice> Open(int, const audio::WaveFormat&, audio::OpenResult& r) override
    {
        ++c_.opens;
        r = c_.openResult;
        if (r != audio::kOpenOk)
            return nullptr;
        return std::make_unique<Device>(c_);
    }

private:
    Control& c_;
};

// Installs a fake system for the life of the object.
struct Installed {
    Control control;
    Installed() { audio::SetWaveInSystem(std::make_shared<System>(control)); }
    ~Installed() { audio::SetWaveInSystem(nullptr); }
};

} // namespace fakewave
