#include "AviInterleave.h"

#include "AviReader.h"
#include "AviWriter.h"
#include "WaveFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <vector>

namespace flickwell {

namespace {

using Clock = std::chrono::steady_clock;

// Audio is read in large pieces, but never more than this at once, so that a
// round of many seconds of sound does not need a buffer of that size.
constexpr int64_t kMaxAudioReadBytes = 8 << 20;
// Without interleaving the sound goes in pieces of this size.
constexpr int64_t kPlainAudioStepBytes = 32768;
// A block longer than this many seconds of sound is not a real format.
constexpr int64_t kMaxBlockSeconds = 8;

constexpr int64_t kProgressScale = 1000;
constexpr auto kProgressEvery = std::chrono::milliseconds(500);

std::string WithPath(const char* text, const std::filesystem::path& path)
{
    std::string s = text;
    const size_t at = s.find("%s");
    return at == std::string::npos ? s : s.replace(at, 2, path.string());
}

std::string OpenFailure(const char* text, const std::filesystem::path& path, int code, const std::string& why)
{
    char number[32];
    std::snprintf(number, sizeof number, "%lx", static_cast<unsigned long>(code));
    std::string s = WithPath(text, path);
    const size_t at = s.find("%lx");
    if (at != std::string::npos)
        s.replace(at, 3, number);
    if (!why.empty())
        s += "\n" + why;
    return s;
}

int64_t AtLeastOne(int64_t v)
{
    return std::max<int64_t>(v, 1);
}

int64_t Saturate(__int128 v)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 4;
    return v > kMax ? kMax : int64_t(v);
}

// The progress window and the cancel question, timed so that the time the
// user spends answering does not count as work.
class Progress {
public:
    Progress(IInterleaveProgress* window, int64_t total) : window_(window), total_(total) {}

    // True when the user asked to stop and confirmed it.
    bool Cancelled()
    {
        if (!window_)
            return false;
        const auto asked = Clock::now();
        const bool yes = window_->ConfirmCancel();
        waited_ += Clock::now() - asked;
        return yes;
    }

    void Update(int64_t done)
    {
        if (!window_)
            return;
        const auto now = Clock::now();
        if (now - last_ <= kProgressEvery)
            return;
        last_ = now;
        done = std::clamp<int64_t>(done, 0, total_);
        window_->SetProgress(int(kProgressScale), int(Saturate(__int128(done) * kProgressScale / total_)));
        const double worked = std::chrono::duration<double>(now - start_ - waited_).count();
        if (done > 0 && worked > 0) {
            const double left = worked * double(total_ - done) / double(done);
            window_->SetRemainingSeconds(int(std::clamp(left, 0.0, 359999.0)));
        }
    }

private:
    IInterleaveProgress* window_;
    const int64_t total_;
    const Clock::time_point start_ = Clock::now();
    Clock::time_point last_ = start_;
    Clock::duration waited_{};
};

// The copy itself; every member that can fail sets `error` (empty for a
// cancel) and answers false.
class Interleaver {
public:
    Interleaver(const std::filesystem::path& video, const std::filesystem::path& wave,
                const std::filesystem::path& output, std::string& error)
        : videoPath_(video), wavePath_(wave), outputPath_(output), error_(error)
    {
    }

