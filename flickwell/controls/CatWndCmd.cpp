// The library view's commands and its data transfer: copy, paste, remove,
// the view modes, the item's icon, dragging items out and dropping data in.
// Every change is saved at once; a failed save brings the library back as
// it was before the change.
#include "CatWnd.h"

#include "CatManager.h"
#include "Catalogue.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace controls {

namespace {

// Data from the clipboard or a drop is first turned into a new item by ItemFromData; MakeThumbnail
// then inserts that item, has the bar save the library and selects it. In the other direction
// PrepareCopy fills the data for both Copy and BeginDrag. Changes to existing items run through
// EditAndSave. While the view drags one of its own items, dragItem_ holds its index, and QueryDrop
// and DropData read it to tell a move from a copy.
constexpr const char* kBmpFormat = "image/bmp";
constexpr uint32_t kTextId = 1;   // the predefined text format
constexpr uint32_t kBitmapId = 8; // the predefined packed-bitmap format
// Counted in bytes of UTF-8, not in characters.
constexpr size_t kNameLimit = 64;
// No pasted block may make a library larger than a library may be read.
constexpr uint64_t kMaxBlock = CCatalogue::kMaxFileSize;

// One line of a context menu; a null text makes it a separator, and its id is then ignored.
struct MenuItem {
    int id;
    const char* text;
};

// The item context menus. Commands that this view has no handler for are
// those of a derived view; they stay disabled here.
constexpr MenuItem kObjectMenuItems[] = {
    {60690, "I&mport Image..."},
    {60691, "&New Object..."},
    {60692, "&Edit Image..."},
    {0, nullptr},
    {CCatWnd::kCopyItem, "&Copy"},
    {CCatWnd::kPasteItem, "&Paste"},
    {CCatWnd::kRemoveItem, "&Remove"},
    {0, nullptr},
    {CCatWnd::kChangeIcon, "Change &Icon..."},
    {CCatWnd::kEditIcon, "E&dit Icon..."},
    {0, nullptr},
    {CCatWnd::kIconsAndNames, "Icons and &Names"},
    {CCatWnd::kIconsOnly, "Icons &Only"},
    {CCatWnd::kNamesOnly, "Names On&ly"},
    {CCatWnd::kSingleColumn, "&Single Column"},
    {0, nullptr},
    {60704, "&Close All Objects"},
    {60705, "Re&fesh Objects"},
};
// kRemoveItem is left out here, so the view's own Remove isn't offered for layouts; removal goes
// through 60700, which this view doesn't handle.
constexpr MenuItem kLayoutMenuItems[] = {
    {60701, "&Open Layout"},
    {60699, "&Save Layout"},
    {60700, "&Remove Layout"},
    {0, nullptr},
    {CCatWnd::kCopyItem, "&Copy"},
    {CCatWnd::kPasteItem, "&Paste"},
    {0, nullptr},
    {CCatWnd::kChangeIcon, "Change &Icon..."},
    {CCatWnd::kEditIcon, "E&dit Icon..."},
    {0, nullptr},
    {CCatWnd::kIconsAndNames, "Icons and &Names"},
    {CCatWnd::kIconsOnly, "Icons &Only"},
    {CCatWnd::kNamesOnly, "Names On&ly"},
    {CCatWnd::kSingleColumn, "&Single Column"},
    {0, nullptr},
    {60704, "&Close All Objects"},
    {60705, "Re&fesh Objects"},
};

// The icon of items pasted from text: a page with lines of writing.
QImage TextItemIcon()
{
    // A new QImage holds undefined pixels, so it is cleared before painting.
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.fillRect(QRect(6, 2, 20, 28), Qt::white);
    p.setPen(Qt::black);
    // A one-pixel outline covers one pixel more than its width and height, so 19 by 27 frames the
    // 20 by 28 page exactly.
    p.drawRect(6, 2, 19, 27);
    p.setPen(QColor(0, 0, 160));
    // The lines fall at y = 7, 11, 15, 19 and 23; 11 and 19 leave 3 modulo 8 and stop at x = 18,
    // which gives the uneven right edge of writing.
    for (int y = 7; y < 27; y += 4)
        p.drawLine(9, y, y % 8 == 3 ? 18 : 22, y);
    return icon;
}

// The first characters of a text as an item's name: at most 64 bytes, up to
// the first zero byte, control characters other than CR and LF as spaces,
// never a character cut in two.
std::string NameFromText(const QByteArray& text)
{
    // For example, 63 plain letters followed by a two-byte character give n = 64, and the byte at
    // 64 is a continuation byte. The byte before it is the lead byte, so n drops to 63 and the
    // character is left out whole.
    size_t n = std::min<size_t>(size_t(text.size()), kNameLimit);
    const char* zero = static_cast<const char*>(std::memchr(text.constData(), 0, n));
    if (zero)
        n = size_t(zero - text.constData());
    // Step back over the continuation bytes of a cut UTF-8 character.
    if (n < size_t(text.size()) && n > 0 && (uint8_t(text[qsizetype(n)]) & 0xC0) == 0x80) {
        while (n > 0 && (uint8_t(text[qsizetype(n - 1)]) & 0xC0) == 0x80)
            --n;
        if (n > 0)
            --n; // the lead byte of the cut character
    }
    std::string name(text.constData(), n);
    for (char& c : name)
        if (uint8_t(c) < 0x20 && c != '\r' && c != '\n')
            c = ' ';
    return name;
}

// A picture from the data, in the order the desktop's image, a ".bmp" (read
// by our own checked reader); null when there is none or it is refused.
QImage PictureFrom(const QMimeData& data, std::string& error)
{
    // An image that is announced but arrives null is no failure yet: the BMP data gets its turn,
    // and the error is set only when there is no BMP data either.
    if (data.hasImage()) {
        QImage image = qvariant_cast<QImage>(data.imageData());
        if (!image.isNull())
            return image;
    }
    if (data.hasFormat(kBmpFormat)) {
        const QByteArray bytes = data.data(kBmpFormat);
        CDib dib;
        // Unreadable BMP data ends the search with an error; the null picture alone would look
        // like data without a picture.
        if (!dib.ReadBmpBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()))) {
            error = "The picture on the clipboard cannot be read: " + dib.LastError();
            return {};
        }
        return dib.CreateBitmap();
    }
    if (data.hasImage())
        error = "The picture on the clipboard cannot be read.";
    return {};
}

} // namespace

