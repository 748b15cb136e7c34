/*
 * Lets the user choose between three cursor sources and hands the choice back through the record
 * reference, which must outlive the dialog. OnChoice() enables the controls that belong to the
 * checked button, and OnBrowse() merely fills in the file box. The checks wait until accept(),
 * which tries the choice on a local copy and assigns it to st_ once the cursor has loaded; a
 * refusal goes through say_ and leaves the dialog open.
 */
#include "CursorSetupDlg.h"

#include "MessageBoxes.h"
#include "ProductInfo.h"
#include "RecorderSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

namespace flickwell {

CCursorSetupDlg::CCursorSetupDlg(CRecorderSettings& record, QWidget* parent) : QDialog(parent), st_(record)
{
    setWindowTitle("Cursor Setup");
    actual_ = new QRadioButton("Use actual cursor", this);
    custom_ = new QRadioButton("Use custom cursor", this);
    fromFile_ = new QRadioButton("Use cursor from file", this);
    shape_ = new QComboBox(this);
    shape_->addItems({"Arrow 1", "Arrow 2", "Hand 1", "Hand 2"});
    shape_->setCurrentIndex(std::clamp(st_.CursorShape, 0, 3));
    file_ = new QLineEdit(QString::fromStdString(st_.CursorFile), this);
    file_->setMinimumWidth(240);
    browse_ = new QToolButton(this);
    browse_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse_->setToolTip("Browse");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept() is virtual, so this connection reaches the override below with its checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse_, &QToolButton::clicked, this, &CCursorSetupDlg::OnBrowse);
    for (QRadioButton* b : {actual_, custom_, fromFile_})
        connect(b, &QRadioButton::toggled, this, &CCursorSetupDlg::OnChoice);

    auto* grid = new QGridLayout(this);
    grid->addWidget(actual_, 0, 0, 1, 3);
    grid->addWidget(custom_, 1, 0);
    grid->addWidget(shape_, 1, 1, 1, 2);
    grid->addWidget(fromFile_, 2, 0, 1, 3);
    grid->addWidget(file_, 3, 0, 1, 2);
    grid->addWidget(browse_, 3, 2);
    grid->addWidget(buttons, 4, 0, 1, 3);

    (st_.CustomCursor == 0 ? actual_ : st_.CursorFromFile ? fromFile_ : custom_)->setChecked(true);
    OnChoice();
    say_ = [this](const QString& text) { ui::ShowMessage(this, ProductInfo().recorderName, text); };
}

// An index other than 0 or 1 gives the file button.
QRadioButton* CCursorSetupDlg::Choice(int index) const
{
    return index == 0 ? actual_ : index == 1 ? custom_ : fromFile_;
}

void CCursorSetupDlg::OnChoice()
{
    shape_->setEnabled(custom_->isChecked());
    file_->setEnabled(fromFile_->isChecked());
    browse_->setEnabled(fromFile_->isChecked());
}

void CCursorSetupDlg::OnBrowse()
{
    const QString current = file_->text();
    QString folder;
    // The browser opens where the current file lies: "/a/b/c.cur" gives "/a/b". A bare name or an
    // empty box gives the user's .icons folder if there is one.
    if (current.contains('/'))
        folder = current.left(current.lastIndexOf('/'));
    else if (QFileInfo(QDir::homePath() + "/.icons").isDir())
        folder = QDir::homePath() + "/.icons";
    QFileDialog dialog(this, "Select Cursor", folder);
    dialog.setNameFilters(
        {"Cursor/Icon Files (*.cur *.ico)", "Cursor Files (*.cur)", "Icon Files (*.ico)"});
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        file_->setText(dialog.selectedFiles().front());
}

void CCursorSetupDlg::accept()
{
    if (actual_->isChecked()) {
        // The shape and file fields stay as they were, so the earlier custom choice is shown again
        // next time.
        st_.CustomCursor = 0;
        QDialog::accept();
        return;
    }
    // The record changes only when the cursor can be loaded.
    CRecorderSettings tried(st_);
    tried.CustomCursor = 1;
    if (fromFile_->isChecked()) {
        if (file_->text().isEmpty()) {
            say_("Please specify a cursor file");
            file_->setFocus();
            return;
        }
        tried.CursorFile = file_->text().toStdString();
        tried.CursorFromFile = 1;
    } else {
        tried.CursorShape = shape_->currentIndex();
        tried.CursorFromFile = 0;
    }
    // Built-in shapes go through the same loading as files, so either kind can be refused here.
    if (!tried.LoadCustomCursor()) {
        say_("Please specify a valid cursor file");
        return;
    }
    // tried began as a copy of st_, so assigning it whole brings over just what this method and
    // the loading changed.
    st_ = tried;
    QDialog::accept();
}

} // namespace flickwell
