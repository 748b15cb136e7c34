// CCatWnd: the item view of the library bar. It shows the items of the
// bar's active library as framed icons with names, icons only, names only or
// a single column; lays them out in cells, scrolls them, keeps a selection,
// renames an item in place, and carries the items to and from the clipboard
// and drag and drop. A reusable control: derived views override its
// virtual hooks. Window thread only.
#pragma once

#include "BitmapTypes.h"

#include <QAbstractScrollArea>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <string>

class QMenu;
class QMimeData;

namespace controls {

class CCatalogue;
class CCatalogueOb;
class CCatManager;
class CCatWnd;
struct CatDisplaySettings;

// The in-place rename edit: single-line or multi-line, with a flag that
// Escape sets so that losing the focus does not rename.
class CCatEdit : public QTextEdit {
    Q_OBJECT
public:
    CCatEdit(CCatWnd* view, int id, bool multiLine);
    int Id() const { return id_; }
    bool IsMultiLine() const { return multiLine_; }
    // Hides the edit and hands its text to the view (once).
    void Finish();
    // Hides the edit; nothing is renamed.
    void Abandon();
    bool cancelled = false;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CCatWnd* view_;
    int id_;
    bool multiLine_;
    bool finishing_ = false;
};

// The state of one command as a menu shows it. The library view's private
// paste request is a record of the Paste command with index −3 and count
// 0 (see CCatWnd::OnUpdatePasteItem).
struct CatCmdUI {
    int id = 0;
    int index = 0;
    int count = 0;
    // The data another window hands the view with a private paste request.
    const QMimeData* other = nullptr;
    bool enabled = false;
    bool checked = false;
};

class CCatWnd : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Commands of the view (its item context menus, through the bar).
    enum Command {
        kCopyItem = 60672,
        kPasteItem = 60673,
        kRemoveItem = 60674,
        kIconsAndNames = 60675,
        kIconsOnly = 60676,
        kNamesOnly = 60677,
        kSingleColumn = 60678,
        kChangeIcon = 60682,
        kEditIcon = 60684,
    };
    enum ViewMode { kModeIconsAndNames = 0, kModeIconsOnly = 1, kModeNamesOnly = 2, kModeSingleColumn = 3 };
    // The parts of a cell GetItemRect and HitTest know.
    enum ItemPart { kPartCell = 0, kPartIcon = 1, kPartLabel = 2 };
    static constexpr int kMultiLineEditId = 28612;
    static constexpr int kSingleLineEditId = 28613;
    static constexpr int kViewId = 28610;
    // The item context menus: object libraries, the layout library.
    static constexpr int kObjectItemMenu = 28579;
    static constexpr int kLayoutItemMenu = 28584;

    explicit CCatWnd(QWidget* parent = nullptr);
    ~CCatWnd() override;

    // Makes the view a child of its bar: the font, the rename edits, the
    // settings the view measures (cell heights), the view mode. False when
    // the parent is not a library bar.
    virtual bool Create(CCatManager* bar);

    // ---- What is shown.
    void SetSettings(CatDisplaySettings* settings) { settings_ = settings; }
    CatDisplaySettings* Settings() const { return settings_; }
    CCatManager* GetBar() const { return bar_; }
    CCatalogue* GetLibrary() const { return library_; }
    // Ends a rename, shows the library (none: nothing is drawn), lays it
    // out and clears the selection.
    void SetLibrary(CCatalogue* library);
    int GetViewMode() const { return viewMode_; }
    void SetViewMode(int mode);
    // The library shown may not be changed (read-only, locked, or none).
    bool IsLibraryWritable() const;

    // ---- Layout.
    void RecalcLayout();
    QRect GetItemRect(int index, int part) const;
    int HitTest(const QPoint& point, int part) const;
    int InsertIndexAt(const QPoint& point) const;
    int Columns() const { return columns_; }
    int LeftMargin() const { return leftMargin_; }
    int TextHeight() const { return textHeight_; }
    int CellWidth() const;
    int CellHeight() const;
    // The top of the scroll range as the bar keeps it: rows × cell height − 1.
    int ScrollMax() const { return scrollMax_; }
    int ScrollPos() const;
    const QFont& ViewFont() const { return viewFont_; }

    // The next label line of `name` from `position` that fits `width`;
    // `next` is where the following line starts. On the last line a line
    // that had to be cut ends in "...".
    static QString BreakLabelLine(const QFontMetrics& fm, const QString& name, int position, int width,
                                  bool lastLine, int& next);

    // ---- Selection.
    int GetSelection() const { return selection_; }
    int GetPreviousSelection() const { return previousSelection_; }
    int GetLastChosen() const { return lastChosen_; }
    int GetDragItem() const { return dragItem_; }

