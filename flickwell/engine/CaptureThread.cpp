// The capture thread of a take: follows the region and its zooms, grabs,
// draws the cursor, scales to the movie's size, and has each frame
// compressed (on a thread of its own, while it grabs the next) and written,
// one frame per frame period until the take is stopped or deleted, or a
// failure ends it; whatever was recorded until then stays a playable movie.

#include "Recorder.h"

#include "AviOut.h"
#include "Compressors.h"
#include "CursorImage.h"
#include "ImagingKit.h"
#include "ScreenFrame.h"
#include "ScreenGrabber.h"
#include "TakeFile.h"
#include "XConnection.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace flickwell {

namespace {

constexpr int kFrameThickness = 5;

// The fastest rate the automatic rate test chooses.
constexpr int kRateTestCeiling = 15;
constexpr int64_t kRateTestMs = 1000;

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

// The automatic rate test, run on the first second of the take itself: its
// frames are compressed at the fastest rate the test may choose and kept
// until the rate is known, then join the movie at that rate. The test
// measures the time each frame costs (grab, cursor, scaling, compression),
// not the waits between frames.
class CRateTest {
public:
    void Begin() { running_ = true; }
    bool Running() const { return running_; }
    void Add(std::vector<video::Sample>& samples, int64_t nowMs, int64_t costUs)
    {
        if (frames_ == 0)
            firstMs_ = nowMs;
        ++frames_;
        costUs_ += std::max<int64_t>(costUs, 1);
        for (auto& s : samples)
            pending_.push_back(std::move(s));
        samples.clear();
    }
    bool Due(int64_t nowMs) const { return running_ && frames_ > 0 && nowMs - firstMs_ >= kRateTestMs; }
    // Frames a second the take can keep: frames × 0.95 over the seconds they
    // cost, at least 1; quick capture grabs only what changed, three times as
    // fast; no more than the ceiling.
    int Rate(bool quickCapture) const
    {
        if (frames_ == 0)
            return kRateTestCeiling;
        int64_t rate = std::max<int64_t>(1, frames_ * 950000 / costUs_);
        if (quickCapture)
            rate *= 3;
        return int(std::min<int64_t>(rate, kRateTestCeiling));
    }
    std::vector<video::Sample> End()
    {
        running_ = false;
        return std::move(pending_);
    }

private:
    bool running_ = false;
    int64_t frames_ = 0, costUs_ = 0, firstMs_ = 0;
    std::vector<video::Sample> pending_;
};

// Compresses one frame on a thread of its own while the capture thread grabs
// the next. The capture thread hands a frame over (Submit) and later takes
// the compressed samples back (Collect); one frame at a time. The compressor
// belongs to the pipe's thread from Submit until Collect, to the capture
// thread otherwise.
class CCompressPipe {
public:
    explicit CCompressPipe(video::Compressor& compressor)
        : compressor_(compressor), thread_([this] { Run(); })
    {
    }
    ~CCompressPipe()
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        cond_.notify_all();
        thread_.join();
    }
    CCompressPipe(const CCompressPipe&) = delete;
    CCompressPipe& operator=(const CCompressPipe&) = delete;

    bool Pending() const { return pending_; }
    // Hands `frame` over as frame `index`; `frame` gets the buffer of the
    // frame before in exchange, to grab into. Nothing may be pending.
    void Submit(dib::Dib& frame, int64_t index)
    {
        {
            std::lock_guard lock(mutex_);
            std::swap(job_, frame);
            index_ = index;
            ready_ = true;
            done_ = false;
        }
        pending_ = true;
        cond_.notify_all();
    }
    // Waits for the frame handed over: its index and its samples, appended
    // to `out`. False, with the compressor's error, when it failed.
    bool Collect(int64_t& index, std::vector<video::Sample>& out)
    {
        std::unique_lock lock(mutex_);
        cond_.wait(lock, [this] { return done_; });
        pending_ = false;
        index = index_;
        for (auto& s : samples_)
            out.push_back(std::move(s));
        samples_.clear();
        return ok_;
    }
    // The frame compressed last; nothing may be pending.
    const dib::Dib& LastFrame() const { return job_; }

private:
    void Run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            cond_.wait(lock, [this] { return ready_ || quit_; });
            if (quit_)
                return;
            ready_ = false;
            lock.unlock();
            std::vector<video::Sample> samples;
            const bool ok = compressor_.Compress(job_, index_, false, samples);
            lock.lock();
            samples_ = std::move(samples);
            ok_ = ok;
            done_ = true;
            cond_.notify_all();
        }
    }

    video::Compressor& compressor_;
    bool pending_ = false; // capture thread only
    // Guarded by mutex_; job_ and index_ belong to the pipe's thread from
    // Submit until done_ is set.
    std::mutex mutex_;
    std::condition_variable cond_;
    dib::Dib job_;
    int64_t index_ = 0;
    std::vector<video::Sample> samples_;
    bool ready_ = false, done_ = false, ok_ = true, quit_ = false;
    std::thread thread_;
};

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

