/*
 * Checks capture without a sound card: a generated tone is written to a raw file, ALSA is
 * configured to serve that file as "default", and the samples read back must match it. Both
 * refused openings and the pacing of a virtual device are checked on the way.
 */
#include "AlsaTestConfig.h"
#include "WaveInDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Scratch {
    // Declared first in the test, so it is destroyed last: the ALSA configuration is put back
    // before its directory goes.
    fs::path dir;
    Scratch()
    {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("audiotest-" + std::to_string(rd()));
        fs::create_directories(dir);
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

std::vector<int16_t> Tone(int rate, int seconds)
{
    std::vector<int16_t> s(size_t(rate) * seconds);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(std::lround(10000 * std::sin(2 * M_PI * 440.0 * double(i) / rate)));
    return s;
}

} // namespace

TEST(AlsaWaveIn, ReadsTheConfiguredDeviceAtTheClockRate)
{
    Scratch s;
    const auto tone = Tone(8000, 4);
    const fs::path raw = s.dir / "tone.raw";
    // The temporary stream closes at the end of the statement, so the tone is on disk before ALSA
    // opens it.
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(tone.data()), std::streamsize(tone.size() * 2));
    audiotest::AlsaFileDevice alsa(s.dir, raw);

    const auto names = audio::WaveInDevices();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "default");

    audio::OpenResult r{};
    EXPECT_EQ(audio::WaveInSystem()->Open(0, audio::WaveFormat::Pcm(8000, 1, 24), r), nullptr);
    EXPECT_EQ(r, audio::kOpenBadFormat);
    EXPECT_EQ(audio::WaveInSystem()->Open(int(names.size()), audio::WaveFormat::Pcm(8000, 1, 16), r), nullptr);
    EXPECT_EQ(r, audio::kOpenBadDeviceId);

    auto dev = audio::WaveInSystem()->Open(audio::kWaveMapper, audio::WaveFormat::Pcm(8000, 1, 16), r);
    ASSERT_TRUE(dev) << "open result " << r;
    ASSERT_TRUE(dev->Start());
    std::vector<int16_t> got(8000);
    const auto t0 = std::chrono::steady_clock::now();
    size_t bytes = 0;
    // A Read may return less than asked, or 0 after its 200 ms, so the buffer is filled over
    // several calls.
    while (bytes < got.size() * 2) {
        const long n = dev->Read(reinterpret_cast<uint8_t*>(got.data()) + bytes, got.size() * 2 - bytes, 200);
        ASSERT_GE(n, 0);
        bytes += size_t(n);
    }
    // With 10 ms of lead, frame 8000 is due 990 ms after Start; the lower bound of 950 allows for
    // `t0` being taken a little later.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    // One second of sound takes a second even from a virtual device (a busy
    // machine can only make it take longer).
    EXPECT_GE(ms, 950);
    EXPECT_LT(ms, 30000);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), tone.begin()));
}
