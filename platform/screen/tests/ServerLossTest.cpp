/*
 * Checks that screen calls report failure once their X server is gone, and that a connection can
 * be opened right after another closed. PrivateServer runs an Xvfb child on a display number of
 * its own, so the display the other tests use stays up. The loss test first makes a connection, a
 * hot key and a grab work against it, then stops it and expects a false, empty or null answer from
 * the same objects.
 */
#include "XTestSupport.h"

#include "CursorImage.h"
#include "HotKeys.h"
#include "InputState.h"
#include "ScreenGrabber.h"
#include "VirtualScreen.h"
#include "WindowList.h"

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// A display server of our own, so that we can take it away.
class PrivateServer {
public:
    PrivateServer()
    {
        // Numbers 150 to 199 are tried until one child starts; a socket or lock file marks a
        // number as taken.
        for (int n = 150; n < 200 && pid_ <= 0; ++n) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            name_ = ":" + std::to_string(n);
            const char* argv[] = {"Xvfb", name_.c_str(), "-screen", "0", "320x240x24", "-nolisten", "tcp", nullptr};
            // A failed spawn may leave any value in pid_; zero keeps the loop going and Stop()
            // from signalling a stranger.
            if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
                pid_ = 0;
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            screentest::WaitUntil([&] { return std::filesystem::exists(socket); });
        }
    }
    ~PrivateServer() { Stop(); }
    bool Running() const { return pid_ > 0; }
    const char* Name() const { return name_.c_str(); }
    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Waiting reaps the child, so the server has really ended when Stop() returns; the
            // zeroed pid_ makes the destructor's second call harmless.
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

private:
    pid_t pid_ = 0;
    std::string name_;
};

} // namespace

// A take opens a connection on the window thread, drops it and opens the
// next on the capture thread at once; the server must not turn that away.
TEST(ConnectionTest, OpeningRightAfterClosingSucceeds)
{
    REQUIRE_DISPLAY(first);
    first.reset();
    int failures = 0;
    for (int i = 0; i < 10; ++i)
        failures += screen::Connection::Open() == nullptr;
    EXPECT_EQ(failures, 0);
}

TEST(ServerLossTest, CallsFailInsteadOfEndingTheProcess)
{
    if (!screentest::OpenOrNull())
        GTEST_SKIP() << "no X display: the display tests are not run here";
    PrivateServer server;
    if (!server.Running())
        GTEST_SKIP() << "Xvfb cannot be started";
    auto conn = screen::Connection::Open(server.Name());
    ASSERT_TRUE(conn);
    auto keys = screen::HotKeys::Start([](int) {}, server.Name());
    ASSERT_TRUE(keys);
    ASSERT_TRUE(keys->Register(0, 0, 'A'));
    screen::Grabber grabber(*conn);
    dib::Dib shot;
    ASSERT_TRUE(grabber.Grab({0, 0, 32, 32}, shot, 24));
    EXPECT_FALSE(conn->Broken());

    server.Stop();
    EXPECT_FALSE(grabber.Grab({0, 0, 32, 32}, shot, 24));
    EXPECT_TRUE(conn->Broken());
    EXPECT_TRUE(screen::ListWindows(*conn).empty());
    EXPECT_FALSE(screen::WindowRect(*conn, conn->Root()).has_value());
    EXPECT_FALSE(screen::GetCursorImage(*conn).has_value());
    screen::InputPoller poller(*conn);
    screen::KeyboardState state{};
    EXPECT_FALSE(poller.Keyboard(state));
    EXPECT_FALSE(poller.Pointer().has_value());
    EXPECT_FALSE(keys->Register(1, 0, 'B'));
    keys.reset(); // joins its thread, which saw the server go
}