// ---- The data a library takes.

bool CCatWnd::HoldsLibraryData(const QMimeData& data)
{
    // Only looks at which formats are offered, so it is cheap enough for menu states and drag
    // moves. ItemFromData may still refuse the same data once it reads it.
    return data.hasFormat(CCatalogueOb::kClipboardFormat) || data.hasText() || data.hasImage() ||
           data.hasFormat(kBmpFormat);
}

// The first kind present decides, even if it fails: a damaged library item isn't retried as text,
// and data with both text and a picture becomes a text item.
std::unique_ptr<CCatalogueOb> CCatWnd::ItemFromData(const QMimeData& data, int iconSize, std::string& error)
{
    // Cleared first because callers tell "refused" from "nothing to take" by whether this is
    // empty, and MakeThumbnail passes in a member that may hold an older message.
    error.clear();
    if (data.hasFormat(CCatalogueOb::kClipboardFormat)) {
        const QByteArray bytes = data.data(CCatalogueOb::kClipboardFormat);
        std::string why;
        auto item =
            CCatalogueOb::FromStream(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), why);
        if (!item) {
            error = "The library item on the clipboard cannot be read: " + why + ".";
            return nullptr;
        }
        // Only a library's own record carries this block; an item holding
        // it would be taken for that record the next time the file is read.
        while (item->RemoveData(CCatalogueOb::kPropertyBlock) == 0) {
        }
        return item;
    }
    if (data.hasText()) {
        const QByteArray text = data.text().toUtf8();
        // Checked on the UTF-8 bytes, since those are what the block stores, and before the size
        // is narrowed to 32 bits.
        if (uint64_t(text.size()) > kMaxBlock) {
            error = "The text on the clipboard is too large for a library.";
            return nullptr;
        }
        auto item = std::make_unique<CCatalogueOb>();
        item->SetName(NameFromText(text));
        item->SetIcon(TextItemIcon());
        item->AddClipboardData(kTextId, std::string(), text.constData(), uint32_t(text.size()));
        return item;
    }
    const QImage picture = PictureFrom(data, error);
    if (picture.isNull())
        return nullptr;
    CDib dib;
    // Alpha is kept by storing 32 bits per pixel; pictures without it take 24.
    if (!dib.FromBitmap(picture, picture.hasAlphaChannel() ? 32 : 24)) {
        error = "The picture on the clipboard is too large for a library.";
        return nullptr;
    }
    const std::vector<uint8_t> packed = dib.ToPackedDIB();
    if (packed.empty() || packed.size() > kMaxBlock) {
        error = "The picture on the clipboard is too large for a library.";
        return nullptr;
    }
    auto item = std::make_unique<CCatalogueOb>();
    item->SetName("Bitmap");
    // The icon is made from the converted bitmap, the same pixels the block stores, rather than
    // from the picture as it arrived.
    item->SetIconFromImage(dib.CreateBitmap(), nullptr, iconSize);
    item->AddClipboardData(kBitmapId, std::string(), packed.data(), uint32_t(packed.size()));
    return item;
}

