/*
 * Shows the Inkpane libraries' shapes and layouts, turns their items into objects and back, and
 * puts shapes on the desktop as floating windows. ReadShape and ReadLayout unpack an item's data
 * block; AddShape and AddLayout pack one and hand it to AddBlock, which stores it through the base
 * view's paste command. NewShape and EditShape run the paint dialog with the tool settings kept in
 * editor_, so Create must have run before either of them. Requests from the floating windows come
 * back queued to OnFloatRequest, and menu commands arrive through OnCommand and OnUpdateCommand,
 * which leave unknown ids to the base class.
 */
#include "MyCatWnd.h"

#include "NewObjectDlg.h"
#include "PictureOpenDlg.h"

#include "CatManager.h"
#include "Catalogue.h"
#include "CatalogueOb.h"
#include "PntBitmapEditDlg.h"

#include "MessageBoxes.h"
#include "ProductInfo.h"

#include <QCursor>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace flickwell {

using controls::CatCmdUI;
using controls::CCatalogue;
using controls::CCatalogueOb;
using controls::CCatManager;
using controls::CCatWnd;

namespace {

constexpr int kIconSize = 32;

QImage DefaultIcon(bool layout)
{
    QImage icon(kIconSize, kIconSize, QImage::Format_RGB32);
    icon.fill(Qt::white);
    QPainter p(&icon);
    p.setPen(Qt::black);
    p.drawRect(1, 1, 29, 29);
    if (layout) {
        // A page with two placed shapes.
        p.fillRect(QRect(5, 6, 10, 8), QColor(0, 128, 0));
        p.fillRect(QRect(16, 16, 10, 10), QColor(192, 0, 0));
    } else {
        p.setBrush(QColor(0, 0, 160));
        p.drawEllipse(QRect(7, 7, 17, 17));
    }
    return icon;
}

// Accepts both kinds of slash, so "pics\old/cat.png" gives "cat.png". A path without a slash comes
// back whole, and one that ends in a slash gives an empty name.
std::string FileNamePart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Returns a null image when the picture yields no bitmap, and then leaves `mask` untouched. The
// picture is stretched to the square without regard to its proportions. In the mask, white marks
// see-through places and black the opaque ones.
QImage ShapeIcon(const CShapeObject& shape, QImage* mask)
{
    const QImage picture = shape.picture.CreateBitmap();
    if (picture.isNull())
        return {};
    QImage icon = picture.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_RGB32);
    if (mask) {
        // The mask follows the picture's own pixels (not the smoothed ones),
        // so that exactly the see-through colour's places are see-through.
        const QImage nearest = picture.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                   .convertToFormat(QImage::Format_RGB32);
        *mask = QImage(kIconSize, kIconSize, QImage::Format_RGB32);
        mask->fill(Qt::black);
        if (shape.transparent != CShapeObject::kNoColour) {
            // The shape's colour has red in the lowest byte, while QRgb has it in the third.
            // 0x00C08040 therefore becomes red 0x40, green 0x80, blue 0xC0.
            const QRgb key = qRgb(int(shape.transparent & 0xFF), int(shape.transparent >> 8 & 0xFF),
                                  int(shape.transparent >> 16 & 0xFF));
            for (int y = 0; y < kIconSize; ++y)
                for (int x = 0; x < kIconSize; ++x)
                    if ((nearest.pixel(x, y) & 0xFFFFFF) == (key & 0xFFFFFF))
                        mask->setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    return icon;
}

// ---- Editor state.

void ShapeEditorState::Prepare(controls::CPntBitmapEditDlg& dlg) const
{
    controls::CPntCtrl* paint = dlg.GetPaintCtrl();
    // One remembered colour sets both the line and the fill. TakeBack reads only the fill colour,
    // so a line colour chosen separately lasts no longer than its dialog.
    paint->SetForeColour(colour);
    paint->SetFillColour(colour);
    paint->SetLineWidth(lineWidth);
    paint->SetEraserWidth(eraserWidth);
    // Transparency starts switched off whatever the last dialog ended with. EditShape sets the
    // shape's own see-through colour after this call; done before it, the setting would be lost
    // here.
    paint->SetTransparentColour(0xFFFFFFFF);
    paint->EnableTransparency(false);
}

// Called only after the dialog was accepted, so a cancelled one leaves the remembered tools as
// they were. `transparent` is the result for the shape just painted: the callers copy it into the
// shape.
void ShapeEditorState::TakeBack(const controls::CPntBitmapEditDlg& dlg)
{
    const controls::CPntCtrl* paint = dlg.GetPaintCtrl();
    colour = paint->GetFillColour();
    lineWidth = paint->GetLineWidth();
    eraserWidth = paint->GetEraserWidth();
    transparent = paint->TransparencyEnabled() ? paint->GetTransparentColour() : 0xFFFFFFFF;
}

// ---- The view.

CMyCatWnd::CMyCatWnd(QWidget* parent) : CCatWnd(parent)
{
    // The connection is queued so that a request is handled after the window's own event handler
    // has returned. OnFloatRequest may close the very window that sent it.
    floats_.onCreated = [this](CFloatWnd* w) {
        connect(w, &CFloatWnd::Request, this, &CMyCatWnd::OnFloatRequest, Qt::QueuedConnection);
    };
}

CMyCatWnd::~CMyCatWnd()
{
    floats_.CloseAll();
}

void CMyCatWnd::SetObjectSize(int width, int height)
{
    // The size is held twice because editor_ does not exist before Create, which copies these two
    // fields into it. Afterwards both places must change together.
    objectWidth_ = width;
    objectHeight_ = height;
    if (editor_) {
        editor_->width = width;
        editor_->height = height;
    }
}

bool CMyCatWnd::Create(CCatManager* bar)
{
    const bool made = CCatWnd::Create(bar);
    // The editor state is made even when the base class reports failure; the caller still gets
    // that result.
    editor_ = std::make_unique<ShapeEditorState>();
    editor_->owner = this;
    editor_->width = objectWidth_;
    editor_->height = objectHeight_;
    return made;
}

void CMyCatWnd::Say(const std::string& text)
{
    if (showMessage)
        showMessage(text);
    else
        ui::ShowMessage(this, ProductInfo().recorderName, QString::fromStdString(text), QMessageBox::Warning);
}

controls::COLORREF CMyCatWnd::BackgroundColour() const
{
    // Library 0 is the one for layouts and has a background of its own. SaveLayout requests from
    // the floating windows rely on the same index.
    if (GetBar() && GetBar()->GetActive() == 0)
        return kLayoutBackground;
    return CCatWnd::BackgroundColour();
}

// ---- Reading and adding.

std::unique_ptr<CShapeObject> CMyCatWnd::ReadShape(int index)
{
    CCatalogue* library = GetLibrary();
    // A bad index or an absent library gives null without a message, so callers may pass
    // GetSelection() unchecked, even when it is negative.
    if (index < 0 || !library || index >= library->GetCount())
        return nullptr;
    const CCatalogueOb* item = library->GetItem(index);
    const int block = item->FindData(CShapeObject::kFormat);
    // An item without a shape block is not an error. PlaceSelected tries ReadShape first and
    // ReadLayout second on the same item, so a message here would appear whenever a layout is
    // placed.
    if (block < 0)
        return nullptr;
    const std::vector<uint8_t>& bytes = item->Blocks()[size_t(block)].bytes;
    std::string why;
    auto shape = CShapeObject::FromBlock(bytes.data(), bytes.size(), why);
    if (!shape) {
        Say("The shape \"" + item->GetName() + "\" cannot be read: " + why);
        return nullptr;
    }
    // A nonzero result means the names differ by more than case, and then the library item's name
    // wins over the one stored in the block. With "arrow" in the block and "Arrow" on the item,
    // "arrow" stays.
    if (QString::fromStdString(shape->name).compare(QString::fromStdString(item->GetName()), Qt::CaseInsensitive))
        shape->name = item->GetName();
    return shape;
}

std::unique_ptr<CLayoutObject> CMyCatWnd::ReadLayout(int index)
{
    CCatalogue* library = GetLibrary();
    if (index < 0 || !library || index >= library->GetCount())
        return nullptr;
    const CCatalogueOb* item = library->GetItem(index);
    const int block = item->FindData(CLayoutObject::kFormat);
    if (block < 0)
        return nullptr;
    const std::vector<uint8_t>& bytes = item->Blocks()[size_t(block)].bytes;
    std::string why;
    auto layout = CLayoutObject::FromBlock(bytes.data(), bytes.size(), why);
    if (!layout) {
        Say("The layout \"" + item->GetName() + "\" cannot be read: " + why);
        return nullptr;
    }
    if (QString::fromStdString(layout->name).compare(QString::fromStdString(item->GetName()), Qt::CaseInsensitive))
        layout->name = item->GetName();
    return layout;
}

bool CMyCatWnd::AddBlock(const std::string& format, const std::vector<uint8_t>& block, const std::string& name,
                         const QImage& icon)
{
    CCatalogueOb item;
    item.SetData(format, block.data(), uint32_t(block.size()));
    item.SetName(name);
    item.SetIcon(icon);
    QMimeData data;
    item.CopyToClipboard(data);
    data.setData(QString::fromStdString(format),
                 QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    CatCmdUI ui;
    // The same id, index and count without `other` serve in OnUpdateCommand to ask whether an
    // import is possible. Here `other` carries the data to paste.
    ui.id = kPasteItem;
    ui.index = -3;
    ui.count = 0;
    ui.other = &data;
    // Success is judged by the item count, not by what the command returns: 4 items before and 5
    // after is true. The library is fetched anew afterwards, and none at the start counts as 0
    // items, so one that appears during the paste is counted rightly.
    const int before = GetLibrary() ? GetLibrary()->GetCount() : 0;
    OnUpdateCommand(ui);
    return GetLibrary() && GetLibrary()->GetCount() > before;
}

bool CMyCatWnd::AddShape(CShapeObject& shape)
{
    QImage mask;
    QImage icon = ShapeIcon(shape, &mask);
    if (!icon.isNull()) {
        // The item's icon: colour with the mask's see-through pixels cleared.
        QImage withAlpha = icon.convertToFormat(QImage::Format_ARGB32);
        // The mask holds pure black or pure white only, so its red channel is enough to tell them
        // apart. The value 0 clears alpha and colour together.
        for (int y = 0; y < kIconSize; ++y)
            for (int x = 0; x < kIconSize; ++x)
                if (qRed(mask.pixel(x, y)) != 0)
                    withAlpha.setPixel(x, y, 0);
        icon = withAlpha;
    } else {
        icon = DefaultIcon(false);
    }
    return AddBlock(CShapeObject::kFormat, shape.ToBlock(), shape.name, icon);
}

bool CMyCatWnd::AddLayout(CLayoutObject& layout)
{
    return AddBlock(CLayoutObject::kFormat, layout.ToBlock(), layout.name, DefaultIcon(true));
}

bool CMyCatWnd::ImportImage(const std::string& path)
{
    CShapeObject shape;
    std::string error;
    if (!ReadPictureFile(path, shape.picture, shape.transparent, error)) {
        Say("Unable to open the image file");
        return false;
    }
    // The shape takes the file's name with its extension, such as "cat.png".
    shape.name = FileNamePart(path);
    return AddShape(shape);
}

bool CMyCatWnd::NewShape(int number)
{
    controls::CPntBitmapEditDlg edit(this);
    editor_->Prepare(edit);
    // Size and name are asked first, because the paint control needs the size to make its blank
    // picture before the paint dialog opens.
    CNewObjectDlg ask(editor_->width, editor_->height, number, this);
    if (!(runNewObject ? runNewObject(ask) : ask.exec() == QDialog::Accepted))
        return false;
    if (!edit.GetPaintCtrl()->CreateImage(ask.width, ask.height, 1, 24)) {
        Say("A picture of " + std::to_string(ask.width) + " x " + std::to_string(ask.height) +
            " pixels cannot be made.");
        return false;
    }
    // The size is remembered and reported as soon as the blank picture exists. Cancelling the
    // paint dialog afterwards adds no shape but keeps the new size for the next one.
    editor_->width = ask.width;
    editor_->height = ask.height;
    objectWidth_ = ask.width;
    objectHeight_ = ask.height;
    if (onObjectSize)
        onObjectSize(ask.width, ask.height);
    if (!(runEditImage ? runEditImage(edit) : edit.exec() == QDialog::Accepted))
        return false;
    editor_->TakeBack(edit);
    CShapeObject shape;
    if (!edit.GetPaintCtrl()->GetImageDib(shape.picture))
        return false;
    shape.name = ask.name.toStdString();
    shape.transparent = editor_->transparent;
    return AddShape(shape);
}

// True only when the shape really changed. Cancelling, or accepting without a change, gives false,
// and EditSelected then leaves the library alone.
bool CMyCatWnd::EditShape(CShapeObject& shape)
{
    controls::CPntBitmapEditDlg edit(this);
    editor_->Prepare(edit);
    controls::CPntCtrl* paint = edit.GetPaintCtrl();
    if (shape.transparent != CShapeObject::kNoColour) {
        paint->SetTransparentColour(shape.transparent);
        paint->EnableTransparency(true);
    }
    paint->SetImageFromDib(&shape.picture);
    // The flag is cleared after the picture is loaded, so that IsModified below speaks only of the
    // user's painting.
    paint->SetModified(false);
    if (!(runEditImage ? runEditImage(edit) : edit.exec() == QDialog::Accepted))
        return false;
    editor_->TakeBack(edit);
    bool changed = false;
    if (paint->IsModified()) {
        controls::CDib edited;
        if (paint->GetImageDib(edited)) {
            shape.picture = edited;
            changed = true;
        }
    }
    // A different see-through colour counts as a change by itself, even when no pixel was painted;
    // the picture then stays as it was.
    if (editor_->transparent != shape.transparent) {
        shape.transparent = editor_->transparent;
        changed = true;
    }
    return changed;
}

void CMyCatWnd::EditSelected()
{
    const int n = GetSelection();
    std::unique_ptr<CShapeObject> shape = ReadShape(n);
    if (!shape || !EditShape(*shape))
        return;
    CCatManager* bar = GetBar();
    CCatalogue* library = GetLibrary();
    // An edited shape replaces its item by deletion and a fresh add. The backup must come before
    // the deletion, since it is what a failed save brings back.
    bar->BackupActiveLibrary();
    library->DeleteItem(n);
    if (bar->SaveLibrary(-1) != 0) {
        bar->RestoreActiveLibrary();
        return;
    }
    RecalcLayout();
    if (AddShape(*shape)) {
        CCatalogue* now = GetLibrary();
        // The added item stands last and is moved back to its old place. With 5 items and n = 1,
        // deletion leaves 4, adding makes 5 again, and the item at 4 moves to 1. The second save
        // records that order.
        now->MoveItem(n, now->GetCount() - 1);
        bar->SaveLibrary(-1);
        RecalcLayout();
        SelectItem(n);
    }
    viewport()->update();
}

void CMyCatWnd::OnLibraryCreated()
{
    // A one-pixel placeholder: adding it makes the bar ask for the file.
    CShapeObject placeholder;
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::white);
    placeholder.picture.FromBitmap(pixel, 24);
    placeholder.name = "New Library";
    AddShape(placeholder);
    CCatManager* bar = GetBar();
    CCatalogue* library = GetLibrary();
    // Without an added placeholder there is nothing to take out again.
    if (!library || library->GetCount() == 0)
        return;
    if (bar->SaveFailed()) {
        bar->ClearSaveFailed();
        return;
    }
    library->DeleteItem(0);
    // Written whole, so that the placeholder's bytes leave the file too.
    if (library->Save(0) != 0)
        Say(library->LastError());
    RecalcLayout();
    SelectItem(-1);
    viewport()->update();
}

// ---- Floating windows.

CFloatWnd* CMyCatWnd::PlaceShape(std::unique_ptr<CShapeObject> shape, bool fromLayout, std::optional<QPoint> drop,
                                 bool changed)
{
    std::string error;
    // The floating windows take over the shape. On failure the reason is shown and the caller gets
    // null.
    CFloatWnd* w = floats_.PlaceShape(std::move(shape), fromLayout, drop, changed, error);
    if (!w)
        Say(error);
    return w;
}

void CMyCatWnd::PlaceLayout(CLayoutObject& layout)
{
    std::string error;
    const size_t wanted = layout.Shapes().size();
    // A layout may be placed in part: if 2 of 3 shapes got a window, those stay and the reason for
    // the shortfall is shown.
    if (size_t(floats_.PlaceLayout(layout, error)) < wanted && !error.empty())
        Say(error);
}

void CMyCatWnd::PlaceSelected(std::optional<QPoint> drop)
{
    const int n = GetSelection();
    if (n < 0)
        return;
    if (auto shape = ReadShape(n)) {
        PlaceShape(std::move(shape), false, drop, false);
        return;
    }
    if (auto layout = ReadLayout(n))
        PlaceLayout(*layout);
}

void CMyCatWnd::SaveLayout()
{
    if (floats_.Count() == 0 || !GetLibrary())
        return;
    CLayoutObject layout(NextDefaultNameNumber(*GetLibrary(), "Layout-"), floats_.Shapes());
    AddLayout(layout);
    if (GetSelection() >= 0)
        BeginRename(GetSelection());
}

void CMyCatWnd::OnFloatRequest(int message, CFloatWnd* window, bool)
{
    // A window closed in the meantime has nothing more to ask.
    const std::vector<CFloatWnd*> open = floats_.List();
    // Requests are queued, so the window may be gone by now. The pointer is only compared with the
    // open ones and must not be followed before this test.
    if (std::find(open.begin(), open.end(), window) == open.end())
        return;
    switch (message) {
    case CFloatWnd::kClose: floats_.Close(window); break;
    case CFloatWnd::kCloseAll: floats_.CloseAll(); break;
    case CFloatWnd::kRescaled: {
        // A rescaled window is replaced by a new one. Its shape and changed flag are copied out
        // before Close, after which the window must not be used.
        auto copy = std::make_unique<CShapeObject>(window->Shape());
        const bool changed = window->Changed();
        floats_.Close(window);
        PlaceShape(std::move(copy), false, std::nullopt, changed);
        break;
    }
    case CFloatWnd::kSaveLayout:
        if (GetBar()->GetActive() == 0) {
            SaveLayout();
        } else {
            // Layouts are saved into library 0. When another is active, the view switches first
            // and saves half a second later, by way of timerEvent.
            GetBar()->Activate(0);
            saveLayoutTimer_ = startTimer(500);
        }
        break;
    case CFloatWnd::kButtonDown: floats_.MoveToEnd(window); break;
    case CFloatWnd::kRefresh: floats_.RefreshAll(); break;
    default: break;
    }
}

void CMyCatWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == saveLayoutTimer_) {
        // Timers from startTimer repeat until killed, so this one is stopped at its first tick to
        // save only once. Setting the id to 0 marks that no save is waiting.
        killTimer(saveLayoutTimer_);
        saveLayoutTimer_ = 0;
        QMetaObject::invokeMethod(this, [this] { OnCommand(ID_SAVE_LAYOUT); }, Qt::QueuedConnection);
        return;
    }
    CCatWnd::timerEvent(event);
}

