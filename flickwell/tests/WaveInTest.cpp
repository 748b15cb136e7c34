/*
 * Runs the recorder against a fake input device and checks the files, levels and errors it
 * produces. Apart from the plain arithmetic, a test installs the fake, reserves an empty file,
 * starts the recorder's thread, waits until the start has succeeded or failed, resumes, and polls
 * the position until enough has been recorded. Recording begins paused, so nothing is written
 * before Resume. The files are examined only after Stop, when their sizes have been filled in. The
 * last test needs no device and looks at the sound files that the default settings name.
 */
#include "FakeWaveIn.h"
#include "WaveFiles.h"
#include "WaveIn.h"

#include "AudioCodecs.h"
#include "RecorderSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

// A directory of its own for each test, removed at the end. The removal takes an error code
// because a destructor must not throw.
struct Scratch {
    fs::path dir;
    Scratch()
    {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("wavein-" + std::to_string(rd()));
        fs::create_directories(dir);
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // An empty file, as the unique-name routine leaves it.
    fs::path Reserved(const std::string& name) const
    {
        const fs::path p = dir / name;
        std::ofstream(p).flush();
        return p;
    }
};

// Collects the reported levels. The handler can run on the recording thread while the test reads,
// so both sides take the lock. It also keeps a pointer to this object, which therefore has to
// outlive the recorder using it.
struct Levels {
    std::mutex lock;
    std::vector<std::pair<int, int>> seen;
    CWaveIn::LevelHandler Handler()
    {
        return [this](int peak, int full) {
            std::lock_guard l(lock);
            seen.emplace_back(peak, full);
        };
    }
    size_t Count()
    {
        std::lock_guard l(lock);
        return seen.size();
    }
};

// Tries about every 10 ms and once more after the last sleep, so a condition that becomes true at
// the very end still counts. The default of 5000 allows 500 rounds.
bool WaitFor(const std::function<bool()>& what, int ms = 5000)
{
    for (int i = 0; i < ms / 10; ++i) {
        if (what())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return what();
}

// An unreadable file and one without data both come back empty, so a test that expects no data
// must check separately that the file exists.
std::vector<uint8_t> DataOf(const fs::path& p)
{
    CWaveFileReader r;
    if (!r.Open(p))
        return {};
    std::vector<uint8_t> d(r.DataSize());
    if (!d.empty() && r.ReadAt(0, d.size(), d.data()) < 0)
        return {};
    return d;
}

int16_t Sample(const std::vector<uint8_t>& d, size_t i)
{
    return int16_t(uint16_t(d[2 * i] | d[2 * i + 1] << 8));
}

// 16-bit little-endian samples that alternate +a and -b.
std::function<uint8_t(size_t)> Alternating(int16_t a, int16_t b)
{
    // `i` counts bytes, so i / 2 is the sample and i % 2 picks its half, low byte first. For 3000,
    // which is 0x0BB8, the bytes are B8 and 0B.
    return [a, b](size_t i) {
        const uint16_t v = uint16_t((i / 2) % 2 ? b : a);
        return uint8_t(i % 2 ? v >> 8 : v & 0xFF);
    };
}

} // namespace

TEST(WaveIn, BufferSizeIsAQuarterSecondOfWholeBlocks)
{
    // A quarter of 44100 bytes per second is 11025, which is rounded down to 11024 so that no
    // 2-byte sample is split between buffers.
    EXPECT_EQ(CWaveIn::BufferSize(WaveFormat::Pcm(22050, 1, 16)), 11024u);
    EXPECT_EQ(CWaveIn::BufferSize(WaveFormat::Pcm(8000, 1, 8)), 2000u);
    EXPECT_EQ(CWaveIn::BufferSize(WaveFormat::Pcm(44100, 2, 16)), 44100u / 4 * 4); // capped at 44,100 bytes
    WaveFormat broken = WaveFormat::Pcm(8000, 1, 16);
    // Whole blocks cannot be counted with a block size of 0, so the result is 0 instead of a
    // division by zero.
    broken.blockAlign = 0;
    EXPECT_EQ(CWaveIn::BufferSize(broken), 0u);
}

TEST(WaveIn, MixingAndVolumeArithmetic)
{
    // 16-bit: (a + b) / 2 rounds toward zero; volume truncates and clamps.
    uint8_t buf[4] = {0xFD, 0xFF, 0x03, 0x00}; // -3, 3
    const uint8_t snd[4] = {0, 0, 0, 0};
    // Half of -3 must be -1. Halving with a shift would round down to -2 and pull the sound
    // slightly below the middle.
    CWaveIn::Mix(buf, snd, 4, 16);
    EXPECT_EQ(int16_t(buf[0] | buf[1] << 8), -1);
    EXPECT_EQ(int16_t(buf[2] | buf[3] << 8), 1);

    // 8-bit samples are unsigned and averaged as they are: (128 + 255) / 2 is 191 or 0xBF, and
    // (255 + 0) / 2 is 127 or 0x7F.
    uint8_t b8[2] = {0x80, 0xFF};
    const uint8_t s8[2] = {0xFF, 0x00};
    CWaveIn::Mix(b8, s8, 2, 8);
    EXPECT_EQ(b8[0], 0xBF);
    EXPECT_EQ(b8[1], 0x7F);

    uint8_t v16[4] = {0x00, 0x60, 0x00, 0xA0}; // 24576, -24576
    // At 200 % the samples would become 49152 and -49152. Both are clamped, and the lower limit is
    // -32767, not -32768.
    CWaveIn::ScaleVolume(v16, 4, 200, 16);
    EXPECT_EQ(int16_t(v16[0] | v16[1] << 8), 32767);
    EXPECT_EQ(int16_t(v16[2] | v16[3] << 8), -32767);
    uint8_t v8[3] = {0x80, 0xC0, 0x00};
    // 8-bit silence is 0x80, so the distance from it is scaled and not the byte. 0xC0 lies 64
    // above and ends 32 above at 0xA0; 0x00 lies 128 below and ends 64 below at 0x40.
    CWaveIn::ScaleVolume(v8, 3, 50, 8);
    EXPECT_EQ(v8[0], 0x80);
    EXPECT_EQ(v8[1], 0xA0);
    EXPECT_EQ(v8[2], 0x40);

    const uint8_t full[2] = {0x00, 0x80}; // -32768
    // The magnitude 32768 does not fit a 16-bit sample, so the peak has to be computed in a wider
    // type.
    EXPECT_EQ(CWaveIn::Peak(full, 2, 16), 32768);
    const uint8_t low[2] = {0x00, 0x80};
    // The same two bytes read as 8-bit samples are the lowest level and silence, which puts the
    // peak at 128.
    EXPECT_EQ(CWaveIn::Peak(low, 2, 8), 128);
}

TEST(WaveIn, ReportsPeaksAgainstFullScaleAndWritesWhatItHears)
{
    struct Case {
        WaveFormat format;
        std::function<uint8_t(size_t)> signal;
        int peak, full;
    };
    // The peak is the largest distance from silence in either direction: 32768 comes from a
    // negative sample, and in the 8-bit case 20 above beats 7 below.
    const Case cases[] = {
        {WaveFormat::Pcm(8000, 1, 16), Alternating(3000, -32768), 32768, 32768},
        {WaveFormat::Pcm(8000, 1, 16), Alternating(1200, -700), 1200, 32768},
        {WaveFormat::Pcm(8000, 1, 8), [](size_t i) { return uint8_t(i % 2 ? 0x80 + 20 : 0x80 - 7); }, 20, 128},
    };
    for (const Case& c : cases) {
        fakewave::Installed fake;
        fake.control.signal = c.signal;
        Scratch s;
        Levels levels;
        const fs::path path = s.Reserved("take.wav");
        {
            // The recorder gets a block of its own so that it is gone before the levels and the
            // file are examined.
            CWaveIn w(0, path, 0, c.format, levels.Handler(), nullptr);
            w.SetLevelReports(true);
            w.StartThread();
            ASSERT_TRUE(w.WaitStarted()) << w.StartError();
            w.Resume();
            // Three buffers written (levels come from paused buffers too).
            ASSERT_TRUE(WaitFor([&] { return w.Position() >= 750 && levels.Count() >= 3; }));
            w.Stop();
            EXPECT_FALSE(w.Running());
        }
        std::lock_guard l(levels.lock);
        for (const auto& [peak, full] : levels.seen) {
            EXPECT_EQ(peak, c.peak);
            EXPECT_EQ(full, c.full);
        }
        const auto data = DataOf(path);
        ASSERT_GE(data.size(), 3 * CWaveIn::BufferSize(c.format));
        // Buffers dropped before Resume do not shift the pattern. It repeats every 4 bytes, or 2
        // for 8-bit sound, and the buffers of 4000 and 2000 bytes hold whole repeats, so the file
        // begins as the signal does.
        for (size_t i = 0; i < 64; ++i)
            EXPECT_EQ(data[i], c.signal(i)) << i;
    }
}

TEST(WaveIn, StartOffsetIsSilenceBeforeTheFirstRecordedByte)
{
    fakewave::Installed fake;
    fake.control.signal = [](size_t) { return uint8_t(0x11); };
    Scratch s;
    const fs::path path = s.Reserved("take.wav");
    {
        CWaveIn w(0, path, 2500, WaveFormat::Pcm(8000, 1, 16), nullptr, nullptr);
        // The position is in milliseconds and includes the offset even before the thread starts,
        // so the 3000 awaited below means half a second of recorded sound.
        EXPECT_EQ(w.Position(), 2500);
        w.StartThread();
        ASSERT_TRUE(w.WaitStarted()) << w.StartError();
        w.Resume();
        ASSERT_TRUE(WaitFor([&] { return w.Position() >= 3000; }));
        w.Stop();
    }
    const auto data = DataOf(path);
    // 2500 ms at 8000 samples per second are 20000 samples, or 40000 bytes.
    const size_t silence = 2500 * 8000 / 1000 * 2;
    ASSERT_GT(data.size(), silence + 2);
    EXPECT_TRUE(std::all_of(data.begin(), data.begin() + silence, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(data[silence], 0x11);
}

TEST(WaveIn, PausedDropsBuffersButKeepsTheMeterMoving)
{
    fakewave::Installed fake;
    fake.control.signal = Alternating(500, -500);
    Scratch s;
    Levels levels;
    const fs::path path = s.Reserved("take.wav");
    {
        CWaveIn w(0, path, 0, WaveFormat::Pcm(8000, 1, 16), levels.Handler(), nullptr);
        w.SetLevelReports(true);
        w.StartThread();
        ASSERT_TRUE(w.WaitStarted());
        // Levels are the only sign of progress here, because the position stays at 0 while paused.
        ASSERT_TRUE(WaitFor([&] { return levels.Count() >= 3; })); // never resumed
        w.Stop();
        EXPECT_EQ(w.Position(), 0);
    }
    EXPECT_TRUE(DataOf(path).empty());
    // Tells an empty recording from a file that was removed or never there.
    EXPECT_TRUE(fs::exists(path));
}

TEST(WaveIn, MutedInputWritesSilenceWithTheClickSoundAndNoLevels)
{
    fakewave::Installed fake;
    fake.control.signal = Alternating(9000, -9000);
    Scratch s;
    // A click sound of 1000 samples at 4000, in the recording format.
    const fs::path click = s.dir / "click.wav";
    {
        CWaveFileSink sink;
        ASSERT_EQ(sink.Setup(click, WaveFormat::Pcm(8000, 1, 16), 1000), 1);
        std::vector<uint8_t> d;
        // 0x0FA0 is 4000, written low byte first.
        for (int i = 0; i < 1000; ++i)
            d.insert(d.end(), {0xA0, 0x0F});
        ASSERT_EQ(sink.Write(d.data(), d.size()), 1);
        ASSERT_EQ(sink.End(), 1);
    }
    Levels levels;
    const fs::path path = s.Reserved("take.wav");
    {
        CWaveIn w(0, path, 0, WaveFormat::Pcm(8000, 1, 16), levels.Handler(), nullptr);
        w.SetLevelReports(true);
        EXPECT_TRUE(w.SetRecordInput(false));
        // At a volume of 50 the samples of 4000 should arrive in the recording as 2000.
        ASSERT_TRUE(w.LoadClickDownSound(click, 50));
        // A sound that cannot be loaded only returns false; the recording below goes on without
        // it.
        EXPECT_FALSE(w.LoadClickUpSound(s.dir / "missing.wav", 100));
        w.StartThread();
        ASSERT_TRUE(w.WaitStarted());
        w.Resume();
        // A quarter second is written first, so the click has silence before it and its start can
        // be found.
        ASSERT_TRUE(WaitFor([&] { return w.Position() >= 250; }));
        w.PlayClickDown();
        const int at = w.Position();
        // The click lasts 125 ms, 1000 samples at 8000 per second. Waiting a full second more
        // makes sure that its end is written too.
        ASSERT_TRUE(WaitFor([&] { return w.Position() >= at + 1000; }));
        w.Stop();
    }
    EXPECT_EQ(levels.Count(), 0u);
    const auto data = DataOf(path);
    ASSERT_FALSE(data.empty());
    // Where the click lands depends on timing, so its start is searched for instead of being
    // assumed.
    size_t first = 0;
    while (first * 2 + 1 < data.size() && Sample(data, first) == 0)
        ++first;
    ASSERT_LT(first + 1000, data.size() / 2);
    // Every sample is compared: one at a wrong level, a gap in the click, a second click or a
    // trace of the muted 9000 signal would all show.
    for (size_t i = 0; i < data.size() / 2; ++i)
        EXPECT_EQ(Sample(data, i), i >= first && i < first + 1000 ? 2000 : 0) << i;
}

TEST(WaveIn, StopJoinsAtOnceWhenTheDeviceDeliversNothing)
{
    fakewave::Installed fake;
    fake.control.silentDevice = true;
    Scratch s;
    const fs::path path = s.Reserved("take.wav");
    CWaveIn w(0, path, 0, WaveFormat::Pcm(22050, 1, 16), nullptr, nullptr);
    w.StartThread();
    ASSERT_TRUE(w.WaitStarted());
    w.Resume();
    // Gives the thread time to be waiting in a read, which is the state Stop has to get out of.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The reads time out a few times a second; a Stop that waited for data
    // instead would never return.
    const auto t0 = std::chrono::steady_clock::now();
    w.Stop();
    // The limit is generous so that a slow machine does not fail the test; it only has to tell a
    // late return from a hang.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    EXPECT_FALSE(w.Running());
    CWaveFileReader r;
    EXPECT_TRUE(r.Open(path)); // closed properly: sizes filled in
    EXPECT_EQ(r.DataSize(), 0u);
}

TEST(WaveIn, ABusyOrUnsuitableDeviceFailsTheStartWithItsReason)
{
    struct Case {
        audio::OpenResult result;
        const char* text;
    };
    const Case cases[] = {
        {audio::kOpenAllocated, "Unable to open wave input device (4)\nSome other application may be recording and/or playing sound"},
        {audio::kOpenBadFormat, "Format not supported on wave input device"},
    };
    for (const Case& c : cases) {
        fakewave::Installed fake;
        fake.control.openResult = c.result;
        Scratch s;
        CWaveIn w(0, s.Reserved("take.wav"), 0, WaveFormat::Pcm(8000, 1, 16), nullptr, nullptr);
        const auto t0 = std::chrono::steady_clock::now();
        w.StartThread();
        EXPECT_FALSE(w.WaitStarted());
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_EQ(w.StartError(), c.text);
        EXPECT_EQ(fake.control.opens.load(), 10); // ten attempts, half a second apart
        // Ten attempts have nine pauses between them, about 4500 ms in all. The lower bound leaves
        // room for timing.
        EXPECT_GE(ms, 4000);
        // Stop has to work after a failed start as well, and leave nothing running.
        w.Stop();
        EXPECT_FALSE(w.Running());
    }
}

// The click and key sounds the settings name by default are shipped beside
// the program, and read as sound in the format a take records.
TEST(WaveIn, TheDefaultClickAndKeySoundsLieBesideTheProgram)
{
    const std::string program = fs::path(FLICKWELL_EXE).parent_path().string() + "/";
    const CRecorderSettings st(program);
    for (const std::string& file : {st.ClickDownFile, st.ClickUpFile, st.KeyDownFile}) {
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the path begins with the program's directory.
        ASSERT_EQ(file.rfind(program, 0), 0u) << file;
        std::vector<uint8_t> data;
        std::string error;
        EXPECT_TRUE(audio::ReadSoundFile(file, WaveFormat::Pcm(22050, 1, 16), data, error)) << file << ": " << error;
        // More than 400 bytes means over 200 samples, about 9 ms, so a file with a header and
        // hardly any sound does not pass.
        EXPECT_GT(data.size(), 400u) << file;
    }
}