// The whole item lets another library view rebuild it with ItemFromData, while the separate blocks
// serve programs that know only the single formats.
void CCatWnd::OfferItem(const CCatalogueOb& item, QMimeData& source)
{
    item.CopyToClipboard(source);
    item.PutAllOnClipboard(source);
}

// ---- Commands.

std::unique_ptr<QMenu> CCatWnd::BuildItemMenu(int menuId)
{
    // Generic because the two tables are arrays of different lengths and so of different types.
    const auto build = [this](const auto& items) {
        auto menu = std::make_unique<QMenu>(this);
        menu->setToolTipsVisible(true);
        for (const MenuItem& item : items) {
            if (!item.text) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(item.text);
            action->setData(item.id);
            CatCmdUI ui;
            ui.id = item.id;
            const bool handled = OnUpdateCommand(ui);
            // With a bar, its answer decides the enabled state; the view's own answer counts only
            // when there is none. The check mark comes from the view in both cases.
            action->setEnabled(bar_ ? bar_->IsCommandEnabled(item.id) : ui.enabled);
            // Only the current view mode reports checked, so the other entries stay plain commands
            // without a check box.
            action->setCheckable(ui.checked);
            action->setChecked(ui.checked);
            if (!handled)
                action->setToolTip("Not available yet");
            // The id is copied because the handler runs long after this loop. With the view as
            // context object, the connection ends when the view is destroyed.
            connect(action, &QAction::triggered, this, [this, id = item.id] {
                if (bar_)
                    bar_->OnCommand(id);
                else
                    OnCommand(id);
            });
        }
        return menu;
    };
    if (menuId == kObjectItemMenu)
        return build(kObjectMenuItems);
    if (menuId == kLayoutItemMenu)
        return build(kLayoutMenuItems);
    // An unknown menu id gives null, so callers have to test the result.
    return nullptr;
}

bool CCatWnd::OnCommand(int id)
{
    switch (id) {
    case kCopyItem: Copy(); return true;
    case kPasteItem: Paste(); return true;
    case kRemoveItem: Remove(); return true;
    case kIconsAndNames:
    case kIconsOnly:
    case kNamesOnly:
    // The four command ids are consecutive and in the order of ViewMode: kSingleColumn, 60678 −
    // 60675, gives mode 3. Inserting an id between them would break this and the check mark in
    // OnUpdateCommand.
    case kSingleColumn: SetViewMode(id - kIconsAndNames); return true;
    case kChangeIcon: ChangeIcon(); return true;
    case kEditIcon: EditIcon(); return true;
    default: return false;
    }
}

bool CCatWnd::OnUpdateCommand(CatCmdUI& ui)
{
    const bool selected = selection_ >= 0;
    switch (ui.id) {
    case kCopyItem: ui.enabled = selected; return true;
    case kPasteItem: OnUpdatePasteItem(ui); return true;
    case kRemoveItem:
    case kChangeIcon: ui.enabled = IsLibraryWritable() && selected; return true;
    case kEditIcon: ui.enabled = IsLibraryWritable() && selected && bar_ && bar_->CanEditIcon(); return true;
    case kIconsAndNames:
    case kIconsOnly:
    case kNamesOnly:
    case kSingleColumn:
        ui.enabled = true;
        ui.checked = viewMode_ == ui.id - kIconsAndNames;
        return true;
    default: return false;
    }
}

void CCatWnd::OnUpdatePasteItem(CatCmdUI& ui)
{
    // An ordinary state query leaves index at 0 and so never gets here. Without data the answer
    // comes back in index, 1 or 0; with data the item is appended at once, and enabled is not
    // touched in either case.
    if (ui.index == -3 && ui.count == 0) {
        // Another window's private request: can it add, or add this.
        if (!ui.other)
            ui.index = IsLibraryWritable() ? 1 : 0;
        else if (library_)
            MakeThumbnail(*ui.other, library_->GetCount());
        return;
    }
    // The clipboard isn't asked at all when the library can't be changed.
    const QMimeData* data = IsLibraryWritable() ? ClipboardData() : nullptr;
    ui.enabled = data && CanTakeData(*data);
}

