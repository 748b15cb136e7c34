// Joining a take's video-only temporary AVI and its wave file into one movie
// with a video and an audio stream, interleaved in rounds or one after the
// other. Runs on the capture thread at the end of a take; it talks to the
// user only through the progress interface.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace flickwell {

struct InterleaveOptions {
    bool interleave = true; // rounds of audio then video; off: all audio, then all video
    int rate = 1;           // frames per round (by frames) or seconds per round
    bool byFrames = false;
};

// The "Creating AVI file..." window seen from the worker. Every call may come
// from the capture thread; implementations marshal to the window thread.
class IInterleaveProgress {
public:
    virtual ~IInterleaveProgress() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetProgress(int maximum, int position) = 0;
    virtual void SetRemainingSeconds(int seconds) = 0;
    // True when the user pressed Cancel and then confirmed that the capture is
    // to be deleted; a declined question clears the request and answers false.
    virtual bool ConfirmCancel() = 0;
    // Shows or hides the window around the end-of-take work (the interleave
    // itself does not call it).
    virtual void SetVisible(bool) {}
};

// The sizes of one round: audio blocks first, then video frames. Without
// interleaving the audio is copied in steps of `audioBlocks` and the video
// follows whole (videoFrames 0). None when the block size, byte rate or frame
// rate cannot be divided by.
struct InterleaveSteps {
    int64_t audioBlocks = 1;
    int64_t videoFrames = 0;
};
std::optional<InterleaveSteps> InterleaveStepsFor(const InterleaveOptions& options, uint32_t avgBytesPerSec,
                                                  uint32_t blockAlign, int videoRate, int videoScale);

// True when both streams were copied whole into `output`. False on a failure
// (the reason in `error`, ready to show) or when the user cancelled (error
// empty); `output` is then removed. `progress` may be null.
bool InterleaveAvi(const std::filesystem::path& video, const std::filesystem::path& wave,
                   const std::filesystem::path& output, const InterleaveOptions& options,
                   IInterleaveProgress* progress, std::string& error);

} // namespace flickwell
