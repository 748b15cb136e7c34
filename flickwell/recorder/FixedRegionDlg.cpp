/*
 * Asks for a region's size and optional starting point and keeps them in record_ once they fit the
 * desktop. The Select button merely emits a signal; SetSelectedRegion() is the way a picked
 * rectangle gets into the boxes. While selecting_ is set, accept(), reject() and key presses do
 * nothing, so the dialog cannot be closed through them in the middle of a selection.
 */
#include "FixedRegionDlg.h"

#include "MessageBoxes.h"
#include "ProductInfo.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace flickwell {

namespace {

QLineEdit* NumberBox(int value, QWidget* parent)
{
    auto* box = new QLineEdit(QString::number(value), parent);
    // The validator has no range, so negative starting points can be typed; the limits are checked
    // in accept().
    box->setValidator(new QIntValidator(box));
    return box;
}

// A box that does not hold a number reads as 0, which the desktop check refuses.
int Number(const QLineEdit* box)
{
    bool ok = false;
    // Numbers too large for an int fail as well: 3000000000 reads as 0.
    const int v = box->text().trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

CFixedRegionDlg::CFixedRegionDlg(const FixedRegionRecord& record, const DesktopRect& desktop, QWidget* parent)
    : QDialog(parent), record_(record), desktop_(desktop)
{
    setWindowTitle("Fixed Region");
    auto* group = new QGroupBox("Fixed Region dimensions (in pixels)", this);
    auto* form = new QFormLayout(group);
    width_ = NumberBox(record.width, group);
    height_ = NumberBox(record.height, group);
    form->addRow("&Width", width_);
    form->addRow("&Height", height_);
    useStart_ = new QCheckBox("&Fixed starting point", group);
    useStart_->setChecked(record.useStartPoint);
    form->addRow(useStart_);
    startX_ = NumberBox(record.x, group);
    startY_ = NumberBox(record.y, group);
    form->addRow("Start &X", startX_);
    form->addRow("Start &Y", startY_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    QPushButton* select = buttons->addButton("&Select", QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFixedRegionDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFixedRegionDlg::reject);
    connect(select, &QPushButton::clicked, this, [this] {
        emit SelectRequested();
        update();
    });
    connect(useStart_, &QCheckBox::clicked, this, &CFixedRegionDlg::OnStartPointClicked);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    // setChecked() does not emit clicked, so the starting state of the X and Y boxes is set here.
    OnStartPointClicked();

    say_ = [this](const QString& text) {
        ui::ShowMessage(this, ProductInfo().recorderName, text, QMessageBox::Warning);
    };
}

void CFixedRegionDlg::OnStartPointClicked()
{
    startX_->setEnabled(useStart_->isChecked());
    startY_->setEnabled(useStart_->isChecked());
}

void CFixedRegionDlg::SetSelectedRegion(const QRect& r)
{
    width_->setText(QString::number(r.width()));
    height_->setText(QString::number(r.height()));
    // With the starting point off, a picked rectangle changes just the size and leaves X and Y
    // alone.
    if (useStart_->isChecked()) {
        startX_->setText(QString::number(r.left()));
        startY_->setText(QString::number(r.top()));
    }
}

void CFixedRegionDlg::accept()
{
    if (selecting_)
        return;
    // The record takes the position first and then the size, unlike the order on screen.
    const FixedRegionRecord r{Number(startX_), Number(startY_), Number(width_), Number(height_), useStart_->isChecked()};
    if (!IsRegionOnDesktop(r.x, r.y, r.width, r.height, desktop_)) {
        say_("Dimensions must be greater than zero and within the desktop dimensions");
        startY_->setFocus();
        return;
    }
    // Reached after the check has passed, so a refused entry leaves the earlier record in place.
    record_ = r;
    QDialog::accept();
}

void CFixedRegionDlg::reject()
{
    // Escape and closing the window also end up here, not just the Cancel button.
    if (!selecting_)
        QDialog::reject();
}

void CFixedRegionDlg::keyPressEvent(QKeyEvent* e)
{
    if (selecting_) {
        // Swallowing the key keeps Enter and Escape from QDialog, which would take them as OK and
        // Cancel.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace flickwell
