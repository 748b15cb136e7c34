// Never losing a take: a quit signal, a kill, a full disk, and remote
// commands given while single frames are being taken.
#include "CommandIds.h"
#include "MainFrame.h"
#include "ProgramTestSupport.h"
#include "RecorderTake.h"
#include "RecorderTestSupport.h"
#include "TakeRecovery.h"

#include <QApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>

using namespace flickwell;
namespace fs = std::filesystem;
using flicktest::HaveTool;
using flicktest::RunCommand;

namespace {

// The private display, the loaded settings and the small-disk take share this size. At 3 bytes a
// pixel one frame is 320 × 240 × 3 = 230,400 bytes, which the disk-full test relies on to fill its
// 3 MB quickly.
constexpr int kWidth = 320, kHeight = 240;

// The program recording its private screen with ZMBV at 10 frames a second.
class RecordingProgram {
public:
    // The steps depend on each other: the environment needs the name of the display that has been
    // started, and the settings have to be written before the program starts and reads them. False
    // means that one of them failed. The tests declare the folders before this object, so a
    // program still running is killed before the folders object is destroyed.
    bool Start(flicktest::ProgramFolders& folders)
    {
        if (!display_.Start(kWidth, kHeight))
            return false;
        display_.Paint();
        const bool written = folders.WriteSettings([](registry::Key& key, const char* s) {
            // The four characters are packed lowest byte first, giving 0x56424D5A. The unsigned
            // cast makes the whole sum unsigned, so it widens to a positive 64-bit value.
            key.WriteInteger(s, "AviHandler", int64_t('Z' | 'M' << 8 | 'B' << 16 | uint32_t('V') << 24));
            // Rate over scale is 10 / 1 = 10 frames a second; the lowest frame counts the tests
            // accept are reckoned from it.
            key.WriteInteger(s, "AviFRRate", 10);
            key.WriteInteger(s, "AviFRScale", 1);
            key.WriteInteger(s, "AviAutoConfig", 0);
        });
        if (!written)
            return false;
        env_ = folders.Environment(display_.Name());
        process_.setProcessEnvironment(env_);
        // The program's own output goes straight to the test's output, so its messages can be read
        // beside a failure.
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(FLICKWELL_EXE, {"/R"});
        // True only says that the process runs, not that a take has begun; Record() waits for
        // that.
        return process_.waitForStarted(10000);
    }
    ~RecordingProgram()
    {
        // A failed ASSERT leaves a test early with the program still recording, so it is killed
        // and waited for here. The members then go in reverse order, the process before the
        // display it draws its picture from.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // Waits until a take has run for `ms` after its movie appeared.
    bool Record(flicktest::ProgramFolders& folders, int ms)
    {
        // The wait also ends when the program dies, so a failed start doesn't use up the whole 15
        // seconds. The second Running() then tells a movie that appeared from a program that
        // ended.
        if (!flicktest::WaitUntil([&] { return !folders.TempMovies().empty() || !Running(); }, 15000) || !Running())
            return false;
        QThread::msleep(ms);
        return Running();
    }
    bool Running() const { return process_.state() == QProcess::Running; }
    qint64 Pid() const { return process_.processId(); }
    QProcess& Process() { return process_; }

private:
    flicktest::PrivateDisplay display_;
    QProcessEnvironment env_;
    QProcess process_;
};

// Counts the packets of the first video stream, one for each frame in these movies. Output that
// doesn't start with a number becomes 0, so an unreadable movie fails the callers' lower bounds
// instead of passing unnoticed.
int Frames(const fs::path& movie)
{
    const std::string n = RunCommand("ffprobe -v error -count_packets -select_streams v:0 -show_entries "
                                     "stream=nb_read_packets -of csv=p=0 '" + movie.string() + "'");
    return std::atoi(n.c_str());
}

// Decodes the whole movie and throws the pictures away. Only errors are printed, and 2>&1 brings
// them into the text returned, so an empty string means that ffmpeg had nothing to complain of; a
// file it can't open gives a text as well.
std::string DecodeErrors(const fs::path& movie)
{
    return RunCommand("ffmpeg -v error -i '" + movie.string() + "' -f null - 2>&1");
}

bool HaveTools()
{
    return HaveTool("Xvfb") && HaveTool("ffprobe") && HaveTool("ffmpeg");
}

} // namespace

// Logout, shutdown, Ctrl+C and a closed terminal end a take as Stop does:
// the movie is named and saved, then the program ends.
TEST(TakeSafety, QuitSignalsEndATakeAsStopDoesAndKeepTheMovie)
{
    if (!HaveTools())
        GTEST_SKIP() << "needs Xvfb, ffprobe and ffmpeg";
    // In the order of the cases: a request to terminate as at shutdown, Ctrl+C, and the loss of
    // the terminal.
    const int kQuit[] = {SIGTERM, SIGINT, SIGHUP};
    for (int i = 0; i < 3; ++i) {
        // Each signal gets folders of its own, so each take is the first one there and has to be
        // named Capture-001.avi.
        flicktest::ProgramFolders folders;
        RecordingProgram program;
        ASSERT_TRUE(program.Start(folders));
        ASSERT_TRUE(program.Record(folders, 1500)) << "no take started";
        ASSERT_EQ(::kill(pid_t(program.Pid()), kQuit[i]), 0);
        ASSERT_TRUE(program.Process().waitForFinished(30000)) << "signal " << kQuit[i] << " did not end it";
        // A process ended by the signal itself would be reported as CrashExit; NormalExit with
        // code 0 shows that the program handled the signal and left by its own way out.
        EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit) << kQuit[i];
        EXPECT_EQ(program.Process().exitCode(), 0) << kQuit[i];
        const fs::path movie = folders.Movies() / "Capture-001.avi";
        ASSERT_TRUE(fs::exists(movie)) << "signal " << kQuit[i] << " left no movie";
        EXPECT_EQ(DecodeErrors(movie), "") << kQuit[i];
        // 1.5 s at 10 frames a second is about 15 frames; asking for 5 leaves room for a slow
        // machine.
        EXPECT_GE(Frames(movie), 5) << kQuit[i];
        EXPECT_TRUE(folders.TempMovies().empty()) << kQuit[i];
    }
}

