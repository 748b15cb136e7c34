/*
 * Takes the recorder from command line to exit code. Switches are first offered to a running
 * instance, then that instance is activated, and only when neither ends the start-up does this
 * process claim the instance name and build its window. Quit signals travel through a pipe into
 * the event loop, so the frame is closed from ordinary code and not from a signal handler. After
 * the loop, Run takes the helpers apart before the frame they point to.
 */
#include "RecorderApp.h"

#include "CatalogDlg.h"

#include "CommandIds.h"
#include "HelpWindow.h"
#include "Instance.h"
#include "MainFrame.h"
#include "MessageBoxes.h"
#include "ProductInfo.h"
#include "RecorderSettings.h"
#include "RecorderTake.h"
#include "ScreenHotKeys.h"
#include "Registry.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace flickwell {

namespace {

constexpr int32_t kTypecode = 3009;
constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes the signal's number into this pipe; the event
// loop reads the other end.
int g_quitPipe[2] = {-1, -1};

// Only write is called here, as few functions may run inside a signal handler. errno is put back
// because the interrupted code may be about to read it.
extern "C" void OnQuitSignal(int signo)
{
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(g_quitPipe[1], &b, 1);
    errno = saved;
}

} // namespace

CommandSwitches ScanSwitches(const std::vector<std::string>& args)
{
    CommandSwitches s;
    for (const std::string& arg : args) {
        // Testing i + 1 against the size keeps the look-ahead inside the text and also copes with
        // an empty argument. Only the character right after a slash counts: "/r/h" sets record and
        // hidden, while "/rh" sets record alone.
        for (size_t i = 0; i + 1 < arg.size(); ++i) {
            if (arg[i] != '/')
                continue;
            switch (std::toupper(static_cast<unsigned char>(arg[i + 1]))) {
            case 'H': s.hidden = true; break;
            case 'P': s.pause = true; break;
            case 'R': s.record = true; break;
            case 'S': s.stop = true; break;
            case 'X': s.stopAndClose = true; break;
            default: break;
            }
        }
    }
    return s;
}

// With "/r /p /x" and a running instance, only record is sent, and then stop-and-close is posted.
// X alone sends nothing, so the exit code stays 0.
ForwardOutcome ForwardSwitches(const CommandSwitches& s, const std::string& className)
{
    if (!s.AnyCommand())
        return {};
    if (instance::IsRunning(className)) {
        ForwardOutcome out{true, 0};
        uint32_t msg = 0;
        if (s.record)
            msg = MSG_REMOTE_RECORD;
        else if (s.pause)
            msg = MSG_REMOTE_PAUSE;
        else if (s.stop)
            msg = MSG_REMOTE_STOP;
        if (msg) {
            // An instance that vanished between the look-up and the send did
            // not carry the command out.
            out.exitCode = instance::Send(className, msg).value_or(1);
        }
        if (s.stopAndClose)
            instance::Post(className, MSG_REMOTE_STOP_AND_CLOSE);
        return out;
    }
    // These commands make no sense without a running instance, so the start-up ends with 1. Record
    // alone falls through and is carried out by this process later in Run.
    if (s.pause || s.stop || s.stopAndClose)
        return {true, 1};
    return {};
}

bool IsFirstRun(const registry::Key& key)
{
    return key.ReadInteger(kSettingsSection, "Typecode", 0) == 0;
}

// Writes only when the stored value differs, so an ordinary start does not save the profile again
// here. Another non-zero value is replaced too, although IsFirstRun already counts it as a
// finished first run.
void MarkFirstRunDone(registry::Key& key)
{
    if (key.ReadInteger(kSettingsSection, "Typecode", 0) != kTypecode) {
        key.WriteInteger(kSettingsSection, "Typecode", kTypecode);
        key.Save();
    }
}

std::string EnsureLibraryFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    const QString dir = base + "/" + ProductInfo().companyName + "/" + ProductInfo().recorderName + "/libraries";
    // mkpath also succeeds when the folder already exists, so this is fine on every start.
    if (!QDir().mkpath(dir))
        return {};
    return (dir + "/").toStdString();
}

CRecorderApp::CRecorderApp() = default;

CRecorderApp::~CRecorderApp()
{
    UnwatchQuitSignals();
}

