// The recorder's hot keys on a real X display: a press reaches the window,
// and a key another client holds gives the window's failure message.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include "MainFrame.h"
#include "Registry.h"
#include "ScreenHotKeys.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#if defined(FLICKWELL_HAVE_SCREEN)
#include "HotKeys.h"
#endif

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

class RecordingTake : public ITakeControl {
public:
    TakeState state = TakeState::Idle;
    std::vector<std::string> calls;
    TakeState State() const override { return state; }
    void Record() override { calls.push_back("Record"), state = TakeState::Recording; }
    void Pause() override { calls.push_back("Pause"), state = TakeState::Paused; }
    void Stop() override { calls.push_back("Stop"), state = TakeState::Finishing; }
    void Delete() override { calls.push_back("Delete"), state = TakeState::Finishing; }
    bool CanRecord() const override { return true; }
};

// The hot-key tests grab the same keys and send synthetic input that every
// client of the display sees; ctest runs tests side by side, so they take
// the display's input lock (shared with the screen layer's tests).
class DisplayInputLock {
public:
    DisplayInputLock()
    {
        const char* display = getenv("DISPLAY");
        std::string name = "/tmp/screen-tests-input-";
        for (const char* p = display ? display : ""; *p; ++p)
            name += (*p == '/' || *p == ':') ? '_' : *p;
        fd_ = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    ~DisplayInputLock()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    DisplayInputLock(const DisplayInputLock&) = delete;
    DisplayInputLock& operator=(const DisplayInputLock&) = delete;

private:
    int fd_ = -1;
};

struct Fixture {
    fs::path dir;
    std::shared_ptr<registry::Key> key;
    std::unique_ptr<CMainFrame> frame;
    RecordingTake* take = nullptr;
    std::vector<std::string> said;

    Fixture()
    {
        char t[] = "/tmp/fw-hotkey-XXXXXX";
        dir = mkdtemp(t);
        key = std::make_shared<registry::Key>(kProfileKey, dir);
        // Keys nobody else on a test display is likely to want.
        key->WriteInteger(kSettingsSection, "CaptureKey", 0x100 | 0x200 | 0x400 | 0x809); // Ctrl+Alt+Shift+F9
        key->WriteInteger(kSettingsSection, "StopKey", 0x100 | 0x200 | 0x400 | 0x80A);
        frame = std::make_unique<CMainFrame>(key, "/opt/flickwell/", false);
        auto t2 = std::make_unique<RecordingTake>();
        take = t2.get();
        frame->SetTakeControl(std::move(t2));
        frame->SetMessageSink([this](const QString& s) { said.push_back(s.toStdString()); });
        frame->Settings().VideoInput = 0; // the whole screen: Record needs no pointing first
    }
    ~Fixture() { fs::remove_all(dir); }
};

bool CanRun(std::string& why)
{
#if !defined(FLICKWELL_HAVE_SCREEN)
    why = "the screen layer is not part of this build";
    return false;
#else
    if (!std::getenv("DISPLAY")) {
        why = "no X display";
        return false;
    }
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) {
        why = "xdotool is missing";
        return false;
    }
    return true;
#endif
}

} // namespace

TEST(HotKeys, PressReachesTheWindow)
{
    std::string why;
    if (!CanRun(why))
        GTEST_SKIP() << why;
    DisplayInputLock lock;
    Fixture f;
    auto keys = MakeScreenHotKeys(f.frame.get());
    ASSERT_NE(keys, nullptr);
    f.frame->SetHotKeys(keys.get());
    EXPECT_TRUE(f.said.empty());
    QThread::msleep(200);
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "ctrl+alt+shift+F9"}), 0);
    for (int i = 0; i < 3000 && f.take->calls.empty(); ++i) {
        QThread::msleep(10);
        QApplication::processEvents();
    }
    EXPECT_EQ(f.take->calls, std::vector<std::string>{"Record"});
    f.frame->SetHotKeys(nullptr);
    keys.reset();
}

TEST(HotKeys, AKeyAnotherClientHoldsIsReported)
{
    std::string why;
    if (!CanRun(why))
        GTEST_SKIP() << why;
#if defined(FLICKWELL_HAVE_SCREEN)
    DisplayInputLock lock;
    auto other = screen::HotKeys::Start([](int) {});
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->Register(0, 1 | 2 | 4, 121)); // Ctrl+Alt+Shift+F10 held elsewhere
    Fixture f;
    auto keys = MakeScreenHotKeys(f.frame.get());
    ASSERT_NE(keys, nullptr);
    f.frame->SetHotKeys(keys.get());
    EXPECT_EQ(f.said, std::vector<std::string>{"Unable to register Stop hotkey"});
    f.frame->SetHotKeys(nullptr);
    keys.reset();
#endif
}
