/*
 * Keeps a list of open libraries and draws it as a column of tabs, with one child view opened out
 * under the active tab. Library 0 is the layout library and the others are object libraries, so
 * putting one in at the front shifts the index of those behind it. Mouse events set hotTab_, the
 * tab menu turns into OnCommand calls, and opening, closing or choosing a library ends in
 * Activate, which hands it to the view. Edits to a library with a file are backed up, made and
 * saved, and undone when the save fails. The view holds a bare pointer, so a library leaves it
 * before being destroyed.
 */
#include "CatManager.h"

#include "CatWnd.h"

#include <QFontMetrics>
#include <QImage>
#include <QCursor>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cctype>

namespace controls {

namespace {

// The sizes are compared first because std::equal reads b for as many characters as a has. The
// lambda takes unsigned char since std::tolower is undefined for negative values.
bool SameNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The layout library's tab icon: a page of ruled boxes.
QImage LayoutIcon()
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is cleared before anything is drawn.
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.fillRect(QRect(2, 1, 12, 14), Qt::white);
    p.setPen(QColor(0, 0, 128));
    // An outline drawn with a one-pixel pen is one pixel larger each way than its size, so 11 by
    // 13 runs exactly along the edge of the 12 by 14 page.
    p.drawRect(2, 1, 11, 13);
    p.fillRect(QRect(4, 3, 4, 4), QColor(0, 128, 0));
    p.fillRect(QRect(9, 8, 3, 4), QColor(192, 0, 0));
    return icon;
}

} // namespace

CCatManager::CCatManager(QWidget* parent) : QWidget(parent)
{
    // One library exists from the start, so active_ = 0 names a real entry. MakeLibrary is
    // virtual, and a call from the constructor would not reach a derived bar's override.
    libraries_.push_back(std::make_unique<CCatalogue>());
    // Without tracking, Qt reports mouse moves only while a button is held, and the hot tab would
    // not follow the cursor.
    setMouseTracking(true);
    tabHeight_ = QFontMetrics(font()).boundingRect(".").height() + 5;
}

CCatManager::~CCatManager()
{
    // Nothing is saved when the bar goes, not even a rename in progress.
    if (view_) {
        // This must come before SetLibrary, which ends a rename by committing it and so would save
        // the library.
        view_->AbandonRename();
        // The libraries are members and are destroyed before the QWidget base deletes the child
        // view, so the view must let go of its pointer here.
        view_->SetLibrary(nullptr);
    }
}

// Call this while the library is still in the list: SetLibrary ends a rename first, and that
// commit looks up the active library by its index. A library the view is not showing is left
// alone.
void CCatManager::ReleaseFromView(const CCatalogue* library)
{
    if (view_ && view_->GetLibrary() == library)
        view_->SetLibrary(nullptr);
}

void CCatManager::SetDisplaySettings(CatDisplaySettings* settings)
{
    // Null goes back to the bar's own record, so settingsRecord_ is not null and Settings() can
    // dereference it unchecked.
    settingsRecord_ = settings ? settings : &settings_;
    if (view_)
        view_->SetSettings(settingsRecord_);
}

void CCatManager::CreateView(const ViewFactory& factory)
{
    // The factory is only stored; Create calls it later. Once a view exists, a new factory would
    // have no effect.
    if (!view_)
        viewFactory_ = factory;
}

bool CCatManager::Create()
{
    // showEvent calls this every time the bar is shown, so a repeated call has to be harmless.
    if (view_)
        return true;
    std::unique_ptr<CCatWnd> view = viewFactory_ ? viewFactory_() : std::make_unique<CCatWnd>();
    if (!view)
        return false;
    // The record is handed over before Create, which measures the font and the cell heights from
    // it.
    view->SetSettings(settingsRecord_);
    view->setParent(this);
    if (!view->Create(this))
        return false; // the view dies with `view`
    view_ = view.release(); // owned by this widget from here on
    view_->setObjectName(QString::number(CCatWnd::kViewId));
    view_->show();
    PlaceView();
    view_->SetLibrary(GetLibrary(active_));
    return true;
}

