/*
 * Starts and ends a run of the program, keeps its settings and folders, opens documents and looks
 * after one filter worker. InitInstance works in a fixed order: settings, folders, lock, main
 * window, cache, log, splash; a copy that finds the lock taken goes no further. OpenImageAsNewDoc
 * and OnEditPaste build a hidden child frame and keep it only when its document got a picture.
 * BeginFilterThread starts the worker, OnStop raises the abort flag, and OnIdle polls progress and
 * hands the outcome to the document.
 */
#include "ZaprinApp.h"
#include "PicCache.h"

#include "Log.h"
#include "MainFrame.h"
#include "MutChildWnd.h"
#include "MutagFilterDoc.h"
#include "MutagView.h"
#include "QtPicture.h"
#include "SingleInstance.h"
#include "SplashWnd.h"
#include "Strings.h"
#include "TipDlg.h"
#include "Utils.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <chrono>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
CZaprinApp* g_app = nullptr;
const char* const kWindowClass = "Mutagram 7";
const char* const kHelpRoot = ":/help/";
} // namespace

CZaprinApp* TheApp()
{
    return g_app;
}

std::string GetCacheDir()
{
    return g_app ? g_app->GetTempDir() : std::string();
}

// Stands outside every namespace because Q_INIT_RESOURCE cannot be used inside one. The
// constructor calls it before anything asks for a ":/" path.
static void LoadResources()
{
    // The pictures and help pages sit in this static library.
    Q_INIT_RESOURCE(weftgen6);
}

CZaprinApp::CZaprinApp()
{
    LoadResources();
    g_app = this;
    InitDefaults();
}

CZaprinApp::~CZaprinApp()
{
    // Cleared only if it still points here, so the end of one object does not unset another that
    // has registered since.
    if (g_app == this)
        g_app = nullptr;
}

// Runs in the constructor and again at the top of InitInstance, so that LoadSettings starts from
// known values.
void CZaprinApp::InitDefaults()
{
    m_settings = AppSettings();
    m_settings.initialBmpDir.clear();
    m_settings.readExt = 0;
    m_settings.saveExt = 0;
    m_settings.left = 20, m_settings.top = 20, m_settings.right = 500, m_settings.bottom = 500;
    m_settings.showTips = false;
    m_percent = 0;
    m_nextImageNumber = 1;
    m_docCount = 0;
    AbortFlag() = 0;
}

bool CZaprinApp::InitInstance(const QStringList& arguments)
{
    InitDefaults();
    LoadSettings();
    // One copy per main folder: the copies of a user share it, and the
    // cache and the log live in it. The folder is settled first, so that
    // the lock stands where a later copy looks for it.
    CheckFolders();
    m_instance = std::make_unique<CSingleInstance>(QString::fromStdString(m_settings.mainDir),
                                                   QString::fromLatin1(kWindowClass));
    // Unavailable does not stop the start: the program runs on, but Listen then returns false and
    // the leftover cache files are not deleted.
    const CSingleInstance::Lock lock = m_instance->Acquire();
    if (lock == CSingleInstance::Lock::TakenByAnotherCopy) {
        ActivateRunningCopy();
        m_foldersChecked = false; // the running copy's settings and files stay as they are
        m_instance.reset();
        return false;
    }

    // Skips the program name. An argument such as "/embedding" or "-Automation", in any case,
    // turns the splash off; other arguments are passed over.
    for (const QString& arg : arguments.mid(1)) {
        const QString bare = arg.mid(1);
        if ((arg.startsWith(QLatin1Char('/')) || arg.startsWith(QLatin1Char('-'))) &&
            (bare.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0 ||
             bare.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0))
            m_showSplash = false;
    }
    CSplashWnd::EnableSplashScreen(m_showSplash);

    m_pMainFrame = new CMainFrame;
    // ExitInstance deletes the frame, so closing the window must not delete it as well.
    m_pMainFrame->setAttribute(Qt::WA_DeleteOnClose, false);
    m_instance->Listen([this] {
        if (!m_pMainFrame)
            return;
        TheLog().Log(2, "Brought to the front by another copy\n");
        if (m_pMainFrame->isMinimized())
            m_pMainFrame->showNormal();
        m_pMainFrame->raise();
        m_pMainFrame->activateWindow();
        // Raised after the frame, so that an open modal dialog ends up in front of the window it
        // blocks.
        if (QWidget* popup = QApplication::activeModalWidget()) {
            popup->raise();
            popup->activateWindow();
        }
    });
    RestoreWindowPlacement();
    m_percent = 0;
    AbortFlag() = 0;
    // The lambda holds its own copy of the folder name, so a later change of m_cacheDir does not
    // reach the cache.
    ThePictureCache().SetFolder([folder = m_cacheDir] { return folder; });
    SeedRandom(uint32_t(std::time(nullptr)) + uint32_t(std::clock()));
    // The pictures an earlier run left behind; without the lock another
    // copy may be using them.
    if (!m_cacheDir.empty() && lock == CSingleInstance::Lock::Held)
        DeleteFilesInDir(m_cacheDir, "*.TMP");
    ThePictureCache().SetCacheSize(40);
    OpenLog();
    SetHelpFile();
    CSplashWnd::ShowSplashScreen(m_pMainFrame);
    // With a splash, HideSplashScreen starts the tip; without one it is queued here, so that it
    // opens from the event loop after InitInstance has returned.
    if (!m_showSplash)
        QMetaObject::invokeMethod(m_pMainFrame, [frame = m_pMainFrame] { frame->ShowTipAtStartup(); },
                                  Qt::QueuedConnection);
    return true;
}

