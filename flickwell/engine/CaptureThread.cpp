// The capture thread of a take: once per frame period it follows the region
// and its zooms, grabs the area, draws the overlays, scales the frame to the
// movie's size, and has it compressed (on a thread of its own, while it grabs
// the next) and written, until the take is stopped or deleted, or a failure
// ends it; whatever was recorded until then stays a playable movie.

#include "Recorder.h"

#include "AviOut.h"
#include "CompressPipe.h"
#include "Compressors.h"
#include "CursorImage.h"
#include "FrameScaler.h"
#include "GrabThread.h"
#include "LiveOutput.h"
#include "PreparedGrab.h"
#include "RateTest.h"
#include "ScreenFrame.h"
#include "ScreenGrabber.h"
#include "TakeFile.h"
#include "TakeOverlay.h"
#include "WindowList.h"
#include "XConnection.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace flickwell {

namespace {

constexpr int kFrameThickness = 5;

int64_t NowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// An inverted frame outside `r` (left, top, right, bottom); twice restores.
void InvertScreenFrame(const screen::Connection& conn, const screen::Rect& r)
{
    const int t = kFrameThickness;
    screen::DrawXorFrame(conn, screen::Rect{r.left - t, r.top - t, r.right + t, r.bottom + t}, t, 0xFFFFFF);
}

std::string CompressFailure(const video::Compressor& c)
{
    return "Unable to write AVI file frame: " + c.Error();
}

// How long the capture thread waits for a quick-capture grab before it
// gives the take up (the grab thread only stops answering when the display
// is gone).
constexpr int kQuickGrabWaitMs = 10000;

// Frames handed to the compressor and not yet written: room for a slow frame
// (a key frame, a busy picture, a write the disk held up) while the next
// ones are grabbed on time. Each holds a shared image, beside the one being
// grabbed into and the last one compressed.
constexpr int kPipeDepth = int(CPreparedGrab::kTakeImages) - 2;

// Whether two frames of one size hold the same pixels.
bool SameFrame(const dib::FrameView& a, const dib::FrameView& b)
{
    if (a.Empty() || b.Empty() || a.width != b.width || a.height != b.height || a.bits != b.bits)
        return false;
    const size_t bytes = size_t(a.width) * size_t(a.bits / 8);
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), bytes) != 0)
            return false;
    return true;
}

} // namespace

// What the capture thread remembers of zooming between passes.
struct CRecorder::ZoomPass {
    RegionRect last;       // the area grabbed last
    RegionRect from;       // the area when the running transition began
    int64_t startMs = 0;
    bool frameDrawn = false;
    screen::Rect frame;    // the inverted frame on the screen
    void EraseFrame(screen::Connection& conn)
    {
        if (frameDrawn)
            InvertScreenFrame(conn, frame);
        frameDrawn = false;
    }
};

RegionRect CRecorder::RegionStep(ZoomPass& z, const RecorderSetup& setup, screen::Connection& conn, int64_t nowMs)
{
    // The decisions are made under the region lock; the screen is drawn on
    // and the thread waits only after it is let go.
    enum { kSettled, kTransitionEnded, kTransitionBegins } step = kSettled;
    RegionRect area, target;
    {
        std::lock_guard lock(regionMutex_);
        if (zoomTransition_) {
            bool ended = false;
            area = ZoomTransitionArea(z.from, region_, nowMs - z.startMs, setup.autoZoomSpeed, ended);
            if (!ended)
                return area;
            zoomTransition_ = false;
            regionSettled_ = true;
            step = kTransitionEnded;
            area = region_;
        } else if (setup.autoZoom && !setup.timeLapse && !region_.SameSize(z.last)) {
            // Set now, so that no new zoom is taken while the transition
            // is being prepared.
            regionSettled_ = false;
            zoomTransition_ = true;
            step = kTransitionBegins;
            target = region_;
            area = z.last;
        } else {
            regionSettled_ = true;
            area = region_;
        }
    }
    switch (step) {
    case kSettled:
        break;
    case kTransitionEnded:
        z.EraseFrame(conn);
        if (!(setup.autoPan || setup.hideRect))
            SetBorderShown(true);
        break;
    case kTransitionBegins: {
        SetBorderShown(false);
        Sleep(100);
        const bool zoomOut = target.width > z.last.width;
        const RegionRect& r = zoomOut ? z.last : target;
        z.EraseFrame(conn);
        z.frame = screen::Rect{r.left + kFrameThickness, r.top + kFrameThickness, r.Right(), r.Bottom()};
        InvertScreenFrame(conn, z.frame);
        z.frameDrawn = true;
        z.from = z.last;
        z.startMs = SteadyNowMs();
        break;
    }
    }
    return area;
}