void CCatManager::PlaceView()
{
    // Painting calls this as well, so the geometry is set only when it differs. A real move or
    // resize ends a rename in the view.
    if (view_ && view_->geometry() != ViewRect())
        view_->setGeometry(ViewRect());
}

bool CCatManager::EditItemIcon(CCatalogue*, int, int)
{
    return false;
}

bool CCatManager::CanPaste(const QMimeData&) const
{
    return true;
}

// The hot state is dropped once the cursor is over no tab. It is kept while a menu is open,
// because OnCommand reads hotTab_ to learn which tab the menu belongs to.
void CCatManager::UpdateHotTab()
{
    if (view_)
        view_->UpdateHover();
    if ((hotTab_ >= 0 || buttonDown_) && TabHitTest(mapFromGlobal(QCursor::pos())) < 0 && !menuOpen_) {
        hotTab_ = -1;
        buttonDown_ = false;
        update();
    }
}

void CCatManager::resizeEvent(QResizeEvent*)
{
    PlaceView();
    update();
}

void CCatManager::showEvent(QShowEvent*)
{
    Create();
}

std::unique_ptr<CCatalogue> CCatManager::MakeLibrary()
{
    auto library = std::make_unique<CCatalogue>();
    library->SetOwnerWindow(this);
    return library;
}

std::string CCatManager::GetLibraryPath(int n) const
{
    // An empty string means either an invalid index or a library without a file; IsValidIndex
    // tells the two apart.
    return IsValidIndex(n) ? libraries_[size_t(n)]->GetPath() : std::string();
}

std::string CCatManager::GetLibraryName(int n) const
{
    return IsValidIndex(n) ? libraries_[size_t(n)]->GetName() : std::string();
}

std::vector<std::string> CCatManager::OpenPaths() const
{
    std::vector<std::string> paths;
    for (const auto& library : libraries_)
        if (!library->GetPath().empty())
            paths.push_back(library->GetPath());
    return paths;
}

// An invalid index changes nothing and returns false. mouseReleaseEvent relies on this when the
// button comes up outside the tabs.
bool CCatManager::Activate(int n)
{
    if (!IsValidIndex(n))
        return false;
    // A rename in progress belongs to the library shown until now.
    if (view_)
        view_->EndRename();
    // The index moves only after the rename has ended: CommitRename compares the view's library
    // with the active one and would drop the new name if active_ already pointed elsewhere.
    active_ = n;
    hotTab_ = -1;
    // The view's place depends on active_, so it moves under the new tab now.
    PlaceView();
    // The pointer is read from the list only here, because a rename whose save fails replaces the
    // library object in its slot.
    if (view_)
        view_->SetLibrary(libraries_[size_t(n)].get());
    emit LibraryShown(libraries_[size_t(n)].get());
    update();
    return true;
}

// Closes the libraries without a file from index `from` on, optionally sparing one that carries
// the new layout name. With `from` 0 the list may end up empty, so callers then add a library or
// find one before they activate.
void CCatManager::CloseNeverSaved(int from, bool keepNewLayout)
{
    // Going from the back means an erase shifts only entries that have been looked at already.
    for (int i = GetCount() - 1; i >= from; --i) {
        const CCatalogue& library = *libraries_[size_t(i)];
        if (library.GetPath().empty() && !(keepNewLayout && SameNoCase(library.GetName(), kNewLayoutName))) {
            ReleaseFromView(&library);
            libraries_.erase(libraries_.begin() + i);
        }
    }
    // With three libraries, active_ 2 and one closed, this gives 1; an empty list gives 0.
    active_ = std::clamp(active_, 0, std::max(GetCount() - 1, 0));
}

bool CCatManager::NewObjectLibrary()
{
    if (allLocked_)
        return false;
    // Starting at 1 spares the layout library, while untitled object libraries do not pile up
    // behind it.
    CloseNeverSaved(1, false);
    libraries_.push_back(MakeLibrary());
    return Activate(GetCount() - 1);
}

