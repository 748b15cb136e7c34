/*
 * Carries a take from its settings to a saved movie file. Start checks the setup and the area,
 * claims a temporary file and launches a monitor and a capture thread. From then on control calls
 * change one atomic state by compare-and-exchange and set events to wake a waiting thread. The
 * capture thread runs the take, ends the monitor and reports through the finish handler. The
 * temporary file belongs to the recorder until it is saved or kept; otherwise the destructor
 * removes it.
 */
#include "Recorder.h"

#include "AviOut.h"
#include "LiveOutput.h"
#include "PreparedGrab.h"
#include "RecorderSettings.h"
#include "ShellFiles.h"
#include "TakeRecovery.h"

#include "VirtualScreen.h"
#include "XConnection.h"

#include <algorithm>
#include <system_error>

namespace flickwell {

RecorderSetup RecorderSetup::FromSettings(const CRecorderSettings& s, const registry::Key* key)
{
    RecorderSetup r;
    // Frames are captured at 24 bits.
    AviCompression c = AviCompressionFor(s, 24, key);
    r.handler = c.handler;
    r.rate = s.AviFR.rate;
    r.scale = s.AviFR.scale;
    r.quality = c.quality;
    r.keyFrameEvery = c.keyFrameEvery;
    r.dataRateBytesPerSec = c.dataRateBytesPerSec;
    // Moved out last, since `c` isn't used after this.
    r.codecState = std::move(c.state);
    r.drawCursor = s.VideoCaptureMouse != 0;
    r.roundFrameSize = s.RoundFrameSize != 0;
    r.pauseOnStart = s.VideoPauseOnStart != 0;
    r.tempDir = s.VideoTempDir;
    r.autoConfig = s.AviAutoConfig != 0;
    r.quickCapture = s.QuickCapture != 0;
    r.timeLapse = s.AviTimeLapse != 0;
    // Outside time lapse the play rate keeps its default.
    if (r.timeLapse) {
        r.playRate = s.AviPB.rate;
        r.playScale = s.AviPB.scale;
    }
    r.autoPan = s.AutoPan != 0;
    r.hideRect = s.VideoHideRect != 0;
    r.solidRect = s.VideoSolidRect != 0;
    r.autoZoom = s.AutoZoom != 0;
    r.autoZoomSpeed = s.AutoZoomSpeed;
    r.zoomCenter = s.ZoomCenter != 0;
    r.zoomInitialLevel = s.ZoomInitialLevel;
    r.zoomInterpolate = s.ZoomInterpolate != 0;
    r.zoomTransInterpolate = s.ZoomTransInterpolate != 0;
    r.recordOneFrame = s.RecordOneFrame != 0;
    r.videoMinimize = s.VideoMinimize != 0;
    r.autoPanSpeed = s.AutoPanSpeed;
    r.autoHighlight = s.AutoHighlightObject != 0;

    r.highlightCursor = s.HighlightCursor != 0;
    r.highlightShape = s.HighlightShape;
    r.highlightTranslucent = s.HighlightTranslucent;
    r.highlightSize = s.HighlightSize;
    r.highlightColor = uint32_t(s.HighlightColor);
    r.highlightClicks = s.HighlightClicks != 0;
    r.leftClickSize = s.HighlightLClickSize;
    r.rightClickSize = s.HighlightRClickSize;
    r.leftClickShape = s.HighlightLBShape;
    r.rightClickShape = s.HighlightRBShape;
    r.leftClickColor = uint32_t(s.HighlightLBColor);
    r.rightClickColor = uint32_t(s.HighlightRBColor);
    if (s.CustomCursor)
        r.customCursor = s.CustomCursorShared();
    r.clickAudio = s.RecordClickAudio != 0;
    r.keyAudio = s.RecordKeyAudio != 0;

    // An empty caption text turns the caption off even when the preference is on.
    r.showCaption = s.Preference(kPrefCaption) && !s.Caption.String.empty();
    r.showTimeDate = s.Preference(kPrefTimeDate);
    r.caption = s.Caption;
    r.timeDate = s.TimeDate;
    r.autoTimeDate = s.AutoTimeDate != 0;
    r.timeDateDuration = s.TimeDateDuration;
    r.watermark = s.Watermark;

    r.live = s.Output == 1;
    // Must follow the assignments above, because it overrides them: the live rate replaces the
    // movie's, and the separate play rate and the automatic rate test are switched off.
    if (r.live) {
        r.rate = s.LiveFR.rate;
        r.scale = s.LiveFR.scale;
        r.playRate = 0;
        r.autoConfig = false;
    }
    return r;
}

CRecorder::CRecorder(RecorderSetup setup, FinishHandler onFinished)
    : setup_(std::make_shared<const RecorderSetup>(std::move(setup))), onFinished_(std::move(onFinished))
{
}

CRecorder::~CRecorder()
{
    // The capture thread has to end first, as it uses the members cleaned up below; destroying a
    // joinable std::thread would also terminate the program.
    if (capture_.joinable()) {
        Delete();
        capture_.join();
    }
    // CaptureMain normally did this already; a second call finds nothing left to join.
    StopMonitor();
    EndAudio();
    // A path still set means that neither SaveAs nor KeepTempFile took the file over. The error
    // code keeps a failed removal from throwing out of the destructor.
    if (!tempPath_.empty()) {
        std::error_code ec;
        std::filesystem::remove(tempPath_, ec);
    }
}

int CRecorder::RoundSide(int v)
{
    // Brings a side to a multiple of four: 7 becomes 8, while 5 and 6 become 4. Sides of 1 and 2
    // become 0.
    switch (v % 4) {
    case 3: return v + 1;
    case 1: return v - 1;
    case 2: return v - 2;
    default: return v;
    }
}

bool CRecorder::Start(int left, int top, int right, int bottom)
{
    // The movie's time runs from the moment the take was asked for.
    const int64_t asked = SteadyNowMs();
    startError_.clear();
    // A thread stays joinable after its function returns, so a finished take also blocks a new one
    // until SaveAs has joined it.
    if (capture_.joinable()) {
        startError_ = "A take is already running.";
        return false;
    }
    const auto setup = Setup();
    if (setup->rate <= 0 || setup->scale <= 0) {
        startError_ = "The frame rate must be above 0.";
        return false;
    }
    RegionRect desk;
    {
        const auto conn = screen::Connection::Open(setup->display.empty() ? nullptr : setup->display.c_str());
        if (!conn) {
            startError_ = "Unable to create display DC";
            return false;
        }
        const screen::Rect b = screen::GetVirtualScreen(*conn).Bounds();
        desk = RegionRect{b.left, b.top, b.Width(), b.Height()};
    }
    if (!PrepareArea(left, top, right, bottom, desk))
        return false;

    std::string temp;
    const std::string dir = TakeFolder(setup->tempDir).string();
    if (!UniqueTempFile(dir, kTakeFilePrefix, ".avi", temp)) {
        startError_ = "Unable to create a temporary file in " + dir;
        return false;
    }
    tempPath_ = temp;
    takeLock_.Acquire(tempPath_);
    if (!prepared_)
        prepared_ = std::make_shared<CPreparedGrab>();
    // Without the pause-on-start wait the thread takes frames at once; what
    // it takes to get ready counts as periods that passed.
    takeOriginMs_ = asked;
    // Set before either thread exists, so both find the starting state in place.
    state_ = setup->pauseOnStart ? kRecPaused : kRecRecording;
    monitor_ = std::thread([this] { MonitorMain(); });
    capture_ = std::thread([this] { CaptureMain(); });
    return true;
}

bool CRecorder::MoveState(int from, int to)
{
    // Fails when the state is no longer `from`, so a Stop or Delete that came first is not
    // overwritten.
    return state_.compare_exchange_strong(from, to);
}

void CRecorder::Resume()
{
    // Read before the state changes, so the take's time starts at the call; it is stored only if
    // the take really was paused.
    const int64_t now = SteadyNowMs();
    if (!MoveState(kRecPaused, kRecRecording))
        return;
    takeOriginMs_ = now;
    pauseEvent_.Reset();
    recordEvent_.Set();
}

void CRecorder::Pause()
{
    if (MoveState(kRecRecording, kRecPaused))
        pauseEvent_.Set();
}

void CRecorder::Stop()
{
    EndState(kRecStopped);
}

void CRecorder::Delete()
{
    EndState(kRecDeleted);
}

void CRecorder::EndState(int to)
{
    // Stop ends a running or paused take; Delete also overrides a Stop whose
    // take has not finished yet. Nothing leaves Deleted.
    int s = state_.load();
    // A failed exchange reloads `s`, so each turn judges the current state again, and the loop
    // ends once the change isn't allowed any more.
    while (s == kRecRecording || s == kRecPaused || (to == kRecDeleted && s == kRecStopped))
        if (state_.compare_exchange_weak(s, to))
            break;
    // Both events are set even if the state stayed as it was, so a wait on either one ends.
    recordEvent_.Set();
    pauseEvent_.Set();
}

void CRecorder::KeepTempFile()
{
    // With the path cleared, the destructor leaves the file on disk, and a later SaveAs reports it
    // missing.
    tempPath_.clear();
    takeLock_.Release();
}

bool CRecorder::SaveAs(const std::filesystem::path& target, std::string& error)
{
    if (capture_.joinable()) {
        if (!finished_) {
            error = "The take is still running.";
            return false;
        }
        // `finished_` is set just before the finish handler runs, so this may still wait for the
        // handler. The handler itself must not call SaveAs: the thread would be joining itself.
        capture_.join();
    }
    std::error_code ec;
    if (tempPath_.empty() || !std::filesystem::is_regular_file(tempPath_, ec)) {
        error = "Unable to save file. Temporary capture file does not exist!";
        return false;
    }
    // Both names may reach the same file through different spellings.
    if (std::filesystem::exists(target, ec) && std::filesystem::equivalent(target, tempPath_, ec)) {
        error = "Unable to Save as temporary file";
        return false;
    }
    // On failure the path and the lock are kept, so the caller can try another target.
    if (!MoveTakeFile(tempPath_, target, error))
        return false;
    tempPath_.clear();
    takeLock_.Release();
    return true;
}

void CRecorder::CaptureMain()
{
    std::string errors;
    int reason = kTakeOk;
    // An exception leaving a thread's function would terminate the program; here it becomes an
    // error result.
    try {
        reason = RunTake(errors);
    } catch (const std::exception& e) {
        errors = std::string("The take failed: ") + e.what();
        reason = kTakeError;
    }
    // The monitor is joined before the take counts as finished, so none of its passes overlaps the
    // handler.
    StopMonitor();
    finished_ = true;
    if (onFinished_)
        onFinished_(reason, errors);
}

} // namespace flickwell
