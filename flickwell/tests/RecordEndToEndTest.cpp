// The whole road of a recording, as a user drives it from a shell: the
// program started with /R records the screen of its own X server, a second
// start with /S stops it, and the numbered movie it leaves must play and show
// what was on the screen.
#include "Registry.h"
#include "RecorderTestSupport.h"
#include "RecorderSettings.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320, kHeight = 240, kRate = 10;

bool HaveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

using flicktest::RunCommand;

// An X server of the test's own, so that what is painted is all the screen
// shows and no other test's windows get in.
class PrivateDisplay {
public:
    bool Start()
    {
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        // -displayfd picks a free display number and writes it to stdout.
        server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", QString("%1x%2x24").arg(kWidth).arg(kHeight),
                                "-nolisten", "tcp"});
        if (!server_.waitForStarted(5000))
            return false;
        QByteArray number;
        for (int i = 0; i < 100 && !number.contains('\n'); ++i) {
            server_.waitForReadyRead(100);
            number += server_.readAllStandardOutput();
        }
        if (!number.contains('\n'))
            return false;
        name_ = ":" + number.trimmed().toStdString();
        display_ = XOpenDisplay(name_.c_str());
        return display_ != nullptr;
    }
    ~PrivateDisplay()
    {
        if (display_)
            XCloseDisplay(display_);
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000))
                server_.kill();
            server_.waitForFinished(2000);
        }
    }

    // Blue everywhere, a red box at the top left and a green one at the
    // bottom right.
    void Paint()
    {
        const Window root = DefaultRootWindow(display_);
        XSetWindowBackground(display_, root, 0x0000FF);
        XClearWindow(display_, root);
        Box(0, 0, kWidth / 2, kHeight / 2, 0xFF0000);
        Box(kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2, 0x00FF00);
        XSync(display_, False);
    }

    const std::string& Name() const { return name_; }

private:
    void Box(int x, int y, int w, int h, unsigned long rgb)
    {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = rgb;
        const Window win = XCreateWindow(display_, DefaultRootWindow(display_), x, y, w, h, 0, CopyFromParent,
                                         InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised(display_, win);
    }

    QProcess server_;
    std::string name_;
    Display* display_ = nullptr;
};

struct Rgb {
    int r, g, b;
};

} // namespace