// The file is read into a library outside the list, so a failed or cancelled open leaves the open
// libraries as they were.
bool CCatManager::OpenObjectLibrary(const std::string* path)
{
    std::unique_ptr<CCatalogue> library = MakeLibrary();
    const int was = active_;
    const int result = path ? library->OpenObjectFile(*path) : library->OpenObjectLibraryDlg();
    if (result != 0) {
        Activate(was);
        return false;
    }
    CloseNeverSaved(0, true);
    // If the file is open already, its existing tab is activated and the copy just read is
    // dropped, so one path does not get two tabs.
    int index = -1;
    for (int i = 0; i < GetCount(); ++i)
        if (libraries_[size_t(i)]->GetPath() == library->GetPath())
            index = i;
    if (index < 0) {
        // LockAll marks only the libraries open at the time, so one opened later has to be locked
        // here.
        if (allLocked_)
            library->SetLocked(true);
        libraries_.push_back(std::move(library));
        index = GetCount() - 1;
    }
    return Activate(index);
}

bool CCatManager::CloseLibrary(int n)
{
    if (!IsValidIndex(n) || GetCount() == 2)
        return false;
    // This is worked out before the erase, which changes the count.
    const bool last = n == GetCount() - 1;
    ReleaseFromView(libraries_[size_t(n)].get());
    libraries_.erase(libraries_.begin() + n);
    // Closing the only library puts a fresh one in its place, so there is still something to
    // activate.
    if (libraries_.empty())
        libraries_.push_back(MakeLibrary());
    // The library that moves up into slot n becomes active; after the last one goes, it is the one
    // before. Closing 3 of 0 to 3 activates 2, closing 1 activates the former 2.
    Activate(last ? std::max(n - 1, 0) : n);
    return true;
}

int CCatManager::SaveLibrary(int n)
{
    // CommitRename passes −1 to mean the active library.
    if (!IsValidIndex(n))
        n = active_;
    CCatalogue& library = *libraries_[size_t(n)];
    if (library.Save(Settings().appendLimit) == 0)
        return 0;
    // A plain save that fails falls through to Save As, with the dialog for the kind of library
    // that index n implies.
    const std::vector<std::string> paths = OpenPaths();
    const int result = n == 0 ? library.SaveLayoutLibraryAs(paths) : library.SaveObjectLibraryAs(paths);
    if (result != 0) {
        // The flag stays set through later successful saves until ClearSaveFailed is called.
        saveFailed_ = true;
        return -1;
    }
    update();
    return 0;
}

// There is a single backup slot, and each call overwrites it. A successful save does not empty it,
// so restore only right after the edit that was backed up.
void CCatManager::BackupActiveLibrary()
{
    // Made like every library of this bar, so that it asks the same way.
    backup_ = MakeLibrary();
    *backup_ = *libraries_[size_t(active_)];
}

void CCatManager::RestoreActiveLibrary()
{
    if (!backup_)
        return;
    backup_->SetOwnerWindow(this);
    // The old library is destroyed by the move on the next line. Pointers to it or to its items
    // are invalid once this method returns.
    ReleaseFromView(libraries_[size_t(active_)].get());
    // The move empties backup_, so a second restore does nothing.
    libraries_[size_t(active_)] = std::move(backup_);
    Activate(active_);
}

bool CCatManager::NewLayoutLibrary()
{
    auto fresh = MakeLibrary();
    fresh->SetName(kNewLayoutName);
    libraries_.insert(libraries_.begin(), std::move(fresh));
    // The previous layout library now sits at index 1, behind the new one.
    const CCatalogue& old = *libraries_[1];
    if (!old.GetPath().empty()) {
        // An old library that can be written is saved before the new one may stay. pendingLayout_
        // means both are open, the new at 0 and the old at 1, until the owner commits or reverts.
        if (!old.IsReadOnly() && !old.IsLocked()) {
            if (SaveLibrary(1) != 0)
                CloseLibrary(0);
            else
                pendingLayout_ = true;
        } else {
            pendingLayout_ = true;
        }
    }
    SaveLayoutIcon(0);
    return Activate(0);
}