// One take on the capture thread: what the preparation made and what the
// frame path carries from one pass to the next. Every step that can end the
// take answers false, with the text in `errors_` and the reason in `reason_`.
class CRecorder::Take {
public:
    Take(CRecorder& rec, std::string& errors) : rec_(rec), errors_(errors) {}
    // Gives the grabber back for the next take, once nothing holds its images.
    ~Take();
    Take(const Take&) = delete;
    Take& operator=(const Take&) = delete;
    int Run();

private:
    using Layer = ITakeOverlay::Layer;

    // ---- preparation ----
    bool Prepare();
    bool BeginCompressor();
    bool OpenFile();
    bool BuildOverlays();
    bool StartQuickCapture();
    // Makes the memory the grabs go through ready before the first frame,
    // where the prepared grabber has not already.
    void WarmUp();

    // ---- the frame path, stage by stage ----
    // Paused: waits for the record event. Again: woken without recording
    // (the pass starts over).
    enum class Wake { End, Record, Again };
    Wake WaitWhilePaused();
    void FirstPass();
    // The area this pass captures, after the region's zoom and pan.
    RegionRect Area();
    bool Grab(const RegionRect& area);
    // Quick capture: the grab thread's picture, copied only where the
    // screen changed.
    bool QuickGrab(const RegionRect& area);
    void SampleInput(const RegionRect& area);
    void Overlay(Layer layer);
    // The automatic highlight follows the window under the cursor once the
    // cursor rests inside the area; Hide takes it away.
    void AutoHighlight(const RegionRect& area);
    void HideHighlight();
    void ReportHighlight(const HighlightReport& report);
    // To the movie's size.
    bool Convert(const RegionRect& area);
    // The frames compressed so far join the movie (or the rate test), and
    // room is made for the next one; with `drain` every frame handed over
    // is waited for. `costUs` is what taking this pass's frame cost this
    // thread.
    bool Write(int64_t costUs, bool drain);
    bool WriteFrame(int64_t index);
    // This frame goes to the compressor while the next is grabbed; in quick
    // capture a frame equal to the one before is only counted (its place in
    // the movie repeats the picture before).
    void Compress();
    // Live takes hand the frame to the consumer instead; false when the
    // consumer's size changed.
    bool Deliver();
    // Single-frame takes pause after each frame.
    bool PauseAfterOneFrame(int64_t costUs);
    // Waits for the next frame period; skipped periods leave gaps.
    void Pace();

    // ---- the end ----
    bool EndRateTest();
    int Finish();

    bool Fail(std::string text);
    std::string WriteFailure() const;
    bool WriteSamples(std::vector<video::Sample>& list);
    void Status(bool begins);
    // The frame of this pass: the grab, or its scaled copy.
    dib::FrameView Current() { return lastScaled_ ? dib::ViewOf(scaled_) : grabbed_; }

    CRecorder& rec_;
    std::string& errors_;
    int reason_ = kTakeOk;
    std::shared_ptr<const RecorderSetup> setup_;

    std::unique_ptr<screen::Connection> conn_;
    // The grabber and its connection, borrowed from the recorder's prepared
    // grab for the take.
    std::unique_ptr<CPreparedGrab::Kit> kit_;
    screen::Grabber* grabber_ = nullptr;
    // Quick capture's grab thread; null in other takes.
    std::unique_ptr<CGrabThread> quick_;
    // Frames since the last one compressed were repeats of it.
    bool repeatedTail_ = false;
    std::optional<screen::InputPoller> input_; // made when an overlay needs input

