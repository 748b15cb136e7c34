// For the tests that start the program itself: an X server of the test's
// own (what the test paints is all the screen shows, and no other test's
// windows get in), and private settings, data, runtime, movie and take
// folders with the program's settings written into them.
#pragma once

#include "RecorderSettings.h"
#include "Registry.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>

struct _XDisplay;

namespace flicktest {

inline bool HaveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

class PrivateDisplay {
public:
    PrivateDisplay() = default;
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // A screen of `width` × `height` at 24 bits.
    bool Start(int width, int height);
    // Blue everywhere, a red box at the top left and a green one at the
    // bottom right.
    void Paint();
    const std::string& Name() const { return name_; }

private:
    void Box(int x, int y, int w, int h, unsigned long rgb);

    QProcess server_;
    std::string name_;
    _XDisplay* display_ = nullptr;
    int width_ = 0, height_ = 0;
};

// Folders of the program's own under a fresh root, removed afterwards; this
// process's runtime folder points there meanwhile, so that its look-ups of
// the running instance find the program under test.
class ProgramFolders {
public:
    ProgramFolders()
    {
        char t[] = "/tmp/fw-prog-XXXXXX";
        root_ = mkdtemp(t);
        for (const char* d : {"config", "data", "run", "movies", "temp"})
            std::filesystem::create_directories(root_ / d);
        chmod((root_ / "run").c_str(), 0700);
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        savedRuntime_ = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    }
    ~ProgramFolders()
    {
        savedRuntime_ ? setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    ProgramFolders(const ProgramFolders&) = delete;
    ProgramFolders& operator=(const ProgramFolders&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Movies() const { return root_ / "movies"; }
    std::filesystem::path Temp() const { return root_ / "temp"; }

    // Whole screen into numbered movies, with nothing that would open a
    // window or a player; `more` adds or changes values.
    bool WriteSettings(const std::function<void(registry::Key&, const char* section)>& more = {}) const
    {
        registry::Key key(flickwell::kProfileKey, root_ / "config");
        const char* s = flickwell::kSettingsSection;
        key.WriteInteger(s, "Typecode", 3009);
        key.WriteInteger(s, "VideoInput", 0);
        key.WriteInteger(s, "Output", 0);
        key.WriteInteger(s, "VideoFileNaming", 2);
        key.WriteString(s, "VideoFileOutputDir", Movies().string() + "/");
        key.WriteString(s, "VideoTempDir", Temp().string() + "/");
        key.WriteInteger(s, "VideoCaptureMouse", 0);
        key.WriteInteger(s, "VideoAutoPlay", 0);
        key.WriteInteger(s, "VideoPauseOnStart", 0);
        key.WriteInteger(s, "RecordAudio", 0);
        if (more)
            more(key, s);
        return key.Save();
    }

    QProcessEnvironment Environment(const std::string& display) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((root_ / "config").string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((root_ / "data").string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString((root_ / "run").string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("DISPLAY", QString::fromStdString(display));
        return env;
    }

    // The take movies in the take folder.
    std::vector<std::filesystem::path> TempMovies() const
    {
        std::vector<std::filesystem::path> found;
        for (const auto& e : std::filesystem::directory_iterator(Temp()))
            if (e.path().extension() == ".avi")
                found.push_back(e.path());
        return found;
    }

private:
    std::filesystem::path root_;
    std::optional<std::string> savedRuntime_;
};

// Waits up to `ms` for `done`, letting the event loop of this process run.
inline bool WaitUntil(const std::function<bool()>& done, int ms)
{
    for (int waited = 0; waited < ms && !done(); waited += 50)
        QThread::msleep(50);
    return done();
}

} // namespace flicktest
