// The main frame: menus, accelerators, tool bar, the status bar with its
// progress bar and running status text, and the area of the child frames.
//
// Threads: the window thread's, except SetStatusText, which the worker
// reaches through the status sink: the status text is guarded by
// m_statusLock, taken inside the sink's lock (sink lock first).
#pragma once

#include "ViewMath.h"

#include <QMainWindow>
#include <map>
#include <mutex>
#include <string>

class CMutagView;
class CMutChildWnd;
class QLabel;
class QMdiArea;
class QProgressBar;
class QTimer;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // Any thread: the text reaches the status bar at the next tick.
    void SetStatusText(const std::string& text);
    // 0 to 99 shows the progress bar at that position; anything else removes it.
    void SetProgress(int percent);
    void ShowTipAtStartup();
    void AddChild(CMutChildWnd* child);
    CMutagView* ActiveView() const;
    QMdiArea* MdiArea() const { return m_mdi; }
    QAction* Action(int id) const;
    bool HasProgressBar() const { return m_pProgress != nullptr; }
    QString StatusPaneText() const;
    // Brings every command's enabled state up to date.
    void UpdateCommandUI();
    // The context menu of a view.
    void PopupViewMenu(const QPoint& globalPos);
    // The caption shows the title of the document in front.
    void UpdateFrameTitle();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBar();
    void UpdateRecentFiles();
    void OnIdleTick();

    QMdiArea* m_mdi = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_pane1 = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QTimer* m_idle = nullptr;
    std::multimap<int, QAction*> m_actions;
    mutable std::mutex m_statusLock;
    StatusText m_status; // guarded by m_statusLock
};
