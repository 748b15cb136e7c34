/*
 * Checks that one copy of the program runs at a time and that a later start hands over to it. The
 * lock file decides who may run, and a local socket carries the later copy's request to the
 * running one. The tests come at this from three sides: a forked child holds the lock against an
 * app object in this process, real program processes compete for it, and two CSingleInstance
 * objects talk directly while a message from another user goes unheard.
 */
#include "AppSupport.h"
#include "MainFrame.h"
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Another process holding the lock file, as a running copy does.
struct LockHolder {
    pid_t pid = -1;
    int release[2] = {-1, -1};
    bool locked = false;

    // The child answers on ready whether it got the lock, then blocks on release until this object
    // closes its end, so the lock lasts as long as the object does. If a pipe cannot be made, pid
    // stays -1 and locked stays false; callers must check locked before relying on the holder.
    explicit LockHolder(const std::string& path)
    {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            // Only calls a forked child of a threaded process may make.
            close(ready[0]);
            close(release[1]); // else the parent's close would never end the wait
            const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
            // Without LOCK_NB a lock held elsewhere would stall the child here, and the parent
            // would go on waiting for its answer.
            const char ok = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            if (write(ready[1], &ok, 1) == 1) {
                char c;
                while (read(release[0], &c, 1) < 0 && errno == EINTR) {
                }
            }
            // _exit skips the exit handlers and stream flushing inherited from the parent. The
            // lock goes with the child's descriptor.
            _exit(0);
        }
        // With the parent's own write end closed, its read sees end of file if the child dies
        // before answering, instead of waiting forever.
        close(ready[1]);
        close(release[0]);
        char ok = 'n';
        locked = pid > 0 && read(ready[0], &ok, 1) == 1 && ok == 'y';
        close(ready[0]);
    }
    ~LockHolder()
    {
        // The close must come first: it makes the child's read return 0 so that it exits. Waiting
        // first would deadlock. After the wait the lock is free for the next taker.
        close(release[1]);
        if (pid > 0)
            waitpid(pid, nullptr, 0);
    }
};

const QStringList kStartArguments = {QStringLiteral("weftgen6"), QStringLiteral("-Embedding")};

} // namespace

TEST(Instance, AnotherProcessHoldingTheLockKeepsThisCopyOut)
{
    auto first = std::make_unique<StartedApp>(); // settles the folders, then ends
    ASSERT_TRUE(first->started);
    const std::string main = first->app.GetMainDir(), cache = first->app.GetTempDir();
    first->app.ExitInstance();
    first->started = false;
    const std::string others = cache + "/other_1-1-0-0-0-0.TMP", log = cache + "/MutLog.Txt";
    std::ofstream(others) << "another copy's picture";
    // Read after the first app has ended, so its own closing entries cannot count as a change made
    // by the second.
    const std::string logBefore = FileContents(log);
    {
        LockHolder holder(main + "/Mutagram 7.lock");
        ASSERT_TRUE(holder.locked);
        CZaprinApp second;
        EXPECT_FALSE(second.InitInstance(kStartArguments));
        EXPECT_EQ(second.MainFrame(), nullptr);
        // The running copy's pictures and log are left alone.
        EXPECT_TRUE(FileExists(others));
        EXPECT_EQ(FileContents(log), logBefore);
    }
    // With the other process gone this copy runs, and clears what an
    // earlier run left behind.
    CZaprinApp third;
    ASSERT_TRUE(third.InitInstance(kStartArguments));
    EXPECT_NE(third.MainFrame(), nullptr);
    EXPECT_FALSE(FileExists(others));
    third.ExitInstance();
}

