#include "AviOut.h"
#include "Compressors.h"
#include "RecorderTestSupport.h"
#include "FrameTiming.h"
#include "PreparedGrab.h"
#include "Recorder.h"
#include "RecorderSettings.h"
#include "RecorderSync.h"
#include "RecorderTake.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    explicit TempDir(const fs::path& base = fs::temp_directory_path())
    {
        std::string t = (base / "flickrecXXXXXX").string();
        if (::mkdtemp(t.data()))
            path = t;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
};

void WriteFile(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(RecorderTiming, PeriodsAndCarry)
{
    CFrameTiming t;
    EXPECT_FALSE(t.Init(0, 1, 0));
    EXPECT_FALSE(t.Init(5, 0, 0));

    ASSERT_TRUE(t.Init(5, 1, 1000));
    EXPECT_EQ(t.PeriodMs(), 200);
    auto s = t.Next(1050); // a frame that took 50 ms
    EXPECT_EQ(s.waitMs, 150);
    EXPECT_EQ(s.skipped, 0);
    EXPECT_EQ(t.PeriodStart(), 1200);

    // 15 a second: 66 ms with 666 us carried, fifteen periods make 999 ms.
    ASSERT_TRUE(t.Init(15, 1, 0));
    EXPECT_EQ(t.PeriodMs(), 66);
    EXPECT_EQ(t.RemainderUs(), 666);
    for (int i = 0; i < 15; ++i)
        t.Next(t.PeriodStart());
    EXPECT_EQ(t.PeriodStart(), 999);

    // Faster than the millisecond clock still has a period to divide by.
    ASSERT_TRUE(t.Init(5000, 1, 0));
    EXPECT_EQ(t.PeriodMs(), 1);
    EXPECT_NO_FATAL_FAILURE(t.Next(100));
}

TEST(RecorderTiming, LateFramesSkipPeriods)
{
    CFrameTiming t;
    ASSERT_TRUE(t.Init(5, 1, 0));
    // A pass that took three periods skips two.
    const auto s = t.Next(600);
    EXPECT_EQ(s.skipped, 2);
    EXPECT_EQ(s.waitMs, 0);
    EXPECT_EQ(t.PeriodStart(), 600);
    // Back on time afterwards.
    const auto n = t.Next(650);
    EXPECT_EQ(n.skipped, 0);
    EXPECT_EQ(n.waitMs, 150);
}

TEST(RecorderSync, AutoResetEventWakesOnceAndTimesOut)
{
    CAutoResetEvent e;
    EXPECT_FALSE(e.WaitFor(10));
    e.Set();
    EXPECT_TRUE(e.WaitFor(0));
    EXPECT_FALSE(e.WaitFor(0)); // cleared by the first wait
    e.Set();
    e.Reset();
    EXPECT_FALSE(e.WaitFor(0));

    std::thread waker([&e] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        e.Set();
    });
    // Woken by the Set, not by the end of its minute.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(e.WaitFor(60000));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    waker.join();
}

