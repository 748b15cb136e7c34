// The capture thread of a take: follows the region and its zooms, grabs,
// draws the cursor, scales to the movie's size, compresses and writes one
// frame per frame period until the take is stopped or deleted.

#include "Recorder.h"

#include "AviOut.h"
#include "AviWriter.h"
#include "Compressors.h"
#include "CursorImage.h"
#include "ImagingKit.h"
#include "ScreenFrame.h"
#include "ScreenGrabber.h"
#include "XConnection.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace flickwell {

namespace {

// A steady clock, so setting the system time during a take does not disturb the frame timing. The
// value has meaning only as a difference from another call.
int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr int kFrameThickness = 5;

// An inverted frame outside `r` (left, top, right, bottom); twice restores.
void InvertScreenFrame(const screen::Connection& conn, const screen::Rect& r)
{
    const int t = kFrameThickness;
    screen::DrawXorFrame(conn, screen::Rect{r.left - t, r.top - t, r.right + t, r.bottom + t}, t, 0xFFFFFF);
}

} // namespace

// What the capture thread remembers of zooming between passes.
struct CRecorder::ZoomPass {
    RegionRect last;       // the area grabbed last
    RegionRect from;       // the area when the running transition began
    int64_t startMs = 0;
    bool frameDrawn = false;
    screen::Rect frame;    // the inverted frame on the screen
    // Inverting the same rectangle again restores the screen, so the flag must match what is on
    // it. Clearing the flag makes a second call harmless; without it that call would draw the
    // frame anew.
    void EraseFrame(screen::Connection& conn)
    {
        if (frameDrawn)
            InvertScreenFrame(conn, frame);
        frameDrawn = false;
    }
};

// Gives the area to grab in this pass and moves the zoom state along: a running transition yields
// an area in between, a change of size starts a transition, and otherwise the region itself is
// returned. The caller must store the result in z.last, because the next change of size is
// measured against it.
RegionRect CRecorder::RegionStep(ZoomPass& z, const RecorderSetup& setup, screen::Connection& conn, int64_t nowMs)
{
    std::lock_guard lock(regionMutex_);
    if (zoomTransition_) {
        bool ended = false;
        const RegionRect a = ZoomTransitionArea(z.from, region_, nowMs - z.startMs, setup.autoZoomSpeed, ended);
        if (!ended)
            return a;
        zoomTransition_ = false;
        regionSettled_ = true;
        z.EraseFrame(conn);
        if (!(setup.autoPan || setup.hideRect))
            SetBorderShown(true);
        // With z.last now equal to region_, the next pass sees no change of size and starts no
        // second transition.
        return region_;
    }
    // A region that merely moves is followed at once; a new size is what starts a transition. Time
    // lapse jumps straight to the new size.
    if (setup.autoZoom && !setup.timeLapse && !region_.SameSize(z.last)) {
        SetBorderShown(false);
        Sleep(100);
        // The inverted frame marks the smaller area. Going from 640 to 320 wide it surrounds the
        // new region, going from 320 to 640 the old one. Equal widths with different heights count
        // as zooming in.
        const bool zoomOut = region_.width > z.last.width;
        const RegionRect& r = zoomOut ? z.last : region_;
        z.EraseFrame(conn);
        z.frame = screen::Rect{r.left + kFrameThickness, r.top + kFrameThickness, r.Right(), r.Bottom()};
        InvertScreenFrame(conn, z.frame);
        z.frameDrawn = true;
        z.from = z.last;
        z.startMs = nowMs;
        regionSettled_ = false;
        zoomTransition_ = true;
        // The first frame of a transition still shows the old area; the steps towards region_
        // begin with the next pass.
        return z.last;
    }
    regionSettled_ = true;
    return region_;
}