// ---- Mouse.

void CMyCatWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Both the icon and the label count as a hit; a double click elsewhere does nothing.
    int n = HitTest(p, kPartIcon);
    if (n < 0)
        n = HitTest(p, kPartLabel);
    if (n < 0)
        return;
    SelectItem(n);
    PlaceSelected(std::nullopt);
}

void CMyCatWnd::OnDragLeave()
{
    dragLeft_ = true;
}

Qt::DropAction CMyCatWnd::QueryDrop(const QMimeData& data, Qt::KeyboardModifiers keyState, const QPoint& point)
{
    // The drag is over the view again, so an earlier departure no longer counts. Only a drag whose
    // last word was OnDragLeave may end as a placement on the desktop.
    dragLeft_ = false;
    return CCatWnd::QueryDrop(data, keyState, point);
}

Qt::DropAction CMyCatWnd::RunDragLoop(std::unique_ptr<QMimeData> data)
{
    dragLeft_ = false;
    const Qt::DropAction result = CCatWnd::RunDragLoop(std::move(data));
    // The position is taken at once, because the queued placement runs later, when the cursor may
    // have moved on.
    const QPoint at = QCursor::pos();
    // No target took the item, the drag had left the view, and the cursor is outside it: the shape
    // is placed where it was let go. A drag cancelled over the view also ends in IgnoreAction, and
    // the other two tests keep it from placing anything.
    if (result == Qt::IgnoreAction && dragLeft_ && !viewport()->rect().contains(viewport()->mapFromGlobal(at)))
        QMetaObject::invokeMethod(this, [this, at] { PlaceSelected(at); }, Qt::QueuedConnection);
    dragLeft_ = false;
    return result;
}