    bool Run(const InterleaveOptions& options, IInterleaveProgress* window)
    {
        if (window) {
            window->SetCaption(options.interleave ? "Interleaving Audio..." : "Rendering Audio...");
            window->SetRemainingSeconds(0);
            window->SetProgress(int(kProgressScale), 0);
        }
        if (!OpenVideo() || !OpenWave())
            return false;
        const video::WaveFormat& wf = wave_.Format();
        const auto steps = InterleaveStepsFor(options, wf.avgBytesPerSec, wf.blockAlign, video_.VideoRate(),
                                              video_.VideoScale());
        if (!steps)
            return Fail(WithPath("Unable to read stream format %s", wavePath_));
        if (!OpenOutput())
            return false;

        progress_.emplace(window, audioBlocks_ + videoFrames_ + 1);
        readBlocks_ = std::min(steps->audioBlocks, AtLeastOne(kMaxAudioReadBytes / wf.blockAlign));
        if (options.interleave) {
            int64_t roundEnd = 0;
            while (audioDone_ < audioBlocks_ || !videoEnded_) {
                if (!CopyAudio(steps->audioBlocks))
                    return false;
                // Once the sound is used up the rounds have nothing left to
                // interleave; the rest of the video goes in one piece.
                roundEnd = audioDone_ < audioBlocks_ ? Saturate(__int128(roundEnd) + steps->videoFrames)
                                                     : std::numeric_limits<int64_t>::max();
                if (!CopyVideo(roundEnd))
                    return false;
            }
        } else {
            if (!CopyAudio(audioBlocks_) || !CopyVideo(std::numeric_limits<int64_t>::max()))
                return false;
        }
        if (!writer_.Close())
            return Fail(WithPath("Error writing video stream %s", outputPath_) + "\n" + writer_.Error());
        return true;
    }

private:
    bool Fail(std::string text)
    {
        error_ = std::move(text);
        return false;
    }

    bool OpenVideo()
    {
        if (!video_.Open(videoPath_))
            return Fail(OpenFailure("Unable to open %s (%lx)", videoPath_, video_.ErrorCode(), video_.Error()));
        if (!video_.HasVideo())
            return Fail(OpenFailure("Unable to open %s (%lx)", videoPath_, 0, "The file holds no video stream."));
        // Rate and scale divide below.
        if (video_.VideoRate() <= 0 || video_.VideoScale() <= 0)
            return Fail(WithPath("Unable to read stream info %s", videoPath_));
        videoFrames_ = std::max<int64_t>(video_.VideoLength(), 0);
        return true;
    }

    bool OpenWave()
    {
        if (!wave_.Open(wavePath_)) {
            using Fault = video::WaveFileReader::Fault;
            switch (wave_.LastFault()) {
            case Fault::FormatSize: return Fail(WithPath("Unable to read audio stream format size %s", wavePath_));
            case Fault::Format: return Fail(WithPath("Unable to read stream format %s", wavePath_));
            default:
                return Fail(OpenFailure("Unable to open %s (%lx)", wavePath_, wave_.ErrorCode(), wave_.Error()));
            }
        }
        audioBlocks_ = wave_.Blocks();
        return true;
    }

    bool OpenOutput()
    {
        if (!writer_.Create(outputPath_))
            return Fail(OpenFailure("Unable to open file %s (%lx)", outputPath_, writer_.ErrorCode(), writer_.Error()));
        if (!writer_.AddVideo(video_.Video(), video_.VideoRate(), video_.VideoScale()))
            return Fail(WithPath("Unable to create video stream %s", outputPath_) + "\n" + writer_.Error());
        if (!writer_.AddAudio(wave_.Format()))
            return Fail(WithPath("Unable to set audio stream format %s", outputPath_) + "\n" + writer_.Error());
        return true;
    }

    // After every read and write: the cancel question and the bar.
    bool Checkpoint()
    {
        if (progress_->Cancelled()) {
            error_.clear();
            return false;
        }
        progress_->Update(audioDone_ + videoDone_);
        return true;
    }

    // Up to `blocks` more blocks of sound, in reads of at most one step.
    bool CopyAudio(int64_t blocks)
    {
        const int64_t end = std::min(audioBlocks_, Saturate(__int128(audioDone_) + blocks));
        while (audioDone_ < end) {
            if (!wave_.Read(std::min(readBlocks_, end - audioDone_), audio_))
                return Fail(WithPath("Error reading audio stream %s", wavePath_));
            if (!Checkpoint())
                return false;
            if (!writer_.WriteAudio(audio_.data(), audio_.size()))
                return Fail(WithPath("Error writing audio stream %s", outputPath_) + "\n" + writer_.Error());
            audioDone_ += int64_t(audio_.size() / wave_.Format().blockAlign);
            if (!Checkpoint())
                return false;
        }
        return true;
    }

