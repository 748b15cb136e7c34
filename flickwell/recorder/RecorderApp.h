// The recorder's start-up: command-line switches, forwarding them to a
// running instance, activating a running instance, the main window, the
// first-run help and the exit code.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QApplication;
class QSocketNotifier;

namespace registry {
class Key;
}

namespace flickwell {

class CCatalogDlg;
class CMainFrame;
class IHotKeys;

struct CommandSwitches {
    bool hidden = false;       // /H
    bool pause = false;        // /P
    bool record = false;       // /R
    bool stop = false;         // /S
    bool stopAndClose = false; // /X
    bool AnyCommand() const { return pause || record || stop || stopAndClose; }
};

// Scans the arguments after the program name: wherever "/" is followed by
// H, P, R, S or X in either case. Other text is ignored.
CommandSwitches ScanSwitches(const std::vector<std::string>& args);

struct ForwardOutcome {
    bool end = false; // the start-up ends here
    int exitCode = 0;
};
// Hands record, pause, stop or stop-and-close to a running instance of
// `className`: the first of R, P, S is sent and its answer is the exit code,
// X is posted after it. Without a running instance P, S or X end with 1 and
// R alone lets the start-up go on.
ForwardOutcome ForwardSwitches(const CommandSwitches& switches, const std::string& className);

// "Typecode" in section "1.0": 0 until the first run has finished starting.
bool IsFirstRun(const registry::Key& key);
void MarkFirstRunDone(registry::Key& key);

// The per-user folder of the annotation libraries, created when missing.
// Empty when it cannot be created.
std::string EnsureLibraryFolder();

class CRecorderApp {
public:
    CRecorderApp();
    ~CRecorderApp();
    // Runs the whole program; answers the exit code.
    int Run(QApplication& app, int argc, char** argv);

private:
    // SIGTERM, SIGINT and SIGHUP (logout, shutdown, Ctrl+C, a closed
    // terminal) reach the event loop and end a take as Stop does, then the
    // program.
    void WatchQuitSignals();
    void UnwatchQuitSignals();

    int forwardedResult_ = 0;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<CCatalogDlg> annotation_; // goes before the frame
    std::unique_ptr<IHotKeys> hotKeys_; // released before the frame goes
    std::unique_ptr<QSocketNotifier> quitSignals_;
};

} // namespace flickwell
