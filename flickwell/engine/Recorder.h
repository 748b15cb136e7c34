// The capture engine of one take: grabs a rectangle of the screen at the
// frame rate on its own thread, draws the take's overlays (TakeOverlay.h),
// compresses each frame and writes it into a temporary AVI, then hands the
// movie over by moving it.
//
// Threads:
//  - Start, SaveAs, KeepTempFile and the destructor belong to the owning
//    (window) thread. Resume, Pause, Stop and Delete may come from any
//    thread: each moves the take's state by compare-and-swap and sets
//    events; none waits.
//  - The capture thread runs inside the recorder, with a thread of its own
//    that compresses the frames queued for it while it grabs the next ones
//    (the compressor passes between the two by hand-over, CompressPipe.h);
//    it grabs through the prepared grabber it borrows (PreparedGrab.h).
//    The capture thread's last act is to call the finish handler (on the
//    capture thread), which must only post to the window thread. The handler gets
//    the end reason and the collected error texts, to be shown once.
//  - Counters, State, FrameWritten, MovieReady and Finished may be read from
//    any thread.
//  - ApplySettings, the zoom operations, MoveRegion, ShowBorder and the
//    border drag belong to the window thread; they share the capture region
//    with the capture thread under the region lock.
//  - The reports (SetReports) are called on the capture thread and must only
//    post to the window thread, as the finish handler does.
//
// Locks: the setup lock is the innermost, taken under the region lock
// (PlaceBorder) or the audio lock (AudioTempFile); the region and audio locks
// are never held together. Nothing sleeps or talks to the X server while it
// holds the region lock: the capture thread decides under it and draws
// after, and MoveRegion lets it go for its wait.
#pragma once

#include "FrameTiming.h"
#include "InputState.h"
#include "RawInput.h"
#include "RecorderAudio.h"
#include "RecorderSync.h"
#include "RegionBorder.h"
#include "RecorderSettings.h"
#include "TakeFile.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace registry {
class Key;
}
namespace screen {
class Connection;
class Grabber;
} // namespace screen

namespace flickwell {

class CLiveOutput;
class CPreparedGrab;
class CRecorderSettings;

// What a take reads from the settings. The recorder keeps an immutable copy
// and swaps in a new one when the settings change during the take; each
// capture pass reads the copy current then.
struct RecorderSetup {
    uint32_t handler = 0;  // compressor code; 0 is the screen codec
    int rate = 5, scale = 1; // frames per second = rate / scale
    // The rate the movie plays at when it differs from the rate its frames
    // are taken at (time-lapse); 0 plays it at the rate above.
    int playRate = 0, playScale = 1;
    int quality = -1;
    int keyFrameEvery = 0;
    int64_t dataRateBytesPerSec = 0;   // 0: no target
    std::vector<uint8_t> codecState;   // the compressor's kept settings; may be empty
    bool drawCursor = true;
    bool roundFrameSize = true;
    bool pauseOnStart = false;
    std::string tempDir;   // empty: the system's temporary folder
    std::string display;   // X display; empty: $DISPLAY

    bool autoConfig = false;   // measure the frame rate for a second first
    bool quickCapture = false;
    bool timeLapse = false;
    bool autoPan = false;      // the region follows the cursor; the border stays hidden
    bool hideRect = false;     // no border while capturing
    bool solidRect = false;    // a border without gaps in its edges
    bool autoZoom = false;     // zoom changes glide over autoZoomSpeed ms
    int autoZoomSpeed = 2000;
    bool zoomCenter = false;
    int zoomInitialLevel = 100; // output size in percent of the region
    bool zoomInterpolate = true;
    bool zoomTransInterpolate = false;
    bool recordOneFrame = false; // pause after every frame
    bool videoMinimize = false;
    int autoPanSpeed = 12;     // pixels a monitor pass
    bool autoHighlight = false; // the window under a still cursor is highlighted

    // Cursor and click effects.
    bool highlightCursor = false;
    int highlightShape = 7000, highlightTranslucent = 2, highlightSize = 64;
    uint32_t highlightColor = 0x00FFFF; // 0x00BBGGRR
    bool highlightClicks = false;
    int leftClickSize = 32, rightClickSize = 32, leftClickShape = 0, rightClickShape = 0;
    uint32_t leftClickColor = 0x0000FF, rightClickColor = 0xFF0000;
    std::shared_ptr<const CursorPicture> customCursor; // null: the cursor the user sees
    bool clickAudio = false, keyAudio = false;

