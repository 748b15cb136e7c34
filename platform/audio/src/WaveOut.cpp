/*
 * Loads a PCM wave file into memory and plays it to the end before returning. The file is opened,
 * checked for format and length and read in full before a player is chosen, so a replacement
 * player sees the same checked samples as ALSA would. The replacement is the only shared state and
 * sits behind a lock.
 */
#include "WaveOut.h"

#include "AlsaPcm.h"
#include "WaveFile.h"

#include <mutex>
#include <utility>

namespace audio {

namespace {

snd_pcm_format_t AlsaFormat(const video::WaveFormat& f)
{
    switch (f.bitsPerSample) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    case 32: return SND_PCM_FORMAT_S32_LE;
    default: return SND_PCM_FORMAT_UNKNOWN;
    }
}

bool AlsaPlay(const video::WaveFormat& f, const std::vector<uint8_t>& samples, std::string& error)
{
    const snd_pcm_format_t format = AlsaFormat(f);
    // With at least one channel and 8 bits or more, the matching block size cannot be zero, which
    // the division into frames below relies on. 24-bit stereo needs 2 * 24 / 8 = 6 bytes, three
    // per sample as in S24_3LE.
    if (format == SND_PCM_FORMAT_UNKNOWN || f.channels == 0 || f.blockAlign != f.channels * f.bitsPerSample / 8) {
        error = "the sound's format cannot be played";
        return false;
    }
    snd_pcm_t* raw = nullptr;
    // A device another program holds answers at once instead of waiting.
    int rc = snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (rc < 0) {
        error = std::string("no sound output: ") + snd_strerror(rc);
        return false;
    }
    const PcmPtr pcm(raw);
    // Only the opening must not wait; from here each write blocks until the device has room.
    snd_pcm_nonblock(raw, 0);
    if ((rc = snd_pcm_set_params(raw, format, SND_PCM_ACCESS_RW_INTERLEAVED, f.channels, f.samplesPerSec, 1,
                                 250000)) < 0) {
        error = std::string("the sound output refuses the format: ") + snd_strerror(rc);
        return false;
    }
    const snd_pcm_uframes_t frames = samples.size() / f.blockAlign;
    snd_pcm_uframes_t done = 0;
    while (done < frames) {
        const snd_pcm_sframes_t wrote = snd_pcm_writei(raw, samples.data() + done * f.blockAlign, frames - done);
        if (wrote < 0) {
            // An underrun or a suspended device is recovered from; anything else ends it.
            if (snd_pcm_recover(raw, int(wrote), 1) < 0) {
                error = std::string("the sound output failed: ") + snd_strerror(int(wrote));
                return false;
            }
            // `done` has not moved, so the same frames are offered again.
            continue;
        }
        done += snd_pcm_uframes_t(wrote);
    }
    snd_pcm_drain(raw);
    return true;
}

std::mutex gLock;
WavePlayer gPlayer; // guarded by gLock; null: ALSA

} // namespace

bool PlayWaveFile(const std::filesystem::path& path, std::string& error)
{
    video::WaveFileReader reader;
    if (!reader.Open(path)) {
        error = reader.Error();
        return false;
    }
    if (reader.Format().formatTag != video::kWaveFormatPcm) {
        error = "the sound is not PCM";
        return false;
    }
    // Effect sounds last a moment; a file of minutes is not held in memory.
    constexpr uint64_t kLongest = 64u << 20;
    // The limit is 67,108,864 bytes, about 380 seconds of 16-bit stereo at 44,100 Hz.
    if (uint64_t(reader.Blocks()) * reader.Format().blockAlign > kLongest) {
        error = "the sound is too long to play";
        return false;
    }
    std::vector<uint8_t> samples;
    if (reader.Blocks() > 0 && !reader.Read(reader.Blocks(), samples)) {
        error = reader.Error();
        return false;
    }
    WavePlayer player;
    {
        // The player is copied under the lock and called after its release, so SetWavePlayer need
        // not wait for a sound to end.
        std::lock_guard lock(gLock);
        player = gPlayer;
    }
    return player ? player(reader.Format(), samples, error) : AlsaPlay(reader.Format(), samples, error);
}

void SetWavePlayer(WavePlayer player)
{
    std::lock_guard lock(gLock);
    gPlayer = std::move(player);
}

} // namespace audio