TEST(Instance, CopiesStartedTogetherOrWithAnotherRuntimeFolderLeaveOneRunning)
{
    TempDir dir;
    for (const char* sub : {"config", "data", "run1", "run2"})
        std::filesystem::create_directories(dir.path / sub);
    // Mode 0700 is what the XDG rules ask of a runtime folder.
    for (const char* run : {"run1", "run2"})
        std::filesystem::permissions(dir.path / run, std::filesystem::perms::owner_all);
    std::ofstream(dir / "config/weftgen6.INI") << "[TIP]\nSTARTUP=0\n";
    // The copies share their config and data folders and differ at most in the runtime folder, so
    // a copy given run2 can find the others only through what is shared.
    const auto environment = [&dir](const char* runtime) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(dir / "config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(dir / "data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(dir / runtime));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    };
    QProcess copies[3];
    for (int i = 0; i < 2; ++i) {
        copies[i].setProcessEnvironment(environment("run1"));
        copies[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    copies[0].start(QString::fromUtf8(WEFTGEN6_EXE), {QStringLiteral("-Embedding")});
    copies[1].start(QString::fromUtf8(WEFTGEN6_EXE), {QStringLiteral("-Embedding")});
    ASSERT_TRUE(copies[0].waitForStarted() && copies[1].waitForStarted());
    // The copy that lost ends by itself; the other runs on.
    for (int i = 0; i < 400 && copies[0].state() == QProcess::Running && copies[1].state() == QProcess::Running; ++i)
        copies[0].waitForFinished(50) || copies[1].waitForFinished(50);
    QThread::msleep(500);
    // Comparing the two booleans works as an exclusive or: it fails when both copies run and also
    // when both have ended.
    EXPECT_NE(copies[0].state() == QProcess::Running, copies[1].state() == QProcess::Running);
    QProcess* running = copies[0].state() == QProcess::Running ? &copies[0] : &copies[1];
    // A copy with a runtime folder of its own finds the running one too.
    copies[2].setProcessEnvironment(environment("run2"));
    copies[2].setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copies[2].start(QString::fromUtf8(WEFTGEN6_EXE), {QStringLiteral("-Embedding")});
    EXPECT_TRUE(copies[2].waitForFinished(20000));
    EXPECT_EQ(copies[2].exitCode(), 0);
    EXPECT_EQ(running->state(), QProcess::Running);
    // It asked the running copy to come to the front.
    const std::string log = dir / "data/Mutag/MutaTemp/MutLog.Txt";
    // The running copy writes its log in its own time, so this polls for about 30 seconds at most
    // (300 times 100 ms). Running out is not an error here; the expectation after the loop
    // decides.
    for (int i = 0; i < 300 && FileContents(log).find("Brought to the front") == std::string::npos; ++i)
        QThread::msleep(100);
    EXPECT_NE(FileContents(log).find("Brought to the front by another copy"), std::string::npos);
    running->terminate();
    running->waitForFinished(10000);
}

TEST(Instance, OnlyTheSameUsersCopiesAreHeard)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "asking as another user needs root";
    TempDir dir;
    CSingleInstance running(QString::fromStdString(dir.path.string()), QStringLiteral("Mutagram 7"));
    ASSERT_EQ(running.Acquire(), CSingleInstance::Lock::Held);
    int asked = 0;
    ASSERT_TRUE(running.Listen([&asked] { ++asked; }));
    // Requests arrive through the event loop, which nothing else turns in this test. Fifty rounds
    // of 10 ms give a request half a second to come in, or to prove absent.
    const auto pump = [] {
        for (int i = 0; i < 50; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    };
    // Another user asks through the socket's name, as any local user can.
    const QByteArray name = running.SocketName().toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name goes in Linux's abstract namespace: sun_path[0] stays zero from the initialiser and
    // the name starts at index 1, hence the extra byte in the size check.
    ASSERT_LT(size_t(name.size()) + 1, sizeof address.sun_path);
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    // An abstract name is not null-terminated; the length marks its end, and extra bytes would
    // make it another name. With sun_path at offset 2, a 20-byte name gives 2 + 1 + 20 = 23.
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        // The user changes before connecting, so the connection itself belongs to the other user.
        if (setuid(65534) == 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
            write(fd, "activate\n", 9) == 9)
            _exit(0);
        _exit(1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Exit code 0 means the message was really sent, so a count of zero below cannot come from a
    // failed connection.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    pump();
    EXPECT_EQ(asked, 0);
    // The user's own later copy is heard.
    CSingleInstance later(QString::fromStdString(dir.path.string()), QStringLiteral("Mutagram 7"));
    // The lock counts as taken even though its holder lives in this same process.
    EXPECT_EQ(later.Acquire(), CSingleInstance::Lock::TakenByAnotherCopy);
    EXPECT_TRUE(later.AskRunningCopy());
    pump();
    EXPECT_EQ(asked, 1);
}