    // The frames whose index lies below `end`, each read alone and written at
    // its own index; compressed samples go across as they are.
    bool CopyVideo(int64_t end)
    {
        while (!videoEnded_) {
            if (!havePending_) {
                if (!video_.NextVideo(pending_)) {
                    if (!video_.Error().empty())
                        return Fail(WithPath("Error reading video stream %s", videoPath_));
                    videoEnded_ = true;
                    break;
                }
                // Indices must grow in the output; a sample without a usable
                // one follows the one before.
                if (pending_.index <= lastIndex_)
                    pending_.index = lastIndex_ + 1;
                havePending_ = true;
                if (!Checkpoint())
                    return false;
            }
            if (pending_.index >= end)
                break;
            const bool key = pending_.keyFrame || lastIndex_ < 0;
            if (!writer_.WriteVideo(pending_.index, pending_.data.data(), pending_.data.size(), key))
                return Fail(WithPath("Error writing video stream %s", outputPath_) + "\n" + writer_.Error());
            lastIndex_ = pending_.index;
            videoDone_ = lastIndex_ + 1;
            havePending_ = false;
            if (!Checkpoint())
                return false;
        }
        return true;
    }

    const std::filesystem::path& videoPath_;
    const std::filesystem::path& wavePath_;
    const std::filesystem::path& outputPath_;
    std::string& error_;

    video::MediaReader video_;
    video::WaveFileReader wave_;
    video::AviWriter writer_;
    std::optional<Progress> progress_;

    int64_t audioBlocks_ = 0, videoFrames_ = 0;
    int64_t readBlocks_ = 1;
    int64_t audioDone_ = 0, videoDone_ = 0;
    int64_t lastIndex_ = -1;
    bool videoEnded_ = false;
    bool havePending_ = false;
    video::Sample pending_;
    std::vector<uint8_t> audio_;
};

} // namespace

std::optional<InterleaveSteps> InterleaveStepsFor(const InterleaveOptions& options, uint32_t avgBytesPerSec,
                                                  uint32_t blockAlign, int videoRate, int videoScale)
{
    if (blockAlign == 0 || avgBytesPerSec == 0 || videoRate <= 0 || videoScale <= 0)
        return std::nullopt;
    if (int64_t(blockAlign) > int64_t(avgBytesPerSec) * kMaxBlockSeconds)
        return std::nullopt;
    // A rate below 1 would make rounds that copy nothing.
    const int64_t rate = std::max(options.rate, 1);
    InterleaveSteps steps;
    if (!options.interleave) {
        steps.audioBlocks = AtLeastOne(kPlainAudioStepBytes / blockAlign);
        steps.videoFrames = 0;
    } else if (options.byFrames) {
        // The bytes of one frame, rounded to the nearest byte.
        const __int128 num = __int128(avgBytesPerSec) * videoScale;
        const int64_t frameBytes = Saturate((2 * num + videoRate) / (2 * __int128(videoRate)));
        steps.audioBlocks = AtLeastOne(Saturate(__int128(frameBytes) * rate / blockAlign));
        steps.videoFrames = rate;
    } else {
        steps.audioBlocks = AtLeastOne(Saturate(__int128(avgBytesPerSec) * rate / blockAlign));
        // Whole frames per second; at least one frame per round, so that a
        // rate below one frame a second still moves on.
        steps.videoFrames = AtLeastOne(Saturate(__int128(videoRate / videoScale) * rate));
    }
    return steps;
}

bool InterleaveAvi(const std::filesystem::path& video, const std::filesystem::path& wave,
                   const std::filesystem::path& output, const InterleaveOptions& options,
                   IInterleaveProgress* progress, std::string& error)
{
    error.clear();
    bool ok = false;
    {
        Interleaver job(video, wave, output, error);
        ok = job.Run(options, progress);
    } // the output is closed here, before it may be removed
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(output, ec);
    }
    return ok;
}

} // namespace flickwell