bool CCatManager::OpenLayoutLibrary()
{
    std::unique_ptr<CCatalogue> library = MakeLibrary();
    if (library->OpenLayoutLibraryDlg() != 0) {
        Activate(0);
        return false;
    }
    // Choosing the layout library that is open already changes nothing and counts as not opened.
    if (library->GetPath() == libraries_[0]->GetPath())
        return false;
    libraries_.insert(libraries_.begin(), std::move(library));
    CCatalogue& old = *libraries_[1];
    if (!old.GetPath().empty() && !old.IsReadOnly() && !old.IsLocked())
        SaveLibrary(1);
    // The view may still be showing the old layout library, which the erase destroys.
    ReleaseFromView(libraries_[1].get());
    libraries_.erase(libraries_.begin() + 1);
    SaveLayoutIcon(0);
    return Activate(0);
}

void CCatManager::CreateLayoutLibrary(const std::string& path)
{
    CloseNeverSaved(0, false);
    auto library = MakeLibrary();
    library->SetName(kLayoutsName);
    // With a path set, the icon change below also saves the library, because ChangeProperty saves
    // whatever has a file.
    library->SetPath(path);
    libraries_.insert(libraries_.begin(), std::move(library));
    SaveLayoutIcon(0);
    Activate(0);
}

bool CCatManager::SaveLayoutIcon(int n)
{
    return SetLibraryIcon(n, LayoutIcon());
}

void CCatManager::CommitPendingLibrary()
{
    if (pendingLayout_) {
        CloseLibrary(1);
        Activate(0);
        pendingLayout_ = false;
    }
    // A pending object library is already in its place, so accepting it only clears the flag.
    pendingObject_ = false;
}

void CCatManager::RevertPendingLibrary()
{
    if (pendingLayout_) {
        CloseLibrary(0);
        Activate(0);
        pendingLayout_ = false;
    }
    // The pending object library is taken to be the last one, where NewObjectLibrary puts it.
    if (pendingObject_) {
        CloseLibrary(GetCount() - 1);
        Activate(previousActive_);
        pendingObject_ = false;
    }
}

void CCatManager::SetPendingObject(int previousActive)
{
    pendingObject_ = true;
    // This is an index, not a pointer, so it must still be valid after the last library is closed,
    // or Activate refuses it.
    previousActive_ = previousActive;
}

// ---- Library-level data.

bool CCatManager::GetLibraryData(int n, const std::string& format, void* buffer, uint32_t& size) const
{
    return IsValidIndex(n) && libraries_[size_t(n)]->GetProperty().GetData(format, buffer, size) == 0;
}

// A library without a file is changed in memory only and reports success. One with a file counts
// as changed only once it is saved; otherwise the backup comes back.
bool CCatManager::ChangeProperty(int n, bool refuseReadOnly, const std::function<void(CCatalogueOb&)>& change)
{
    if (!IsValidIndex(n) || (refuseReadOnly && IsReadOnly(n)))
        return false;
    const bool hasFile = !libraries_[size_t(n)]->GetPath().empty();
    if (hasFile)
        BackupActiveLibrary();
    change(libraries_[size_t(n)]->GetProperty());
    if (!hasFile)
        return true;
    if (SaveLibrary(n) == 0)
        return true;
    RestoreActiveLibrary();
    return false;
}

bool CCatManager::AddItemData(int n, const std::string& format, const void* bytes, uint32_t size)
{
    return ChangeProperty(n, true, [&](CCatalogueOb& p) { p.SetData(format, bytes, size); });
}

bool CCatManager::RemoveItemData(int n, const std::string& format)
{
    return ChangeProperty(n, false, [&](CCatalogueOb& p) { p.RemoveData(format); });
}

bool CCatManager::SetLibraryIcon(int n, const QImage& icon)
{
    return ChangeProperty(n, true, [&](CCatalogueOb& p) { p.SetIcon(icon); });
}

// ---- Protection.

bool CCatManager::IsReadOnly(int n) const
{
    // A valid index asks about that library alone. Any other index asks about the bar: everything
    // locked, or the active library protected.
    if (IsValidIndex(n))
        return IsLibraryReadOnly(n) || IsLibraryLocked(n);
    if (allLocked_)
        return true;
    return IsLibraryReadOnly(active_) || IsLibraryLocked(active_);
}

int CCatManager::SetLibraryReadOnly(int n)
{
    if (!IsValidIndex(n))
        return 0;
    const int result = libraries_[size_t(n)]->SetReadOnly();
    update();
    return result;
}

