// The capture engine of one take: grabs a rectangle of the screen at the
// frame rate on its own thread, draws the cursor, compresses each frame and
// writes it into a temporary AVI, then hands the movie over by moving it.
//
// Threads:
//  - Start, Resume, Pause, Stop, Delete, SaveAs, State, FrameWritten and the
//    destructor belong to the owning (window) thread. Resume, Pause, Stop and
//    Delete only set flags and events; they never wait.
//  - The capture thread runs inside the recorder; its last act is to call the
//    finish handler (on the capture thread), which must only post to the
//    window thread. The handler gets the end reason and the collected error
//    texts, to be shown once.
//  - Counters may be read from any thread.
#pragma once

#include "FrameTiming.h"
#include "RecorderAudio.h"
#include "RecorderSync.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace registry {
class Key;
}

namespace flickwell {

class CRecorderSettings;

// What a take reads from the settings, copied when the take starts so that the
// workers never read a record the user interface may replace.
struct RecorderSetup {
    uint32_t handler = 0;  // compressor code; 0 is the screen codec
    int rate = 5, scale = 1; // frames per second = rate / scale
    int quality = -1;
    int keyFrameEvery = 0;
    int64_t dataRateBytesPerSec = 0;   // 0: no target
    std::vector<uint8_t> codecState;   // the compressor's kept settings; may be empty
    bool drawCursor = true;
    bool roundFrameSize = true;
    bool pauseOnStart = false;
    std::string tempDir;   // empty: the system's temporary folder
    std::string display;   // X display; empty: $DISPLAY

    // The compression comes from AviCompressionFor; `key` supplies the
    // compressors' kept settings. The resolved `handler` is what the window
    // thread writes back into "AviHandler".
    static RecorderSetup FromSettings(const CRecorderSettings& s, const registry::Key* key = nullptr);
};

enum RecorderStateNo { kRecPaused = 0, kRecRecording = 1, kRecStopped = 2, kRecDeleted = 3 };

// End reasons handed to the finish handler.
enum { kTakeOk = 0, kTakeError = 1 };

class CRecorder {
public:
    using FinishHandler = std::function<void(int reason, const std::string& errors)>;

    CRecorder(RecorderSetup setup, FinishHandler onFinished);
    // Stops a running take without keeping it and waits for the thread; the
    // temporary file is removed unless it was saved.
    ~CRecorder();
    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;

    // Starts the capture thread on the screen rectangle (right and bottom
    // exclusive), clamped to the screen. The take runs at once, or waits
    // paused for Resume with the pause-on-start setting. False,
    // with the reason in StartError(), when nothing was started.
    bool Start(int left, int top, int right, int bottom);
    const std::string& StartError() const { return startError_; }

    void Resume();
    void Pause();
    void Stop();
    void Delete();

    // Moves the finished temporary movie to `target`; after the take ended.
    bool SaveAs(const std::filesystem::path& target, std::string& error);

    // The temporary movie outlives the recorder (the user kept a take that
    // was not saved under a name).
    void KeepTempFile();

    int State() const { return state_.load(); }
    bool FrameWritten() const { return frameWritten_.load(); }
    bool Finished() const { return finished_.load(); }
    int64_t FramesGrabbed() const { return framesGrabbed_.load(); }
    int64_t FramesDropped() const { return framesDropped_.load(); }
    int64_t FrameIndex() const { return frameIndex_.load(); }
    const std::filesystem::path& TempPath() const { return tempPath_; }
    int OutputWidth() const { return width_; }
    int OutputHeight() const { return height_; }

    // ---- sound (RecorderAudio.cpp) ----
    // Window thread, before Start: what the take records and where levels
    // and messages go.
    void SetAudioSetup(RecorderAudioSetup setup);
    // Window thread, during a take: the Effects menu's sound switches and new
    // settings. SetAudio answers whether sound is now being recorded.
    bool SetAudio(bool on);
    void ReloadClickSounds();
    void ReloadKeySound();
    void ApplyAudioSettings(RecorderAudioSetup setup);
    // Any thread: the click and key sounds.
    void PlayClickDown();
    void PlayClickUp();
    void PlayKey();

    // Rounds a frame side to a multiple of 4: a remainder of 3 rounds up,
    // 1 and 2 round down.
    static int RoundSide(int v);

private:
    void CaptureMain();
    int RunTake(std::string& errors);

    const RecorderSetup setup_;
    const FinishHandler onFinished_;

    // Written by the window thread, read by the capture thread; the events
    // carry each change across.
    std::atomic<int> state_{kRecStopped};
    std::atomic<bool> notCapturing_{true};
    CAutoResetEvent recordEvent_, pauseEvent_;

    // Set before the thread starts, read-only afterwards.
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::filesystem::path tempPath_;
    std::string startError_;

    std::atomic<bool> frameWritten_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int64_t> framesGrabbed_{0}, framesDropped_{0}, frameIndex_{0};

    std::thread capture_;

    // ---- sound (RecorderAudio.cpp) ----
    // Capture thread: at the start of a take; false (with the error) ends it.
    bool StartTakeAudio(std::string& errors);
    void PauseAudio();
    void ResumeAudio();
    void StopAudio();
    // After the AVI is closed: converts and interleaves the sound. A failure
    // keeps the video-only movie and leaves its text in `errors`; false when
    // the user chose to delete the take.
    bool FinishAudio(std::string& errors);
    // Stops and drops the wave-input recorder and its temporary file.
    void EndAudio();
    int SetupAudioLocked();
    void LoadClickSoundsLocked(const char* downText, const char* upText);
    void LoadKeySoundLocked(const char* text);
    std::filesystem::path AudioTempFile(const char* kind, const char* extension) const;
    RecorderAudio audio_;
};

} // namespace flickwell