// A take killed outright (a crash, kill -9) is found at the next start,
// recovered up to its last complete frame and saved as a take is.
TEST(TakeSafety, AKilledTakeIsFoundAndRecoveredAtTheNextStart)
{
    if (!HaveTools())
        GTEST_SKIP() << "needs Xvfb, ffprobe and ffmpeg";
    flicktest::ProgramFolders folders;
    {
        // The inner block ends the program and its display before the recovery below runs in the
        // test's own process; the folders outside it keep what the killed take left behind.
        RecordingProgram program;
        ASSERT_TRUE(program.Start(folders));
        ASSERT_TRUE(program.Record(folders, 2500)) << "no take started";
        // SIGKILL can't be caught, so the program gets no chance to finish or name its movie.
        ASSERT_EQ(::kill(pid_t(program.Pid()), SIGKILL), 0);
        ASSERT_TRUE(program.Process().waitForFinished(10000));
    }
    const auto left = FindLeftoverTakes(folders.Temp());
    ASSERT_EQ(left.size(), 1u) << "the killed take is found";
    EXPECT_FALSE(fs::exists(left[0].path.string() + ".reserve")) << "its index reserve is cleared away";

    // Reads the settings from the test folders' own config, so the recovered movie is expected in
    // folders.Movies() under the first number.
    registry::Key key(kProfileKey, folders.Root() / "config");
    ASSERT_TRUE(key.Load());
    CRecorderSettings st;
    st.Load(key, DesktopRect{0, 0, kWidth, kHeight});
    QWidget window;
    std::vector<std::string> said, asked;
    CRecorderTake take(st, &window, [](int) {}, [&](const QString& t) { said.push_back(t.toStdString()); });
    // The prompt below captures this variable by reference. Changing it later therefore changes
    // the reply, although the prompts are handed over only once.
    CRecorderTake::Recovery answer = CRecorderTake::Recovery::Later;
    CRecorderTake::Prompts prompts;
    prompts.tip = [](const QString&) { return false; };
    prompts.recover = [&](const QString& text) {
        asked.push_back(text.toStdString());
        return answer;
    };
    take.SetPrompts(prompts);

    // Later recovers nothing, hence the 0, but the question must have been put once and must name
    // the leftover file.
    EXPECT_EQ(take.OfferRecovery(), 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(left[0].path.string()), std::string::npos) << asked[0];
    EXPECT_EQ(FindLeftoverTakes(folders.Temp()).size(), 1u) << "Later leaves it for the next start";

    answer = CRecorderTake::Recovery::Recover;
    EXPECT_EQ(take.OfferRecovery(), 1) << (said.empty() ? "" : said.back());
    const fs::path movie = folders.Movies() / "Capture-001.avi";
    ASSERT_TRUE(fs::exists(movie));
    EXPECT_EQ(DecodeErrors(movie), "");
    // 2.5 s at 10 frames a second, less at most the last second.
    EXPECT_GE(Frames(movie), 12);
    EXPECT_TRUE(FindLeftoverTakes(folders.Temp()).empty());
}

