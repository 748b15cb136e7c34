/*
 * Moves a dialog's controls as it grows and runs its Apply and OK steps. The first show fixes the
 * opening size as minimum and reference; later resizes place the controls from rectangles recorded
 * once, so rounding does not add up. Apply and OK both read the controls first and commit only if
 * that succeeds.
 */
#include "NSFlexDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QResizeEvent>

#include <cmath>

namespace controls {

void CNSFlexLayout::Add(QWidget* control, const CNSFlexXConstraint& x, const CNSFlexYConstraint& y)
{
    items_.push_back({control, QRect(), x, y});
}

bool CNSFlexLayout::RecordRects()
{
    for (Item& item : items_) {
        if (!item.control)
            return false;
        // A Qt combo box keeps its list's length by itself; its own
        // rectangle is what moves.
        item.rect = item.control->geometry();
    }
    recorded_ = true;
    return true;
}

void CNSFlexLayout::Apply(int cx, int cy)
{
    if (items_.empty())
        return;
    // Recording happens once, at the first call, so controls have to be added before it; a later
    // one would be placed from an empty rectangle.
    if (!recorded_ && !RecordRects())
        return;
    // Gains are cut towards zero: 15 pixels at factor 0.5 move an edge by 7. A control at left 10,
    // 80 wide, with factors 0 and 1 becomes 180 wide when the dialog gains 100.
    const int dx = std::max(0, cx - refWidth_), dy = std::max(0, cy - refHeight_);
    const auto shift = [](int gain, float factor) { return int(std::trunc(double(gain) * double(factor))); };
    for (const Item& item : items_) {
        if (!item.control)
            continue;
        const int left = item.rect.left() + shift(dx, item.x.leading);
        const int top = item.rect.top() + shift(dy, item.y.leading);
        const int right = item.rect.left() + item.rect.width() + shift(dx, item.x.trailing);
        const int bottom = item.rect.top() + item.rect.height() + shift(dy, item.y.trailing);
        item.control->setGeometry(left, top, right - left, bottom - top);
    }
}

CNSFlexDialog::CNSFlexDialog(QWidget* parent, int applyData) : QDialog(parent), applyData_(applyData) {}

void CNSFlexDialog::AddControl(QWidget* control, const CNSFlexXConstraint& x, const CNSFlexYConstraint& y)
{
    layout_.Add(control, x, y);
}

void CNSFlexDialog::SetApplyButton(QAbstractButton* button)
{
    applyButton_ = button;
    if (button) {
        connect(button, &QAbstractButton::clicked, this, &CNSFlexDialog::OnApply);
        button->setEnabled(modified_);
    }
}

void CNSFlexDialog::SetModified(bool modified)
{
    modified_ = modified;
    if (applyButton_)
        applyButton_->setEnabled(modified);
}

bool CNSFlexDialog::ApplyChanges(int)
{
    return true;
}

bool CNSFlexDialog::UpdateData(bool)
{
    return true;
}

// An override has to call this version, which sets `initialised_`; without it resizes move nothing
// and each show runs the set-up again.
bool CNSFlexDialog::OnInitDialog()
{
    minimumTrack_ = size();
    setMinimumSize(minimumTrack_);
    layout_.SetReferenceSize(width(), height());
    SetModified(false);
    initialised_ = true;
    return true;
}

void CNSFlexDialog::showEvent(QShowEvent* event)
{
    if (!initialised_)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CNSFlexDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Before set-up the reference size is still zero, and the whole width would count as growth.
    if (initialised_ && !isMinimized())
        layout_.Apply(event->size().width(), event->size().height());
}

void CNSFlexDialog::OnApply()
{
    if (!UpdateData(true) || !ApplyChanges(applyData_))
        return;
    SetModified(false);
}

void CNSFlexDialog::accept()
{
    if (!UpdateData(true) || !ApplyChanges(applyData_))
        return;
    QDialog::accept();
}

} // namespace controls