int CCatManager::ClearLibraryReadOnly(int n)
{
    if (!IsValidIndex(n))
        return 0;
    const int result = libraries_[size_t(n)]->ClearReadOnly();
    update();
    return result;
}

// The result is the state afterwards, not whether this call changed it: a read-only library that
// is not locked stays so and gives false.
bool CCatManager::LockLibrary(int n)
{
    if (!IsValidIndex(n))
        return false;
    if (!IsLibraryReadOnly(n) && !allLocked_)
        libraries_[size_t(n)]->SetLocked(true);
    update();
    return IsLibraryLocked(n);
}

bool CCatManager::UnlockLibrary(int n)
{
    if (!IsValidIndex(n))
        return false;
    // While everything is locked, a single library cannot be released, and the call returns false.
    if (!IsLibraryReadOnly(n) && !allLocked_)
        libraries_[size_t(n)]->SetLocked(false);
    update();
    return !IsLibraryLocked(n);
}

bool CCatManager::LockAll()
{
    if (allLocked_)
        return false;
    allLocked_ = true;
    for (auto& library : libraries_)
        library->SetLocked(true);
    update();
    return true;
}

// Locks set one by one before LockAll are not remembered, so this clears them too.
bool CCatManager::UnlockAll()
{
    allLocked_ = false;
    for (auto& library : libraries_)
        library->SetLocked(false);
    update();
    return true;
}

// ---- Tabs.

QRect CCatManager::ViewRect() const
{
    // The view gets what the tabs leave over. With a height of 300, four tabs of 18 and tab 1
    // active, it is 228 high from y = 36, and tabs 2 and 3 follow at 264 and 282.
    const int h = std::max(height() - GetCount() * tabHeight_, 0);
    return QRect(0, (active_ + 1) * tabHeight_, width(), h);
}

int CCatManager::TabHitTest(const QPoint& point) const
{
    const QRect view = ViewRect();
    if (view.contains(point) || !rect().contains(point))
        return -1;
    int y = point.y();
    // Below the view its height is taken out, as if the tabs were stacked without a gap: in that
    // example y = 270 becomes 42, and 42 / 18 is tab 2. QRect::bottom() is the last row inside,
    // hence the + 1.
    if (y >= view.bottom() + 1)
        y -= view.height();
    const int n = y / tabHeight_;
    return n < GetCount() ? n : -1;
}

QString CCatManager::TabText(int n, int width) const
{
    const QString name = QString::fromStdString(GetLibraryName(n));
    const QFontMetrics fm(font());
    if (fm.horizontalAdvance(name) <= width - 40)
        return name;
    // Finds the first prefix that is too wide and keeps one character less. The dots are added on
    // top of that width.
    for (int i = 1; i <= name.size(); ++i)
        if (fm.horizontalAdvance(name.left(i)) > width - 40)
            return name.left(i - 1) + "...";
    return name;
}