int CZaprinApp::ExitInstance()
{
    if (m_foldersChecked) {
        SaveSettings();
        // Only the pictures this run wrote: nobody else's.
        ThePictureCache().RemoveFilesOfThisRun();
    }
    TheLog().Log(2, "CZaprinApp::ExitInstance()\n");
    delete m_pMainFrame;
    m_pMainFrame = nullptr;
    // Given up last, so that no later copy can get the lock while this one is still saving
    // settings or removing its pictures.
    m_instance.reset();
    return 0;
}

bool CZaprinApp::ActivateRunningCopy()
{
    return m_instance->AskRunningCopy();
}

void CZaprinApp::LoadSettings()
{
    // The settings file is named after the program file without its last suffix: "mutag.bin" gives
    // "mutag.INI" in the configuration folder.
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    m_settingsPath = (registry::ConfigHome() / (exe.toStdString() + ".INI")).string();
    registry::IniFile file(m_settingsPath);
    file.Load();
    IniStore ini(file);
    m_settings.Load(ini, DefaultMainDir());
}

void CZaprinApp::SaveSettings()
{
    if (m_settingsPath.empty())
        return;
    registry::IniFile file(m_settingsPath);
    file.Load(); // keep whatever else the file holds
    IniStore ini(file);
    m_settings.Save(ini);
    // The error code is not looked at, since a folder that could not be made shows up as a failed
    // Save below.
    std::error_code ec;
    fs::create_directories(fs::path(m_settingsPath).parent_path(), ec);
    if (!file.Save())
        TheLog().Log(2, "Could not write the settings file %s\n", m_settingsPath.c_str());
}

void CZaprinApp::RestoreWindowPlacement()
{
    if (!m_pMainFrame) {
        TheLog().Log(0, "RLWP:m_pMainFrame == NULL\n");
        return;
    }
    const AppSettings& s = m_settings;
    // The settings hold edges, not sizes: the defaults 20, 20, 500, 500 give a window of 480x480.
    // The geometry is set before showMaximized so that the window has a normal size to return to.
    m_pMainFrame->setGeometry(s.left, s.top, s.right - s.left, s.bottom - s.top);
    if (s.state == 3)
        m_pMainFrame->showMaximized();
    else
        m_pMainFrame->showNormal();
    m_pMainFrame->update();
}

// Only state 1, the normal window, updates the stored edges. State 3, maximized, keeps the earlier
// edges for the way back, and any other state is stored as 1 with the edges left alone.
void CZaprinApp::SetWindowPlacementInfo(int left, int top, int right, int bottom, int showState)
{
    if (showState == 1) {
        m_settings.left = left, m_settings.top = top, m_settings.right = right, m_settings.bottom = bottom;
    } else if (showState != 3) {
        showState = 1;
    }
    m_settings.state = showState;
}