bool CCatWnd::CanTakeData(const QMimeData& data) const
{
    // The bar can veto data the view would take, but it can't make the view accept a format that
    // HoldsLibraryData doesn't know.
    return (!bar_ || bar_->CanPaste(data)) && HoldsLibraryData(data);
}

const QMimeData* CCatWnd::ClipboardData() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard keeps ownership, and the pointer is good only until its contents change, so
    // callers use it at once and don't store it.
    return clipboard ? clipboard->mimeData() : nullptr;
}

void CCatWnd::SetClipboardData(std::unique_ptr<QMimeData> data)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(data.release()); // the clipboard owns it now
}

void CCatWnd::ShowTransferError(const std::string& message)
{
    QMessageBox::warning(this, QApplication::applicationDisplayName(), QString::fromStdString(message));
}

bool CCatWnd::PrepareCopy(QMimeData& source, int item)
{
    const CCatalogueOb* ob = library_ ? library_->GetItem(item) : nullptr;
    if (!ob)
        return false;
    OfferItem(*ob, source);
    return true;
}

void CCatWnd::Copy()
{
    auto source = std::make_unique<QMimeData>();
    // If there is no item to copy, the clipboard keeps what it held.
    if (PrepareCopy(*source, selection_))
        SetClipboardData(std::move(source));
}

void CCatWnd::Paste()
{
    const QMimeData* data = ClipboardData();
    // Tested again here because OnCommand runs a command without first asking for its state.
    if (data && library_ && IsLibraryWritable() && CanTakeData(*data))
        MakeThumbnail(*data, library_->GetCount());
}

// The change reports by its result whether there is anything to save; on false the save is
// skipped. True means changed and saved. Without a bar nothing is changed, since the bar does both
// the backup and the save.
bool CCatWnd::EditAndSave(const std::function<bool()>& change)
{
    if (!bar_ || !library_)
        return false;
    // Has to come before the change, as this is the state RestoreActiveLibrary brings back.
    bar_->BackupActiveLibrary();
    if (!change()) {
        viewport()->update();
        return false;
    }
    if (bar_->SaveLibrary(-1) != 0) {
        bar_->RestoreActiveLibrary();
        viewport()->update();
        return false;
    }
    viewport()->update();
    return true;
}

void CCatWnd::Remove()
{
    if (!IsLibraryWritable() || selection_ < 0)
        return;
    const int index = selection_;
    if (EditAndSave([&] {
            library_->DeleteItem(index);
            return true;
        })) {
        // The items after the removed one have moved down by one, so the layout is renewed and the
        // stored indexes are dropped instead of pointing at a neighbour.
        RecalcLayout();
        SelectItem(-1);
        lastChosen_ = -1;
    }
}

void CCatWnd::ChangeIcon()
{
    if (!IsLibraryWritable() || selection_ < 0 || !settings_)
        return;
    const int index = selection_;
    EditAndSave([&] { return library_->ChangeItemIcon(index, settings_->iconSize) == 0; });
}

void CCatWnd::EditIcon()
{
    if (!IsLibraryWritable() || selection_ < 0 || !settings_ || !bar_ || !bar_->CanEditIcon())
        return;
    const int index = selection_;
    // A false result from the bar's icon editor leaves the library unsaved.
    EditAndSave([&] { return bar_->EditItemIcon(library_, index, settings_->iconSize); });
}

bool CCatWnd::MakeThumbnail(const QMimeData& data, int index)
{
    if (!library_ || !IsLibraryWritable())
        return false;
    // The item is built before the backup and the insertion, so refused data never touches the
    // library.
    std::unique_ptr<CCatalogueOb> item = ItemFromData(data, settings_ ? settings_->iconSize : 32, transferError_);
    if (!item) {
        // An empty message means the data held nothing a library takes, which is passed over
        // silently.
        if (!transferError_.empty())
            ShowTransferError(transferError_);
        return false;
    }
    // Out-of-range positions are pulled in: with 5 items, 9 becomes 5, which appends, and −2
    // becomes 0.
    index = std::clamp(index, 0, library_->GetCount());
    if (!bar_) {
        library_->InsertItem(index, std::move(item));
        RecalcLayout();
        SelectItem(index);
        return true;
    }
    // The steps of EditAndSave are written out here because the bar's pending library must also be
    // settled: reverted after a failed save, committed after a good one.
    bar_->BackupActiveLibrary();
    library_->InsertItem(index, std::move(item));
    if (bar_->SaveLibrary(-1) != 0) {
        bar_->RestoreActiveLibrary();
        bar_->RevertPendingLibrary();
    } else {
        RecalcLayout();
        SelectItem(index);
        bar_->CommitPendingLibrary();
    }
    viewport()->update();
    return true;
}

