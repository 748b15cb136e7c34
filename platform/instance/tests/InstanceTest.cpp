/*
 * Exercises the client calls against a real Server running on a second thread of the same process.
 * ServerThread reports the outcome of Listen through a promise and records what its handlers
 * receive in atomics, which the tests read from their own thread. The cases cover delivery, the
 * single-instance lock, an absent instance, a leftover socket and the choice of folder. Each
 * thread that is listening must be stopped before it goes out of scope, because a QThread may not
 * be destroyed while running.
 */
#include "Instance.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A running instance on a thread of its own, as another process would be.
class ServerThread : public QThread {
public:
    explicit ServerThread(std::string name) : name_(std::move(name)) {}
    // Blocks until Listen has returned, so client calls made afterwards don't race the setup. The
    // promise can be fulfilled only once, so each object can be started once.
    instance::Server::ListenResult Start()
    {
        auto f = ready_.get_future();
        start();
        return f.get();
    }
    void Stop()
    {
        quit();
        wait();
    }
    std::atomic<int> lastMsg{-1};
    std::atomic<int64_t> lastW{0}, lastL{0};
    std::atomic<int> activations{0};
    std::atomic<int32_t> answer{7};

protected:
    void run() override
    {
        // Created inside run so that it belongs to this thread and its socket signals are served
        // by the exec below. It is destroyed here too, which frees the name before wait returns.
        instance::Server server;
        server.SetMessageHandler([this](uint32_t msg, int64_t w, int64_t l) {
            // The message number is stored last, so a test that sees it also sees the matching
            // parameters.
            lastW = w;
            lastL = l;
            lastMsg = int(msg);
            return answer.load();
        });
        server.SetActivateHandler([this] { ++activations; });
        const auto r = server.Listen(name_);
        ready_.set_value(r);
        if (r == instance::Server::ListenResult::Listening)
            exec();
    }

private:
    std::string name_;
    std::promise<instance::Server::ListenResult> ready_;
};

template <class F> bool WaitFor(F cond)
{
    // Polls for up to 3000 × 10 ms, about 30 seconds. The condition is evaluated once more at the
    // end, so a change during the last sleep still counts.
    for (int i = 0; i < 3000 && !cond(); ++i)
        QThread::msleep(10);
    return cond();
}

std::string UniqueName(const char* base)
{
    // The process id keeps test runs going on at the same time from sharing a socket.
    return std::string(base) + " " + std::to_string(getpid());
}

} // namespace

TEST(Instance, SendPostAndActivateReachTheRunningInstance)
{
    const std::string name = UniqueName("Instance Test");
    ServerThread server(name);
    ASSERT_EQ(server.Start(), instance::Server::ListenResult::Listening);

    EXPECT_TRUE(instance::IsRunning(name));
    // Send returns only after the handler has replied, so the recorded values can be checked at
    // once. The -4 shows that the sign survives the 64-bit field.
    EXPECT_EQ(instance::Send(name, 0x4DC, 3, -4), std::optional<int32_t>(7));
    EXPECT_EQ(server.lastMsg, 0x4DC);
    EXPECT_EQ(server.lastW, 3);
    EXPECT_EQ(server.lastL, -4);
    server.answer = 1;
    EXPECT_EQ(instance::Send(name, 0x4DD), std::optional<int32_t>(1));

    // Post and Activate return before the handler has necessarily run, hence the polling.
    EXPECT_TRUE(instance::Post(name, 0x4DF));
    EXPECT_TRUE(WaitFor([&] { return server.lastMsg == 0x4DF; }));
    EXPECT_TRUE(instance::Activate(name));
    EXPECT_TRUE(WaitFor([&] { return server.activations == 1; }));
    server.Stop();
}

TEST(Instance, ListenIsTheSingleInstanceLock)
{
    const std::string name = UniqueName("Instance Lock");
    ServerThread first(name);
    ASSERT_EQ(first.Start(), instance::Server::ListenResult::Listening);
    ServerThread second(name);
    EXPECT_EQ(second.Start(), instance::Server::ListenResult::AlreadyRunning);
    // No quit is needed: a refused Listen makes run return without entering the event loop.
    second.wait();
    first.Stop();
    // Once the first has gone the name is free again.
    EXPECT_FALSE(instance::IsRunning(name));
    ServerThread third(name);
    EXPECT_EQ(third.Start(), instance::Server::ListenResult::Listening);
    third.Stop();
}

TEST(Instance, NoInstanceMeansNoAnswer)
{
    const std::string name = UniqueName("Instance Absent");
    EXPECT_FALSE(instance::IsRunning(name));
    EXPECT_EQ(instance::Send(name, 0x4DC), std::nullopt);
    EXPECT_FALSE(instance::Post(name, 0x4DF));
    EXPECT_FALSE(instance::Activate(name));
}

TEST(Instance, StaleSocketOfADeadInstanceIsReplaced)
{
    const std::string name = UniqueName("Instance Stale");
    const std::string path = instance::SocketPath(name);
    ASSERT_FALSE(path.empty());
    // A bound socket nobody listens on: what a killed instance leaves.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Closing the descriptor leaves the socket file in place, so a later connect is refused rather
    // than finding nothing. That drives Listen through its removal of the old socket.
    close(fd);

    EXPECT_FALSE(instance::IsRunning(name));
    ServerThread server(name);
    ASSERT_EQ(server.Start(), instance::Server::ListenResult::Listening);
    EXPECT_EQ(instance::Send(name, 1), std::optional<int32_t>(7));
    server.Stop();
}

TEST(Instance, SocketLivesInAPrivateFolderOnly)
{
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards old only tells
    // whether the variable was set at all.
    const std::string saved = old ? old : "";
    char shared[] = "/tmp/instance-open-XXXXXX";
    ASSERT_NE(mkdtemp(shared), nullptr);
    chmod(shared, 0755);
    setenv("XDG_RUNTIME_DIR", shared, 1);
    const std::string path = instance::SocketPath("Some Class");
    EXPECT_FALSE(path.empty());
    EXPECT_EQ(path.find(shared), std::string::npos) << "a folder others can read is not used";

    // The same folder is accepted once group and other access are gone, which shows that the mode
    // alone caused the refusal above.
    chmod(shared, 0700);
    EXPECT_EQ(instance::SocketPath("Some Class"), std::string(shared) + "/Some_Class.sock");
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    // SocketPath only computes a name, so the folder is still empty and can be removed.
    rmdir(shared);
}
