/*
 * Records sound through ALSA: it lists the capture devices, opens one for a PCM format and hands
 * out its samples in whole frames. A caller takes the current system, has it open a device by
 * number, calls Start and then Read as often as it needs. The system pointer is shared between
 * threads under one lock, while an opened device keeps its own clock and frame count. Device
 * numbers are positions in a list built anew for each call, so they hold only while the set of
 * devices stays the same.
 */
#include "WaveInDevice.h"

#include "AlsaPcm.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

namespace audio {

namespace {

using Clock = std::chrono::steady_clock;

struct HwParamsDeleter {
    void operator()(snd_pcm_hw_params_t* p) const { snd_pcm_hw_params_free(p); }
};

class AlsaDevice final : public IWaveInDevice {
public:
    // The type is asked of `pcm_`, because the parameter has been moved from by then. `pcm_` must
    // stay declared before `paced_`, since members are initialised in that order.
    AlsaDevice(PcmPtr pcm, const WaveFormat& f)
        : pcm_(std::move(pcm)), rate_(f.samplesPerSec), frameBytes_(f.blockAlign),
          paced_(snd_pcm_type(pcm_.get()) == SND_PCM_TYPE_FILE || snd_pcm_type(pcm_.get()) == SND_PCM_TYPE_NULL)
    {
    }

    bool Start() override
    {
        const int rc = snd_pcm_start(pcm_.get());
        // ALSA answers with an error when the stream is running already, so a failed start counts
        // only in another state.
        if (rc < 0 && snd_pcm_state(pcm_.get()) != SND_PCM_STATE_RUNNING)
            return false;
        started_ = Clock::now();
        delivered_ = 0;
        return true;
    }

    // Works in whole frames, so a rest of `size` smaller than one frame stays unfilled. A negative
    // time-out counts as zero, which still takes what is there at once.
    long Read(uint8_t* buffer, size_t size, int timeoutMs) override
    {
        const size_t wanted = size / frameBytes_;
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        size_t got = 0;
        while (got < wanted) {
            const auto now = Clock::now();
            // Virtual devices (null, file) hand out samples as fast as they
            // are read; a track that ran ahead of the clock would not match
            // its video. Cards keep their own time.
            const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - started_).count();
            // Frames due by now plus 10 ms of lead, less those handed out. At 8000 Hz, 50 ms after
            // the start, that is 400 + 80 = 480; once 480 are delivered it gives 0 and the loop
            // sleeps. For a card the limit is `wanted`, which holds nothing back.
            const int64_t allowed = paced_ ? int64_t(elapsedMs) * rate_ / 1000 + rate_ / 100 - delivered_ : int64_t(wanted);
            if (allowed <= 0) {
                if (now >= deadline)
                    break;
                std::this_thread::sleep_for(std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(10)));
                continue;
            }
            const size_t ask = std::min<size_t>(wanted - got, size_t(allowed));
            snd_pcm_sframes_t n = snd_pcm_readi(pcm_.get(), buffer + got * frameBytes_, ask);
            if (n == -EAGAIN) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0)
                    break;
                snd_pcm_wait(pcm_.get(), int(std::min<int64_t>(left, 50)));
                continue;
            }
            if (n < 0) {
                // An overrun loses samples but not the take.
                if (snd_pcm_recover(pcm_.get(), int(n), 1) < 0)
                    return -1;
                // Recovery from an overrun leaves a capture stream prepared but not running, so it
                // has to be started again. After a mere interrupted call it still runs, and the
                // refused start is then no failure.
                if (snd_pcm_start(pcm_.get()) < 0 && snd_pcm_state(pcm_.get()) != SND_PCM_STATE_RUNNING)
                    return -1;
                continue;
            }
            got += size_t(n);
            delivered_ += n;
        }
        return long(got * frameBytes_);
    }

private:
    PcmPtr pcm_;
    // Held in 64 bits for the product of milliseconds and rate in Read: at 48000 Hz a signed
    // 32-bit product would overflow after about 45 seconds.
    int64_t rate_;
    size_t frameBytes_;
    Clock::time_point started_ = Clock::now();
    int64_t delivered_ = 0;
    bool paced_;
};

