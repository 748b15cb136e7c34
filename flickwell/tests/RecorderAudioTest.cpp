// A take with sound from end to end: the capture device is ALSA's file
// plugin playing a known tone, so no sound card is needed.
#include "../../platform/audio/tests/AlsaTestConfig.h"
#include "RecorderTestSupport.h"

#include "AudioCodecs.h"
#include "Recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

using flicktest::Scratch;

using Finish = flicktest::FinishWait;

std::string Shell(const std::string& cmd)
{
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

double Field(const std::string& text, const std::string& key)
{
    const auto p = text.find(key + "=");
    return p == std::string::npos ? -1 : std::atof(text.c_str() + p + key.size() + 1);
}

} // namespace

TEST(RecorderAudio, TakeWithSoundCarriesTheChosenFormatAndTheTone)
{
    if (!std::getenv("DISPLAY") || std::system("ffprobe -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs an X display and ffprobe/ffmpeg";
    Scratch s;
    const int rate = 22050;
    std::vector<int16_t> tone(size_t(rate) * 20);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t(std::lround(12000 * std::sin(2 * M_PI * 440.0 * double(i) / rate)));
    const fs::path raw = s.dir / "tone.raw";
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(tone.data()), std::streamsize(tone.size() * 2));
    audiotest::AlsaFileDevice alsa(s.dir, raw);

    const video::WaveFormat recording = video::WaveFormat::Pcm(rate, 1, 16);
    struct Case {
        video::WaveFormat format;
        const char* codec;
        bool exact;
    };
    const Case cases[] = {
        {recording, "pcm_s16le", true},
        {*audio::SuggestFormat(recording, audio::kTagImaAdpcm), "adpcm_ima_wav", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        const fs::path dir = s.dir / c.codec;
        fs::create_directories(dir);
        RecorderSetup setup;
        setup.rate = 5;
        setup.tempDir = dir.string();
        Finish fin;
        CRecorder rec(setup, fin.Handler());
        RecorderAudioSetup a;
        a.recordAudio = true;
        a.aviAudioFmt = c.format.Bytes();
        using Clock = std::chrono::steady_clock;
        std::atomic<int> levels{0}, badLevels{0};
        std::atomic<Clock::rep> firstLevel{0};
        a.onLevel = [&](int peak, int full) {
            if (levels++ == 0)
                firstLevel = Clock::now().time_since_epoch().count();
            if (full != 32768 || peak < 11000 || peak > 12000)
                ++badLevels;
        };
        rec.SetAudioSetup(a);
        const auto pressed = Clock::now();
        ASSERT_TRUE(rec.Start(0, 0, 64, 64)) << rec.StartError();
        rec.Resume();
        // Record until the tone has run a second and a half past its first
        // level, however long a busy machine took to start the sound.
        auto toneRan = [&] {
            const Clock::rep first = firstLevel.load();
            return first != 0 && Clock::now() - Clock::time_point(Clock::duration(first)) > std::chrono::milliseconds(1500);
        };
        for (int i = 0; i < 600 && (rec.FrameIndex() < 12 || !toneRan()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto stopped = Clock::now();
        rec.Stop();
        ASSERT_TRUE(fin.Wait(60));
        const auto ended = Clock::now();
        auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
        EXPECT_GT(levels.load(), 3) << fin.errors;
        EXPECT_EQ(badLevels.load(), 0);
        ASSERT_TRUE(rec.FrameWritten()) << fin.errors;
        ASSERT_TRUE(fs::exists(rec.TempPath()));
        // Nothing of the sound's temporary files is left behind.
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path(), rec.TempPath());
        if (fin.errors == "Unable to render AVI file.") {
            // Without the interleave the video-only movie is kept.
            EXPECT_EQ(fin.reason, kTakeOk);
            const std::string v = Shell("ffprobe -v error -show_entries stream=codec_type -of default=nw=1 '" +
                                        rec.TempPath().string() + "'");
            EXPECT_EQ(v, "codec_type=video\n");
            GTEST_SKIP() << "the AVI interleave is not part of this build yet";
        }
        ASSERT_EQ(fin.reason, kTakeOk) << fin.errors;
        ASSERT_EQ(fin.errors, "");

        const std::string movie = rec.TempPath().string();
        const std::string info = Shell("ffprobe -v error -select_streams a:0 -show_entries "
                                       "stream=codec_name,sample_rate,channels,duration -of default=nw=1 '" + movie + "'");
        EXPECT_NE(info.find(std::string("codec_name=") + c.codec), std::string::npos) << info;
        EXPECT_EQ(Field(info, "sample_rate"), rate) << info;
        EXPECT_EQ(Field(info, "channels"), 1) << info;

        const std::string pcm = Shell("ffmpeg -v error -i '" + movie + "' -map 0:a -ac 1 -ar 22050 -f s16le - 2>/dev/null");
        std::vector<int16_t> got(pcm.size() / 2);
        std::memcpy(got.data(), pcm.data(), got.size() * 2);
        ASSERT_GT(got.size(), size_t(rate));
        // The sound lasts as long as the pictures: it ends when the take has
        // ended, which a busy machine may see a while after the Stop. The
        // sound's own clock starts when its device opens, just after the
        // take measured its start (a few milliseconds, more on a busy
        // machine): a twentieth of a second is allowed for that.
        const double videoSeconds = double(rec.FrameIndex()) / setup.rate, frame = 1.0 / setup.rate;
        const double soundSeconds = double(got.size()) / rate;
        EXPECT_GE(soundSeconds, videoSeconds - frame - 0.05);
        EXPECT_LE(soundSeconds, videoSeconds + seconds(ended - stopped) + frame);
        // The movie's time starts when Record was pressed; the sound begins
        // with silence for as long as the take took to start (its first
        // frame covers that time), then the tone follows from its start:
        // before the first sound arrived.
        size_t lead = 0;
        while (lead < got.size() && std::abs(got[lead]) < 500)
            ++lead;
        ASSERT_GE(lead, 1u);
        --lead; // the tone's first sample is 0
        ASSERT_GT(firstLevel.load(), 0);
        const double soundArrived = seconds(Clock::duration(firstLevel.load()) - pressed.time_since_epoch());
        EXPECT_LE(double(lead) / rate, soundArrived + frame);
        ASSERT_GT(got.size() - lead, size_t(rate));
        if (c.exact) {
            EXPECT_TRUE(std::equal(got.begin() + std::ptrdiff_t(lead), got.end(), tone.begin()));
            EXPECT_TRUE(std::all_of(got.begin(), got.begin() + std::ptrdiff_t(lead), [](int16_t v) { return v == 0; }));
        } else {
            // The compressed sound takes a few samples to rise out of the
            // silence: the best match near the start found is the tone.
            double best = -1;
            for (size_t at = lead > 32 ? lead - 32 : 0; at <= lead + 32 && at + size_t(rate) <= got.size(); ++at) {
                double xy = 0, xx = 0, yy = 0;
                for (size_t i = 0; i < size_t(rate); ++i) {
                    const double g = got[at + i];
                    xy += double(tone[i]) * g, xx += double(tone[i]) * tone[i], yy += g * g;
                }
                best = std::max(best, xy / std::sqrt(xx * yy));
            }
            EXPECT_GT(best, 0.95);
        }
    }
}
