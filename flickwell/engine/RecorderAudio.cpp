// The recorder's sound: setting up the wave-input recorder for a take,
// following the take's pause and resume, and at the end converting the
// recorded sound to the movie's format and interleaving it with the video.

#include "Recorder.h"

#include "AudioCodecs.h"
#include "RecorderSettings.h"
#include "ShellFiles.h"
#include "WaveCompressor.h"

#include <algorithm>
#include <climits>
#include <system_error>

namespace flickwell {

namespace {



// An empty path is ignored and any error is dropped, so callers may pass a path that was never set
// or a file that is already gone.
void Remove(const std::filesystem::path& p)
{
    if (p.empty())
        return;
    std::error_code ec;
    std::filesystem::remove(p, ec);
}

// Compares only the first 18 bytes of the two serialized formats; what follows them does not
// count. A format shorter than that equals nothing, not even itself.
bool SameFormat18(const WaveFormat& a, const WaveFormat& b)
{
    const auto x = a.Bytes(), y = b.Bytes();
    return x.size() >= 18 && y.size() >= 18 && std::equal(x.begin(), x.begin() + 18, y.begin());
}

} // namespace

// Takes over only what the settings hold. The onLevel, say and progress handlers are not filled in
// here, which is why ApplyAudioSettings carries them across.
RecorderAudioSetup RecorderAudioSetup::FromSettings(const CRecorderSettings& s)
{
    RecorderAudioSetup a;
    a.recordAudio = s.RecordAudio != 0;
    a.recordClickAudio = s.RecordClickAudio != 0;
    a.recordKeyAudio = s.RecordKeyAudio != 0;
    a.live = s.Output == 1;
    a.timeLapse = s.AviTimeLapse != 0;
    a.deviceId = s.AudioDeviceID;
    a.aviAudioFmt = s.AviAudioFmt;
    a.clickDownFile = s.ClickDownFile;
    a.clickUpFile = s.ClickUpFile;
    a.keyDownFile = s.KeyDownFile;
    a.clickVolume = s.ClickVolume;
    a.keyVolume = s.KeyVolume;
    a.interleave.interleave = s.Interleave != 0;
    // A zero or negative interleave rate becomes 1.
    a.interleave.rate = s.InterleaveRate > 0 ? s.InterleaveRate : 1;
    a.interleave.byFrames = s.InterleaveByFrames != 0;
    return a;
}

// Prefers the folder of the temporary movie, then the configured one, then the system's. Beside
// the movie, the renames in FinishAudio stay within one folder; a rename fails across file
// systems. An empty path means that no name could be had, and callers must check for it.
std::filesystem::path CRecorder::AudioTempFile(const char* kind, const char* extension) const
{
    std::string dir = tempPath_.has_parent_path() ? tempPath_.parent_path().string() : Setup()->tempDir;
    if (dir.empty()) {
        std::error_code ec;
        dir = std::filesystem::temp_directory_path(ec).string();
    }
    std::string path;
    if (!UniqueTempFile(dir, std::string(kRecorderName) + kind, extension, path))
        return {};
    return path;
}

void CRecorder::SetAudioSetup(RecorderAudioSetup setup)
{
    std::lock_guard lock(audio_.lock);
    audio_.setup = std::move(setup);
}

// The caller holds the audio lock. Answers 1 when a wave recorder exists afterwards and 0 when
// not; an existing one is left as it is, so calling again does no harm. Nothing is stored in
// audio_.waveIn until the recorder has started.
int CRecorder::SetupAudioLocked()
{
    RecorderAudioSetup& a = audio_.setup;
    if (a.live || audio_.waveIn)
        return audio_.waveIn ? 1 : 0;
    const int devices = audio::WaveInDeviceCount();
    if (devices == 0)
        return 0;
    const auto wanted = WaveFormat::FromBytes(a.aviAudioFmt.data(), a.aviAudioFmt.size());
    if (!wanted)
        return 0;
    // Sound is recorded as PCM. When the movie wants another format, a matching PCM format is
    // recorded instead and FinishAudio converts it after the take.
    std::optional<WaveFormat> format = *wanted;
    if (wanted->formatTag != audio::kTagPcm)
        format = audio::SuggestFormat(*wanted, audio::kTagPcm);
    if (!format)
        return 0;
    // A device number outside 0 to devices - 1 falls back to the first device, except for the wave
    // mapper's own value. The correction is written into the kept setup.
    if (a.deviceId != audio::kWaveMapper && (a.deviceId < 0 || a.deviceId >= devices))
        a.deviceId = 0;
    const std::filesystem::path path = AudioTempFile("_capture", ".wav");
    if (path.empty())
        return 0;
    // The movie time already taken, so that sound joined later stays in step;
    // at the start of a take, the time since Record was pressed, which the
    // first frame covers.
    int64_t offset = 0;
    const int rate = movieRate_.load(), scale = movieScale_.load();
    if (rate > 0 && scale > 0) {
        // Frames per 1000 seconds, which keeps fractional rates in whole numbers: 30000 / 1001
        // gives 29970, so frame 300 lies at 300000000 / 29970 = 10010 ms. A rate so low that this
        // comes to 0 leaves the offset at 0 instead of dividing by it.
        const int64_t perSecond = int64_t(rate) * 1000 / scale;
        if (perSecond > 0)
            offset = frameIndex_.load() * 1000000 / perSecond;
    }
    if (frameIndex_.load() == 0 && Capturing())
        offset = SteadyNowMs() - takeOriginMs_.load();
    auto say = a.say;
    // The message handler is captured by copy, because audio_.setup can be replaced while this
    // recorder lives. The offset is clamped, as the constructor is given 32 bits and the clock
    // difference is 64.
    auto wave = std::make_unique<CWaveIn>(a.deviceId, path, int32_t(std::clamp<int64_t>(offset, 0, INT32_MAX)),
                                          *format, a.onLevel,
                                          [say](const std::string& t) {
                                              if (say)
                                                  say(t);
                                          });
    wave->SetLevelReports(bool(a.onLevel));
    wave->StartThread();
    if (!wave->WaitStarted()) {
        if (say && !wave->StartError().empty())
            say(wave->StartError());
        // The recorder goes before its file is removed, so that nothing still uses the file.
        wave.reset();
        Remove(path);
        return 0;
    }
    wave->SetRecordInput(a.recordAudio);
    // A take already under way has its sound started here; a paused one leaves that to
    // ResumeAudio.
    if (Capturing())
        wave->Resume();
    audio_.waveIn = std::move(wave);
    audio_.wavePath = path;
    // Must follow the assignment of audio_.waveIn: both loaders return at once without it.
    LoadClickSoundsLocked("Unable to load click down audio file: %s", "Unable to load click up audio file: %s");
    LoadKeySoundLocked("Unable to load key audio file: %s");
    return 1;
}

// The caller holds the audio lock. Both texts must contain "%s", since replace throws when find
// comes back empty-handed. A file that fails to load is reported through say, and the other one is
// still tried.
void CRecorder::LoadClickSoundsLocked(const char* downText, const char* upText)
{
    RecorderAudioSetup& a = audio_.setup;
    if (!audio_.waveIn || !a.recordClickAudio)
        return;
    auto fail = [&a](const char* text, const std::string& file) {
        if (!a.say)
            return;
        std::string t = text;
        t.replace(t.find("%s"), 2, file);
        a.say(t);
    };
    if (!audio_.waveIn->LoadClickDownSound(a.clickDownFile, a.clickVolume))
        fail(downText, a.clickDownFile);
    if (!audio_.waveIn->LoadClickUpSound(a.clickUpFile, a.clickVolume))
        fail(upText, a.clickUpFile);
}

void CRecorder::LoadKeySoundLocked(const char* text)
{
    RecorderAudioSetup& a = audio_.setup;
    if (!audio_.waveIn || !a.recordKeyAudio)
        return;
    if (!audio_.waveIn->LoadKeySound(a.keyDownFile, a.keyVolume) && a.say) {
        std::string t = text;
        t.replace(t.find("%s"), 2, a.keyDownFile);
        a.say(t);
    }
}

// Only a take that was asked to record sound can fail here. For click or key sounds alone the
// result of the setup is ignored, and the take goes on without them.
bool CRecorder::StartTakeAudio(std::string& errors)
{
    std::lock_guard lock(audio_.lock);
    const RecorderAudioSetup& a = audio_.setup;
    if (a.live || a.timeLapse)
        return true;
    if (a.recordAudio) {
        if (SetupAudioLocked())
            return true;
        errors = "Unable to record audio.";
        if (audio::WaveInDeviceCount() == 0)
            errors += "\r\n\r\nThere is no audio input device on this system.\r\nYou need a sound card with a microphone input.";
        return false;
    }
    // Click or key sounds alone are recorded into silence.
    if (a.recordClickAudio || a.recordKeyAudio)
        SetupAudioLocked();
    return true;
}

// Switching off keeps an existing recorder and its file and only turns the input off, so switching
// on again needs no second setup.
bool CRecorder::SetAudio(bool on)
{
    std::lock_guard lock(audio_.lock);
    audio_.setup.recordAudio = on;
    if (audio_.setup.live || audio_.setup.timeLapse)
        return false;
    if (audio_.waveIn) {
        audio_.waveIn->SetRecordInput(on);
        return true;
    }
    return on && SetupAudioLocked() == 1;
}

void CRecorder::ReloadClickSounds()
{
    std::lock_guard lock(audio_.lock);
    if (audio_.setup.live)
        return;
    // Set before the setup below, which loads the click sounds itself but only with this flag on.
    audio_.setup.recordClickAudio = true;
    if (!audio_.waveIn)
        SetupAudioLocked();
    else
        LoadClickSoundsLocked("Unable to load click down audio file: %s", "Unable to load click up audio file: %s");
}

void CRecorder::ReloadKeySound()
{
    std::lock_guard lock(audio_.lock);
    if (audio_.setup.live)
        return;
    audio_.setup.recordKeyAudio = true;
    if (!audio_.waveIn)
        SetupAudioLocked();
    else
        LoadKeySoundLocked("Unable to load key audio file: %s");
}

// A running recorder keeps the device and recording format it was made with; only its sounds are
// reloaded. A changed aviAudioFmt still counts for the movie, as FinishAudio reads it at the end.
void CRecorder::ApplyAudioSettings(RecorderAudioSetup setup)
{
    std::lock_guard lock(audio_.lock);
    // The handlers belong to the take, not to the settings.
    setup.onLevel = audio_.setup.onLevel;
    setup.say = audio_.setup.say;
    setup.progress = audio_.setup.progress;
    audio_.setup = std::move(setup);
    if (audio_.setup.live || !audio_.waveIn)
        return;
    LoadClickSoundsLocked("Unable to load click audio file: %s", "Unable to load click audio file: %s");
    LoadKeySoundLocked("Unable to load click audio file: %s");
}

void CRecorder::PauseAudio()
{
    std::lock_guard lock(audio_.lock);
    if (audio_.waveIn)
        audio_.waveIn->Pause();
}

void CRecorder::ResumeAudio()
{
    std::lock_guard lock(audio_.lock);
    if (audio_.waveIn)
        audio_.waveIn->Resume();
}

// The lock is held through the call so that EndAudio cannot destroy the recorder under it. A take
// without sound has no recorder, and the click is dropped.
void CRecorder::PlayClickDown()
{
    std::lock_guard lock(audio_.lock);
    if (audio_.waveIn)
        audio_.waveIn->PlayClickDown();
}

void CRecorder::PlayClickUp()
{
    std::lock_guard lock(audio_.lock);
    if (audio_.waveIn)
        audio_.waveIn->PlayClickUp();
}

void CRecorder::PlayKey()
{
    std::lock_guard lock(audio_.lock);
    if (audio_.waveIn)
        audio_.waveIn->PlayKey();
}

// Leaves the recorder and its path in place, because FinishAudio takes a missing recorder to mean
// that there is no sound to add.
void CRecorder::StopAudio()
{
    std::lock_guard lock(audio_.lock);
    if (audio_.waveIn)
        audio_.waveIn->Stop();
}

void CRecorder::EndAudio()
{
    std::lock_guard lock(audio_.lock);
    audio_.waveIn.reset(); // stops and joins its thread
    // Does nothing after KeepSound, which has cleared the path by then.
    Remove(audio_.wavePath);
    audio_.wavePath.clear();
}

// Takes the audio lock itself, so FinishAudio calls it only after its own locked block has ended.
void CRecorder::KeepSound(std::string& errors)
{
    // The sound that could not join the movie is the user's too: it stays
    // beside it instead of going with the take's temporary files.
    std::lock_guard lock(audio_.lock);
    if (audio_.wavePath.empty())
        return;
    errors += (errors.empty() ? "" : "\n") + std::string("The sound of the take was kept in ") +
              audio_.wavePath.string() + ".";
    // Forgetting the path is what keeps the file: EndAudio then has nothing to remove.
    audio_.wavePath.clear();
}

// Copies what it needs under the audio lock and works without it, so a long conversion does not
// hold up the other sound calls. The recorded wave is converted if needed, interleaved with the
// video into a new file, and that file then takes the movie's place.
bool CRecorder::FinishAudio(std::string& errors)
{
    std::filesystem::path wave;
    WaveFormat target;
    IInterleaveProgress* progress = nullptr;
    InterleaveOptions options;
    {
        std::lock_guard lock(audio_.lock);
        if (!audio_.waveIn)
            return true;
        audio_.waveIn->Stop();
        wave = audio_.wavePath;
        progress = audio_.setup.progress;
        options = audio_.setup.interleave;
        const auto t = WaveFormat::FromBytes(audio_.setup.aviAudioFmt.data(), audio_.setup.aviAudioFmt.size());
        if (!t) {
            errors = "Unable to compress audio stream " + wave.string();
            return true;
        }
        target = *t;
    }
    // The progress window is up for the conversion and the interleave.
    struct Shown {
        IInterleaveProgress* p;
        // Hides the window on every way out of the function, the early returns included.
        ~Shown()
        {
            if (p)
                p->SetVisible(false);
        }
    } shown{progress};
    if (progress)
        progress->SetVisible(true);
    if (!frameWritten_.load())
        return true;

    // Every failure below keeps the movie without its sound: the pictures of
    // the take are worth more than an error.
    CWaveFileSource source;
    if (source.Setup(wave) < 0) {
        errors = "wavein.Setup failed";
        return true;
    }
    if (source.GetSampleCount() == 0)
        return true; // nothing was recorded
    // The conversion is skipped only for a PCM target whose first 18 bytes match the recording. A
    // PCM target with another sample rate is converted like a compressed one.
    if (!(target.formatTag == audio::kTagPcm && SameFormat18(target, *source.GetFormat()))) {
        const std::filesystem::path converted = AudioTempFile("_convert", ".wav");
        if (converted.empty()) {
            errors = "Unable to create temporary WAV file";
            return true;
        }
        CWaveCompressor compressor;
        CWaveFileSink sink;
        int r;
        if (compressor.Setup(*source.GetFormat(), target) < 0) {
            errors = "wavecomp.Setup failed";
            r = -1;
        } else if (sink.Setup(converted, target, source.GetSampleCount(), true) < 0) {
            errors = "waveout.Setup failed";
            r = -1;
        } else {
            // Run drives the chain: samples go from the source through the compressor into the
            // sink. Both are linked by pointer and end with this block, so the source must not run
            // again after it.
            source.SetSink(&compressor);
            compressor.SetSink(&sink);
            r = source.Run(progress);
            if (r == -1)
                errors = "Unable to compress audio stream " + wave.string();
        }
        // The wave file is closed before it is replaced by the rename below or opened again for
        // the interleave.
        source.Reader().Close();
        if (r == -2) {
            // The user chose to delete the capture.
            Remove(converted);
            // The take then counts as having no frames. The wave is not kept either, so EndAudio
            // still removes it.
            frameWritten_ = false;
            return false;
        }
        if (r < 0) {
            Remove(converted);
            KeepSound(errors);
            return true;
        }
        std::error_code ec;
        // The converted sound takes over the recording's name, so wave and audio_.wavePath stay
        // valid for the interleave, KeepSound and EndAudio.
        std::filesystem::rename(converted, wave, ec);
        if (ec) {
            Remove(converted);
            errors = "Unable to compress audio stream " + wave.string();
            return true;
        }
    } else {
        source.Reader().Close();
    }

    // Rendering goes to a file of its own, so the video-only movie stays whole until the
    // interleave has succeeded.
    const std::filesystem::path render = AudioTempFile("_render", ".avi");
    if (render.empty()) {
        errors = "Unable to create temporary render AVI file.";
        return true;
    }
    std::string error;
    if (!InterleaveAvi(tempPath_, wave, render, options, progress, error)) {
        Remove(render);
        if (error.empty()) {
            // Cancelled and confirmed: the capture goes.
            frameWritten_ = false;
            return false;
        }
        errors = error;
        KeepSound(errors);
        return true;
    }
    std::error_code ec;
    // Replaces the video-only movie under the same name, so tempPath_ needs no change. If the
    // rename fails, that movie is still there and the take is kept with an error text.
    std::filesystem::rename(render, tempPath_, ec);
    if (ec) {
        Remove(render);
        errors = "Unable to save render AVI file.";
    }
    return true;
}

} // namespace flickwell
