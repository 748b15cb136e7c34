/*
 * Carries a dialog's placement between its window and the shared profile key. OnInitDialog reads
 * the stored rectangle and either applies it or centres the dialog; after that, move, resize, show
 * and hide events write the current placement back, and hiding also saves the profile.
 * SavePlacement writes nothing until the first restore is done, so earlier events can't overwrite
 * the stored values.
 */
#include "PntDlg.h"

#include "Registry.h"

#include <QGuiApplication>
#include <QScreen>

namespace controls {

namespace {

std::shared_ptr<registry::Key>& ProfileSlot()
{
    static std::shared_ptr<registry::Key> key;
    return key;
}

} // namespace

void SetPaintProfile(std::shared_ptr<registry::Key> key)
{
    ProfileSlot() = std::move(key);
}

// The pointer is borrowed: the slot holds the reference, so setting another profile may end this
// key's life. It is null until a key is set.
registry::Key* PaintProfile()
{
    return ProfileSlot().get();
}

void SavePaintProfile()
{
    if (registry::Key* key = PaintProfile())
        key->Save();
}

CPntDlg::CPntDlg(int templateId, QWidget* parent) : CNSFlexDialog(parent), templateId_(templateId) {}

std::string CPntDlg::Section() const
{
    return "PaintDlg:" + std::to_string(templateId_);
}

bool CPntDlg::SavePlacement()
{
    registry::Key* key = PaintProfile();
    if (!key || restoring_ || !placed_)
        return true;
    // The position is the frame's; the size is the client area's, so that a
    // frame the desktop adds does not grow the dialog at every opening.
    const QRect frame = frameGeometry();
    const std::string section = Section();
    key->WriteInteger(section, "X", frame.x());
    key->WriteInteger(section, "Y", frame.y());
    key->WriteInteger(section, "Width", width());
    key->WriteInteger(section, "Height", height());
    return true;
}

bool CPntDlg::RestorePlacement()
{
    restoring_ = true;
    // A missing entry reads as -1, and a width or height of -1 fails the test below, which leads
    // to centring.
    int64_t x = -1, y = -1, w = -1, h = -1;
    if (registry::Key* key = PaintProfile()) {
        const std::string section = Section();
        x = key->ReadInteger(section, "X", -1);
        y = key->ReadInteger(section, "Y", -1);
        w = key->ReadInteger(section, "Width", -1);
        h = key->ReadInteger(section, "Height", -1);
    }
    // With no screen this stays empty, and no stored size fits into it.
    QRect work(0, 0, 0, 0);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        work = screen->availableGeometry().isValid() ? screen->availableGeometry() : screen->geometry();
    // The stored rectangle must lie wholly inside the work area, wherever
    // that area starts (a panel at the left or top of the screen).
    const bool fits = x >= work.left() && y >= work.top() && w > 0 && h > 0 &&
                      x + w <= int64_t(work.left()) + work.width() && y + h <= int64_t(work.top()) + work.height();
    // On a work area 1920 wide starting at 0, x = 1500 with w = 500 ends at 2000 and is refused.
    if (fits) {
        move(int(x), int(y));
        resize(int(w), int(h));
        update();
    } else {
        CentreOverOwner();
    }
    // Both flags must change before the save, which would otherwise return early. A centred
    // position is recorded this way too.
    restoring_ = false;
    placed_ = true;
    SavePlacement();
    return true;
}

void CPntDlg::CentreOverOwner()
{
    QRect over;
    if (QWidget* owner = parentWidget())
        over = owner->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        over = screen->availableGeometry();
    // An owner of 800 by 600 at (100, 100) has its centre at (499, 399), so a 300 by 200 dialog
    // moves to (349, 299).
    if (over.isValid())
        move(over.center() - QPoint(width() / 2, height() / 2));
}

bool CPntDlg::OnInitDialog()
{
    CNSFlexDialog::OnInitDialog();
    RestorePlacement();
    return true;
}

void CPntDlg::moveEvent(QMoveEvent* event)
{
    CNSFlexDialog::moveEvent(event);
    SavePlacement();
}

void CPntDlg::resizeEvent(QResizeEvent* event)
{
    CNSFlexDialog::resizeEvent(event);
    SavePlacement();
}

void CPntDlg::showEvent(QShowEvent* event)
{
    CNSFlexDialog::showEvent(event);
    SavePlacement();
}

void CPntDlg::hideEvent(QHideEvent* event)
{
    CNSFlexDialog::hideEvent(event);
    SavePlacement();
    SavePaintProfile();
}

} // namespace controls