    // The movie's rate is fixed when its stream is made: with the rate test
    // that happens once the test has chosen it.
    CRateTest test_;
    int64_t testCostUs_ = 0; // the cost of the passes since the test last took a frame
    int rate_ = 0, scale_ = 1;
    int playRate_ = 0, playScale_ = 1; // the movie's own rate
    std::unique_ptr<video::Compressor> compressor_;
    video::CompressSettings cs_;
    int bits_ = 24; // frames are grabbed in the depth the compressor takes without repacking
    video::VideoStreamFormat format_;
    std::optional<CTakeFile> file_;
    // Sound runs beside the pictures until the take ends (RecorderAudio.cpp).
    struct AudioEnd {
        CRecorder* recorder;
        ~AudioEnd() { recorder->EndAudio(); }
    };
    std::optional<AudioEnd> audioEnd_;

    CFrameTiming timing_;
    CRateMeter meter_;
    bool slow_ = false; // slower than a frame a second the border blinks dark between frames
    int64_t statusInterval_ = 1, statusCount_ = 0;

    // The recorder's click sounds, for the cursor overlay.
    struct Sounds final : ITakeSounds {
        CRecorder* recorder = nullptr;
        void ClickDown() override { recorder->PlayClickDown(); }
        void ClickUp() override { recorder->PlayClickUp(); }
    } sounds_;
    std::vector<screen::InputEdge> clicks_;

    COverlayChain overlays_;
    std::shared_ptr<const RecorderSetup> overlaySetup_; // the settings the chain was built from
    OverlayFrame overlayFrame_;
    std::optional<screen::CursorImage> cursor_;
    screen::PointerState pointer_;
    screen::KeyboardState keys_{};

    ZoomPass zoom_;
    bool lastAutoPan_ = false;
    // The cursor where the last pass saw it, and what the highlight was
    // last told.
    std::optional<screen::PointerState> highlightCursor_;
    HighlightReport highlight_;
    bool begun_ = false;
    // A grab lies in the server's shared memory (shared_) where it can, in
    // frame_ otherwise; grabbed_ shows it either way.
    screen::SharedFrame shared_;
    dib::Dib frame_, scaled_;
    dib::FrameView grabbed_;
    CFrameScaler scaler_;
    bool lastScaled_ = false; // the frame of this pass is the scaled copy
    std::vector<video::Sample> samples_;
    int64_t index_ = 0;
    int64_t lastSkipped_ = 0;
    CLiveOutput* live_ = nullptr; // the recorder's, for a live take
    std::unique_ptr<CCompressPipe> pipe_; // last: it lends the compressor to its thread
};

CRecorder::Take::~Take()
{
    pipe_.reset();
    shared_ = {};
    if (quick_)
        kit_ = quick_->TakeKit();
    if (kit_)
        rec_.prepared_->GiveBack(std::move(kit_));
}

int CRecorder::RunTake(std::string& errors)
{
    Take take(*this, errors);
    return take.Run();
}

int CRecorder::Take::Run()
{
    if (!Prepare())
        return kTakeError;
    for (;;) {
        setup_ = rec_.Setup();
        if (!rec_.Capturing() && !rec_.ZoomTransition()) {
            const Wake wake = WaitWhilePaused();
            if (wake == Wake::End)
                break;
            if (wake == Wake::Again)
                continue;
        }
        FirstPass();
        if (setup_ != overlaySetup_ && !BuildOverlays())
            break;

        const int64_t costStart = NowUs();
        const RegionRect area = Area();
        if (!Grab(area))
            break;
        Overlay(Layer::Grabbed);
        AutoHighlight(area);
        if (!Convert(area))
            break;
        Overlay(Layer::Movie);
        if (live_) {
            if (!Deliver())
                break;
        } else {
            if (!Write(NowUs() - costStart, false))
                break;
            Compress();
        }

        if (setup_->recordOneFrame) {
            if (!PauseAfterOneFrame(NowUs() - costStart))
                break;
            continue;
        }
        Pace();
    }
    return Finish();
}

bool CRecorder::Take::Fail(std::string text)
{
    errors_ = std::move(text);
    reason_ = kTakeError;
    return false;
}

std::string CRecorder::Take::WriteFailure() const
{
    return file_->DiskFull() ? std::string(kDiskFullText) : "Unable to write AVI file frame: " + file_->Error();
}

