// The recorder's one main window: menus, the five tool bars, the status
// area, the tray icon, the timers, the title and icon states, the remote and
// private messages, the system-wide hot keys, placement and closing. It owns
// the settings record and the take of the moment.
#pragma once

#include "RecorderSettings.h"
#include "SelectWindow.h"
#include "VideoFocusWnd.h"
#include "TakeControl.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QToolBar;

namespace registry {
class Key;
}
namespace shell {
class TrayIcon;
}

namespace flickwell {

class CCatalogDlg;

class CStatusArea;
class CFixedRegionDlg;
struct OptionHost;

// What the commands' enable and check rules look at.
struct CommandContext {
    TakeState state = TakeState::Idle;
    const CRecorderSettings* settings = nullptr;
    float zoomFactor = 1.0f;
    bool highlightShown = false;       // the highlight frame stands on the desktop
    std::array<bool, 5> barShown{};    // by CMainFrame::Bar
    bool dialogOpen = false;           // one of the program's dialog boxes is open
    bool editorPresent = false;        // the companion editor sits beside the program
    bool annotationWindow = false;     // the Inkpane window exists
};

struct CommandState {
    bool enabled = false;
    bool checked = false;
};

// The command table's rule for `id` in `ctx`. Commands whose work is not part
// of the program yet are never enabled; unknown ids are neither enabled nor
// checked.
CommandState CommandRule(int id, const CommandContext& ctx);
// Every command id of the table, in table order.
std::vector<int> CommandIds();

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // `key` is the profile key the settings live in; `programFolder` ends in "/".
    CMainFrame(std::shared_ptr<registry::Key> key, const std::string& programFolder, bool startedHidden,
               QWidget* parent = nullptr);
    ~CMainFrame() override;

    enum Bar { kMainBar, kCursorBar, kAudioBar, kZoomBar, kAnnotationBar, kBarCount };

    // Seams the take and the screen layer fill in.
    void SetTakeControl(std::unique_ptr<ITakeControl> take);
    ITakeControl& Take() { return *take_; }
    // Puts the screen recorder behind the take commands.
    void InstallRecorder();
    // Registers the four hot keys of the settings; each failure is reported.
    void SetHotKeys(IHotKeys* hotKeys);
    // Where the window's messages go; by default message boxes (never while
    // started hidden).
    void SetMessageSink(std::function<void(const QString&)> sink) { say_ = std::move(sink); }

    CRecorderSettings& Settings() { return *settings_; }
    // OK in an option sheet: `edited` becomes the window's record and is saved
    // at once. A take goes on with it; the record it replaces is kept until
    // the take has finished, because the take's threads may still read it.
    void HandOverSettings(std::unique_ptr<CRecorderSettings> edited);
    size_t RetiredSettingsCount() const { return retired_.size(); }
    // Shows a "Tip" dialog; true when "don't show again" was ticked. Tests
    // answer it through the sink.
    bool ShowTip(const QString& text);
    void SetTipSink(std::function<bool(const QString&)> sink) { tipSink_ = std::move(sink); }
    // How fast a compression keeps up (OptionHost::compressorSpeed); by
    // default measured on the screen. Tests set their own.
    void SetCompressorSpeedProbe(std::function<double(const CRecorderSettings&, int&, int&)> probe)
    {
        speedProbe_ = std::move(probe);
    }
    bool StartedHidden() const { return startedHidden_; }
    bool ClosePending() const { return closePending_; }
    void SetBusy(bool busy) { busy_ = busy; }
    QAction* Action(int id) const;
    // The state the command rules read now.
    CommandContext Context() const;
    // Refreshes every command's enabled and checked state from the table.
    void UpdateCommandStates();
    QToolBar* ToolBar(Bar bar) const { return bars_[bar]; }
    CStatusArea* StatusArea() const { return statusArea_; }
    const QString& Title() const { return title_; }
    QMenu* TrayMenu() const { return trayMenu_; }
    bool TrayShown() const;

    // A remote command (0x4DC-0x4DF): 0 done, 1 not in a state for it.
    int32_t OnRemoteMessage(uint32_t msg);
    // A second start asks this one to come to the front.
    void ActivateFromOutside();
    // The session is ending (a quit signal): a take ends as Stop ends it and
    // is saved, then the window closes; without a take it closes at once.
    void StopAndClose();

    // Registers hot key `id` (0 record/pause, 1 stop, 2 auto-pan, 3 hide) for
    // `code`, or unregisters it for 0; stores the code. False when it could
    // not be registered; the stored code then stays.
    bool SetHotKey(int32_t code, int id);
    void OnHotKey(int id);

    void Relayout();
    void UpdateTitle(bool refresh);
    void ShowToolBar(Bar bar, bool show);
    bool ToolBarShown(Bar bar) const { return barShown_[bar]; }
    // Applies "UiView": 0 standard, 1 compact, 2 minimal.
    void ApplyView();
    void RestorePlacement();
    void SavePlacement();
    // Adds the items that carry product texts to the Options and Help menus.
    void ExtendMenus();
    // Status-area height of the current view.
    int StatusAreaHeight() const;

    // Any thread: the latest sound level. Never waits for the window thread.
    void PostLevel(int peak, int fullScale);
    // Where the program's settings live (the compressors' kept states too).
    const registry::Key* SettingsKey() const { return key_.get(); }