    // Texts and the watermark, after scaling.
    bool showCaption = false, showTimeDate = false;
    CTextOverlaySpec caption, timeDate;
    bool autoTimeDate = false;
    int timeDateDuration = 3; // seconds of movie with autoTimeDate
    CWatermarkSpec watermark;

    // Live output: frames go to a consumer's shared memory, not to a file.
    bool live = false;

    // The compression comes from AviCompressionFor; `key` supplies the
    // compressors' kept settings. The resolved `handler` is what the window
    // thread writes back into "AviHandler".
    static RecorderSetup FromSettings(const CRecorderSettings& s, const registry::Key* key = nullptr);
};

enum RecorderStateNo { kRecPaused = 0, kRecRecording = 1, kRecStopped = 2, kRecDeleted = 3 };

// End reasons handed to the finish handler: a live take ends with
// kTakeLiveFormat when its consumer asks for another frame size (the window
// starts a new live take at once).
enum { kTakeOk = 0, kTakeError = 1, kTakeLiveFormat = 2 };

// Capture region in screen pixels.
struct RegionRect {
    int left = 0, top = 0, width = 0, height = 0;
    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    // The same rectangle as the screen layer takes it, by its edges.
    screen::Rect ScreenRect() const { return {left, top, Right(), Bottom()}; }
    bool SameSize(const RegionRect& o) const { return width == o.width && height == o.height; }
    bool operator==(const RegionRect&) const = default;
};

// What the automatic frame-rate test found; the window thread stores it in
// the settings.
struct RateTestResult {
    int rate = 1, scale = 1;
    std::string warning; // shown to the user when not empty
};

// The automatic highlight: the window under the still cursor (its
// rectangle in screen pixels and the root's child that holds it), or, with
// `show` false, that the highlight goes.
struct HighlightReport {
    bool show = false;
    RegionRect rect;
    uint64_t topLevel = 0;
    bool operator==(const HighlightReport&) const = default;
};

// Reports of the capture thread to the window (called on the capture thread;
// each must only post).
struct RecorderReports {
    std::function<void(bool captureBegins)> status; // state and title refresh
    std::function<void()> enginePaused;             // a single frame paused the take
    std::function<void(const RateTestResult&)> rateTested;
    std::function<void(const HighlightReport&)> highlight;
};

// One pass of auto-pan: the region after following the cursor at (x, y),
// each edge moving at most `speed` pixels toward it and staying on `desk`.
// The region stays while `follow` is off, while the reference point is still
// (0, 0), or while the cursor lies in the middle half of the region; the
// cursor then becomes the reference point.
RegionRect AutoPanStep(const RegionRect& region, const RegionRect& desk, int x, int y, int speed, bool follow,
                       int& refX, int& refY);

// Grows (or shrinks with a negative t) a region by t on every side.
RegionRect Inflate(const RegionRect& r, int t);
// The border's shape in its own coordinates (0, 0 at the top-left of the
// region inflated by 5): rectangles to combine by exclusive-or in order.
std::vector<BorderPiece> BorderShape(int width, int height, bool solid);
// The area a zoom transition captures `elapsedMs` after it began at `from`
// towards `to`; `ended` when it is over (the area is then `to`). Zooming out
// grows the size first and moves after, zooming in moves first.
RegionRect ZoomTransitionArea(const RegionRect& from, const RegionRect& to, int64_t elapsedMs, int speedMs,
                              bool& ended);
// `r` shifted (not resized) to lie inside `desk` where it fits.
RegionRect ShiftInside(RegionRect r, const RegionRect& desk);

class CRecorder {
public:
    using FinishHandler = std::function<void(int reason, const std::string& errors)>;

    CRecorder(RecorderSetup setup, FinishHandler onFinished);
    // Before Start: the border window of the region (none: no border) and
    // the capture thread's reports.
    void SetBorder(std::shared_ptr<IRegionBorder> border) { border_ = std::move(border); }
    void SetReports(RecorderReports reports) { reports_ = std::move(reports); }
    // How the window thread waits (tests make it instant).
    void SetSleeper(std::function<void(int ms)> sleep) { sleep_ = std::move(sleep); }
    // Before Start (tests): called on the capture thread once each frame is
    // compressed and before it is written, with the frame's index.
    void SetCompressHook(std::function<void(int64_t index)> hook) { compressHook_ = std::move(hook); }
    // Before Start: the grabber kept ready between takes (the window's, so
    // that it outlives each take's recorder); without one the recorder
    // makes its own at Start.
    void SetPreparedGrab(std::shared_ptr<CPreparedGrab> prepared) { prepared_ = std::move(prepared); }
    // Before Start (tests): the name of the live consumer's control block.
    void SetLiveControlName(std::string name) { liveControlName_ = std::move(name); }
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
    // Start's geometry without the threads, before Start only (Start calls
    // it): the rectangle clamped to the desktop, rounded, the output size from
    // the initial zoom level, the home region and the border placed; the take
    // is then paused. False with StartError() when the area is too small.
    bool PrepareArea(int left, int top, int right, int bottom, const RegionRect& desk);