int CRecorder::RunTake(std::string& errors)
{
    auto fail = [&errors](std::string text) {
        errors = std::move(text);
        return kTakeError;
    };

    auto setup = Setup();
    const auto conn = screen::Connection::Open(setup->display.empty() ? nullptr : setup->display.c_str());
    if (!conn)
        return fail("Unable to create display DC");
    screen::Grabber grabber(*conn);

    // The movie's rate is fixed when its stream is made: with the rate test
    // that happens once the test has chosen it.
    CRateTest test;
    int rate = setup->rate, scale = setup->scale;
    if (setup->autoConfig) {
        rate = kRateTestCeiling;
        scale = 1;
        test.Begin();
    }
    if (rate <= 0 || scale <= 0)
        return fail("The frame rate must be above 0.");
    movieRate_ = rate;
    movieScale_ = scale;

    const uint32_t handler = setup->handler == 0 ? video::kScreenCodec : setup->handler;
    const auto compressor = video::Compressor::Open(handler);
    if (!compressor)
        return fail(AviNoCompressorError(tempPath_));
    if (!setup->codecState.empty())
        compressor->SetState(setup->codecState); // a block it does not know changes nothing
    video::CompressSettings cs;
    cs.quality = setup->quality;
    cs.keyFrameEvery = setup->keyFrameEvery;
    cs.dataRateBytesPerSec = setup->dataRateBytesPerSec;
    // Frames are grabbed in the depth the compressor takes without repacking.
    const int bits = compressor->PreferredBits();
    if (!compressor->Begin(outWidth_, outHeight_, bits, rate, scale, cs))
        return fail(kAviCompressionRefused);
    const video::VideoStreamFormat format = compressor->Format();

    CTakeFile file(tempPath_);
    auto openFile = [&] {
        if (file.Open(format, rate, scale))
            return true;
        errors = file.ErrorCode() ? AviOpenFileError(tempPath_, file.ErrorCode()) : AviStreamError(tempPath_, 0);
        return false;
    };
    if (!test.Running() && !openFile())
        return kTakeError;
    // Sound runs beside the pictures until the take ends (RecorderAudio.cpp).
    struct AudioEnd {
        CRecorder* recorder;
        ~AudioEnd() { recorder->EndAudio(); }
    } audioEnd{this};
    if (!StartTakeAudio(errors))
        return kTakeError;

    // The movie's time starts when Record was pressed: frames the thread
    // could not take before its first grab are periods that passed.
    CFrameTiming timing;
    timing.Init(rate, scale, takeOriginMs_.load());
    CRateMeter meter;
    meter.Init(rate, scale);
    // Slower than a frame a second the border blinks dark between frames.
    bool slow = rate / scale == 0;
    int64_t statusInterval = std::max(1, (rate / scale) / 2);
    int64_t statusCount = 0;

    ZoomPass zoom;
    zoom.last = Region();
    bool lastAutoPan = setup->autoPan;
    bool begun = false;
    dib::Dib frame, scaled;
    std::vector<video::Sample> samples;
    int64_t index = 0;
    int64_t lastSkipped = 0;
    bool lastScaled = false; // the frame of this pass is the scaled copy
    int reason = kTakeOk;
    // A failure ends the loop with its text; the movie keeps what was written.
    auto failed = [&](std::string text) {
        errors = std::move(text);
        reason = kTakeError;
    };
    auto writeFailure = [&] {
        return file.DiskFull() ? std::string(kDiskFullText) : "Unable to write AVI file frame: " + file.Error();
    };
    auto writeSamples = [&](std::vector<video::Sample>& list) {
        bool ok = true;
        for (const auto& s : list)
            if (!(ok = file.Write(s)))
                break;
        list.clear();
        return ok;
    };
    // Ends the rate test: the movie is made at the rate chosen, and the
    // test's frames move to the same moments at that rate.
    auto endRateTest = [&] {
        const int chosen = test.Rate(setup->quickCapture);
        std::vector<video::Sample> pending = test.End();
        if (chosen != rate) {
            if (!compressor->End(pending) || !compressor->Begin(outWidth_, outHeight_, bits, chosen, 1, cs)) {
                failed(kAviCompressionRefused);
                return false;
            }
            int64_t last = -1;
            for (auto& s : pending) {
                s.index = std::max(last + 1, s.index * chosen / rate);
                last = s.index;
            }
            rate = chosen;
            movieRate_ = rate;
            index = last + 1;
            lastSkipped = 0; // periods of the old timeline
            timing.Init(rate, 1, SteadyNowMs());
            meter.Init(rate, 1);
            slow = false;
            statusInterval = std::max(1, rate / 2);
        }
        RateTestResult result;
        result.rate = rate;
        result.scale = 1;
        if (rate == 1)
            result.warning = "The automatic frame rate test measured only one frame a second on this display.\n"
                             "Choose a smaller capture area or a faster video compressor.";
        if (reports_.rateTested)
            reports_.rateTested(result);
        if (!openFile()) {
            reason = kTakeError;
            return false;
        }
        if (!writeSamples(pending)) {
            failed(writeFailure());
            return false;
        }
        return true;
    };
    auto status = [this](bool begins) {
        if (reports_.status)
            reports_.status(begins);
    };
    // The frame handed to the compressor last: its samples join the movie
    // (or the rate test), `costUs` being what taking it cost the capture
    // thread. False when the take must end.
    CCompressPipe pipe(*compressor);
    auto finishPending = [&](int64_t costUs) {
        if (!pipe.Pending())
            return true;
        int64_t done = 0;
        if (!pipe.Collect(done, samples)) {
            failed("Unable to write AVI file frame: " + compressor->Error());
            return false;
        }
        if (compressHook_)
            compressHook_(done);
        if (test.Running()) {
            test.Add(samples, SteadyNowMs(), costUs);
        } else if (!writeSamples(samples)) {
            failed(writeFailure());
            return false;
        }
        frameWritten_ = true;
        if (test.Due(SteadyNowMs()) && !endRateTest())
            return false;
        file.Tick(SteadyNowMs());
        if (file.DiskFull()) {
            // The room kept for the index is all that is left: the take ends
            // as Stop ends it.
            failed(kDiskFullText);
            return false;
        }
        return true;
    };

    for (;;) {
        setup = Setup();
        if (!Capturing() && !ZoomTransition()) {
            // What was taken is in the movie before the take waits.
            if (!finishPending(0))
                break;
            const int s = state_.load();
            if (s == kRecStopped || s == kRecDeleted)
                break;
            PauseAudio();
            zoom.EraseFrame(*conn);
            if ((setup->autoPan || setup->hideRect) && !borderShown_) {
                PlaceBorder(Region());
                SetBorderShown(true);
            }
            SignalBorder(true);
            status(false);
            recordEvent_.Wait();
            const int after = state_.load();
            if (after == kRecStopped || after == kRecDeleted)
                break;
            if (after != kRecRecording)
                continue;
            setup = Setup();
            if (setup->videoMinimize)
                Sleep(500); // the main window gets out of the picture first
            if (setup->autoPan || setup->hideRect)
                SetBorderShown(false);
            SignalBorder(slow);
            // The movie goes on from the moment Resume was given.
            timing.Restart(takeOriginMs_.load());
            ResumeAudio();
        }
        if (!begun) {
            begun = true;
            status(true);
            if (setup->autoPan || setup->hideRect)
                SetBorderShown(false);
        }

        const int64_t costStart = NowUs();
        const RegionRect area = RegionStep(zoom, *setup, *conn, SteadyNowMs());
        zoom.last = area;

        // Panning with the cursor comes with the cursor effects; the border
        // rules of switching it on and off hold already.
        if (setup->autoPan != lastAutoPan && !ZoomTransition() && !dragging_) {
            lastAutoPan = setup->autoPan;
            if (setup->autoPan && borderShown_) {
                SetBorderShown(false);
                Sleep(500);
            } else if (!setup->autoPan && !borderShown_ && !setup->hideRect) {
                PlaceBorder(Region());
                SetBorderShown(true);
            }
        }

        const screen::Rect grabRect{area.left, area.top, area.Right(), area.Bottom()};
        if (!grabber.Grab(grabRect, frame, bits)) {
            failed(conn->Broken() ? "The connection to the display was lost." : "Unable to grab the screen.");
            break;
        }
        if (setup->drawCursor && !dragging_) {
            if (const auto cursor = screen::GetCursorImage(*conn))
                screen::DrawCursor(frame, *cursor, cursor->x - area.left, cursor->y - area.top);
        }
        // Overlays (caption, time and date) and the watermark are drawn here
        // once they exist, on the frame at the movie's size.
        lastScaled = false;
        if (area.width != outWidth_ || area.height != outHeight_) {
            const bool smooth = setup->zoomInterpolate && (!ZoomTransition() || setup->zoomTransInterpolate);
            scaled = kit::Resize(frame, outWidth_, outHeight_, smooth);
            if (scaled.Empty()) {
                failed("Resample failed");
                break;
            }
            lastScaled = true;
        }
        // The frame before is compressed by now (or is waited for), and this
        // one goes to the compressor while the next is grabbed.
        if (!finishPending(NowUs() - costStart))
            break;
        pipe.Submit(lastScaled ? scaled : frame, index);
        ++index;
        frameIndex_ = index;
        ++framesGrabbed_;

        if (setup->recordOneFrame) {
            if (!finishPending(NowUs() - costStart))
                break;
            SignalBorder(slow);
            status(false);
            // Only a take still recording pauses: a Stop or Delete given
            // while this frame was taken stands.
            if (MoveState(kRecRecording, kRecPaused)) {
                pauseEvent_.Set();
                if (reports_.enginePaused)
                    reports_.enginePaused();
            }
            continue;
        }

        const CFrameTiming::Step step = timing.Next(SteadyNowMs());
        lastSkipped = step.skipped;
        if (step.skipped > 0) {
            index += step.skipped;
            frameIndex_ = index;
            framesDropped_ += step.skipped;
        }
        // Pause, stop and delete cut the wait short.
        if (step.waitMs > 0)
            pauseEvent_.WaitFor(step.waitMs);

        if (++statusCount >= statusInterval) {
            statusCount = 0;
            SignalBorder(slow);
            status(false);
        }
        if (meter.Update(index, framesGrabbed_.load()))
            measuredRate_ = meter.Rate();
    }
    if (reason == kTakeOk) {
        finishPending(0);
    } else if (pipe.Pending()) {
        // The compressor is the capture thread's again.
        int64_t ignored = 0;
        pipe.Collect(ignored, samples);
        samples.clear();
    }
    // A take that ended by itself ends as Stop ends it (a Delete given
    // meanwhile still wins).
    EndState(kRecStopped);
    StopAudio();
    zoom.EraseFrame(*conn);
    SetBorderShown(false);

    if (state_.load() == kRecDeleted) {
        frameWritten_ = false;
        test.End();
        file.Close();
        return kTakeOk;
    }

    if (test.Running() && !(frameWritten_ && endRateTest()))
        test.End();
    if (file.IsOpen() && reason == kTakeOk) {
        // The movie ends on the last picture even when the final periods
        // were skipped.
        const dib::Dib& last = pipe.LastFrame();
        if (lastSkipped > 0 && frameWritten_ && !last.Empty()) {
            if (!compressor->Compress(last, index - 1, false, samples))
                failed("Unable to write AVI file frame: " + compressor->Error());
            else if (!writeSamples(samples))
                failed(writeFailure());
        }
    }
    if (file.IsOpen() && reason == kTakeOk) {
        if (!compressor->End(samples))
            failed("Unable to write AVI file frame: " + compressor->Error());
        else if (!writeSamples(samples))
            failed(writeFailure());
    }
    if (!file.Close()) {
        failed((errors.empty() ? "" : errors + "\n") + "Unable to close the AVI file: " + file.Error());
        return reason;
    }
    movieReady_ = frameWritten_.load() && file.FramesWritten() > 0;
    if (movieReady_)
        FinishAudio(errors);
    return reason;
}

} // namespace flickwell