TEST(RecordEndToEnd, RecordFromTheCommandLineStopFromASecondStartAndThePlayableMovieShowsTheScreen)
{
    if (!HaveTool("Xvfb") || !HaveTool("ffprobe") || !HaveTool("ffmpeg"))
        GTEST_SKIP() << "needs Xvfb, ffprobe and ffmpeg";

    char t[] = "/tmp/fw-e2e-XXXXXX";
    const fs::path root = mkdtemp(t);
    for (const char* d : {"config", "data", "run", "movies", "temp"})
        fs::create_directories(root / d);
    chmod((root / "run").c_str(), 0700);
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> savedRuntime = oldRuntime ? std::optional<std::string>(oldRuntime) : std::nullopt;
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    struct Cleanup {
        fs::path root;
        std::optional<std::string> runtime;
        ~Cleanup()
        {
            runtime ? setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
            fs::remove_all(root);
        }
    } cleanup{root, savedRuntime};

    PrivateDisplay display;
    ASSERT_TRUE(display.Start()) << "the private X server did not come up";
    display.Paint();

    {
        // Whole screen, ZMBV at 10 frames a second, numbered names into the
        // movie folder; nothing that would open a window or a player.
        registry::Key key(flickwell::kProfileKey, root / "config");
        const char* s = flickwell::kSettingsSection;
        key.WriteInteger(s, "Typecode", 3009);
        key.WriteInteger(s, "VideoInput", 0);
        key.WriteInteger(s, "Output", 0);
        key.WriteInteger(s, "VideoFileNaming", 2);
        key.WriteString(s, "VideoFileOutputDir", (root / "movies").string() + "/");
        key.WriteString(s, "VideoTempDir", (root / "temp").string() + "/");
        key.WriteInteger(s, "AviHandler", int64_t('Z' | 'M' << 8 | 'B' << 16 | uint32_t('V') << 24));
        key.WriteInteger(s, "AviFRRate", kRate);
        key.WriteInteger(s, "AviFRScale", 1);
        key.WriteInteger(s, "VideoCaptureMouse", 0);
        key.WriteInteger(s, "VideoAutoPlay", 0);
        key.WriteInteger(s, "AviAutoConfig", 0); // the movie asked for, not the measured one
        key.WriteInteger(s, "VideoPauseOnStart", 0);
        key.WriteInteger(s, "RecordAudio", 0);
        ASSERT_TRUE(key.Save());
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((root / "config").string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((root / "data").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString((root / "run").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("DISPLAY", QString::fromStdString(display.Name()));

    QProcess recorder;
    recorder.setProcessEnvironment(env);
    recorder.setProcessChannelMode(QProcess::ForwardedChannels);
    recorder.start(FLICKWELL_EXE, {"/R"});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    struct Killer {
        QProcess& p;
        ~Killer()
        {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(5000);
            }
        }
    } killer{recorder};

    // The take is under way once its temporary movie exists.
    auto tempMovies = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(root / "temp"))
            n += e.path().extension() == ".avi";
        return n;
    };
    for (int i = 0; i < 300 && tempMovies() == 0 && recorder.state() == QProcess::Running; ++i)
        QThread::msleep(50);
    ASSERT_EQ(tempMovies(), 1) << "no take started";
    QThread::msleep(2000);

    auto second = [&](const QString& sw) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(FLICKWELL_EXE, {sw});
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return -100;
        }
        return p.exitCode();
    };
    ASSERT_EQ(second("/S"), 0) << "the running copy refused to stop";

    const fs::path movie = root / "movies" / "Capture-001.avi";
    for (int i = 0; i < 300 && !fs::exists(movie); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(fs::exists(movie)) << "no numbered movie was left";
    EXPECT_EQ(tempMovies(), 0) << "the temporary movie was moved, not copied";

    EXPECT_EQ(second("/X"), 0);
    ASSERT_TRUE(recorder.waitForFinished(20000));
    EXPECT_EQ(recorder.exitCode(), 0);

    const std::string m = "'" + movie.string() + "'";
    const std::string info = RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                                        "stream=codec_tag_string,width,height,r_frame_rate -of default=nw=1 " + m);
    EXPECT_NE(info.find("codec_tag_string=ZMBV"), std::string::npos) << info;
    EXPECT_NE(info.find("width=" + std::to_string(kWidth)), std::string::npos) << info;
    EXPECT_NE(info.find("height=" + std::to_string(kHeight)), std::string::npos) << info;
    EXPECT_NE(info.find("r_frame_rate=" + std::to_string(kRate) + "/1"), std::string::npos) << info;
    EXPECT_EQ(RunCommand("ffmpeg -v error -i " + m + " -f null - 2>&1"), "");

    const std::string pixels = RunCommand("ffmpeg -v error -i " + m + " -f rawvideo -pix_fmt rgb24 -");
    const size_t frameSize = size_t(kWidth) * kHeight * 3;
    ASSERT_GE(pixels.size(), frameSize);
    ASSERT_EQ(pixels.size() % frameSize, 0u);
    EXPECT_GE(pixels.size() / frameSize, 3u) << "two seconds at ten frames a second, less what a busy machine drops";
    struct Probe {
        int x, y;
        Rgb want;
    };
    const Probe probes[] = {
        {10, 10, {255, 0, 0}},   {kWidth / 2 - 10, kHeight / 2 - 10, {255, 0, 0}},
        {kWidth - 10, 10, {0, 0, 255}}, {10, kHeight - 10, {0, 0, 255}},
        {kWidth / 2 + 10, kHeight / 2 + 10, {0, 255, 0}}, {kWidth - 10, kHeight - 10, {0, 255, 0}},
    };
    for (size_t f = 0; f * frameSize < pixels.size(); ++f) {
        for (const Probe& p : probes) {
            const auto* px = reinterpret_cast<const unsigned char*>(pixels.data() + f * frameSize +
                                                                    (size_t(p.y) * kWidth + p.x) * 3);
            EXPECT_TRUE(std::abs(px[0] - p.want.r) <= 8 && std::abs(px[1] - p.want.g) <= 8 &&
                        std::abs(px[2] - p.want.b) <= 8)
                << "frame " << f << " at " << p.x << "," << p.y << ": " << int(px[0]) << "," << int(px[1]) << ","
                << int(px[2]);
        }
    }
}