void CRecorderApp::WatchQuitSignals()
{
    // The pipe is made once and kept for later calls. Both ends are non-blocking: the drain loop
    // stops when the pipe is empty, and the handler cannot hang on a full one.
    if (g_quitPipe[0] < 0 && ::pipe2(g_quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    quitSignals_ = std::make_unique<QSocketNotifier>(g_quitPipe[0], QSocketNotifier::Read);
    CMainFrame* frame = frame_.get();
    // The frame is the connection's context, so the connection ends with the frame. Several
    // signals waiting in the pipe are drained together and lead to one StopAndClose.
    QObject::connect(quitSignals_.get(), &QSocketNotifier::activated, frame, [frame] {
        unsigned char drain[64];
        while (::read(g_quitPipe[0], drain, sizeof drain) > 0) {
        }
        frame->StopAndClose();
    });
    // The handlers go in last, once the pipe and its reader exist. SA_RESTART lets interrupted
    // system calls carry on where the system allows it.
    struct sigaction sa {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kQuitSignals)
        ::sigaction(s, &sa, nullptr);
}

void CRecorderApp::UnwatchQuitSignals()
{
    // The notifier doubles as the mark that handlers are installed, so a second call, as from the
    // destructor after Run, does nothing.
    if (!quitSignals_)
        return;
    // Past the event loop a signal ends the program the ordinary way.
    for (int s : kQuitSignals)
        ::signal(s, SIG_DFL);
    quitSignals_.reset();
}

int CRecorderApp::Run(QApplication& app, int argc, char** argv)
{
    const CProductInfo& info = ProductInfo();
    const std::string className = info.recorderName.toStdString();

    // The profile lives under Software\<company>\<recorder>.
    QApplication::setApplicationName(info.recorderName);
    QApplication::setOrganizationName(info.companyName);
    auto key = std::make_shared<registry::Key>(kProfileKey);
    key->Load();

    // The program name is not scanned: a path may well contain "/r".
    const CommandSwitches switches = ScanSwitches(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));

    const ForwardOutcome forwarded = ForwardSwitches(switches, className);
    if (forwarded.end)
        return forwarded.exitCode;

    if (instance::Activate(className))
        return 0;

    const QString moduleFolder = QCoreApplication::applicationDirPath();
    if (moduleFolder.isEmpty()) {
        ui::ShowMessage(nullptr, info.recorderName, QString("Unable to determine module path (%1)").arg(0, 0, 16));
        return 0;
    }

    // Listening is the single-instance lock: an instance that started at the
    // same moment and got there first is activated instead.
    instance::Server server;
    // A failed Listen is not fatal: the recorder goes on without remote commands.
    switch (server.Listen(className)) {
    case instance::Server::ListenResult::AlreadyRunning:
        instance::Activate(className);
        return forwardedResult_;
    case instance::Server::ListenResult::Failed:
        std::fprintf(stderr, "flickwell: remote commands are unavailable (no private runtime folder)\n");
        break;
    case instance::Server::ListenResult::Listening:
        break;
    }

    frame_ = std::make_unique<CMainFrame>(key, moduleFolder.toStdString() + "/", switches.hidden);
    CMainFrame* frame = frame_.get();
    frame->InstallRecorder();
    hotKeys_ = MakeScreenHotKeys(frame);
    frame->SetHotKeys(hotKeys_.get());
    server.SetMessageHandler([frame](uint32_t msg, int64_t, int64_t) { return frame->OnRemoteMessage(msg); });
    server.SetActivateHandler([frame] { frame->ActivateFromOutside(); });
    // A hidden frame or a closed dialog must not end the program; the frame's Closed signal does
    // that. It is queued so that exit runs after the frame's own closing code has returned.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(frame, &CMainFrame::Closed, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);

    if (switches.hidden) {
        frame->hide();
    } else {
        frame->RestorePlacement();
        frame->setWindowTitle(info.recorderName);
    }

    // Read before MarkFirstRunDone stores the code below, since afterwards the answer would always
    // be false.
    const bool firstRun = IsFirstRun(*key);
    annotation_ = std::make_unique<CCatalogDlg>();
    // A catalog that could not be created is dropped, and the frame is given a null window. The
    // recorder still starts without annotations.
    if (!annotation_->Created()) {
        annotation_.reset();
        if (!switches.hidden)
            ui::ShowMessage(frame, info.recorderName, "Cound not create the Annotation Catalog", QMessageBox::Warning);
    }
    frame->SetAnnotationWindow(annotation_.get());
    const std::string libraryFolder = EnsureLibraryFolder();
    if (libraryFolder.empty() && !switches.hidden)
        ui::ShowMessage(frame, info.recorderName, "Error creating default Inkpane library folder.",
                        QMessageBox::Warning);
    if (annotation_)
        annotation_->LoadLibraries(libraryFolder, frame->Settings(), switches.hidden);
    frame->ExtendMenus();
    MarkFirstRunDone(*key);
    if (firstRun && !switches.hidden)
        ShowHelp(frame, "Getting Started");
    WatchQuitSignals();
    // Takes a crash left behind are offered before anything is recorded
    // (nothing is asked after a hidden start: they wait for a visible one).
    if (!switches.hidden)
        if (auto* take = dynamic_cast<CRecorderTake*>(&frame->Take()))
            take->OfferRecovery();
    // Queued so that recording begins from the running event loop, through the same call a remote
    // record command uses.
    if (switches.record)
        QMetaObject::invokeMethod(frame, [frame] { frame->OnRemoteMessage(MSG_REMOTE_RECORD); },
                                  Qt::QueuedConnection);

    const int code = app.exec();
    // The order matters. Signals are unwatched while the frame still exists, and the frame is made
    // to forget the hot keys and the catalog before each is destroyed, so it never keeps a pointer
    // to a dead object.
    UnwatchQuitSignals();
    frame->SetHotKeys(nullptr);
    hotKeys_.reset();
    frame->SetAnnotationWindow(nullptr);
    annotation_.reset();
    frame_.reset();
    return code != 0 ? code : forwardedResult_;
}

} // namespace flickwell