// ---- Drag and drop.

Qt::DropAction CCatWnd::BeginDrag(int index)
{
    auto source = std::make_unique<QMimeData>();
    if (!PrepareCopy(*source, index))
        return Qt::IgnoreAction;
    // Set only after the copy succeeded and cleared when the loop returns. The drop on this view
    // happens inside the loop, so DropData still sees the index.
    dragItem_ = index;
    const Qt::DropAction effect = RunDragLoop(std::move(source));
    dragItem_ = -1;
    return effect;
}

Qt::DropAction CCatWnd::RunDragLoop(std::unique_ptr<QMimeData> data)
{
    auto* drag = new QDrag(this); // Qt deletes it when the loop ends
    // Relies on BeginDrag having set dragItem_; without an item or icon the drag simply has no
    // picture of its own.
    const CCatalogueOb* item = library_ ? library_->GetItem(dragItem_) : nullptr;
    const QImage icon = item ? item->CreateIcon() : QImage();
    if (!icon.isNull())
        drag->setPixmap(QPixmap::fromImage(icon));
    drag->setMimeData(data.release());
    return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

// Modifier keys and the position play no part here: an item dragged within the view is moved,
// anything from elsewhere is copied.
Qt::DropAction CCatWnd::QueryDrop(const QMimeData& data, Qt::KeyboardModifiers, const QPoint&)
{
    if (!CanTakeData(data) || !IsLibraryWritable())
        return Qt::IgnoreAction;
    return dragItem_ >= 0 ? Qt::MoveAction : Qt::CopyAction;
}

bool CCatWnd::DropData(const QMimeData& data, Qt::DropAction, const QPoint& point)
{
    if (!library_ || !IsLibraryWritable())
        return false;
    int index = InsertIndexAt(point);
    // No gap under the pointer means the end of the library.
    if (index < 0)
        index = library_->GetCount();
    if (dragItem_ < 0)
        return MakeThumbnail(data, index);
    const int from = dragItem_;
    const auto move = [&] {
        library_->MoveItem(index, from);
        return true;
    };
    // Without a bar the move is made in memory only, as EditAndSave would refuse it.
    if (bar_ ? EditAndSave(move) : move()) {
        RecalcLayout();
        // The gap is counted with the dragged item still in its place. Moving item 1 to gap 3
        // leaves it at 2, because taking it out shifts the gap down; moving item 3 to gap 0 leaves
        // it at 0.
        SelectItem(index > from ? index - 1 : index);
    }
    viewport()->update();
    return true;
}

void CCatWnd::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepted so that moves follow; each move decides what may be dropped.
    event->accept();
    const Qt::DropAction effect =
        event->mimeData() ? QueryDrop(*event->mimeData(), event->modifiers(), event->position().toPoint())
                          : Qt::IgnoreAction;
    event->setDropAction(effect);
}

void CCatWnd::dragMoveEvent(QDragMoveEvent* event)
{
    const Qt::DropAction effect =
        event->mimeData() ? QueryDrop(*event->mimeData(), event->modifiers(), event->position().toPoint())
                          : Qt::IgnoreAction;
    // The answer is given afresh for each move, so a refusal holds only until the pointer moves
    // again.
    if (effect == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(effect);
    event->accept();
}

void CCatWnd::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
    OnDragLeave();
}

void CCatWnd::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    const QPoint point = event->position().toPoint();
    // Asked again at the drop itself, so the effect reported to the drag's source matches the
    // state in which the data is taken.
    const Qt::DropAction effect = data ? QueryDrop(*data, event->modifiers(), point) : Qt::IgnoreAction;
    if (effect == Qt::IgnoreAction || !DropData(*data, effect, point)) {
        event->ignore();
        return;
    }
    event->setDropAction(effect);
    event->accept();
}

} // namespace controls
