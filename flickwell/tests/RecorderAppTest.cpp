/*
 * Checks how command-line switches are read and passed on to a recorder that is already running,
 * and two pieces of start-up state: the first-run mark and the library folder. Switch texts go
 * through ScanSwitches into flags, and ForwardSwitches sends these to whichever copy listens under
 * a given instance name. A helper thread plays that copy, answering with a fixed number and noting
 * the messages under a mutex for the test to read. The other tests work in temporary folders which
 * they remove at the end.
 */
#include "CommandIds.h"
#include "Instance.h"
#include "RecorderApp.h"
#include "RecorderSettings.h"
#include "Registry.h"

#include <QThread>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <mutex>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

// A running recorder as a second start sees it: answers every sent command
// with `answer` and notes what arrived.
class RunningInstance : public QThread {
public:
    explicit RunningInstance(std::string name, int32_t answer) : name_(std::move(name)), answer_(answer) {}
    // Returns only after run() has tried to listen, so once this gives true a forwarded switch
    // finds the server there. It can be called once per object, as a promise hands out its future
    // a single time.
    bool Start()
    {
        auto f = ready_.get_future();
        start();
        return f.get();
    }
    void Stop()
    {
        // quit() ends exec() in run(), and wait() holds the caller until the thread is done. A
        // QThread must not be destroyed while it still runs.
        quit();
        wait();
    }
    std::vector<uint32_t> Received()
    {
        // Hands out a copy made under the lock, since the message handler appends from the
        // server's thread.
        std::lock_guard lock(mutex_);
        return received_;
    }
    int activations = 0;

protected:
    void run() override
    {
        // The server is local to run(), so it exists until quit() ends the event loop, and is
        // destroyed on the thread that made it.
        instance::Server server;
        server.SetMessageHandler([this](uint32_t msg, int64_t, int64_t) {
            std::lock_guard lock(mutex_);
            received_.push_back(msg);
            return answer_;
        });
        server.SetActivateHandler([this] { ++activations; });
        const bool ok = server.Listen(name_) == instance::Server::ListenResult::Listening;
        // Wakes Start() with the result. If listening failed, exec() is skipped and the thread
        // ends by itself.
        ready_.set_value(ok);
        if (ok)
            exec();
    }

private:
    std::string name_;
    int32_t answer_;
    std::promise<bool> ready_;
    std::mutex mutex_; // guards received_
    std::vector<uint32_t> received_;
};

// Looks every 5 ms, for up to 30 seconds, until n messages have come. On a timeout it returns the
// shorter list, and the caller's comparison then shows what is missing.
std::vector<uint32_t> WaitForMessages(RunningInstance& r, size_t n)
{
    for (int i = 0; i < 6000 && r.Received().size() < n; ++i)
        QThread::msleep(5);
    return r.Received();
}

} // namespace

