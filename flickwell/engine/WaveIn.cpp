/*
 * Records an input device into a wave file on a thread of its own and blends click and key sounds
 * into the recording. StartThread launches Run, WaitStarted blocks until the device is open and
 * the file holds its leading silence or the start has failed, and Stop asks the thread to leave
 * and joins it. Run fills one buffer at a time and hands it to WriteBuffer, unless the take is
 * paused. Callers steer it through flags, and soundLock_ guards the sound slots they share with
 * it.
 */
#include "WaveIn.h"

#include "AudioCodecs.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace flickwell {

namespace {

constexpr int kRingSize = 8;
constexpr int kOpenAttempts = 10;

} // namespace

CWaveIn::CWaveIn(int device, std::filesystem::path path, int32_t startOffset, const WaveFormat& format,
                 LevelHandler onLevel, MessageHandler onMessage)
    : device_(device), path_(std::move(path)), startOffset_(std::max<int32_t>(startOffset, 0)), format_(format),
      onLevel_(std::move(onLevel)), onMessage_(std::move(onMessage)), position_(startOffset_)
{
}

CWaveIn::~CWaveIn()
{
    Stop();
}

void CWaveIn::StartThread()
{
    if (!thread_.joinable())
        thread_ = std::thread([this] { RecordWaveIn(this); });
}

bool CWaveIn::WaitStarted()
{
    // Without a thread nothing would set the event, and the wait would not end.
    if (!thread_.joinable()) {
        startError_ = "RecordWaveIn thread failed";
        return false;
    }
    startedEvent_.Wait();
    return started_.load();
}

void CWaveIn::Stop()
{
    // The pause stays as it is: sound heard while paused stays out of the take.
    stopRequested_ = true;
    // Joined, not abandoned: the thread owns the device, the buffers and the
    // file until it has left its loop, and every wait in it is short.
    if (thread_.joinable())
        thread_.join();
}

bool CWaveIn::SetRecordInput(bool on)
{
    // Mutes the device's sound only; clicks and keys still reach the file. The result is the muted
    // state, the opposite of `on`.
    muted_ = !on;
    return muted_.load();
}

void CWaveIn::PlayClickDown()
{
    std::lock_guard lock(soundLock_);
    if (!sounds_[kClickDown].data)
        return;
    sounds_[kClickDown].position = 0;
    sounds_[kClickDown].playing = true;
    sounds_[kClickUp].playing = false;
    sounds_[kClickUp].position = 0;
}

void CWaveIn::PlayClickUp()
{
    std::lock_guard lock(soundLock_);
    if (!sounds_[kClickUp].data)
        return;
    sounds_[kClickUp].position = 0;
    sounds_[kClickUp].playing = true;
}

void CWaveIn::PlayKey()
{
    std::lock_guard lock(soundLock_);
    if (!sounds_[kKey].data)
        return;
    sounds_[kKey].position = 0;
    sounds_[kKey].playing = true;
}

std::string CWaveIn::LoadError() const
{
    std::lock_guard lock(soundLock_);
    return loadError_;
}

bool CWaveIn::LoadSound(Slot slot, const std::filesystem::path& path, int volume)
{
    {
        std::lock_guard lock(soundLock_);
        // A running take keeps the sound it has.
        if (!paused_ && sounds_[slot].data)
            return true;
    }
    std::vector<uint8_t> data;
    std::string error;
    // Read without the lock, so that the recording thread is not held up by the disk. The samples
    // are asked for in format_, because Mix pairs the two buffers sample by sample.
    if (!audio::ReadSoundFile(path, format_, data, error)) {
        std::lock_guard lock(soundLock_);
        loadError_ = error;
        return false;
    }
    ScaleVolume(data.data(), data.size(), volume, format_.bitsPerSample);
    // Swapped in as a shared pointer: a buffer being mixed keeps the old sound alive through its
    // own reference.
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(data));
    std::lock_guard lock(soundLock_);
    sounds_[slot].data = std::move(shared);
    sounds_[slot].position = 0;
    return true;
}

size_t CWaveIn::BufferSize(const WaveFormat& f)
{
    if (f.blockAlign == 0)
        return 0;
    // A quarter of a second in whole blocks, capped at 44100 bytes: 16-bit stereo at 44100 Hz
    // gives 4 * 44100 / 4 = 44100, and at 48000 Hz the 48000 bytes are cut to 44100. A block
    // alignment too big for one block to fit gives 0, which Run refuses.
    size_t size = size_t(f.bitsPerSample / 8) * f.channels * f.samplesPerSec / 4;
    size = size / f.blockAlign * f.blockAlign;
    return std::min<size_t>(size, 44100 / f.blockAlign * f.blockAlign);
}

