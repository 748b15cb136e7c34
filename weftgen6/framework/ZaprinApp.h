// The application object: one running copy, the settings file, the main and
// cache folders, the log, recent files, the document count, opening and
// pasting pictures into new documents, help, tips and the about box. It
// also keeps the worker slot and the progress percent of the rendering
// thread, which arrive with the sequence documents.
//
// Threads: every member function is the window thread's. The worker sees
// only the percent (an atomic it writes, handed to it in BeginFilterThread);
// the worker slot and the worker view are the window thread's alone.
#pragma once

#include "AppSettings.h"
#include "Dadc.h"
#include "FilterThread.h"
#include "XformTable.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMainFrame;
class CFilSpec;
class CMutagFilterDoc;
class CMutagView;
class CSingleInstance;
class QPrinter;
class QWidget;

// The object name of the help window.
inline constexpr const char* kHelpDialogName = "MutagramHelp";

// The one document template: its document type name and the factory of a
// document with its child frame and view.
struct CDocTemplate {
    std::string docTypeName;
};

class CZaprinApp : public QObject {
    Q_OBJECT
public:
    CZaprinApp();
    ~CZaprinApp() override;

    bool InitInstance(const QStringList& arguments);
    int ExitInstance();

    void InitDefaults();
    void LoadSettings();
    void SaveSettings();
    void RestoreWindowPlacement();
    void CheckFolders();
    void OpenLog();
    void SetHelpFile();
    void SetWindowPlacementInfo(int left, int top, int right, int bottom, int showState);
    std::string GetVersionText() const;

    bool GetRecentFile(int index, std::string& path) const;
    void AddToMROList(const std::string& path);
    void OpenMROFile(int index);
    bool OpenImageAsNewDoc(const std::optional<std::string>& path);
    int CountDocumentsNamed(const std::string& name) const;
    void DecrementDocCount();
    const CDocTemplate* FindDocTemplate(const std::string& name) const;

    int GetOpenFilterIndex() const { return m_settings.readExt; }
    void SetOpenFilterIndex(int dialogIndex) { m_settings.readExt = GoodExtIndex(dialogIndex - 1); }
    // The effect a new document starts with: the one kept in the settings
    // while this build can draw it, else one it can.
    int GetPreferredEffect() const { return BuiltXformOr(m_settings.preferredFilter); }
    void SetPreferredEffect(int effect) { m_settings.preferredFilter = effect; }
    bool GetToolTips() const { return m_settings.toolTips; }
    int GetTipCount() const { return m_settings.tipCount; }
    void SetTipCount(int count) { m_settings.tipCount = ((count % 26) + 26) % 26; }
    bool GetShowTips() const { return m_settings.showTips; }
    void SetShowTips(bool show) { m_settings.showTips = show; }
    const std::string& GetTempDir() const { return m_cacheDir; }
    const std::string& GetMainDir() const { return m_settings.mainDir; }
    std::atomic<int>* GetPercentPtr() { return &m_percent; }
    // True while a worker renders an idea; every command that changes a
    // document is disabled then.
    bool WorkerRunning() const { return m_worker.Exists(); }
    // True once the worker's thread has ended, until its outcome is taken.
    bool WorkerEnded() const { return m_worker.Exists() && m_worker.Ended(); }
    // Starts the one worker on `spec`, drawing into `drawing`; false (shown,
    // nothing started) when it cannot. Window thread.
    bool BeginFilterThread(CMutagView* view, CFilSpec& spec, std::unique_ptr<CDADC> drawing);
    // The window thread's poll: hands an ended drawing back to its document
    // once, or shows the progress. True while a worker exists.
    bool OnIdle();
    void OnStop();
    int DocCount() const { return m_docCount; }
    CMainFrame* MainFrame() const { return m_pMainFrame; }
    QPrinter& Printer();
    bool ShowSplash() const { return m_showSplash; }
    const AppSettings& Settings() const { return m_settings; }
    std::vector<CMutagFilterDoc*> Documents() const;

public slots:
    void OnFileOpen();
    void OnEditPaste();
    void OnAbout();
    void OnTipOfTheDay();
    void OnFilePrintSetup();
    // The help page of `context` (0: the contents) in a modal window over
    // `parent`, or over the main frame.
    void ShowHelpTopic(int context, QWidget* parent = nullptr);

private:
    bool ActivateRunningCopy();

    AppSettings m_settings;
    std::string m_settingsPath;
    std::string m_cacheDir;
    std::string m_helpPath;
    std::atomic<int> m_percent{0};
    CFilterWorker m_worker;
    CMutagView* m_pWorkerView = nullptr; // the view whose idea the worker draws
    int m_nextImageNumber = 1;
    int m_docCount = 0;
    bool m_showSplash = true;
    bool m_foldersChecked = false;
    CDocTemplate m_template{"ObjFil"};
    CMainFrame* m_pMainFrame = nullptr; // owned through Qt (deleted on close)
    std::unique_ptr<CSingleInstance> m_instance;
    std::unique_ptr<QPrinter> m_printer;
};

CZaprinApp* TheApp();
// The cache folder of the picture cache.
std::string GetCacheDir();