// Runs grab, cursor, compression and writing for about a second and derives the rate from the
// frames done. The test file uses tempPath_, where RunTake creates the movie afterwards, so it has
// to be closed before returning. A failed grab or setup returns false; a failed compression or
// write still returns true, with a rate of 1 and a warning.
bool CRecorder::RunRateTest(screen::Connection& conn, screen::Grabber& grabber, int& rate, std::string& errors)
{
    // The test measures the plain grab; panning would move the region meanwhile.
    const auto setup = Setup();
    const RegionRect area = Region();
    const screen::Rect rect{area.left, area.top, area.Right(), area.Bottom()};
    const uint32_t handler = setup->handler == 0 ? video::kScreenCodec : setup->handler;
    const auto compressor = video::Compressor::Open(handler);
    video::CompressSettings cs;
    cs.quality = setup->quality;
    video::AviWriter avi;
    if (!compressor || !compressor->Begin(area.width, area.height, 24, 1, 1, cs) || !avi.Create(tempPath_) ||
        !avi.AddVideo(compressor->Format(), 1, 1)) {
        errors = "Unable to open the AVI file for the frame rate test.";
        return false;
    }
    RateTestResult result;
    dib::Dib frame;
    std::vector<video::Sample> samples;
    int64_t frames = 0;
    const int64_t t0 = NowMs();
    int64_t elapsed = 0;
    bool failed = false;
    // The time is checked between frames, so a slow last frame can carry elapsed well past 1000;
    // the rate is therefore computed from the real time.
    while ((elapsed = NowMs() - t0) < 1000 && !failed) {
        if (!grabber.Grab(rect, frame, 24)) {
            avi.Close();
            errors = "Unable to grab the screen.";
            return false;
        }
        if (setup->drawCursor)
            if (const auto cursor = screen::GetCursorImage(conn))
                screen::DrawCursor(frame, *cursor, cursor->x - area.left, cursor->y - area.top);
        if (!compressor->Compress(frame, frames, true, samples)) {
            failed = true;
            break;
        }
        for (const auto& s : samples)
            failed = failed || !avi.WriteVideo(s);
        samples.clear();
        if (failed)
            break;
        ++frames;
    }
    if (failed) {
        result.warning = "Unable to write AVI frame";
        rate = 1;
    } else {
        // The elapsed time is never below the second just measured, but the
        // clock is not trusted to be a divisor.
        rate = static_cast<int>(std::max<int64_t>(1, frames * 95000 / (std::max<int64_t>(elapsed, 1) * 100)));
        if (setup->quickCapture)
            rate *= 3;
        // The cap follows the tripling: a measured 10 becomes 30 with quick capture and ends at
        // 15. A measured 1 becomes 3 there and so gives no warning.
        rate = std::min(rate, 15);
        if (rate == 1)
            result.warning = "The automatic frame rate test measured only one frame a second on this display.\n"
                             "Choose a smaller capture area or a faster video compressor.";
    }
    compressor->End(samples);
    avi.Close();
    result.rate = rate;
    result.scale = 1;
    if (reports_.rateTested)
        reports_.rateTested(result);
    return true;
}