void CCatManager::DrawTab(QPainter& p, const QRect& r, int n)
{
    const QPalette& pal = palette();
    p.fillRect(r, pal.color(QPalette::Button));
    const bool pressed = buttonDown_ && n == hotTab_;
    const bool raised = !pressed && (n == active_ || n == hotTab_);
    if (pressed || raised) {
        // Swapping the light and dark edges makes the same four lines look pressed in instead of
        // raised.
        const QColor topLeft = pal.color(pressed ? QPalette::Dark : QPalette::Light);
        const QColor bottomRight = pal.color(pressed ? QPalette::Light : QPalette::Dark);
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    const int iconY = r.top() + ((tabHeight_ - 15) >> 1);
    const QImage icon = libraries_[size_t(n)]->GetProperty().CreateIcon();
    if (!icon.isNull())
        p.drawImage(QRect(r.left() + 1, iconY, 16, 16), icon);
    if (r.width() > 40) {
        const QString text = TabText(n, r.width());
        p.setPen(Qt::black);
        // A name that fits uncut is at most width − 40 wide, so it starts at least 20 pixels in,
        // clear of the icon in pixels 1 to 16.
        const int x = (r.width() - QFontMetrics(font()).horizontalAdvance(text)) / 2;
        p.drawText(QPoint(r.left() + x, r.top() + 2 + QFontMetrics(font()).ascent()), text);
    }
}

void CCatManager::paintEvent(QPaintEvent*)
{
    PlaceView();
    QPainter p(this);
    int y = 0;
    for (int n = 0; n < GetCount(); ++n) {
        DrawTab(p, QRect(0, y, width(), tabHeight_), n);
        y += tabHeight_;
        // Leaves the gap where the view lies, so the tabs are drawn where TabHitTest looks for
        // them.
        if (n == active_)
            y += ViewRect().height();
    }
}

void CCatManager::mouseMoveEvent(QMouseEvent* event)
{
    const int tab = TabHitTest(event->position().toPoint());
    if (tab != hotTab_) {
        hotTab_ = tab;
        update();
    }
}

void CCatManager::mousePressEvent(QMouseEvent* event)
{
    buttonDown_ = true;
    hotTab_ = TabHitTest(event->position().toPoint());
    update();
    if (event->button() != Qt::RightButton)
        return;
    std::unique_ptr<QMenu> menu = BuildTabMenu(hotTab_);
    menuOpen_ = true;
    // The menu blocks here, and a chosen action runs OnCommand while hotTab_ still names the
    // clicked tab.
    RunMenu(*menu, event->globalPosition().toPoint());
    menuOpen_ = false;
    buttonDown_ = false;
    update();
}

void CCatManager::RunMenu(QMenu& menu, const QPoint& global)
{
    menu.exec(global);
}

// True means the command was recognised, not that it succeeded: a refused close also returns true.
bool CCatManager::OnCommand(int id)
{
    // The view answers its own commands first.
    if (view_ && view_->OnCommand(id))
        return true;
    switch (id) {
    case kNewLibrary: NewObjectLibrary(); break;
    case kOpenLibrary: OpenObjectLibrary(nullptr); break;
    case kCloseLibrary: CloseLibrary(hotTab_ >= 0 ? hotTab_ : active_); break;
    case kActivateLibrary: Activate(hotTab_); break;
    default: return false;
    }
    hotTab_ = -1;
    update();
    return true;
}

bool CCatManager::IsCommandEnabled(int id) const
{
    // The view is asked first, in the same order as OnCommand, so the state shown belongs to the
    // handler that will run.
    if (view_) {
        CatCmdUI ui;
        ui.id = id;
        if (view_->OnUpdateCommand(ui))
            return ui.enabled;
    }
    switch (id) {
    case kNewLibrary: return !allLocked_;
    case kOpenLibrary: return true;
    case kCloseLibrary: return GetCount() > 2;
    case kActivateLibrary: return IsValidIndex(hotTab_) && hotTab_ != active_;
    default: return false;
    }
}

std::unique_ptr<QMenu> CCatManager::BuildTabMenu(int tab)
{
    struct Item {
        int id;
        const char* text;
    };
    static constexpr Item kObjectMenu[] = {
        {kActivateLibrary, "&Activate"}, {0, nullptr}, {kNewLibrary, "&New..."},
        {kOpenLibrary, "&Open..."},      {kCloseLibrary, "Clo&se"},
    };
    static constexpr Item kLayoutMenu[] = {
        {kActivateLibrary, "&Activate"}, {0, nullptr}, {kNewLayout, "&New..."}, {kOpenLayout, "&Open..."},
    };
    auto menu = std::make_unique<QMenu>(this);
    // A generic lambda, because the two item arrays differ in length and so in type.
    const auto add = [&](const auto& items) {
        for (const Item& item : items) {
            if (!item.text) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(item.text);
            action->setData(item.id);
            // The state is fixed when the menu is built, so build it just before showing it.
            action->setEnabled(IsCommandEnabled(item.id));
            connect(action, &QAction::triggered, this, [this, id = item.id] { OnCommand(id); });
        }
    };
    if (tab == 0)
        add(kLayoutMenu);
    else
        add(kObjectMenu);
    return menu;
}

void CCatManager::mouseReleaseEvent(QMouseEvent* event)
{
    buttonDown_ = false;
    hotTab_ = TabHitTest(event->position().toPoint());
    // A successful Activate also clears hotTab_, so the tab is not hot again until the mouse next
    // moves.
    Activate(hotTab_);
    update();
}

} // namespace controls