namespace {

// True when `dir` is a folder afterwards, whoever made it: a copy started at
// the same moment may make it between the look and the making.
bool MakeDirectory(const std::string& dir)
{
    // The error code only keeps create_directories from throwing; the folder test decides the
    // result.
    std::error_code ec;
    fs::create_directories(dir, ec);
    return IsDirectory(dir);
}

} // namespace

// Settles the main folder, then the cache folder inside it. A missing default folder is made
// silently; any other missing one is reported and replaced by "Mutag" under the program files
// folder, so a base of "/home/u/apps" gives "/home/u/apps/Mutag" and the cache
// "/home/u/apps/Mutag/MutaTemp". As main refers to m_settings.mainDir, the replacement is what the
// lock and the About box use afterwards. An empty m_cacheDir means no cache folder, and
// InitInstance and OpenLog test for it.
void CZaprinApp::CheckFolders()
{
    m_foldersChecked = true; // from here on the exit saves and cleans up
    std::string& main = m_settings.mainDir;
    if (!IsDirectory(main)) {
        if (main == DefaultMainDir() && MakeDirectory(main)) {
            // The first start: the default folder is simply made.
        } else {
            WalertBox(MB_ICONEXCLAMATION, "Mutagram folder does not exist:\n(%s)", main.c_str());
            std::string base;
            if (!GetProgramFilesDir(base)) {
                WalertBox(MB_ICONEXCLAMATION,
                          "Cannot find your program files folder\n(%s)\nPlease set HOME or XDG_DATA_HOME and start "
                          "Mutagram again.",
                          main.c_str());
                return;
            }
            const std::string proposed = base + "/Mutag";
            WalertBox(MB_ICONEXCLAMATION, "Directory <%s> not found.\nUsing <%s> as\nmain Mutagram directory",
                      main.c_str(), proposed.c_str());
            if (!MakeDirectory(proposed)) {
                WalertBox(MB_ICONEXCLAMATION,
                          "Could not create new main directory\n<%s>.\nPlease check the folder's permissions.",
                          proposed.c_str());
                return;
            }
            main = proposed;
        }
    }
    m_cacheDir = main + "/MutaTemp";
    if (!MakeDirectory(m_cacheDir)) {
        WalertBox(MB_ICONEXCLAMATION, "Could not create temporary\ndirectory <%s>.", m_cacheDir.c_str());
        m_cacheDir.clear();
    }
}

void CZaprinApp::OpenLog()
{
    // Without a cache folder there is nowhere to keep the log: entries
    // still show their boxes and keep pending errors.
    if (m_cacheDir.empty())
        return;
    const std::string log = RotateLogFiles(m_cacheDir);
    TheLog().SetToFile(log.c_str());
    TheLog().Log(2, "Starting %s\n", GetVersionText().c_str());
}

void CZaprinApp::SetHelpFile()
{
    // The help pages are built into the program.
    m_helpPath = std::string(kHelpRoot) + "index.html";
    if (!QFile::exists(QString::fromStdString(m_helpPath)))
        TheLog().Log(0, "The help file does not exist\n%s", m_helpPath.c_str());
}

std::string CZaprinApp::GetVersionText() const
{
    // __DATE__ and __TIME__ give the moment this source file was compiled, so changes built
    // elsewhere do not move them.
    return FormatText("%s  (%s-%s)", LoadProgramString(IDS_VERSION), __DATE__, __TIME__);
}

bool CZaprinApp::GetRecentFile(int index, std::string& path) const
{
    path.clear();
    if (index < 0 || index > 3 || m_settings.recent[size_t(index)].empty())
        return false;
    path = m_settings.recent[size_t(index)];
    return true;
}

void CZaprinApp::AddToMROList(const std::string& path)
{
    AddToRecentFiles(m_settings.recent, path);
}

// Takes positions 0 to 3 and ignores entries of three characters or fewer, the empty ones among
// them. A file that has gone is reported and its entry stays in the list.
void CZaprinApp::OpenMROFile(int index)
{
    if (index < 0 || index > 3 || m_settings.recent[size_t(index)].size() <= 3)
        return;
    const std::string path = m_settings.recent[size_t(index)];
    if (FileExists(path))
        OpenImageAsNewDoc(path);
    else
        AlertBox("This file has been deleted or moved");
}