// Runs a whole take on the calling thread: it opens display, compressor, file and sound, loops
// over the frames, then finishes the file. Failures return kTakeError with the reason in errors; a
// deleted take returns kTakeOk.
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

    // The movie's rate is fixed when the stream is made.
    int rate = setup->rate, scale = setup->scale;
    if (setup->autoConfig) {
        if (!RunRateTest(*conn, grabber, rate, errors))
            return kTakeError;
        scale = 1;
    }
    // This also protects the divisions by scale further down.
    if (rate <= 0 || scale <= 0)
        return fail("The frame rate must be above 0.");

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
    // The stream is fixed at outWidth_ by outHeight_, which is why a grab of another size is
    // resized before it is compressed.
    if (!compressor->Begin(outWidth_, outHeight_, 24, rate, scale, cs))
        return fail(kAviCompressionRefused);

    video::AviWriter avi;
    if (!avi.Create(tempPath_))
        return fail(AviOpenFileError(tempPath_, avi.ErrorCode()));
    if (!avi.AddVideo(compressor->Format(), rate, scale))
        return fail(AviStreamError(tempPath_, avi.ErrorCode()));
    // Sound runs beside the pictures until the take ends (RecorderAudio.cpp).
    struct AudioEnd {
        CRecorder* recorder;
        ~AudioEnd() { recorder->EndAudio(); }
    } audioEnd{this};
    if (!StartTakeAudio(errors)) {
        avi.Close();
        return kTakeError;
    }

    CFrameTiming timing;
    timing.Init(rate, scale, NowMs());
    CRateMeter meter;
    meter.Init(rate, scale);
    // Slower than a frame a second the border blinks dark between frames.
    const bool slow = rate / scale == 0;
    // About two reports a second: at 15 frames a second one every 7 frames, and at low rates one
    // per frame.
    const int64_t statusInterval = std::max(1, (rate / scale) / 2);
    int64_t statusCount = 0;

    ZoomPass zoom;
    // Starting from the current region keeps the first pass from taking it for a change of size.
    zoom.last = Region();
    bool lastAutoPan = setup->autoPan;
    bool begun = false;
    dib::Dib frame, scaled;
    std::vector<video::Sample> samples;
    int64_t index = 0;
    int64_t lastSkipped = 0;
    bool writeFailed = false;
    bool lastScaled = false; // the last frame written was the scaled copy

    // Empties samples even after a failure, so the next Compress starts with an empty list.
    // writeFailed stays set once a write has failed.
    auto writeSamples = [&]() {
        for (const auto& s : samples)
            if (!avi.WriteVideo(s)) {
                writeFailed = true;
                break;
            }
        samples.clear();
        return !writeFailed;
    };
    auto status = [this](bool begins) {
        if (reports_.status)
            reports_.status(begins);
    };
    auto endTake = [&] { zoom.EraseFrame(*conn); };

    for (;;) {
        // A fresh copy in each pass lets changed options act during the take. Rate, quality and
        // output size were fixed above and do not follow.
        setup = Setup();
        // A pause or stop waits until a running zoom transition has ended, so the inverted frame
        // and the border are not left halfway.
        if (notCapturing_.load() && !ZoomTransition()) {
            const int s = state_.load();
            if (s == kRecStopped || s == kRecDeleted)
                break;
            PauseAudio();
            zoom.EraseFrame(*conn);
            // While paused the border is shown even if panning or the hide option keeps it off
            // during capture; it is hidden again on resuming.
            if ((setup->autoPan || setup->hideRect) && !borderShown_) {
                PlaceBorder(Region());
                SetBorderShown(true);
            }
            SignalBorder(true);
            status(false);
            recordEvent_.Wait();
            // The state is read again because the wait can end for several reasons. Stop and
            // delete leave the loop, and anything but recording goes back to waiting.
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
            // Restarted after the sleeps, so that neither the pause nor the 500 ms count as missed
            // frames.
            timing.Restart(NowMs());
            ResumeAudio();
        }
        // Reached after the pause block, so a take that begins paused reports its start when
        // capture really begins.
        if (!begun) {
            begun = true;
            status(true);
            if (setup->autoPan || setup->hideRect)
                SetBorderShown(false);
        }

        const RegionRect area = RegionStep(zoom, *setup, *conn, NowMs());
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
        if (!grabber.Grab(grabRect, frame, 24)) {
            errors = conn->Broken() ? "The connection to the display was lost." : "Unable to grab the screen.";
            avi.Close();
            endTake();
            return kTakeError;
        }
        if (setup->drawCursor && !dragging_) {
            // The cursor position is in screen coordinates: at x 500 with the area's left edge at
            // 420 it is drawn at 80.
            if (const auto cursor = screen::GetCursorImage(*conn))
                screen::DrawCursor(frame, *cursor, cursor->x - area.left, cursor->y - area.top);
        }
        // Overlays (caption, time and date) and the watermark are drawn here
        // once they exist, on the frame at the movie's size.
        const dib::Dib* out = &frame;
        lastScaled = false;
        if (area.width != outWidth_ || area.height != outHeight_) {
            // During a transition both options must be on for smooth scaling; otherwise
            // zoomInterpolate decides alone.
            const bool smooth = setup->zoomInterpolate && (!ZoomTransition() || setup->zoomTransInterpolate);
            scaled = kit::Resize(frame, outWidth_, outHeight_, smooth);
            if (scaled.Empty()) {
                avi.Close();
                endTake();
                return fail("Resample failed");
            }
            out = &scaled;
            lastScaled = true;
        }
        if (!compressor->Compress(*out, index, false, samples) || !writeSamples()) {
            errors = "Unable to write AVI file frame";
            if (!compressor->Error().empty())
                errors += ": " + compressor->Error();
            else if (!avi.Error().empty())
                errors += ": " + avi.Error();
            avi.Close();
            endTake();
            return kTakeError;
        }
        // index counts frame periods, including the skipped ones added below, while framesGrabbed_
        // counts pictures really taken.
        ++index;
        frameIndex_ = index;
        ++framesGrabbed_;
        frameWritten_ = true;

        if (setup->recordOneFrame) {
            SignalBorder(slow);
            status(false);
            Pause();
            if (reports_.enginePaused)
                reports_.enginePaused();
            continue;
        }

        const CFrameTiming::Step step = timing.Next(NowMs());
        lastSkipped = step.skipped;
        // Skipped periods move the index on without a picture. If frame 10 was just written and 3
        // periods were missed, the next picture gets index 14.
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
    StopAudio();
    endTake();
    SetBorderShown(false);

    // A deleted take skips the closing frame and FinishAudio; clearing frameWritten_ records that
    // no picture is kept.
    if (state_.load() == kRecDeleted) {
        frameWritten_ = false;
        avi.Close();
        return kTakeOk;
    }

    // The movie ends on the last picture even when the final periods were
    // skipped.
    const dib::Dib& last = lastScaled ? scaled : frame;
    // With frame 10 written and 3 periods skipped, index is 14 and the picture is repeated at 13,
    // the last period. frame and scaled still hold the last picture, since nothing is grabbed
    // after the loop.
    if (lastSkipped > 0 && frameWritten_ && !last.Empty()) {
        if (!compressor->Compress(last, index - 1, false, samples) || !writeSamples()) {
            avi.Close();
            return fail("Unable to write AVI file frame");
        }
    }
    // The compressor may still hand over samples here, so they must be written before the file is
    // closed.
    if (!compressor->End(samples) || !writeSamples()) {
        avi.Close();
        return fail("Unable to write AVI file frame");
    }
    if (!avi.Close())
        return fail("Unable to close the AVI file: " + avi.Error());
    // Runs on the closed movie file; its outcome does not change the return value.
    FinishAudio(errors);
    return kTakeOk;
}

} // namespace flickwell
