/*
 * Fits the catalogue bar to the recorder with its own view, icon editing, a paste filter and two
 * ways to make a library. EditItemIcon() hands the editor scaled copies of an item's pictures and
 * changes the item only after the edit was accepted and the picture read back. The kNewLibrary
 * command makes a library and notifies the view, while CreateObjectLibrary() also gives it a name
 * and path and activates it.
 */
#include "VlrCatManager.h"

#include "MyCatWnd.h"
#include "ShapeObject.h"

#include "CatalogueOb.h"
#include "PntIconEditDlg.h"

#include <QMetaObject>
#include <QMimeData>

namespace flickwell {

namespace {

// A picture of the item's at `size` × `size`; `fill` where there is none.
QImage Stretched(const controls::CDib* dib, int size, QRgb fill)
{
    QImage image = dib ? dib->CreateBitmap() : QImage();
    if (image.isNull()) {
        image = QImage(size, size, QImage::Format_RGB32);
        image.fill(fill);
        return image;
    }
    // Proportions are dropped: a 64 x 32 picture at size 32 becomes 32 x 32.
    return image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

CVlrCatManager::CVlrCatManager(QWidget* parent) : CCatManager(parent)
{
    CreateView<CMyCatWnd>();
}

CMyCatWnd* CVlrCatManager::View() const
{
    // Null if the view is of another type, so OnCommand() tests the result.
    return dynamic_cast<CMyCatWnd*>(GetView());
}

bool CVlrCatManager::EditItemIcon(controls::CCatalogue* library, int index, int size)
{
    if (!library || index < 0 || index >= library->GetCount() || size <= 0)
        return false;
    controls::CCatalogueOb* item = library->GetItem(index);
    const QImage colour = Stretched(item->GetColour(), size, qRgb(255, 255, 255));
    const QImage mask = Stretched(item->GetMask(), size, qRgb(0, 0, 0));
    controls::CPntIconEditDlg editor(this);
    if (!editor.SetIconBitmaps(colour, mask))
        return false;
    editor.EnableTransparency(false);
    // A set runIconEditor stands in for the modal dialog, and its result decides alike.
    if (!(runIconEditor ? runIconEditor(editor) : editor.exec() == QDialog::Accepted))
        return false;
    controls::CDib picture, newMask;
    if (!editor.GetPaintCtrl()->GetImageDib(picture))
        return false;
    editor.GetPaintCtrl()->GetMaskDib(newMask);
    // Without a usable mask the image is null, and the item is given a null mask pointer.
    const QImage maskImage = newMask.CreateBitmap();
    item->SetIconBitmaps(picture.CreateBitmap(), maskImage.isNull() ? nullptr : &maskImage);
    return true;
}

bool CVlrCatManager::CanPaste(const QMimeData& data) const
{
    return data.hasFormat(CShapeObject::kFormat);
}

bool CVlrCatManager::OnCommand(int id)
{
    switch (id) {
    case kNewLibrary: {
        // True marks the command as handled, though nothing is created while all is locked.
        if (IsAllLocked())
            return true;
        // Taken before NewObjectLibrary() can change which library is active.
        SetPendingObject(GetActive());
        NewObjectLibrary();
        SetHotTab(-1);
        // Queued, so it runs after this command has returned to the event loop; with the view as
        // context it is dropped if the view is destroyed first.
        if (CMyCatWnd* view = View())
            QMetaObject::invokeMethod(view, [view] { view->OnLibraryCreated(); }, Qt::QueuedConnection);
        update();
        return true;
    }
    default: return CCatManager::OnCommand(id);
    }
}

void CVlrCatManager::CreateObjectLibrary(const std::string& path)
{
    // The bar's new library closes the never-saved ones from index 1 on and
    // lands right after the layout library.
    NewObjectLibrary();
    controls::CCatalogue* library = GetLibrary(GetCount() - 1);
    library->SetName(controls::CCatalogue::NameFromPath(path));
    library->SetPath(path);
    Activate(GetCount() - 1);
}

} // namespace flickwell