// A take on a small disk that fills up ends by itself with a movie of what
// fit. The test mounts a 3 MB tmpfs in a mount namespace of its own: it runs
// again in a child started by unshare(1), and skips where that is not
// allowed.
TEST(TakeSafety, ATakeThatFillsTheDiskEndsWithAPlayableMovieOfWhatFit)
{
    if (!std::getenv("DISPLAY") || !HaveTool("ffmpeg"))
        GTEST_SKIP() << "needs an X display and ffmpeg";
    // The variable does two jobs: its presence tells the child from the parent, and its value is
    // the folder the child mounts the small disk on.
    const char* child = std::getenv("FLICKWELL_SMALL_DISK");
    if (!child) {
        // A trial run of true shows whether a user and mount namespace can be had, before any
        // folder is made. The -r option maps the caller to root inside it, which mounting needs.
        if (!HaveTool("unshare") || std::system("unshare -rm true >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no mount namespace of our own can be had here";
        // mkdtemp writes the final name over the X's, so the template must be a writable array and
        // not a string literal.
        char t[] = "/tmp/fw-disk-XXXXXX";
        const fs::path dir = mkdtemp(t);
        const std::string cmd = "FLICKWELL_SMALL_DISK='" + dir.string() + "' unshare -rm '" +
                                fs::read_symlink("/proc/self/exe").string() +
                                "' --gtest_filter=TakeSafety.ATakeThatFillsTheDiskEndsWithAPlayableMovieOfWhatFit";
        // system() returns a wait status, which has to be taken apart before the exit code can be
        // compared. The mount lives in the child's namespace and goes with it, so the clean-up
        // below sees only the plain folder.
        const int status = std::system(cmd.c_str());
        std::error_code ec;
        fs::remove_all(dir, ec);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
            GTEST_SKIP() << "no tmpfs could be mounted here";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the take on the small disk failed";
        return;
    }
    // Leaves at once with 77, past the test framework's own report, so the parent can tell a mount
    // that was refused from a take that failed.
    if (::mount("tmpfs", child, "tmpfs", 0, "size=3m") != 0)
        std::_Exit(77);

    RecorderSetup setup;
    setup.handler = video::kDib; // 230 KB a frame: the disk fills in a second
    setup.rate = 10;
    setup.tempDir = child;
    // Declared before the recorder and so destroyed after it: the recorder holds a handler
    // obtained from this object.
    flicktest::FinishWait fin;
    CRecorder rec(setup, fin.Handler());
    ASSERT_TRUE(rec.Start(0, 0, kWidth, kHeight)) << rec.StartError();
    ASSERT_TRUE(fin.Wait(30)) << "the take did not end by itself";
    // The take ends with an error reason and the disk-full text, yet its movie must still be ready
    // and decodable.
    EXPECT_EQ(fin.reason, kTakeError);
    EXPECT_EQ(fin.errors, kDiskFullText);
    EXPECT_TRUE(rec.MovieReady());
    EXPECT_EQ(rec.State(), kRecStopped);
    ASSERT_TRUE(fs::exists(rec.TempPath()));
    EXPECT_EQ(DecodeErrors(rec.TempPath()), "");
    // 3 MB is 3,145,728 bytes, so fewer than 14 frames of 230,400 bytes can fit; 5 leaves room for
    // everything else on the disk.
    EXPECT_GE(Frames(rec.TempPath()), 5);
    for (const auto& e : fs::directory_iterator(child))
        EXPECT_NE(e.path().extension(), ".reserve") << "the reserve went to the index";
}

// Single frames: after each the capture thread pauses the take. Record,
// then Stop a few milliseconds later, as another program sends them: every
// Stop ends its take; then stop-and-close discards the last take and closes.
TEST(TakeSafety, RemoteStopAndStopAndCloseStandInSingleFrameMode)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    flicktest::Scratch dir;
    fs::create_directories(dir.dir / "movies");
    auto frame = std::make_unique<CMainFrame>(std::make_shared<registry::Key>(kProfileKey, dir.dir / "config"),
                                              "/opt/flickwell/", false);
    std::vector<std::string> said;
    frame->SetMessageSink([&](const QString& t) { said.push_back(t.toStdString()); });
    frame->InstallRecorder();
    CRecorderSettings& st = frame->Settings();
    st.VideoInput = 0;
    st.RecordOneFrame = 1;
    st.AviAutoConfig = 0;
    st.AviHandler = int32_t('Z' | 'M' << 8 | 'B' << 16 | uint32_t('V') << 24);
    st.VideoFileNaming = 2;
    st.VideoFileOutputDir = (dir.dir / "movies").string() + "/";
    st.VideoTempDir = dir.dir.string() + "/";
    st.VideoAutoPlay = 0;
    st.VideoMinimize = 0;
    st.VideoPauseOnStart = 0;
    st.Preferences |= kPrefCodecTipShown | kPrefEditorTipShown;
    frame->SetTipSink([](const QString&) { return false; });
    int closed = 0;
    QObject::connect(frame.get(), &CMainFrame::Closed, [&] { ++closed; });
    // Waits for up to 3000 rounds of 10 ms, about 30 seconds. It keeps handling events because the
    // window lives on this thread and a plain sleep would hold them up. The condition is checked
    // once more at the end, so the last round counts too.
    auto until = [](const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    auto state = [&] { return frame->Take().State(); };

    // The delays move the stop across the moment when the capture thread pauses the take, so that
    // some stops can meet a running take and others a paused one.
    const int delaysMs[] = {0, 2, 4, 6, 8, 12, 16};
    int takes = 0;
    for (int delay : delaysMs) {
        ASSERT_EQ(frame->OnRemoteMessage(MSG_REMOTE_RECORD), 0);
        // Paused means that the first frame is in; the next record command asks for one more, and
        // the stop races with the pause that follows it.
        ASSERT_TRUE(until([&] { return state() == TakeState::Paused; })) << "no first frame";
        ASSERT_EQ(frame->OnRemoteMessage(MSG_REMOTE_RECORD), 0);
        // One pass only. Waiting for Paused here, as above, would take away the overlap the test
        // is after.
        QApplication::processEvents(); // the record goes out
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ASSERT_EQ(frame->OnRemoteMessage(MSG_REMOTE_STOP), 0);
        ASSERT_TRUE(until([&] { return state() == TakeState::Idle; })) << "a stop after " << delay << " ms was lost";
        // Each delay must leave one movie, so the count is also the number in its name: after the
        // third take Capture-003.avi has to exist.
        ++takes;
        char name[32];
        std::snprintf(name, sizeof name, "Capture-%03d.avi", takes);
        EXPECT_TRUE(fs::exists(dir.dir / "movies" / name)) << name;
    }

    ASSERT_EQ(frame->OnRemoteMessage(MSG_REMOTE_RECORD), 0);
    ASSERT_TRUE(until([&] { return state() == TakeState::Paused; }));
    ASSERT_EQ(frame->OnRemoteMessage(MSG_REMOTE_RECORD), 0);
    QApplication::processEvents();
    ASSERT_EQ(frame->OnRemoteMessage(MSG_REMOTE_STOP_AND_CLOSE), 0);
    ASSERT_TRUE(until([&] { return closed == 1; })) << "stop-and-close left the program running";
    EXPECT_EQ(state(), TakeState::Idle);
    size_t movies = 0;
    for (const auto& e : fs::directory_iterator(dir.dir / "movies"))
        movies += e.path().extension() == ".avi";
    // The seven delays leave seven movies; an eighth would be the take that stop-and-close had to
    // discard.
    EXPECT_EQ(movies, size_t(takes)) << "the discarded take left no movie";
}