// Compares with the one template the application holds. The pointer leads into this object, so the
// caller must not delete it.
const CDocTemplate* CZaprinApp::FindDocTemplate(const std::string& name) const
{
    return m_template.docTypeName == name ? &m_template : nullptr;
}

// Without a path, OpenImage gets an empty optional, as from OnFileOpen. The frame joins the MDI
// area first and is deleted again if no picture comes; only a success raises m_docCount and
// reaches AddChild, so neither has to be undone. The view is fitted last, from the picture's size
// at the current zoom.
bool CZaprinApp::OpenImageAsNewDoc(const std::optional<std::string>& path)
{
    if (!FindDocTemplate("ObjFil")) {
        AlertBox("OIP:Could not find ObjFil template");
        return false;
    }
    if (!m_pMainFrame)
        return false;
    auto* frame = new CMutChildWnd(std::make_unique<CMutagFilterDoc>());
    // The frame is not shown until its document has its picture.
    m_pMainFrame->MdiArea()->addSubWindow(frame);
    frame->hide();
    if (!frame->Document()->OpenImage(path)) {
        delete frame;
        return false;
    }
    ++m_docCount;
    m_pMainFrame->AddChild(frame);
    if (CMutagView* view = frame->View())
        view->FitFrame(Zoomed(view->GetWidth(), view->Zoom()), Zoomed(view->GetHeight(), view->Zoom()));
    return true;
}

// The progress pointer is put into the specification before Start, since the worker works from
// that specification and OnIdle reads m_percent. The view is remembered only once the worker has
// started, for OnIdle to find the document that gets the outcome.
bool CZaprinApp::BeginFilterThread(CMutagView* view, CFilSpec& spec, std::unique_ptr<CDADC> drawing)
{
    m_percent = 0;
    spec.Context().progress = &m_percent;
    if (!m_worker.Start(spec, std::move(drawing)))
        return false;
    m_pWorkerView = view;
    if (m_pMainFrame)
        m_pMainFrame->UpdateCommandUI();
    return true;
}

// Returns true while the worker is still busy and false when there is none or its end has just
// been handled. TakeEnded splits the two cases: before the end only the progress is shown, after
// it the outcome is worked out and passed on once.
bool CZaprinApp::OnIdle()
{
    if (!m_worker.Exists())
        return false;
    if (!m_worker.TakeEnded()) {
        if (m_pMainFrame)
            m_pMainFrame->SetProgress(m_percent.load());
        return true;
    }
    CMutagView* view = std::exchange(m_pWorkerView, nullptr);
    // A picture that was mixed is the idea even when a Stop came after the
    // mix; one that was not is either stopped or failed.
    const GenOutcome outcome = m_worker.Mixed()          ? GenOutcome::Finished
                               : AbortFlag().load() != 0 ? GenOutcome::Stopped
                                                         : GenOutcome::Failed;
    if (view && view->Document())
        view->Document()->DoGenerationEndedAction(outcome);
    else
        AlertBox("Could not get document from thread view");
    // Cleared only after the outcome was read from it. Left at 1, it would make a later failure
    // count as Stopped.
    AbortFlag() = 0;
    if (m_pMainFrame) {
        m_pMainFrame->SetProgress(101);
        m_pMainFrame->UpdateCommandUI();
    }
    if (view)
        view->PictureChanged();
    return false;
}

// With no worker the flag is set to 0, so a Stop pressed too late leaves nothing behind for the
// next run.
void CZaprinApp::OnStop()
{
    AbortFlag() = WorkerRunning() ? 1 : 0;
}

void CZaprinApp::OnFileOpen()
{
    if (!WorkerRunning())
        OpenImageAsNewDoc(std::nullopt);
}