// The block size has to agree with channels and bits, as Read divides by it to count frames:
// 16-bit stereo needs 2 * 16 / 8 = 4. Agreement also rules out zero.
bool IsPcmFormat(const WaveFormat& f)
{
    return f.formatTag == video::kWaveFormatPcm && (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.channels >= 1 &&
           f.channels <= 8 && f.samplesPerSec >= 1000 && f.samplesPerSec <= 384000 &&
           f.blockAlign == f.channels * f.bitsPerSample / 8;
}

OpenResult ErrnoResult(int rc)
{
    switch (-rc) {
    case EBUSY: return kOpenAllocated;
    case ENOENT:
    case ENODEV:
    case ENXIO: return kOpenBadDeviceId;
    default: return kOpenError;
    }
}

// "default" first, then each device ALSA knows of in the direction
// ("Input" or "Output"); none without a card or a configured device, though
// ALSA always names a default.
std::vector<std::string> AlsaDevices(const char* direction)
{
    std::vector<std::string> names;
    bool defaultHinted = false;
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) >= 0 && hints) {
        for (void** h = hints; *h; ++h) {
            char* name = snd_device_name_get_hint(*h, "NAME");
            char* io = snd_device_name_get_hint(*h, "IOID");
            const bool wanted = !io || std::string(io) == direction;
            if (name && wanted) {
                const std::string n = name;
                // Only noted here, because "default" is put in front after the loop and would
                // otherwise be listed twice.
                if (n == "default")
                    defaultHinted = true;
                else if (n != "null" && std::find(names.begin(), names.end(), n) == names.end())
                    names.push_back(n);
            }
            std::free(name);
            std::free(io);
        }
        snd_device_name_free_hint(hints);
    }
    int card = -1;
    const bool anyCard = snd_card_next(&card) == 0 && card >= 0;
    if (names.empty() && !defaultHinted && !anyCard)
        return {};
    names.insert(names.begin(), "default");
    return names;
}

class AlsaSystem final : public IWaveInSystem {
public:
    std::vector<std::string> Devices() override { return AlsaDevices("Input"); }

    std::unique_ptr<IWaveInDevice> Open(int device, const WaveFormat& f, OpenResult& result) override
    {
        result = kOpenOk;
        const auto names = Devices();
        // The number is checked before the format, so when both are bad the answer is
        // kOpenBadDeviceId. kWaveMapper passes this test even with no devices, hence the separate
        // check for an empty list below.
        if (device != kWaveMapper && (device < 0 || size_t(device) >= names.size())) {
            result = kOpenBadDeviceId;
            return nullptr;
        }
        if (!IsPcmFormat(f)) {
            result = kOpenBadFormat;
            return nullptr;
        }
        if (names.empty()) {
            result = kOpenBadDeviceId;
            return nullptr;
        }
        const std::string& name = device == kWaveMapper ? names.front() : names[size_t(device)];
        snd_pcm_t* raw = nullptr;
        // A device another program holds answers at once instead of waiting.
        int rc = snd_pcm_open(&raw, name.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
        if (rc < 0) {
            result = ErrnoResult(rc);
            return nullptr;
        }
        // Owns the handle from here on, so the early returns below need no cleanup; `raw` is only
        // borrowed.
        PcmPtr pcm(raw);
        snd_pcm_hw_params_t* hwRaw = nullptr;
        if (snd_pcm_hw_params_malloc(&hwRaw) < 0) {
            result = kOpenError;
            return nullptr;
        }
        std::unique_ptr<snd_pcm_hw_params_t, HwParamsDeleter> hw(hwRaw);
        snd_pcm_hw_params_any(raw, hwRaw);
        if (snd_pcm_hw_params_set_access(raw, hwRaw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
            snd_pcm_hw_params_set_format(raw, hwRaw, f.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE) < 0 ||
            snd_pcm_hw_params_set_channels(raw, hwRaw, f.channels) < 0 ||
            snd_pcm_hw_params_set_rate(raw, hwRaw, f.samplesPerSec, 0) < 0) {
            result = kOpenBadFormat;
            return nullptr;
        }
        // Room for the eight quarter-second buffers the recorder keeps queued.
        unsigned bufferUs = 2000000, periodUs = 250000;
        snd_pcm_hw_params_set_buffer_time_near(raw, hwRaw, &bufferUs, nullptr);
        snd_pcm_hw_params_set_period_time_near(raw, hwRaw, &periodUs, nullptr);
        if ((rc = snd_pcm_hw_params(raw, hwRaw)) < 0 || (rc = snd_pcm_prepare(raw)) < 0) {
            result = rc == -EINVAL ? kOpenBadFormat : ErrnoResult(rc);
            return nullptr;
        }
        return std::make_unique<AlsaDevice>(std::move(pcm), f);
    }
};

std::mutex gSystemLock;
std::shared_ptr<IWaveInSystem> gSystem; // guarded by gSystemLock

// Hands out a counted reference, so a system replaced in the meantime lives on until its callers
// let go. After a null was set, the next call makes a new AlsaSystem.
std::shared_ptr<IWaveInSystem> Current()
{
    std::lock_guard lock(gSystemLock);
    if (!gSystem)
        gSystem = std::make_shared<AlsaSystem>();
    return gSystem;
}

} // namespace

std::shared_ptr<IWaveInSystem> WaveInSystem()
{
    return Current();
}

void SetWaveInSystem(std::shared_ptr<IWaveInSystem> system)
{
    std::lock_guard lock(gSystemLock);
    gSystem = std::move(system);
}

std::vector<std::string> WaveInDevices()
{
    return Current()->Devices();
}

int WaveInDeviceCount()
{
    return int(WaveInDevices().size());
}

// Asks ALSA directly, so a system put in place with SetWaveInSystem does not change this list.
std::vector<std::string> WaveOutDevices()
{
    return AlsaDevices("Output");
}

} // namespace audio