bool CRecorder::Take::WriteSamples(std::vector<video::Sample>& list)
{
    bool ok = true;
    for (const auto& s : list)
        if (!(ok = file_->Write(s)))
            break;
    list.clear();
    return ok;
}

void CRecorder::Take::Status(bool begins)
{
    if (rec_.reports_.status)
        rec_.reports_.status(begins);
}

bool CRecorder::Take::Prepare()
{
    setup_ = rec_.Setup();
    conn_ = screen::Connection::Open(setup_->display.empty() ? nullptr : setup_->display.c_str());
    if (!conn_)
        return Fail("Unable to create display DC");
    const RegionRect& d = rec_.desk_;
    kit_ = rec_.prepared_->Borrow(setup_->display, d.ScreenRect());
    if (!kit_)
        return Fail("Unable to create display DC");
    grabber_ = kit_->grabber.get();

    rate_ = setup_->rate;
    scale_ = setup_->scale;
    if (setup_->autoConfig) {
        rate_ = CRateTest::kCeiling;
        scale_ = 1;
        test_.Begin();
    }
    if (rate_ <= 0 || scale_ <= 0)
        return Fail("The frame rate must be above 0.");
    playRate_ = rate_, playScale_ = scale_;
    if (!setup_->autoConfig && setup_->playRate > 0 && setup_->playScale > 0)
        playRate_ = setup_->playRate, playScale_ = setup_->playScale;
    rec_.movieRate_ = playRate_;
    rec_.movieScale_ = playScale_;

    live_ = rec_.live_.get();
    if (live_) {
        // No movie: frames are grabbed where the server writes them and
        // converted to the consumer's depth on delivery.
        bits_ = 32;
        if (!StartQuickCapture() || !BuildOverlays())
            return false;
        timing_.Init(rate_, scale_, rec_.takeOriginMs_.load());
        meter_.Init(rate_, scale_);
        slow_ = rate_ / scale_ == 0;
        statusInterval_ = std::max(1, (rate_ / scale_) / 2);
        zoom_.last = rec_.Region();
        lastAutoPan_ = setup_->autoPan;
        return true;
    }
    if (!BeginCompressor() || !StartQuickCapture())
        return false;
    if (!BuildOverlays())
        return false;
    file_.emplace(rec_.tempPath_);
    if (!test_.Running() && !OpenFile())
        return false;
    WarmUp();
    // The movie's time runs from Start (a take that waits paused: from
    // Resume), so time spent getting ready shows as periods passed.
    audioEnd_.emplace(AudioEnd{&rec_});
    if (!rec_.StartTakeAudio(errors_))
        return false;

    // Frames the thread could not take since the movie's time started (the
    // sound device was slow to open) are periods that passed.
    timing_.Init(rate_, scale_, rec_.takeOriginMs_.load());
    meter_.Init(rate_, scale_);
    slow_ = rate_ / scale_ == 0;
    statusInterval_ = std::max(1, (rate_ / scale_) / 2);

    zoom_.last = rec_.Region();
    lastAutoPan_ = setup_->autoPan;
    pipe_ = std::make_unique<CCompressPipe>(*compressor_, kPipeDepth);
    return true;
}

// Quick capture's grab thread starts with the take, in the frames' depth.
bool CRecorder::Take::StartQuickCapture()
{
    if (!setup_->quickCapture)
        return true;
    // The grab thread grabs through the take's prepared grabber.
    std::string error;
    quick_ = CGrabThread::Start(kit_, bits_, error);
    if (quick_)
        grabber_ = nullptr;
    return quick_ || Fail(std::move(error));
}

void CRecorder::Take::WarmUp()
{
    const RegionRect r = rec_.Region();
    const screen::Rect area = r.ScreenRect();
    if (quick_) {
        bool copied = false;
        quick_->SetSource(area);
        if (quick_->Grab(kQuickGrabWaitMs))
            quick_->CopyTo(frame_, copied);
    } else if (bits_ == 32) {
        grabber_->PrepareShared(area, CPreparedGrab::kTakeImages);
    }
}