    // Screen selection. Purpose 0 capture input, 1 zoom target, 2 highlight
    // target. False when nothing was opened (no windows, nothing to pick for
    // the input mode, or the window could not be made).
    enum SelectPurpose { kSelectInput, kSelectZoom, kSelectHighlight };
    bool OpenSelection(int purpose);
    bool OpenCoordinateSelection(CFixedRegionDlg* dialog);
    void CloseSelection();
    CSelectionWnd* Selection() const { return selection_; }
    // Whether a take on the current input mode first needs the user to point.
    bool InputNeedsSelection() const;
    // The highlight frame; made on first use and kept.
    CVideoFocusWnd* HighlightFrame();
    // Runs "Fixed Region"; on OK the input mode becomes the fixed region.
    void OnFixedRegion();
    // Zoom to Window (mode 1) or Region (mode 2) during a take.
    void OnZoomSelect(int mode);
    // The Effects menu's switches and zoom commands.
    void OnEffectsSwitch(int id);
    void OnZoomCommand(int id);
    bool PausedForSelection() const { return pausedForSelection_; }
    void OnZoomPicked(const QRect& rect);
    void ResumeAfterZoomSelection();
    void OnHighlight();
    void OnAutoHighlight();
    // Capture > Screen, Window, Region.
    void OnInput(int input);
    void OnSingleFrame();
    void OnQuickCapture();
    // Runs the option sheet (COptionSheet::Kind) open at `tab`; OK and Apply
    // hand its record over.
    void RunSheet(int kind, int tab);
    // What the option pages may ask of this window.
    OptionHost SheetHost();
    // The companion editor beside the program.
    QString EditorPath() const;
    bool EditorPresent() const;
    void OnEditor();
    void OnSupport();

public slots:
    void OnRecord();
    void OnPause();
    void OnStop();
    void OnDelete();
    // The selection ended with a rectangle (screen pixels) or without.
    void OnSelectionPicked(QRect rect, quint64 window);
    void OnSelectionCancelled();
    // Private messages of the take and the library side.
    void OnTakeFinished(int reason);
    void OnAutoPaused();
    // The take's automatic highlight: the window at `rect` (screen pixels)
    // under the resting cursor, held by the root's child `topLevel`; or,
    // without `show`, that the highlight goes.
    void OnAutoHighlightReport(bool show, QRect rect, quint64 topLevel);
    void OnAnnotationClosed();
    // The Inkpane window (owned by the application): its placement, its
    // libraries and its new-object size follow the settings record.
    void SetAnnotationWindow(CCatalogDlg* window);
    CCatalogDlg* AnnotationWindow() const { return annotation_; }
    void OnInkpane();
    // Capture > Live: live output needs the program's capture device.
    void OnOutputLive();

signals:
    // The window has closed for good; the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateTray();
    void PackToolBars(int width);
    void OnToggleView();
    void SetView(int view);
    void OnTimer1();
    // The status area's figures of the take.
    void RefreshStatus();
    void AcceptSheet(int kind, std::unique_ptr<CRecorderSettings> edited);
    void OnBlink();
    void OnTrayDoubleClick();
    void Say(const QString& text);
    // "Enter Caption" before a new take with the caption overlay; false when
    // the user cancelled.
    bool PromptCaption();
    // The window hides during a take with "VideoMinimize" and comes back when
    // the take waits for the user.
    void HideForTake();
    void ShowAfterTake();
    QMenu* PopupMenu(const QString& title, std::initializer_list<int> ids);

    std::shared_ptr<registry::Key> key_;
    std::unique_ptr<CRecorderSettings> settings_;
    std::vector<std::unique_ptr<CRecorderSettings>> retired_;
    std::function<bool(const QString&)> tipSink_;
    std::function<double(const CRecorderSettings&, int&, int&)> speedProbe_;
    std::unique_ptr<ITakeControl> take_;
    IHotKeys* hotKeys_ = nullptr;
    CCatalogDlg* annotation_ = nullptr;
    std::function<void(const QString&)> say_;
    const bool startedHidden_;

    std::map<int, QAction*> actions_;
    std::array<QToolBar*, kBarCount> bars_{};
    std::array<bool, kBarCount> barShown_{true, false, false, false, false};
    QMenu* menus_[5] = {};
    QMenu* trayMenu_ = nullptr;
    QMenu* inputMenu_ = nullptr;  // 142
    QMenu* viewMenu_ = nullptr;   // 143
    QMenu* zoomMenu_ = nullptr;   // 145
    QMenu* optionsMenu_ = nullptr; // 150
    CStatusArea* statusArea_ = nullptr;
    QLabel* prompt_ = nullptr;
    std::unique_ptr<shell::TrayIcon> tray_;

    bool busy_ = false;
    bool closePending_ = false;
    bool stopRequested_ = false;
    float zoomFactor_ = 1.0f;
    QString title_;
    QTimer timer1_, timer2_;
    QPointer<QWidget> lastForeground_;

    QPointer<CSelectionWnd> selection_;
    int selectionPurpose_ = kSelectInput;
    int zoomSelectMode_ = 1;          // 1 window, 2 region
    bool pausedForSelection_ = false; // a zoom selection paused the take
    QPointer<CVideoFocusWnd> highlight_;

    std::atomic<int> levelPeak_{0}, levelFull_{0};
    std::atomic<bool> levelQueued_{false};
};

} // namespace flickwell