    // The settings the take reads from now on (any thread may read Setup()).
    void ApplySettings(RecorderSetup setup);
    std::shared_ptr<const RecorderSetup> Setup() const;

    // Zoom and pan (window thread). SetZoom: 1 accepted, 0 refused;
    // ZoomToRect: the new factor, 0 refused; ZoomUndo: the current factor.
    int SetZoom(float factor);
    float ZoomToRect(const RegionRect& rect);
    float ZoomUndo();
    // Moves the region and its border; `wait` gives the capture thread time
    // to show a growing zoom.
    void MoveRegion(const RegionRect& rect, bool wait);
    void ShowBorder(bool show);
    void SignalBorder(bool borderOn);
    void BeginDrag(int x, int y);
    void DragTo(int x, int y);
    void EndDrag(int x, int y);

    RegionRect Region() const;
    RegionRect HomeRegion() const;
    float ZoomFactor() const;
    float PreviousZoomFactor() const;
    bool RegionSettled() const;
    bool ZoomTransition() const;
    bool Dragging() const { return dragging_.load(); }
    bool BorderShown() const { return borderShown_.load(); }
    float MeasuredRate() const { return measuredRate_.load(); }
    // The rate the movie is written at: rate / scale frames a second. Until
    // the capture thread has made the movie's stream (and while the
    // automatic rate test runs, the rate it takes its frames at), 0 / 1.
    int MovieRate() const { return movieRate_.load(); }
    int MovieScale() const { return movieScale_.load(); }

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
    // After the take ended: the temporary movie is finished and plays (even
    // when a failure ended the take, it keeps what was recorded).
    bool MovieReady() const { return movieReady_.load(); }
    bool Finished() const { return finished_.load(); }
    int64_t FramesGrabbed() const { return framesGrabbed_.load(); }
    int64_t FramesDropped() const { return framesDropped_.load(); }
    int64_t FrameIndex() const { return frameIndex_.load(); }
    const std::filesystem::path& TempPath() const { return tempPath_; }
    int OutputWidth() const { return outWidth_; }
    int OutputHeight() const { return outHeight_; }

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

    // The cursor position the monitor thread saw last (-1, -1 before).
    std::pair<int, int> CursorPosition() const;

    // One pass of the monitor thread, in its parts (tests drive them with a
    // fake pointer and keyboard). MonitorEdges: the presses and releases
    // seen since the last pass sound their keys, hand the clicks to the
    // capture thread and raise quick capture's input event. MonitorKeyboard:
    // the same found by comparing the keyboard with `snapshot` (without raw
    // input), which then becomes `now`. MonitorPan: the cursor at (x, y)
    // is shared and the region follows it (auto-pan) while settled.
    void MonitorEdges(const std::vector<screen::InputEdge>& edges);
    void MonitorKeyboard(const screen::KeyboardState& now, screen::KeyboardState& snapshot);
    void MonitorPan(int x, int y);
    // Key presses the monitor thread sounded, and presses it handed to the
    // capture thread (tests watch them).
    int64_t KeysSounded() const { return keysSounded_.load(); }

    // Rounds a frame side to a multiple of 4: a remainder of 3 rounds up,
    // 1 and 2 round down.
    static int RoundSide(int v);

private:
    void CaptureMain();
    // ---- the monitor thread (MonitorThread.cpp) ----
    void MonitorMain();
    void StopMonitor();
    void MonitorWait(int ms);
    // The presses and releases of the buttons since the last call (capture
    // thread).
    void TakeClicks(std::vector<screen::InputEdge>& out);
    // The take on the capture thread: its preparation and frame path
    // (CaptureThread.cpp).
    class Take;
    int RunTake(std::string& errors);
    // The capture thread's region step: the area to grab this pass.
    struct ZoomPass;
    RegionRect RegionStep(ZoomPass& z, const RecorderSetup& setup, screen::Connection& conn, int64_t nowMs);
    // `rect` by value: callers pass the home region, which this rewrites.
    void MoveRegionLocked(std::unique_lock<std::mutex>& lock, RegionRect rect, bool wait);
    void PlaceBorder(const RegionRect& region);
    void SetBorderShown(bool show);
    void Sleep(int ms);
    bool Capturing() const { return state_.load() == kRecRecording; }
    // The state moves by compare-and-swap only (see state_).
    bool MoveState(int from, int to);
    void EndState(int to);