bool CRecorder::Take::BeginCompressor()
{
    const uint32_t handler = setup_->handler == 0 ? video::kScreenCodec : setup_->handler;
    compressor_ = video::Compressor::Open(handler);
    if (!compressor_)
        return Fail(AviNoCompressorError(rec_.tempPath_));
    if (!setup_->codecState.empty())
        compressor_->SetState(setup_->codecState); // a block it does not know changes nothing
    cs_.quality = setup_->quality;
    cs_.keyFrameEvery = setup_->keyFrameEvery;
    cs_.dataRateBytesPerSec = setup_->dataRateBytesPerSec;
    bits_ = compressor_->PreferredBits();
    if (!compressor_->Begin(rec_.outWidth_, rec_.outHeight_, bits_, playRate_, playScale_, cs_))
        return Fail(kAviCompressionRefused);
    format_ = compressor_->Format();
    return true;
}

bool CRecorder::Take::OpenFile()
{
    if (file_->Open(format_, playRate_, playScale_))
        return true;
    reason_ = kTakeError;
    errors_ = file_->ErrorCode() ? AviOpenFileError(rec_.tempPath_, file_->ErrorCode())
                                 : AviStreamError(rec_.tempPath_, 0);
    return false;
}

// Built at the start and again whenever the settings change during the take
// (the Effects menu switches overlays on and off).
bool CRecorder::Take::BuildOverlays()
{
    std::string error;
    overlaySetup_ = setup_;
    if (!overlays_.Build(*setup_, error))
        return Fail(std::move(error));
    if ((overlays_.Needs(Layer::Grabbed) | overlays_.Needs(Layer::Movie)) & (kNeedButtons | kNeedKeys))
        if (!input_)
            input_.emplace(*conn_);
    return true;
}

CRecorder::Take::Wake CRecorder::Take::WaitWhilePaused()
{
    // What was taken is in the movie before the take waits.
    if (!Write(0, true))
        return Wake::End;
    const int s = rec_.state_.load();
    if (s == kRecStopped || s == kRecDeleted)
        return Wake::End;
    rec_.PauseAudio();
    zoom_.EraseFrame(*conn_);
    HideHighlight();
    if ((setup_->autoPan || setup_->hideRect) && !rec_.borderShown_) {
        rec_.PlaceBorder(rec_.Region());
        rec_.SetBorderShown(true);
    }
    rec_.SignalBorder(true);
    Status(false);
    rec_.recordEvent_.Wait();
    const int after = rec_.state_.load();
    if (after == kRecStopped || after == kRecDeleted)
        return Wake::End;
    if (after != kRecRecording)
        return Wake::Again;
    setup_ = rec_.Setup();
    if (setup_->videoMinimize)
        rec_.Sleep(500); // the main window gets out of the picture first
    if (setup_->autoPan || setup_->hideRect)
        rec_.SetBorderShown(false);
    rec_.SignalBorder(slow_);
    // The movie goes on from the moment Resume was given.
    timing_.Restart(rec_.takeOriginMs_.load());
    rec_.ResumeAudio();
    return Wake::Record;
}

void CRecorder::Take::FirstPass()
{
    if (begun_)
        return;
    begun_ = true;
    Status(true);
    if (setup_->autoPan || setup_->hideRect)
        rec_.SetBorderShown(false);
}

RegionRect CRecorder::Take::Area()
{
    const RegionRect area = rec_.RegionStep(zoom_, *setup_, *conn_, SteadyNowMs());
    zoom_.last = area;
    // Panning with the cursor comes with the cursor effects; the border
    // rules of switching it on and off hold already.
    if (setup_->autoPan != lastAutoPan_ && !rec_.ZoomTransition() && !rec_.dragging_) {
        lastAutoPan_ = setup_->autoPan;
        if (setup_->autoPan && rec_.borderShown_) {
            rec_.SetBorderShown(false);
            rec_.Sleep(500);
        } else if (!setup_->autoPan && !rec_.borderShown_ && !setup_->hideRect) {
            rec_.PlaceBorder(rec_.Region());
            rec_.SetBorderShown(true);
        }
    }
    return area;
}