    // ---- Rename.
    void BeginRename(int index);
    void EndRename();
    void CommitRename(const QString& text, bool cancelled);
    // Hides the rename edit without renaming.
    void AbandonRename();
    bool IsRenaming() const;
    CCatEdit* RenameEdit(bool multiLine) const { return multiLine ? multiEdit_ : singleEdit_; }

    // ---- Commands (the bar asks the view first).
    // Runs a command; false when the view has no handler for it.
    virtual bool OnCommand(int id);
    // Fills `ui` for a command; false when the view has no handler for it.
    virtual bool OnUpdateCommand(CatCmdUI& ui);
    // The Paste command's state, and the private paste request.
    void OnUpdatePasteItem(CatCmdUI& ui);
    // The item context menu `menuId`, its items' states from the bar.
    virtual std::unique_ptr<QMenu> BuildItemMenu(int menuId);

    // ---- Data transfer.
    // Drags item n out; the drop effect the drag ended with.
    Qt::DropAction BeginDrag(int index);

    // ---- Hooks for derived views.
    virtual void UpdateHover();
    // The colour the view's background is filled with.
    virtual COLORREF BackgroundColour() const;
    virtual bool DropData(const QMimeData& data, Qt::DropAction effect, const QPoint& point);
    virtual Qt::DropAction QueryDrop(const QMimeData& data, Qt::KeyboardModifiers keyState, const QPoint& point);
    virtual void OnDragLeave();
    virtual void DrawItem(QPainter& dc, int index);
    virtual void DrawItemFrame(QPainter& dc, int index);
    virtual void DrawItemIcon(QPainter& dc, int index);
    virtual void DrawItemLabel(QPainter& dc, int index);
    virtual void SelectItem(int index);
    virtual bool PrepareCopy(QMimeData& source, int item);
    // Adds one item made from the data at `index`; false when the data holds
    // nothing a library takes (or it was refused with a message).
    virtual bool MakeThumbnail(const QMimeData& data, int index);

    // The message of the last refused transfer, for tests and the log.
    const std::string& LastTransferError() const { return transferError_; }

    // ---- The data a library takes, without a window (also fuzzed).
    // Whether `data` holds a whole item, text or a picture.
    static bool HoldsLibraryData(const QMimeData& data);
    // The new item of the first kind of data `data` holds, in the order a
    // whole item, text, a picture; null with `error` set when the data was
    // refused, null with `error` empty when it holds nothing a library
    // takes. `iconSize` sizes a picture's icon.
    static std::unique_ptr<CCatalogueOb> ItemFromData(const QMimeData& data, int iconSize, std::string& error);
    // The item whole and each block under its own format.
    static void OfferItem(const CCatalogueOb& item, QMimeData& source);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    // The system's drag loop over `data`; replaceable by tests.
    virtual Qt::DropAction RunDragLoop(std::unique_ptr<QMimeData> data);
    // What the clipboard holds now (none when it cannot be had), and
    // handing it new data; replaceable by tests.
    virtual const QMimeData* ClipboardData() const;
    virtual void SetClipboardData(std::unique_ptr<QMimeData> data);
    // Shows a context menu at a global point; replaceable by tests.
    virtual void RunMenu(QMenu& menu, const QPoint& global);
    // Tells the user why a transfer was refused.
    virtual void ShowTransferError(const std::string& message);

    // Colours of the settings whose custom flag is clear, from the system.
    void TakeSystemColours();

private:
    void UpdateScrollBar();
    bool CanTakeData(const QMimeData& data) const;
    // Back up, change, save; the backup comes back when the save fails.
    bool EditAndSave(const std::function<bool()>& change);
    void Copy();
    void Paste();
    void Remove();
    void ChangeIcon();
    void EditIcon();

    CatDisplaySettings* settings_ = nullptr;
    CCatalogue* library_ = nullptr;
    CCatManager* bar_ = nullptr;
    int viewMode_ = 0;
    int textHeight_ = 0;
    int columns_ = 1;
    int leftMargin_ = 0;
    int rows_ = 0;
    int scrollMax_ = 0;
    QFont viewFont_;
    CCatEdit* multiEdit_ = nullptr;
    CCatEdit* singleEdit_ = nullptr;
    int selection_ = -1;
    int previousSelection_ = -1;
    int lastChosen_ = -1;
    int dragItem_ = -1;
    // A left press on an item, waiting to become a drag or a rename.
    int pressItem_ = -1;
    bool pressOnLabel_ = false;
    bool pressWasSelected_ = false;
    QPoint pressPoint_;
    std::string transferError_;
};

} // namespace controls