void CWaveIn::ScaleVolume(uint8_t* data, size_t size, int percent, int bitsPerSample)
{
    const float factor = float(percent) * 0.01f;
    if (bitsPerSample >= 8 && bitsPerSample < 16) {
        for (size_t i = 0; i < size; ++i) {
            // 8-bit samples are unsigned around 128: 200 at 50 percent is 72 * 0.5 + 128 = 164. At
            // 200 percent it would be 272 and is held at 255 instead of wrapping.
            const int v = int((float(data[i]) - 128.0f) * factor) + 128;
            data[i] = uint8_t(std::clamp(v, 0, 255));
        }
        return;
    }
    for (size_t i = 0; i + 1 < size; i += 2) {
        const int16_t s = int16_t(uint16_t(data[i] | data[i + 1] << 8));
        const float scaled = std::clamp(float(s) * factor, -32767.0f, 32767.0f);
        const int16_t r = int16_t(scaled);
        data[i] = uint8_t(uint16_t(r));
        data[i + 1] = uint8_t(uint16_t(r) >> 8);
    }
}

int CWaveIn::Peak(const uint8_t* data, size_t size, int bitsPerSample)
{
    int peak = 0;
    if (bitsPerSample >= 8 && bitsPerSample < 16) {
        for (size_t i = 0; i < size; ++i)
            peak = std::max(peak, std::abs(int(data[i]) - 128));
        return peak;
    }
    for (size_t i = 0; i + 1 < size; i += 2)
        peak = std::max(peak, std::abs(int(int16_t(uint16_t(data[i] | data[i + 1] << 8)))));
    return peak;
}

// The average cannot overflow, at the price of halving both sounds: 8-bit samples 128 and 200 give
// 164. Bytes after the first m keep their full level.
void CWaveIn::Mix(uint8_t* buffer, const uint8_t* sound, size_t m, int bitsPerSample)
{
    if (bitsPerSample >= 8 && bitsPerSample < 16) {
        for (size_t i = 0; i < m; ++i)
            buffer[i] = uint8_t((unsigned(buffer[i]) + sound[i]) / 2);
        return;
    }
    for (size_t i = 0; i + 1 < m; i += 2) {
        const int a = int16_t(uint16_t(buffer[i] | buffer[i + 1] << 8));
        const int b = int16_t(uint16_t(sound[i] | sound[i + 1] << 8));
        const int16_t r = int16_t((a + b) / 2);
        buffer[i] = uint8_t(uint16_t(r));
        buffer[i + 1] = uint8_t(uint16_t(r) >> 8);
    }
}

void CWaveIn::Show(const std::string& text)
{
    if (onMessage_)
        onMessage_(text);
}

void CWaveIn::Started(bool ok)
{
    started_ = ok;
    startedEvent_.Set();
}

void CWaveIn::StopSounds()
{
    for (Sound& s : sounds_) {
        s.playing = false;
        s.position = 0;
    }
}

bool CWaveIn::OpenDevice(std::unique_ptr<audio::IWaveInDevice>& device)
{
    const auto system = audio::WaveInSystem();
    audio::OpenResult result = audio::kOpenOk;
    // Each failure is retried whatever its reason, and the last result picks the message.
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        device = system->Open(device_, format_, result);
        if (device)
            return true;
        // Half a second between attempts; a stop cuts the wait short.
        for (int i = 0; i < 10 && !stopRequested_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (stopRequested_)
            break;
    }
    if (result == audio::kOpenBadFormat) {
        startError_ = "Format not supported on wave input device";
    } else {
        startError_ = "Unable to open wave input device (" + std::to_string(int(result)) + ")";
        if (result == audio::kOpenAllocated)
            startError_ += "\nSome other application may be recording and/or playing sound";
    }
    return false;
}

bool CWaveIn::WriteBuffer(CWaveFileWriter& file, uint8_t* data, size_t n, const std::vector<uint8_t>& silence)
{
    const int bits = format_.bitsPerSample;
    Sound* slot = nullptr;
    std::shared_ptr<const std::vector<uint8_t>> sound;
    {
        // One look at the slots per buffer; a play request may restart a
        // slot between two buffers.
        std::lock_guard lock(soundLock_);
        for (Sound& s : sounds_)
            if (s.playing && s.data) {
                slot = &s;
                sound = s.data;
                break;
            }
    }
    size_t pos = slot ? slot->position.load() : 0;
    if (sound && pos >= sound->size())
        pos = sound->size();
    const size_t m = sound ? std::min(n, sound->size() - pos) : 0;
    bool ok;
    if (!muted_) {
        if (m)
            Mix(data, sound->data() + pos, m, bits);
        ok = file.Write(data, n);
    } else {
        // Muted input still takes its time in the file: with n = 44100 and 10000 bytes of sound
        // left, 10000 bytes of sound and 34100 of silence are written.
        ok = (m == 0 || file.Write(sound->data() + pos, m)) && file.Write(silence.data(), n - m);
    }
    if (slot) {
        if (pos + m >= sound->size()) {
            slot->playing = false;
            slot->position = 0;
        } else {
            slot->position = pos + m;
        }
    }
    return ok;
}