bool CRecorder::Take::Grab(const RegionRect& area)
{
    if (quick_)
        return QuickGrab(area);
    const screen::Rect grabRect = area.ScreenRect();
    // The grab stays where the server wrote it, drawn on and compressed
    // there: no copy of the whole screen a frame.
    shared_ = {};
    if (bits_ == 32 && grabber_->GrabShared(grabRect, shared_)) {
        grabbed_ = shared_.view;
    } else {
        if (!grabber_->Grab(grabRect, frame_, bits_))
            return Fail(kit_->conn->Broken() ? "The connection to the display was lost." : "Unable to grab the screen.");
        grabbed_ = dib::ViewOf(frame_);
    }
    lastScaled_ = false;
    SampleInput(area);
    return true;
}

bool CRecorder::Take::QuickGrab(const RegionRect& area)
{
    shared_ = {};
    quick_->SetSource(area.ScreenRect());
    bool copied = false;
    if (!quick_->Grab(kQuickGrabWaitMs) || !quick_->CopyTo(frame_, copied))
        return Fail(conn_->Broken() ? "The connection to the display was lost." : "Unable to grab the screen.");
    grabbed_ = dib::ViewOf(frame_);
    lastScaled_ = false;
    SampleInput(area);
    return true;
}

// What the overlays read of the moment of the grab, and only what they need.
void CRecorder::Take::SampleInput(const RegionRect& area)
{
    OverlayFrame& f = overlayFrame_;
    f.area = area;
    f.index = index_;
    f.movieMs = index_ * 1000 * playScale_ / playRate_;
    f.wallTime = std::chrono::system_clock::now();
    const unsigned needs = overlays_.Needs(Layer::Grabbed) | overlays_.Needs(Layer::Movie);
    cursor_.reset();
    // While the user drags the border the pointer is the border's.
    if ((needs & kNeedCursor) && !rec_.dragging_)
        cursor_ = screen::GetCursorImage(*conn_);
    f.cursor = cursor_ ? &*cursor_ : nullptr;
    std::optional<screen::PointerState> pointer;
    if ((needs & kNeedButtons) && (pointer = input_->Pointer()))
        pointer_ = *pointer;
    f.pointer = pointer ? &pointer_ : nullptr;
    f.keys = (needs & kNeedKeys) && input_->Keyboard(keys_) ? &keys_ : nullptr;
    clicks_.clear();
    if (needs & kNeedButtons)
        rec_.TakeClicks(clicks_);
    f.clicks = &clicks_;
    const float measured = rec_.measuredRate_.load();
    f.captureRate = measured > 0 ? double(measured) : double(rate_) / double(scale_);
    sounds_.recorder = &rec_;
    f.sounds = &sounds_;
}

void CRecorder::Take::Overlay(Layer layer)
{
    overlays_.Draw(layer, Current(), overlayFrame_);
}

void CRecorder::Take::AutoHighlight(const RegionRect& area)
{
    if (!setup_->autoHighlight) {
        // Switching it off took the frame away already.
        highlightCursor_.reset();
        highlight_ = {};
        return;
    }
    if (!input_)
        input_.emplace(*conn_);
    const std::optional<screen::PointerState> now = input_->Pointer();
    if (!now)
        return;
    const bool inside = area.ScreenRect().Contains(now->x, now->y);
    const bool still = highlightCursor_ && highlightCursor_->x == now->x && highlightCursor_->y == now->y;
    highlightCursor_ = now;
    if (!inside) {
        HideHighlight();
        return;
    }
    if (!still)
        return;
    const screen::WindowId window = screen::WindowAt(*conn_, now->x, now->y, true);
    const std::optional<screen::Rect> rect = window ? screen::WindowRect(*conn_, window) : std::nullopt;
    if (!rect)
        return;
    ReportHighlight(
        {true, RegionRect{rect->left, rect->top, rect->Width(), rect->Height()}, screen::TopLevelOf(*conn_, window)});
}

void CRecorder::Take::HideHighlight()
{
    if (highlight_.show)
        ReportHighlight({});
}

void CRecorder::Take::ReportHighlight(const HighlightReport& report)
{
    // The window shows the frame once; the same window again is no news.
    if (report == highlight_)
        return;
    highlight_ = report;
    if (rec_.reports_.highlight)
        rec_.reports_.highlight(report);
}