// ---- Commands.

bool CMyCatWnd::OnCommand(int id)
{
    CCatManager* bar = GetBar();
    switch (id) {
    case ID_IMPORT_IMAGE: {
        std::string path;
        if (askPicturePath ? askPicturePath(path) : OpenPictureDialog(this, path))
            ImportImage(path);
        return true;
    }
    case ID_NEW_OBJECT:
        if (IsLibraryWritable())
            NewShape(NextDefaultNameNumber(*GetLibrary(), "Shape-"));
        return true;
    case ID_EDIT_IMAGE:
        if (IsLibraryWritable() && GetSelection() >= 0)
            EditSelected();
        return true;
    case ID_SAVE_LAYOUT: SaveLayout(); return true;
    case ID_REMOVE_LAYOUT: return CCatWnd::OnCommand(kRemoveItem);
    case ID_OPEN_LAYOUT:
        if (auto layout = ReadLayout(GetSelection()))
            PlaceLayout(*layout);
        return true;
    case ID_LAYOUT_NEW:
        // The follow-up is queued so that it runs after this command has returned, since adding
        // its placeholder can bring up the question for a file.
        if (bar->NewLayoutLibrary())
            QMetaObject::invokeMethod(this, [this] { OnLibraryCreated(); }, Qt::QueuedConnection);
        return true;
    case ID_LAYOUT_OPEN: bar->OpenLayoutLibrary(); return true;
    case ID_CLOSE_ALL_OBJECTS: floats_.CloseAll(); return true;
    case ID_REFRESH_OBJECTS: floats_.RefreshAll(); return true;
    default: return CCatWnd::OnCommand(id);
    }
}