TEST(RecorderFiles, RoundSide)
{
    const int cases[][2] = {{640, 640}, {641, 640}, {642, 640}, {643, 644}, {3, 4}, {1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CRecorder::RoundSide(c[0]), c[1]) << c[0];
}

TEST(RecorderFiles, MoveTakeFileRenamesAndCopiesAcrossFileSystems)
{
    TempDir a;
    ASSERT_FALSE(a.path.empty());
    std::string err;
    WriteFile(a.path / "take.avi", "movie");
    WriteFile(a.path / "old.avi", "old");
    // Made private as a temporary movie is; saved with the user's file mode.
    fs::permissions(a.path / "take.avi", fs::perms::owner_read | fs::perms::owner_write);
    const mode_t mask = ::umask(027);
    ASSERT_TRUE(MoveTakeFile(a.path / "take.avi", a.path / "old.avi", err)) << err;
    ::umask(mask);
    EXPECT_EQ(ReadFile(a.path / "old.avi"), "movie");
    EXPECT_FALSE(fs::exists(a.path / "take.avi"));
    EXPECT_EQ(fs::status(a.path / "old.avi").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A missing source fails and says so.
    EXPECT_FALSE(MoveTakeFile(a.path / "none.avi", a.path / "x.avi", err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(fs::exists(a.path / "x.avi"));

    // /dev/shm usually is another file system than the temporary folder.
    if (!fs::is_directory("/dev/shm"))
        return;
    TempDir b("/dev/shm");
    if (b.path.empty())
        return;
    WriteFile(b.path / "take.avi", std::string(200000, 'q'));
    ASSERT_TRUE(MoveTakeFile(b.path / "take.avi", a.path / "cross.avi", err)) << err;
    EXPECT_EQ(fs::file_size(a.path / "cross.avi"), 200000u);
    EXPECT_FALSE(fs::exists(b.path / "take.avi"));
    EXPECT_FALSE(fs::exists(a.path / "cross.avi.part"));
}

TEST(RecorderFiles, SaveAsWithoutTakeFails)
{
    CRecorder r(RecorderSetup{}, nullptr);
    std::string err;
    EXPECT_FALSE(r.SaveAs(fs::temp_directory_path() / "never.avi", err));
    EXPECT_EQ(err, "Unable to save file. Temporary capture file does not exist!");
}

namespace {

using FinishWait = flicktest::FinishWait;

using flicktest::RunCommand;

bool HaveDisplayAndProbe()
{
    return std::getenv("DISPLAY") && std::system("ffprobe -version >/dev/null 2>&1") == 0;
}

} // namespace

TEST(RecorderTake, RecordsTheScreenIntoAPlayableAvi)
{
    if (!HaveDisplayAndProbe())
        GTEST_SKIP() << "needs an X display and ffprobe";
    TempDir dir;
    RecorderSetup setup;
    setup.rate = 10;
    setup.tempDir = dir.path.string();
    FinishWait fin;
    CRecorder rec(setup, fin.Handler());
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(rec.Start(0, 0, 100000, 100000)) << rec.StartError();
    const int w = rec.OutputWidth(), h = rec.OutputHeight();
    ASSERT_GT(w, 0);
    rec.Resume();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // The capture thread may start late on a busy machine: let the timeline
    // reach its 1.5 s before stopping.
    for (int i = 0; i < 100 && rec.FrameIndex() < 15; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    rec.Stop();
    ASSERT_TRUE(fin.Wait(20));
    // The capture thread may see the Stop late on a busy machine, and the
    // periods until then count: the take lasted until it finished.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(fin.reason, kTakeOk) << fin.errors;
    EXPECT_TRUE(rec.FrameWritten());

    const fs::path out = dir.path / "movie.avi";
    std::string err;
    ASSERT_TRUE(rec.SaveAs(out, err)) << err;
    EXPECT_FALSE(fs::exists(rec.TempPath()));

    const std::string info = RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                                 "stream=codec_name,width,height,nb_frames -of default=nw=1 '" +
                                 out.string() + "'");
    // Compressor 0 is the screen codec: lossless H.264 (ZMBV without x264).
    const bool haveX264 = video::Compressor::Open(video::kLosslessH264) != nullptr;
    EXPECT_NE(info.find(haveX264 ? "codec_name=h264" : "codec_name=zmbv"), std::string::npos) << info;
    EXPECT_NE(info.find("width=" + std::to_string(w)), std::string::npos) << info;
    EXPECT_NE(info.find("height=" + std::to_string(h)), std::string::npos) << info;
    const auto pos = info.find("nb_frames=");
    ASSERT_NE(pos, std::string::npos) << info;
    // A busy machine drops frames, but the timeline lasts as long as the
    // take, at 10 a second: skipped periods advance the index.
    const int frames = std::atoi(info.c_str() + pos + 10);
    EXPECT_GE(frames, 2) << info;
    EXPECT_LE(frames, int(wall * 10) + 1) << info;
    EXPECT_GE(rec.FrameIndex(), 15);
    EXPECT_LE(rec.FrameIndex(), int(wall * 10) + 1);
    EXPECT_EQ(rec.FramesGrabbed() + rec.FramesDropped(), rec.FrameIndex());
    EXPECT_EQ(RunCommand("ffmpeg -v error -i '" + out.string() + "' -f null - 2>&1"), "");
}

TEST(RecorderTake, DeleteWhilePausedEndsAtOnceAndKeepsNothing)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    TempDir dir;
    RecorderSetup setup;
    setup.rate = 1;
    setup.scale = 600; // one frame every ten minutes: the wait must be cut short
    setup.tempDir = dir.path.string();
    FinishWait fin;
    CRecorder rec(setup, fin.Handler());
    ASSERT_TRUE(rec.Start(0, 0, 64, 64)) << rec.StartError();
    rec.Resume();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    rec.Delete();
    // Ended by the Delete, not by the next frame ten minutes on.
    ASSERT_TRUE(fin.Wait(60));
    EXPECT_FALSE(rec.FrameWritten());
}

// In single-frame mode the capture thread pauses the take after each frame;
// a Stop or Delete given while that frame was being taken must stand.
TEST(RecorderTake, StopOrDeleteGivenWhileASingleFrameIsTakenStands)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    struct Case {
        const char* what;
        void (CRecorder::*command)();
        int state;
        bool kept;
    };
    const Case cases[] = {
        {"stop", &CRecorder::Stop, kRecStopped, true},
        {"delete", &CRecorder::Delete, kRecDeleted, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        RecorderSetup setup;
        setup.rate = 10;
        setup.recordOneFrame = true;
        setup.tempDir = dir.path.string();
        FinishWait fin;
        CRecorder rec(setup, fin.Handler());
        rec.SetCompressHook([&](int64_t) { (rec.*c.command)(); });
        ASSERT_TRUE(rec.Start(0, 0, 64, 48)) << rec.StartError();
        ASSERT_TRUE(fin.Wait(10)) << c.what << ": the take stayed paused";
        EXPECT_EQ(fin.reason, kTakeOk) << c.what << ": " << fin.errors;
        EXPECT_EQ(rec.State(), c.state) << c.what;
        EXPECT_EQ(rec.FramesGrabbed(), 1) << c.what;
        EXPECT_EQ(rec.MovieReady(), c.kept) << c.what;
    }
}

// With the automatic configuration the rate test runs on the take's first
// second, and the movie's time starts when Record was pressed: the movie
// lasts as long as the take did. A busy machine may start the capture thread
// late or let it see the Stop late, so the movie is held between the time
// from Start's return to the Stop and the time from before Start to the
// take's end; a movie whose time began after the rate test would lack that
// whole second.
// Time-lapse: frames are taken at the capture rate and the movie plays at
// the playback rate, so two frames a second come out at ten a second.
TEST(RecorderTake, ATimeLapseMoviePlaysAtItsPlaybackRate)
{
    CRecorderSettings st;
    st.AviAutoConfig = 0;
    st.AviTimeLapse = 1;
    st.AviFR.Set(2, 1, 1);
    st.AviPB.Set(10, 1, 1);
    TempDir dir;
    st.VideoTempDir = dir.path.string();
    const RecorderSetup setup = RecorderSetup::FromSettings(st);
    EXPECT_EQ(setup.rate, 2);
    EXPECT_EQ(setup.playRate, 10);
    if (!HaveDisplayAndProbe())
        GTEST_SKIP() << "needs an X display and ffprobe";
    FinishWait fin;
    CRecorder rec(setup, fin.Handler());
    ASSERT_TRUE(rec.Start(0, 0, 64, 48)) << rec.StartError();
    rec.Resume();
    for (int i = 0; i < 400 && rec.FrameIndex() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(rec.MovieRate(), 10);
    rec.Stop();
    ASSERT_TRUE(fin.Wait(20));
    ASSERT_EQ(fin.reason, kTakeOk) << fin.errors;
    const fs::path out = dir.path / "lapse.avi";
    std::string err;
    ASSERT_TRUE(rec.SaveAs(out, err)) << err;
    const std::string info = RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate "
                                        "-of default=nw=1 '" + out.string() + "'");
    EXPECT_NE(info.find("r_frame_rate=10/1"), std::string::npos) << info;
}

TEST(RecorderTake, AutomaticTakeLastsAsLongAsTheWallClock)
{
    if (!HaveDisplayAndProbe())
        GTEST_SKIP() << "needs an X display and ffprobe";
    TempDir dir;
    CRecorderSettings st;
    st.VideoTempDir = dir.path.string();
    RecorderSetup setup = RecorderSetup::FromSettings(st);
    ASSERT_TRUE(setup.autoConfig) << "the automatic configuration is the default";
    FinishWait fin;
    CRecorder rec(setup, fin.Handler());
    std::atomic<int> tested{0};
    RecorderReports reports;
    reports.rateTested = [&](const RateTestResult& r) { tested = r.rate; };
    rec.SetReports(reports);
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const auto pressed = Clock::now();
    ASSERT_TRUE(rec.Start(0, 0, 320, 240)) << rec.StartError();
    const auto started = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    const auto stopped = Clock::now();
    rec.Stop();
    ASSERT_TRUE(fin.Wait(20));
    const double shortest = seconds(stopped - started), longest = seconds(Clock::now() - pressed);
    ASSERT_EQ(fin.reason, kTakeOk) << fin.errors;
    ASSERT_GT(tested.load(), 0) << "the rate test reported its rate";

    const fs::path out = dir.path / "movie.avi";
    std::string err;
    ASSERT_TRUE(rec.SaveAs(out, err)) << err;
    const std::string info = RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                                        "stream=nb_frames,r_frame_rate -of default=nw=1 '" + out.string() + "'");
    int frames = 0, rate = 0, scale = 0;
    ASSERT_EQ(std::sscanf(info.c_str() + info.find("r_frame_rate="), "r_frame_rate=%d/%d", &rate, &scale), 2) << info;
    ASSERT_EQ(std::sscanf(info.c_str() + info.find("nb_frames="), "nb_frames=%d", &frames), 1) << info;
    EXPECT_EQ(rate, tested.load());
    const double movie = double(frames) * scale / rate, frame = double(scale) / rate;
    EXPECT_LE(movie, longest + frame) << frames << " frames at " << rate << "/" << scale;
    EXPECT_GE(movie, shortest - 0.5) << frames << " frames at " << rate << "/" << scale;
    EXPECT_EQ(RunCommand("ffmpeg -v error -i '" + out.string() + "' -f null - 2>&1"), "");
}

namespace {

// Runs the window thread's events until `done`. A loaded machine (or a
// sanitizer build) can take many seconds to bring a capture thread up or
// down: the limit only keeps a broken take from hanging the test.
bool PumpUntil(const std::function<bool()>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void WaitForAFrame(const CRecorderTake& take)
{
    PumpUntil([&] { return !take.Recorder() || take.Recorder()->FrameWritten(); });
    ASSERT_TRUE(take.Recorder() && take.Recorder()->FrameWritten()) << "the take ended without a frame";
}

} // namespace

TEST(RecorderTake, TheTipFollowsOnlyScreenCodecMoviesOneATake)
{
    const int32_t qvsc = 'q' | 'v' << 8 | 's' << 16 | int32_t('c') << 24;
    const int32_t zmbv = 'Z' | 'M' << 8 | 'B' << 16 | int32_t('V') << 24;
    struct Case {
        int32_t preferences, handler;
        int tip;
    };
    const Case cases[] = {
        {0, 0, kPrefCodecTipShown},
        {0, qvsc, kPrefCodecTipShown},
        {kPrefCodecTipShown, 0, kPrefEditorTipShown},
        {kPrefCodecTipShown | kPrefEditorTipShown, 0, 0},
        {kPrefEditorTipShown, 0, kPrefCodecTipShown},
        {0, zmbv, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TakeTipFor(c.preferences, c.handler), c.tip) << c.preferences << " " << c.handler;
    // The tips name what this program records with, and no program or codec
    // that is not here.
    const QString codec = TakeTipText(kPrefCodecTipShown), editor = TakeTipText(kPrefEditorTipShown);
    EXPECT_TRUE(codec.startsWith("Your current settings use the screen codec of Vidlore Recorder: lossless H.264"))
        << codec.toStdString();
    EXPECT_TRUE(editor.startsWith("To create longer presentations, capture short clips with Vidlore Recorder and "
                                  "then join them in a video editor."))
        << editor.toStdString();
    for (const QString& tip : {codec, editor})
        for (const char* absent : {"QVSC", "Orlenby Screen", "Producer", "Windows"})
            EXPECT_FALSE(tip.contains(absent)) << absent;
}

TEST(RecorderTake, FinishedTakesAreNumberedPlayedAndTippedOnce)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    TempDir dir;
    const fs::path out = dir.path / "movies";
    fs::create_directories(out);
    CRecorderSettings st;
    st.VideoInput = 0;
    st.VideoFileNaming = 2;
    st.VideoFileOutputDir = out.string() + "/";
    st.VideoAutoFilePrefix = "Capture-";
    st.VideoTempDir = dir.path.string() + "/";
    st.AviFR.Set(10, 1, 1);
    st.AviAutoConfig = 0; // the tips are about the screen codec, which 0 names
    st.AviHandler = 0;
    st.VideoAutoPlay = 1;
    st.VideoPauseOnStart = 0;
    st.Preferences = 0;

    QWidget window;
    int finished = -1;
    std::vector<std::string> said, tips, played;
    CRecorderTake take(st, &window, [&](int reason) { finished = reason; },
                       [&](const QString& text) { said.push_back(text.toStdString()); });
    bool tickTip = true;
    CRecorderTake::Prompts prompts;
    prompts.tip = [&](const QString& text) {
        tips.push_back(text.toStdString());
        return tickTip;
    };
    prompts.play = [&](const QString& path) {
        played.push_back(path.toStdString());
        return false; // no player here
    };
    std::vector<std::string> noPlayer;
    prompts.noPlayer = [&](const QString& text) {
        noPlayer.push_back(text.toStdString());
        return false; // keep playing after saving
    };
    take.SetPrompts(std::move(prompts));

    auto runTake = [&](bool keep) {
        finished = -1;
        take.Record();
        EXPECT_NE(take.State(), TakeState::Idle) << (said.empty() ? "" : said.back());
        WaitForAFrame(take);
        keep ? take.Stop() : take.Delete();
        EXPECT_TRUE(PumpUntil([&] { return finished >= 0; })) << "the take never finished";
        EXPECT_EQ(finished, kTakeOk);
        EXPECT_EQ(take.State(), TakeState::Idle);
    };

    runTake(true);
    EXPECT_TRUE(fs::exists(out / "Capture-001.avi"));
    EXPECT_EQ(played, std::vector<std::string>{(out / "Capture-001.avi").string()});
    EXPECT_EQ(noPlayer, std::vector<std::string>{NoPlayerText().toStdString()}) << "said once, as a question";
    EXPECT_TRUE(said.empty()) << said.front();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0], TakeTipText(kPrefCodecTipShown).toStdString());
    EXPECT_TRUE(st.Preference(kPrefCodecTipShown)) << "the box was ticked";

    // The next take: the other tip, left unticked, so it comes again; the
    // player is tried again but its absence is not told twice.
    tickTip = false;
    runTake(true);
    EXPECT_TRUE(fs::exists(out / "Capture-002.avi"));
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[1], TakeTipText(kPrefEditorTipShown).toStdString());
    EXPECT_FALSE(st.Preference(kPrefEditorTipShown));
    EXPECT_EQ(played.size(), 2u);
    EXPECT_EQ(noPlayer.size(), 1u);
    st.VideoAutoPlay = 0;

    // A deleted take leaves no file, no tip and plays nothing.
    runTake(false);
    EXPECT_FALSE(fs::exists(out / "Capture-003.avi"));
    EXPECT_EQ(tips.size(), 2u);
    EXPECT_TRUE(said.empty()) << said.back();
    EXPECT_EQ(played.size(), 2u);
    size_t left = 0;
    for (const auto& e : fs::directory_iterator(dir.path))
        left += e.path().extension() == ".avi";
    EXPECT_EQ(left, 0u) << "no temporary movie is left behind";
    // The window's takes grab through one grabber, kept ready between them.
    EXPECT_EQ(take.PreparedGrab()->Builds(), 1);
}

