// The sound track of a take: records a wave-input device on its own thread
// into the take's temporary wave file, in quarter-second buffers, mixing in
// the click and key sounds the capture side asks for and reporting the input
// level of every buffer.
//
// Threads: the owner (construction, StartThread, WaitStarted, Stop,
// destruction) is one thread; Pause, Resume, SetRecordInput, SetLevelReports
// and the Play and Load calls may come from any thread. The level and message
// handlers are called on the audio thread and must not wait for the owner.
#pragma once

#include "RecorderSync.h"
#include "WaveFiles.h"
#include "WaveInDevice.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace flickwell {

class CWaveIn {
public:
    using LevelHandler = std::function<void(int peak, int fullScale)>;
    using MessageHandler = std::function<void(const std::string& text)>;

    // `path` is an empty file reserved for the take; `startOffset` (ms) of
    // silence comes first. Paused until Resume.
    CWaveIn(int device, std::filesystem::path path, int32_t startOffset, const WaveFormat& format,
            LevelHandler onLevel, MessageHandler onMessage);
    // Stops and joins the thread.
    ~CWaveIn();
    CWaveIn(const CWaveIn&) = delete;
    CWaveIn& operator=(const CWaveIn&) = delete;

    void StartThread();
    // True when the device runs and the file is positioned; false with the
    // reason in StartError().
    bool WaitStarted();
    const std::string& StartError() const { return startError_; }

    void Resume() { paused_ = false; }
    void Pause() { paused_ = true; }
    // Ends the recording, closes the file and joins the thread.
    void Stop();
    void SetLevelReports(bool on) { levelReports_ = on; }
    // Answers the new muted state.
    bool SetRecordInput(bool on);

    bool LoadClickDownSound(const std::filesystem::path& path, int volume) { return LoadSound(kClickDown, path, volume); }
    bool LoadClickUpSound(const std::filesystem::path& path, int volume) { return LoadSound(kClickUp, path, volume); }
    bool LoadKeySound(const std::filesystem::path& path, int volume) { return LoadSound(kKey, path, volume); }
    void PlayClickDown();
    void PlayClickUp();
    void PlayKey();

    // Milliseconds of sound written, from the start of the file.
    int32_t Position() const { return position_.load(); }
    bool Running() const { return running_.load(); }
    const WaveFormat& Format() const { return format_; }
    const std::filesystem::path& Path() const { return path_; }
    // The reason the last sound load failed.
    std::string LoadError() const;

    // A quarter second of `f`, whole blocks, at most 44,100 bytes.
    static size_t BufferSize(const WaveFormat& f);
    static void ScaleVolume(uint8_t* data, size_t size, int percent, int bitsPerSample);
    // Peak of a buffer: largest |sample - 128| (8-bit) or |sample| (16-bit).
    static int Peak(const uint8_t* data, size_t size, int bitsPerSample);
    // Mixes `m` bytes of `sound` into `buffer`: (input + sound) / 2.
    static void Mix(uint8_t* buffer, const uint8_t* sound, size_t m, int bitsPerSample);

    friend int RecordWaveIn(CWaveIn* wave);

private:
    enum Slot { kClickDown, kClickUp, kKey, kSlots };
    struct Sound {
        std::shared_ptr<const std::vector<uint8_t>> data; // guarded by soundLock_
        std::atomic<bool> playing{false};
        std::atomic<size_t> position{0};
    };

    bool LoadSound(Slot slot, const std::filesystem::path& path, int volume);
    void Run();
    bool OpenDevice(std::unique_ptr<audio::IWaveInDevice>& device);
    void Show(const std::string& text);
    void Started(bool ok);
    void StopSounds();
    bool WriteBuffer(CWaveFileWriter& file, uint8_t* data, size_t n, const std::vector<uint8_t>& silence);

    const int device_;
    const std::filesystem::path path_;
    const int32_t startOffset_;
    const WaveFormat format_;
    const LevelHandler onLevel_;
    const MessageHandler onMessage_;

    std::atomic<int32_t> position_;
    std::atomic<bool> levelReports_{false}, running_{false}, started_{false}, stopRequested_{false}, paused_{true},
        muted_{false};

    // Start-up handshake: the thread sets startedEvent_ once it is ready or
    // has failed; startError_ is written before that and read after.
    CAutoResetEvent startedEvent_;
    std::string startError_;

    mutable std::mutex soundLock_;
    Sound sounds_[kSlots];
    std::string loadError_; // guarded by soundLock_

    std::thread thread_;
};

// The thread's entry: runs the recording loop; 1 for a null argument.
int RecordWaveIn(CWaveIn* wave);

// True when the system has a wave-input device.
bool AudioInputAvailable();

} // namespace flickwell