void CWaveIn::Run()
{
    running_ = true;
    const size_t bufferSize = BufferSize(format_);
    const size_t frameBytes = size_t(format_.bitsPerSample / 8) * format_.channels;
    std::unique_ptr<audio::IWaveInDevice> device;
    CWaveFileWriter file;
    std::vector<std::vector<uint8_t>> ring;
    std::vector<uint8_t> silence;

    // A lambda, so that each early return still reaches the code below that wakes the waiter,
    // closes the file and frees the device.
    auto body = [&]() {
        if (bufferSize == 0 || frameBytes == 0 || format_.samplesPerSec == 0) {
            startError_ = "Format not supported on wave input device";
            return;
        }
        if (!OpenDevice(device) || stopRequested_)
            return;
        try {
            ring.assign(kRingSize, std::vector<uint8_t>(bufferSize));
            silence.assign(bufferSize, format_.bitsPerSample >= 8 && format_.bitsPerSample < 16 ? 0x80 : 0);
        } catch (const std::bad_alloc&) {
            startError_ = "CWaveIn::InitHeaders failed";
            return;
        }
        if (!file.Create(path_, format_, 0, true)) {
            startError_ = "Unable to open wave file";
            return;
        }
        // Milliseconds to whole frames, rounded to nearest, so the silence ends on a frame: 1500
        // ms at 44100 Hz is 66150 frames, or 264600 bytes in 16-bit stereo.
        const uint64_t frames = (uint64_t(startOffset_) * format_.samplesPerSec + 500) / 1000;
        const uint64_t target = frames * frameBytes;
        if (target > 0xFFFFFFFFu) {
            startError_ = "Unable to seek to offset in wave file: " + path_.string();
            return;
        }
        for (uint64_t done = 0; done < target;) {
            const size_t n = size_t(std::min<uint64_t>(bufferSize, target - done));
            if (!file.Write(silence.data(), n)) {
                startError_ = "Error writing wave file: " + path_.string();
                return;
            }
            done += n;
        }
        // From here on WaitStarted has its answer, so later failures go to Show instead of
        // startError_.
        Started(true);
        if (stopRequested_)
            return;
        if (!device->Start()) {
            Show("Unable to start wave input device");
            return;
        }
        for (size_t index = 0;; index = (index + 1) % kRingSize) {
            uint8_t* buffer = ring[index].data();
            size_t n = 0;
            // A read may bring less than asked, so it repeats until the buffer is full. A stop
            // ends it early, and the part already read is still written below unless the take is
            // paused.
            while (n < bufferSize && !stopRequested_) {
                const long got = device->Read(buffer + n, bufferSize - n, 200);
                if (got < 0) {
                    Show("Unable to read from wave input device");
                    return;
                }
                n += size_t(got);
            }
            const bool report = levelReports_ && !muted_ && onLevel_;
            const int fullScale = format_.bitsPerSample >= 8 && format_.bitsPerSample < 16 ? 128 : 32768;
            // The device is read during a pause too, so the level reports go on; the buffer is
            // dropped, position_ stands still and sounds asked for meanwhile are cancelled.
            if (paused_) {
                StopSounds();
                if (stopRequested_)
                    return;
                if (report)
                    onLevel_(Peak(buffer, n, format_.bitsPerSample), fullScale);
                continue;
            }
            if (n > 0) {
                if (!WriteBuffer(file, buffer, n, silence)) {
                    Show("Error writing file " + path_.string());
                    return;
                }
                if (report)
                    onLevel_(Peak(buffer, n, format_.bitsPerSample), fullScale);
                // Milliseconds, counted for written buffers only: 44100 bytes at 4 bytes a frame
                // and 44100 Hz add 250.
                position_ += int32_t(n * 1000 / frameBytes / format_.samplesPerSec);
            }
            if (stopRequested_)
                return;
        }
    };
    body();
    // A start that failed still has to wake WaitStarted, or its caller would wait for ever.
    if (!started_)
        Started(false);
    else
        startedEvent_.Set();
    // Close fills in the sizes in the header. Its failure is shown only for a take that started;
    // otherwise startError_ already tells the cause.
    if (file.IsOpen() && !file.Close() && started_)
        Show("Error writing file " + path_.string());
    device.reset();
    running_ = false;
}

int RecordWaveIn(CWaveIn* wave)
{
    if (!wave)
        return 1;
    wave->Run();
    return 0;
}

bool AudioInputAvailable()
{
    return audio::WaveInDeviceCount() > 0;
}

} // namespace flickwell