TEST(RecorderApp, SwitchScan)
{
    struct Case {
        std::vector<std::string> args;
        // The columns stand for the letters after the slash, in the order of the flags compared
        // below: hidden, pause, record, stop, stopAndClose.
        bool h, p, r, s, x;
    };
    const Case cases[] = {
        {{"/R"}, 0, 0, 1, 0, 0},
        {{"/r"}, 0, 0, 1, 0, 0},
        {{"/R/X"}, 0, 0, 1, 0, 1},
        {{"/P", "/S"}, 0, 1, 0, 1, 0},
        {{"/h"}, 1, 0, 0, 0, 0},
        {{"x/sy", "/x/X"}, 0, 0, 0, 1, 1},   // anywhere in the text, repeated
        {{"/rps"}, 0, 0, 1, 0, 0},            // only the letter after the slash
        {{"-R", "R", "/", "/Q", "/ R"}, 0, 0, 0, 0, 0},
        {{}, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const CommandSwitches s = ScanSwitches(c.args);
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        EXPECT_EQ(std::tuple(s.hidden, s.pause, s.record, s.stop, s.stopAndClose),
                  std::tuple(bool(c.h), bool(c.p), bool(c.r), bool(c.s), bool(c.x)))
            << joined;
    }
}

// What is sent follows a fixed precedence and not the order in the text: "/S/P/R" delivers only
// the record message, and /P with /S only the pause. /X is the one that can follow another
// message, as in "/R/X". The exit code repeats the running copy's answer, except that /X alone
// gives 0 even when the answer is 1.
TEST(RecorderApp, SwitchesGoToTheRunningInstance)
{
    struct Case {
        std::vector<std::string> args;
        int32_t answer;                // the running instance's answer
        std::vector<uint32_t> arrived; // what it receives, in order
        int exitCode;
    };
    const Case cases[] = {
        {{"/R"}, 0, {MSG_REMOTE_RECORD}, 0},
        {{"/R"}, 1, {MSG_REMOTE_RECORD}, 1},
        {{"/R/X"}, 0, {MSG_REMOTE_RECORD, MSG_REMOTE_STOP_AND_CLOSE}, 0},
        {{"/P", "/S"}, 1, {MSG_REMOTE_PAUSE}, 1},
        {{"/S"}, 0, {MSG_REMOTE_STOP}, 0},
        {{"/X"}, 1, {MSG_REMOTE_STOP_AND_CLOSE}, 0},
        {{"/S/P/R"}, 0, {MSG_REMOTE_RECORD}, 0},
    };
    // The process id keeps test runs at the same time from reaching each other's servers.
    const std::string name = "Forward Test " + std::to_string(getpid());
    for (const auto& c : cases) {
        RunningInstance running(name, c.answer);
        ASSERT_TRUE(running.Start());
        const ForwardOutcome out = ForwardSwitches(ScanSwitches(c.args), name);
        EXPECT_TRUE(out.end);
        EXPECT_EQ(out.exitCode, c.exitCode) << c.args[0];
        EXPECT_EQ(WaitForMessages(running, c.arrived.size()), c.arrived) << c.args[0];
        // The next case listens under the same name, so this server has to be gone first.
        running.Stop();
    }
}

// With nobody listening, /X, /P and /S have nothing to act on and end the start with code 1. /R,
// /H or no switch let it carry on as the recorder itself, but /R together with /S ends it as well.
TEST(RecorderApp, SwitchesWithoutARunningInstance)
{
    const std::string name = "Forward Absent " + std::to_string(getpid());
    struct Case {
        std::vector<std::string> args;
        bool end;
        int exitCode;
    };
    const Case cases[] = {
        {{"/X"}, true, 1}, {{"/P"}, true, 1}, {{"/S"}, true, 1}, {{"/R", "/S"}, true, 1},
        {{"/R"}, false, 0}, {{}, false, 0}, {{"/H"}, false, 0},
    };
    for (const auto& c : cases) {
        const ForwardOutcome out = ForwardSwitches(ScanSwitches(c.args), name);
        EXPECT_EQ(std::pair(out.end, out.exitCode), std::pair(c.end, c.exitCode)) << (c.args.empty() ? "" : c.args[0]);
    }
}

TEST(RecorderApp, FirstRunIsMarkedByTypecode)
{
    // mkdtemp writes the final name over the X's, so it needs a writable array and not a string
    // literal.
    char t[] = "/tmp/fw-app-XXXXXX";
    const fs::path dir = mkdtemp(t);
    registry::Key key(kProfileKey, dir);
    EXPECT_TRUE(IsFirstRun(key));
    MarkFirstRunDone(key);
    EXPECT_FALSE(IsFirstRun(key));
    // A second key on the same folder sees only what was stored on disk. The test never calls
    // Save, so MarkFirstRunDone has to bring the value there itself.
    registry::Key reread(kProfileKey, dir);
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.ReadInteger(kSettingsSection, "Typecode", 0), 3009);
    EXPECT_FALSE(IsFirstRun(reread));
    fs::remove_all(dir);
}

TEST(RecorderApp, LibraryFolderIsMadeInTheUsersDataFolder)
{
    char t[] = "/tmp/fw-data-XXXXXX";
    const fs::path dir = mkdtemp(t);
    const char* old = std::getenv("XDG_DATA_HOME");
    // The text is copied before setenv, which may invalidate what getenv returned; afterwards
    // `old` is only tested for null.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    const std::string folder = EnsureLibraryFolder();
    EXPECT_EQ(folder, (dir / "Orlenby" / "Vidlore Recorder" / "libraries").string() + "/");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(EnsureLibraryFolder(), folder) << "an existing folder is fine";
    // A variable that was not set is removed again rather than left empty, so later tests in this
    // process find the environment as it was.
    old ? setenv("XDG_DATA_HOME", saved.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    fs::remove_all(dir);
}