    mutable std::mutex setupMutex_;
    std::shared_ptr<const RecorderSetup> setup_; // guarded by setupMutex_
    const FinishHandler onFinished_;
    RecorderReports reports_;
    std::shared_ptr<IRegionBorder> border_;
    std::function<void(int)> sleep_;
    std::function<void(int64_t)> compressHook_;
    std::shared_ptr<CPreparedGrab> prepared_;

    // The take's state (RecorderStateNo). Every change is a compare-and-swap
    // along the allowed moves, so a move made late can never undo a newer
    // one: Paused <-> Recording by Resume and Pause (window thread; the
    // capture thread only moves Recording -> Paused after a single frame),
    // Recording or Paused -> Stopped, and any of the three -> Deleted.
    // Stopped and Deleted are never left. The events carry each change to
    // the capture thread.
    std::atomic<int> state_{kRecStopped};
    CAutoResetEvent recordEvent_, pauseEvent_;
    // Where the movie's time starts (steady milliseconds): when the take was
    // started at once or last resumed. Written before the record event.
    std::atomic<int64_t> takeOriginMs_{0};
    // The movie's frame rate once its stream is made (capture thread).
    std::atomic<int> movieRate_{0}, movieScale_{1};

    // The region lock: capture region, home region, zoom factors and flags.
    mutable std::mutex regionMutex_;
    RegionRect region_, home_;
    float zoomPrev_ = 1.0f, zoomCur_ = 1.0f;
    bool zoomTransition_ = false;
    bool regionSettled_ = true;

    // Set before the thread starts, read-only afterwards.
    RegionRect desk_;
    int outWidth_ = 0, outHeight_ = 0;
    std::filesystem::path tempPath_;
    std::string startError_;
    // Tells a later start that the temporary movie belongs to a live take
    // (window thread).
    CTakeLock takeLock_;

    std::atomic<bool> frameWritten_{false};
    std::atomic<bool> movieReady_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int64_t> framesGrabbed_{0}, framesDropped_{0}, frameIndex_{0};
    std::atomic<float> measuredRate_{0.0f};
    std::atomic<bool> borderShown_{false};

    // Border drag (window thread; the flag is read by the capture thread).
    std::atomic<bool> dragging_{false};
    RegionRect dragRegion_;
    int dragStartX_ = 0, dragStartY_ = 0, dragLeft_ = 0, dragTop_ = 0;
    std::unique_ptr<screen::Connection> dragConn_;

    std::thread capture_;

    // Live takes: the consumer's mappings, opened by Start and used by the
    // capture thread only afterwards.
    std::string liveControlName_;
    std::unique_ptr<CLiveOutput> live_;

    // The monitor thread: started with the take, ended by the capture thread
    // as it leaves its loop.
    std::thread monitor_;
    std::mutex monitorWaitMutex_;
    std::condition_variable monitorWake_;
    bool monitorStop_ = false; // guarded by monitorWaitMutex_
    std::atomic<int64_t> keysSounded_{0};
    // Under the region lock: the cursor as the monitor saw it and the
    // auto-pan reference point.
    int cursorX_ = -1, cursorY_ = -1;
    int panRefX_ = 0, panRefY_ = 0;
    // The input lock: what the monitor saw of the buttons since the capture
    // thread last took it.
    mutable std::mutex inputMutex_;
    std::vector<screen::InputEdge> clicks_; // guarded by inputMutex_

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
    // After a failed conversion or interleave: the wave file is left in
    // place and `errors` says where.
    void KeepSound(std::string& errors);
    // Stops and drops the wave-input recorder and its temporary file.
    void EndAudio();
    int SetupAudioLocked();
    void LoadClickSoundsLocked(const char* downText, const char* upText);
    void LoadKeySoundLocked(const char* text);
    std::filesystem::path AudioTempFile(const char* kind, const char* extension) const;
    RecorderAudio audio_;
};

} // namespace flickwell