TEST(RecorderTake, AFixedNameAsksBeforeReplacingAndNoKeepsTheRecording)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    TempDir dir;
    const fs::path out = dir.path / "movies";
    fs::create_directories(out);
    std::ofstream(out / "Demo.avi") << "the user's own movie";
    CRecorderSettings st;
    st.VideoInput = 0;
    st.VideoFileNaming = 1;
    st.VideoFileOutputDir = out.string() + "/";
    st.VideoFixedFileName = "Demo";
    st.VideoTempDir = dir.path.string() + "/";
    st.AviFR.Set(10, 1, 1);
    st.VideoAutoPlay = 0;

    // Answers every question with No and keeps their texts.
    std::vector<std::string> questions;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            questions.push_back(box->text().toStdString());
            box->button(QMessageBox::No) ? box->button(QMessageBox::No)->click() : box->reject();
        }
    });
    poll.start(10);

    QWidget window;
    int finished = -1;
    std::string said;
    CRecorderTake take(st, &window, [&](int reason) { finished = reason; },
                       [&](const QString& text) { said += text.toStdString() + "\n"; });
    CRecorderTake::Prompts prompts;
    prompts.tip = [](const QString&) { return false; };
    take.SetPrompts(std::move(prompts));
    take.Record();
    ASSERT_TRUE(take.Recorder()) << "the take did not start: " << said;
    WaitForAFrame(take);
    take.Stop();
    EXPECT_TRUE(PumpUntil([&] { return finished >= 0; })) << "the take never finished";
    ASSERT_EQ(finished, kTakeOk);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_NE(questions[0].find("Demo.avi already exists"), std::string::npos) << questions[0];
    EXPECT_NE(questions[1].find("Delete the recording?"), std::string::npos) << questions[1];
    std::ifstream in(out / "Demo.avi");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "the user's own movie");
    size_t kept = 0;
    for (const auto& e : fs::directory_iterator(dir.path))
        if (e.path().extension() == ".avi" && fs::file_size(e.path()) > 0 &&
            questions[1].find(e.path().string()) != std::string::npos)
            ++kept;
    EXPECT_EQ(kept, 1u) << "the recording stays where the question said";
}
