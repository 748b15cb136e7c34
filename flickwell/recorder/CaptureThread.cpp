// The capture thread of a take: grabs, draws the cursor, compresses and
// writes one frame per frame period until the take is stopped or deleted.

#include "Recorder.h"

#include "AviOut.h"
#include "AviWriter.h"
#include "Compressors.h"
#include "CursorImage.h"
#include "ScreenGrabber.h"
#include "XConnection.h"

#include <chrono>
#include <vector>

namespace flickwell {

namespace {

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

int CRecorder::RunTake(std::string& errors)
{
    auto fail = [&errors](std::string text) {
        errors = std::move(text);
        return kTakeError;
    };

    const auto conn = screen::Connection::Open(setup_.display.empty() ? nullptr : setup_.display.c_str());
    if (!conn)
        return fail("Unable to create display DC");
    screen::Grabber grabber(*conn);

    const uint32_t handler = setup_.handler == 0 ? video::kScreenCodec : setup_.handler;
    const auto compressor = video::Compressor::Open(handler);
    if (!compressor)
        return fail(AviNoCompressorError(tempPath_));
    if (!setup_.codecState.empty())
        compressor->SetState(setup_.codecState); // a block it does not know changes nothing
    video::CompressSettings cs;
    cs.quality = setup_.quality;
    cs.keyFrameEvery = setup_.keyFrameEvery;
    cs.dataRateBytesPerSec = setup_.dataRateBytesPerSec;
    if (!compressor->Begin(width_, height_, 24, setup_.rate, setup_.scale, cs))
        return fail(kAviCompressionRefused);

    video::AviWriter avi;
    if (!avi.Create(tempPath_))
        return fail(AviOpenFileError(tempPath_, avi.ErrorCode()));
    if (!avi.AddVideo(compressor->Format(), setup_.rate, setup_.scale))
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
    timing.Init(setup_.rate, setup_.scale, NowMs());
    const screen::Rect area{left_, top_, left_ + width_, top_ + height_};
    dib::Dib frame;
    std::vector<video::Sample> samples;
    int64_t index = 0;
    int64_t lastSkipped = 0;
    bool writeFailed = false;

    auto writeSamples = [&]() {
        for (const auto& s : samples)
            if (!avi.WriteVideo(s)) {
                writeFailed = true;
                break;
            }
        samples.clear();
        return !writeFailed;
    };

    for (;;) {
        if (notCapturing_.load()) {
            const int s = state_.load();
            if (s == kRecStopped || s == kRecDeleted)
                break;
            PauseAudio();
            recordEvent_.Wait();
            const int after = state_.load();
            if (after == kRecStopped || after == kRecDeleted)
                break;
            if (after != kRecRecording)
                continue;
            timing.Restart(NowMs());
            ResumeAudio();
        }

        if (!grabber.Grab(area, frame, 24)) {
            errors = conn->Broken() ? "The connection to the display was lost." : "Unable to grab the screen.";
            avi.Close();
            return kTakeError;
        }
        if (setup_.drawCursor) {
            if (const auto cursor = screen::GetCursorImage(*conn))
                screen::DrawCursor(frame, *cursor, cursor->x - left_, cursor->y - top_);
        }
        if (!compressor->Compress(frame, index, false, samples) || !writeSamples()) {
            errors = "Unable to write AVI file frame";
            if (!compressor->Error().empty())
                errors += ": " + compressor->Error();
            else if (!avi.Error().empty())
                errors += ": " + avi.Error();
            avi.Close();
            return kTakeError;
        }
        ++index;
        frameIndex_ = index;
        ++framesGrabbed_;
        frameWritten_ = true;

        const CFrameTiming::Step step = timing.Next(NowMs());
        lastSkipped = step.skipped;
        if (step.skipped > 0) {
            index += step.skipped;
            frameIndex_ = index;
            framesDropped_ += step.skipped;
        }
        // Pause, stop and delete cut the wait short.
        if (step.waitMs > 0)
            pauseEvent_.WaitFor(step.waitMs);
    }
    StopAudio();

    if (state_.load() == kRecDeleted) {
        frameWritten_ = false;
        avi.Close();
        return kTakeOk;
    }

    // The movie ends on the last picture even when the final periods were
    // skipped.
    if (lastSkipped > 0 && frameWritten_ && !frame.Empty()) {
        if (!compressor->Compress(frame, index - 1, false, samples) || !writeSamples()) {
            avi.Close();
            return fail("Unable to write AVI file frame");
        }
    }
    if (!compressor->End(samples) || !writeSamples()) {
        avi.Close();
        return fail("Unable to write AVI file frame");
    }
    if (!avi.Close())
        return fail("Unable to close the AVI file: " + avi.Error());
    FinishAudio(errors);
    return kTakeOk;
}

} // namespace flickwell