bool CRecorder::Take::Convert(const RegionRect& area)
{
    if (area.width == rec_.outWidth_ && area.height == rec_.outHeight_)
        return true;
    const bool smooth = setup_->zoomInterpolate && (!rec_.ZoomTransition() || setup_->zoomTransInterpolate);
    if (!scaler_.Scale(grabbed_, scaled_, rec_.outWidth_, rec_.outHeight_, smooth))
        return Fail("Resample failed");
    lastScaled_ = true;
    return true;
}

bool CRecorder::Take::Deliver()
{
    if (live_->Deliver(Current()) == CLiveOutput::Result::FormatChanged) {
        reason_ = kTakeLiveFormat;
        return false;
    }
    ++index_;
    rec_.frameIndex_ = index_;
    ++rec_.framesGrabbed_;
    return true;
}

bool CRecorder::Take::Write(int64_t costUs, bool drain)
{
    testCostUs_ += costUs;
    if (!pipe_)
        return true;
    for (;;) {
        // The rate test ends with every frame it took in hand: the
        // compressor then starts over at the rate it chose.
        const bool wait = drain || pipe_->Full() || test_.Due(SteadyNowMs());
        int64_t done = 0;
        const CCompressPipe::Ready ready = pipe_->Collect(wait, done, samples_);
        if (ready == CCompressPipe::Ready::None)
            break;
        if (ready == CCompressPipe::Ready::Failed)
            return Fail(CompressFailure(*compressor_));
        if (!WriteFrame(done))
            return false;
    }
    if (!pipe_->Pending() && test_.Due(SteadyNowMs()) && !EndRateTest())
        return false;
    return true;
}

bool CRecorder::Take::WriteFrame(int64_t index)
{
    if (rec_.compressHook_)
        rec_.compressHook_(index);
    if (test_.Running()) {
        test_.Add(samples_, SteadyNowMs(), std::exchange(testCostUs_, 0));
    } else if (!WriteSamples(samples_)) {
        return Fail(WriteFailure());
    }
    rec_.frameWritten_ = true;
    file_->Tick(SteadyNowMs());
    // The room kept for the index is all that is left: the take ends as
    // Stop ends it.
    if (file_->DiskFull())
        return Fail(kDiskFullText);
    return true;
}

void CRecorder::Take::Compress()
{
    // Overlays (the cursor, the time) change frames the screen did not; and
    // a change the display reported may not show yet, or may repeat a
    // report already taken: the pixels decide.
    if (quick_ && !test_.Running() && SameFrame(Current(), pipe_->LastFrame())) {
        repeatedTail_ = true;
        ++index_;
        rec_.frameIndex_ = index_;
        ++rec_.framesGrabbed_;
        return;
    }
    repeatedTail_ = false;
    if (lastScaled_)
        pipe_->Submit(scaled_, index_);
    else if (shared_.keep)
        pipe_->Submit(shared_, index_);
    else
        pipe_->Submit(frame_, index_);
    ++index_;
    rec_.frameIndex_ = index_;
    ++rec_.framesGrabbed_;
}

bool CRecorder::Take::PauseAfterOneFrame(int64_t costUs)
{
    if (!Write(costUs, true))
        return false;
    rec_.SignalBorder(slow_);
    Status(false);
    // Only a take still recording pauses: a Stop or Delete given while this
    // frame was taken stands.
    if (rec_.MoveState(kRecRecording, kRecPaused)) {
        rec_.pauseEvent_.Set();
        if (rec_.reports_.enginePaused)
            rec_.reports_.enginePaused();
    }
    return true;
}

void CRecorder::Take::Pace()
{
    const CFrameTiming::Step step = timing_.Next(SteadyNowMs());
    lastSkipped_ = step.skipped;
    if (step.skipped > 0) {
        index_ += step.skipped;
        rec_.frameIndex_ = index_;
        rec_.framesDropped_ += step.skipped;
    }
    // Pause, stop and delete cut the wait short.
    if (step.waitMs > 0)
        rec_.pauseEvent_.WaitFor(step.waitMs);

    if (++statusCount_ >= statusInterval_) {
        statusCount_ = 0;
        rec_.SignalBorder(slow_);
        Status(false);
    }
    if (meter_.Update(index_, rec_.framesGrabbed_.load()))
        rec_.measuredRate_ = meter_.Rate();
}

