// CCatManager: the library bar. It owns every open annotation library and
// shows them as a stack of tabs, library 0 being the layout library; it
// opens, activates, closes and saves libraries, backs up the active library
// around every edit so that a failed save can be undone, and carries the
// locks and the display settings its item view shares. Window thread only.
#pragma once

#include "BitmapTypes.h"
#include "Catalogue.h"

#include <QWidget>

class QMenu;
class QMimeData;

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace controls {

// The display settings the bar and its item view share. A colour whose
// custom flag is 0 follows the system's colours.
struct CatDisplaySettings {
    int cell[4][2] = {{50, 70}, {40, 40}, {-1, -1}, {-1, 70}}; // per view mode; −1: the view's width
    int viewMode = 0;
    int iconSize = 32;
    int iconFrame = 3;
    int labelLines = 2;
    COLORREF background = RGB(255, 255, 128);
    int backgroundCustom = 1;
    COLORREF text = RGB(0, 0, 0);
    int textCustom = 0;
    COLORREF selection = RGB(0, 0, 128);
    int selectionCustom = 0;
    COLORREF selectedText = RGB(255, 255, 255);
    int selectedTextCustom = 0;
    COLORREF face = RGB(192, 192, 192);
    int faceCustom = 0;
    COLORREF light = RGB(255, 255, 255);
    int lightCustom = 0;
    COLORREF dark = RGB(128, 128, 128);
    int darkCustom = 0;
    int gap = 2;
    std::string barFace = "MS Sans Serif";
    int barTenths = 80;
    std::string viewFace = "Small Fonts";
    int viewTenths = 70;
    int defaultTabIcon = 28597;
    int readOnlyIcon = 28577;
    int lockedIcon = 28577;
    int textItemIcon = 28578;
    int objectItemMenu = 28579;
    int objectTabMenu = 28580;
    int layoutTabMenu = 28585;
    int layoutItemMenu = 28584;
    int appendLimit = 5; // appending saves before a full rewrite
};

class CCatWnd;

class CCatManager : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kNewLayoutName = "New Layout Library";
    static constexpr const char* kLayoutsName = "Layouts";

    explicit CCatManager(QWidget* parent = nullptr);
    ~CCatManager() override;

    CatDisplaySettings& Settings() { return *settingsRecord_; }
    // A settings record the bar and its view use instead of their own; it
    // must outlive the bar. Hand it over before the view is created.
    void SetDisplaySettings(CatDisplaySettings* settings);

    // ---- The item view.
    // Makes a view that makes its own derived view (the factory returns it
    // unparented); none makes a plain CCatWnd. Does nothing when the bar
    // has a view already.
    using ViewFactory = std::function<std::unique_ptr<CCatWnd>()>;
    void CreateView(const ViewFactory& factory = nullptr);
    template <class View>
    void CreateView()
    {
        CreateView([] { return std::unique_ptr<CCatWnd>(std::make_unique<View>()); });
    }
    // Creates the view (a plain one unless CreateView chose) as the bar's
    // child and shows the active library in it; false when the view could
    // not be created. Showing the bar does it when nobody did.
    bool Create();
    CCatWnd* GetView() const { return view_; }

    // ---- Hooks an owner's bar overrides.
    // Whether the view's Edit Icon command may run.
    virtual bool CanEditIcon() const { return false; }
    // Edits item `index` of `library`'s icon at `size`; true when changed.
    virtual bool EditItemIcon(CCatalogue* library, int index, int size);
    // Whether data may be pasted or dropped into the view.
    virtual bool CanPaste(const QMimeData& data) const;
    // Clears a hot tab the cursor has left; an owner may call it now and then.
    virtual void UpdateHotTab();

    // ---- Libraries.
    int GetCount() const { return int(libraries_.size()); }
    bool IsValidIndex(int n) const { return n >= 0 && n < GetCount(); }
    CCatalogue* GetLibrary(int n) const { return IsValidIndex(n) ? libraries_[size_t(n)].get() : nullptr; }
    int GetActive() const { return active_; }
    bool IsNewLibrary(int n) const { return IsValidIndex(n) && libraries_[size_t(n)]->GetPath().empty(); }
    std::string GetLibraryPath(int n) const;
    std::string GetLibraryName(int n) const;

    virtual bool Activate(int n);
    virtual bool NewObjectLibrary();
    // With no path the user picks the file.
    virtual bool OpenObjectLibrary(const std::string* path);
    virtual bool CloseLibrary(int n);
    bool NewLayoutLibrary();
    bool OpenLayoutLibrary();
    void CreateLayoutLibrary(const std::string& path);
    void CommitPendingLibrary();
    void RevertPendingLibrary();
    bool IsPendingLayout() const { return pendingLayout_; }
    // Set by the owner when it makes a new object library for a new item.
    void SetPendingObject(int previousActive);

    // ---- Saving (0 success, −1 failure).
    // Saves library n (the active one for an invalid n), offering "Save
    // Library As" when it cannot be saved where it is.
    int SaveLibrary(int n);
    bool SaveFailed() const { return saveFailed_; }
    void ClearSaveFailed() { saveFailed_ = false; }
    void BackupActiveLibrary();
    void RestoreActiveLibrary();

    // ---- Library-level data, in the library's property record.
    bool GetLibraryData(int n, const std::string& format, void* buffer, uint32_t& size) const;
    bool AddItemData(int n, const std::string& format, const void* bytes, uint32_t size);
    bool RemoveItemData(int n, const std::string& format);
    bool SetLibraryIcon(int n, const QImage& icon);

    // ---- Protection.
    bool IsReadOnly(int n) const;
    bool IsLibraryReadOnly(int n) const { return IsValidIndex(n) && libraries_[size_t(n)]->IsReadOnly(); }
    int SetLibraryReadOnly(int n);
    int ClearLibraryReadOnly(int n);
    bool IsLibraryLocked(int n) const { return IsValidIndex(n) && libraries_[size_t(n)]->IsLocked(); }
    bool LockLibrary(int n);
    bool UnlockLibrary(int n);
    bool IsAllLocked() const { return allLocked_; }
    bool LockAll();
    bool UnlockAll();

    // ---- Commands of the tabs' context menus.
    enum Command {
        kNewLibrary = 60679,
        kOpenLibrary = 60680,
        kCloseLibrary = 60681,
        kActivateLibrary = 60683,
        kNewLayout = 60702,  // handled by an owner's bar
        kOpenLayout = 60703, // handled by an owner's bar
    };
    // Runs a command; false when this bar has no handler for it.
    virtual bool OnCommand(int id);
    // Whether a command can run now; commands without a handler cannot.
    virtual bool IsCommandEnabled(int id) const;
    // The context menu of tab `tab`: the layout menu for tab 0, the object
    // menu everywhere else.
    std::unique_ptr<QMenu> BuildTabMenu(int tab);
    void SetHotTab(int tab) { hotTab_ = tab; }

    // ---- Tabs.
    int TabHeight() const { return tabHeight_; }
    // The tab at a point of the bar, −1 over the view or no tab.
    virtual int TabHitTest(const QPoint& point) const;
    QRect ViewRect() const;
    int HotTab() const { return hotTab_; }
    // The name as it fits a tab of `width`: cut with "..." past width − 40.
    QString TabText(int n, int width) const;

signals:
    // The view is to show this library (null: none).
    void LibraryShown(controls::CCatalogue* library);

protected:
    // The libraries' own dialogs, replaceable by tests.
    virtual std::unique_ptr<CCatalogue> MakeLibrary();
    virtual void DrawTab(QPainter& p, const QRect& r, int n);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Shows a context menu at a global point; replaceable by tests.
    virtual void RunMenu(QMenu& menu, const QPoint& global);

private:
    void CloseNeverSaved(int from, bool keepNewLayout);
    std::vector<std::string> OpenPaths() const;
    bool SaveLayoutIcon(int n);
    // Backs up, changes library n's property record, saves; false restores.
    bool ChangeProperty(int n, bool refuseReadOnly, const std::function<void(CCatalogueOb&)>& change);

    // Moves the view under the active tab.
    void PlaceView();
    // Takes a library that is about to go out of the view.
    void ReleaseFromView(const CCatalogue* library);

    CatDisplaySettings settings_;
    CatDisplaySettings* settingsRecord_ = &settings_;
    ViewFactory viewFactory_;
    CCatWnd* view_ = nullptr; // a child widget
    std::vector<std::unique_ptr<CCatalogue>> libraries_;
    std::unique_ptr<CCatalogue> backup_;
    int active_ = 0;
    int hotTab_ = -1;
    bool buttonDown_ = false;
    int tabHeight_ = 18;
    bool allLocked_ = false;
    bool pendingLayout_ = false;
    bool pendingObject_ = false;
    int previousActive_ = 0;
    bool saveFailed_ = false;
    bool menuOpen_ = false;
};

} // namespace controls