bool CMyCatWnd::OnUpdateCommand(CatCmdUI& ui)
{
    const bool writable = IsLibraryWritable();
    switch (ui.id) {
    case ID_IMPORT_IMAGE: {
        // Importing needs whatever pasting needs, so the base class is asked about a paste; it
        // answers through the index, where 1 means possible.
        CatCmdUI ask;
        ask.id = kPasteItem;
        ask.index = -3;
        ask.count = 0;
        CCatWnd::OnUpdateCommand(ask);
        ui.enabled = ask.index == 1;
        return true;
    }
    case ID_NEW_OBJECT: ui.enabled = writable; return true;
    case ID_EDIT_IMAGE: ui.enabled = writable && GetSelection() >= 0; return true;
    case ID_SAVE_LAYOUT:
    case ID_CLOSE_ALL_OBJECTS:
    case ID_REFRESH_OBJECTS: ui.enabled = floats_.Count() > 0; return true;
    case ID_REMOVE_LAYOUT:
    // Any selected item enables both commands, a shape as well. Opening a shape as a layout does
    // nothing, because ReadLayout finds no layout block in it.
    case ID_OPEN_LAYOUT: ui.enabled = GetSelection() >= 0; return true;
    case ID_LAYOUT_NEW:
    case ID_LAYOUT_OPEN: ui.enabled = true; return true;
    default: return CCatWnd::OnUpdateCommand(ui);
    }
}

} // namespace flickwell