// Ends the rate test: the movie is made at the rate chosen, and the test's
// frames move to the same moments at that rate.
bool CRecorder::Take::EndRateTest()
{
    const int chosen = test_.Rate(setup_->quickCapture);
    std::vector<video::Sample> pending = test_.End();
    if (chosen != rate_) {
        if (!compressor_->End(pending) || !compressor_->Begin(rec_.outWidth_, rec_.outHeight_, bits_, chosen, 1, cs_))
            return Fail(kAviCompressionRefused);
        int64_t last = -1;
        for (auto& s : pending) {
            s.index = std::max(last + 1, s.index * chosen / rate_);
            last = s.index;
        }
        rate_ = playRate_ = chosen;
        scale_ = playScale_ = 1;
        rec_.movieRate_ = rate_;
        rec_.movieScale_ = 1;
        index_ = last + 1;
        lastSkipped_ = 0; // periods of the old timeline
        timing_.Init(rate_, 1, SteadyNowMs());
        meter_.Init(rate_, 1);
        slow_ = false;
        statusInterval_ = std::max(1, rate_ / 2);
    }
    RateTestResult result;
    result.rate = rate_;
    result.scale = 1;
    if (rate_ == 1)
        result.warning = "The automatic frame rate test measured only one frame a second on this display.\n"
                         "Choose a smaller capture area or a faster video compressor.";
    if (rec_.reports_.rateTested)
        rec_.reports_.rateTested(result);
    if (!OpenFile())
        return false;
    if (!WriteSamples(pending))
        return Fail(WriteFailure());
    return true;
}

int CRecorder::Take::Finish()
{
    // The automatic highlight belongs to the take.
    HideHighlight();
    if (live_) {
        // The consumer keeps no frame of a take that has ended; a live take
        // leaves nothing to save.
        live_->ClearReady();
        rec_.EndState(kRecStopped);
        zoom_.EraseFrame(*conn_);
        rec_.SetBorderShown(false);
        rec_.frameWritten_ = false;
        return reason_;
    }
    if (reason_ == kTakeOk)
        Write(0, true);
    // After a failure the frames still in the pipe are let go: the
    // compressor is the capture thread's again.
    for (int64_t ignored = 0; pipe_->Collect(true, ignored, samples_) != CCompressPipe::Ready::None;)
        samples_.clear();
    // A take that ended by itself ends as Stop ends it (a Delete given
    // meanwhile still wins).
    rec_.EndState(kRecStopped);
    rec_.StopAudio();
    zoom_.EraseFrame(*conn_);
    rec_.SetBorderShown(false);

    if (rec_.state_.load() == kRecDeleted) {
        rec_.frameWritten_ = false;
        test_.End();
        file_->Close();
        return kTakeOk;
    }

    if (test_.Running() && !(rec_.frameWritten_ && EndRateTest()))
        test_.End();
    if (file_->IsOpen() && reason_ == kTakeOk) {
        // The movie ends on the last picture even when the final periods
        // were skipped.
        const dib::FrameView last = pipe_->LastFrame();
        if ((lastSkipped_ > 0 || repeatedTail_) && rec_.frameWritten_ && !last.Empty()) {
            if (!compressor_->Compress(last, index_ - 1, false, samples_))
                Fail(CompressFailure(*compressor_));
            else if (!WriteSamples(samples_))
                Fail(WriteFailure());
        }
    }
    if (file_->IsOpen() && reason_ == kTakeOk) {
        if (!compressor_->End(samples_))
            Fail(CompressFailure(*compressor_));
        else if (!WriteSamples(samples_))
            Fail(WriteFailure());
    }
    if (!file_->Close()) {
        Fail((errors_.empty() ? "" : errors_ + "\n") + "Unable to close the AVI file: " + file_->Error());
        return reason_;
    }
    rec_.movieReady_ = rec_.frameWritten_.load() && file_->FramesWritten() > 0;
    if (rec_.movieReady_)
        rec_.FinishAudio(errors_);
    return reason_;
}

} // namespace flickwell