void CZaprinApp::OnEditPaste()
{
    if (WorkerRunning())
        return;
    const QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        WalertBox(MB_ICONEXCLAMATION, "%s", LoadProgramString(IDS_CLIPBOARD_EMPTY));
        return;
    }
    const QImage image = clipboard->image();
    if (image.isNull()) {
        WalertBox(MB_ICONEXCLAMATION, "%s", LoadProgramString(IDS_NOT_AN_IMAGE));
        return;
    }
    if (!FindDocTemplate("ObjFil")) {
        AlertBox("OEP:Could not find ObjFil template");
        return;
    }
    const std::optional<PackedDib> packed = PackedDibFromImage(image);
    // A document opened from a file named like a pasted one keeps its name.
    std::string name;
    // Counts up until no open document has the name: with "Image1" open and the counter at 1, the
    // first try finds one match, the second gives "Image2", and the counter stands at 3. Numbers
    // are not handed back if the paste then fails.
    do
        name = FormatText("Image%d", m_nextImageNumber++);
    while (CountDocumentsNamed(name) > 0);
    if (!packed || !m_pMainFrame) {
        AlertBox("Could not SetDocBitmap from clipboard");
        return;
    }
    auto* frame = new CMutChildWnd(std::make_unique<CMutagFilterDoc>());
    m_pMainFrame->MdiArea()->addSubWindow(frame);
    frame->hide();
    if (!frame->Document()->SetDocBitmap(*packed, name)) {
        // An empty document helps nobody: the failure is shown and no frame stays.
        AlertBox("Could not SetDocBitmap from clipboard");
        delete frame;
        return;
    }
    ++m_docCount;
    m_pMainFrame->AddChild(frame);
    if (CMutagView* view = frame->View())
        view->FitFrame(Zoomed(view->GetWidth(), view->Zoom()), Zoomed(view->GetHeight(), view->Zoom()));
}

int CZaprinApp::CountDocumentsNamed(const std::string& name) const
{
    int n = 0;
    for (CMutagFilterDoc* doc : Documents())
        if (doc->GetDocName() == name)
            ++n;
    return n;
}

// Collects documents from the MDI area's windows, hidden ones included. Windows of another class
// are skipped, and so are documents without a name.
std::vector<CMutagFilterDoc*> CZaprinApp::Documents() const
{
    std::vector<CMutagFilterDoc*> docs;
    if (!m_pMainFrame)
        return docs;
    for (QMdiSubWindow* w : m_pMainFrame->MdiArea()->subWindowList())
        if (auto* child = qobject_cast<CMutChildWnd*>(w))
            if (!child->Document()->GetDocName().empty())
                docs.push_back(child->Document());
    return docs;
}

void CZaprinApp::DecrementDocCount()
{
    if (m_docCount <= 0) {
        AlertBox("Strange doc count value:%d", m_docCount);
        return;
    }
    --m_docCount;
}

// Made on first use and then kept, so that choices from the page setup dialog are still there for
// the next caller.
QPrinter& CZaprinApp::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void CZaprinApp::OnFilePrintSetup()
{
    QPageSetupDialog dialog(&Printer(), m_pMainFrame);
    dialog.exec();
}

void CZaprinApp::OnAbout()
{
    QMessageBox box(m_pMainFrame);
    box.setWindowTitle(QStringLiteral("About Mutagram"));
    box.setIconPixmap(QPixmap(QStringLiteral(":/pictures/tip237.png")));
    box.setText(QString::fromStdString(GetVersionText()));
    box.setInformativeText(
        tr("Image ideas from your pictures.\n\nMain folder: %1\nCache folder: %2")
            .arg(QString::fromStdString(m_settings.mainDir), QString::fromStdString(m_cacheDir)));
    box.exec();
}

void CZaprinApp::OnTipOfTheDay()
{
    CTipDlg tip(m_pMainFrame);
    tip.exec();
}

// Context 0 opens the index page that SetHelpFile stored; any other number names a page, so 237
// gives ":/help/237.html". The "qrc" put in front turns the resource path into the URL
// "qrc:/help/237.html", which the browser can load. The call returns when the dialog is closed.
void CZaprinApp::ShowHelpTopic(int context, QWidget* parent)
{
    const QString page = context ? QStringLiteral("%1%2.html").arg(QLatin1String(kHelpRoot)).arg(context)
                                 : QString::fromStdString(m_helpPath);
    QDialog dialog(parent ? parent : m_pMainFrame);
    dialog.setObjectName(QLatin1String(kHelpDialogName));
    dialog.setWindowTitle(tr("Mutagram Help"));
    auto* browser = new QTextBrowser(&dialog);
    browser->setSearchPaths({QString::fromLatin1(kHelpRoot)});
    browser->setSource(QUrl(QStringLiteral("qrc") + page));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(browser);
    layout->addWidget(buttons);
    dialog.resize(520, 420);
    dialog.exec();
}
