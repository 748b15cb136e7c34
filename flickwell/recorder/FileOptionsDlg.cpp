/*
 * Edits how movies are named and where they are put. The constructor fills the controls from st_,
 * and OnNaming() enables the fields of the checked naming mode. Edits stay in the controls until
 * OnKillActive(), which checks the folder first and then the name or prefix in use; when a check
 * fails it returns false before any of the values is stored.
 */
#include "FileOptionsDlg.h"

#include "RecorderSettings.h"
#include "ShellHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace flickwell {

namespace {
const char* const kBadFileName =
    "An invalid filename was specified.  A filename cannot contain any of the following characters:\n\\/:*?\"<>|";
}

CFileOptionsDlg::CFileOptionsDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent)
    : COptionPage("File", record, host, parent)
{
    auto* naming = new QGroupBox("File Naming", this);
    auto* grid = new QGridLayout(naming);
    const char* const choices[] = {"Ask for File Name", "Fixed File Name", "Automatic File Name"};
    for (int i = 0; i < 3; ++i) {
        naming_[size_t(i)] = new QRadioButton(choices[i], naming);
        naming_[size_t(i)]->setObjectName(choices[i]);
        // clicked comes from the user's clicks and not from setChecked(), which is why the
        // constructor calls OnNaming() itself after setting the first choice.
        connect(naming_[size_t(i)], &QRadioButton::clicked, this, &CFileOptionsDlg::OnNaming);
    }
    nameLabel_ = new QLabel("Name:", naming);
    name_ = new QLineEdit(QString::fromStdString(st_.VideoFixedFileName), naming);
    name_->setObjectName("VideoFixedFileName");
    prefixLabel_ = new QLabel("Prefix:", naming);
    prefix_ = new QLineEdit(QString::fromStdString(st_.VideoAutoFilePrefix), naming);
    prefix_->setObjectName("VideoAutoFilePrefix");
    grid->addWidget(naming_[0], 0, 0, 1, 3);
    grid->addWidget(naming_[1], 1, 0);
    grid->addWidget(nameLabel_, 1, 1);
    grid->addWidget(name_, 1, 2);
    grid->addWidget(naming_[2], 2, 0);
    grid->addWidget(prefixLabel_, 2, 1);
    grid->addWidget(prefix_, 2, 2);

    auto* output = new QGroupBox("Output Folder:", this);
    auto* row = new QGridLayout(output);
    folder_ = new QComboBox(output);
    folder_->setObjectName("VideoFileOutputDir");
    folder_->setEditable(true);
    folder_->setInsertPolicy(QComboBox::NoInsert);
    folder_->setMinimumWidth(260);
    // Puts the stored folder at the front of the recent list before the combo box is filled, so
    // that index 0 below selects it.
    if (!st_.VideoFileOutputDir.empty())
        st_.FileOutputDirMru.Add(st_.VideoFileOutputDir);
    for (const std::string& dir : st_.FileOutputDirMru.Entries())
        folder_->addItem(QString::fromStdString(dir));
    if (!st_.VideoFileOutputDir.empty() && folder_->count() > 0)
        folder_->setCurrentIndex(0);
    else
        folder_->setEditText(QString::fromStdString(OutputFolder(st_))); // where takes go until one is chosen
    auto* browse = new QToolButton(output);
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setToolTip("Browse");
    // The browser is given the combo box's own edit field, so a browsed folder is checked in
    // OnKillActive() like a typed one.
    connect(browse, &QToolButton::clicked, this,
            [this] { CFolderBrowser(this, folder_->lineEdit(), "Please select a folder").Browse(); });
    row->addWidget(folder_, 0, 0);
    row->addWidget(browse, 0, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(naming);
    layout->addWidget(output);
    layout->addStretch(1);

    // An out-of-range stored value picks the nearest choice: 7 checks "Automatic File Name".
    naming_[size_t(std::clamp(st_.VideoFileNaming, 0, 2))]->setChecked(true);
    OnNaming();
    WatchControls();
}

int CFileOptionsDlg::Naming() const
{
    for (int i = 0; i < 3; ++i)
        if (naming_[size_t(i)]->isChecked())
            return i;
    return 0;
}

// The name belongs to mode 1 and the prefix to mode 2; in mode 0 both are disabled.
void CFileOptionsDlg::OnNaming()
{
    const int n = Naming();
    nameLabel_->setEnabled(n == 1);
    name_->setEnabled(n == 1);
    prefixLabel_->setEnabled(n == 2);
    prefix_->setEnabled(n == 2);
}

bool CFileOptionsDlg::OnKillActive()
{
    QString folder = folder_->currentText().trimmed();
    if (!folder.isEmpty()) {
        const QString previous = QString::fromStdString(st_.VideoFileOutputDir);
        // The second argument is the folder stored so far, or the program folder when none is
        // stored.
        folder = ResolveFolder(folder, previous.isEmpty() ? QString::fromStdString(st_.ProgramFolder()) : previous);
        if (!CheckFolder(folder_, folder, "Folder: %1 does not exist.\n\nCreate Folder?"))
            return false;
    }
    const int naming = Naming();
    // The cut to 260 comes before the trim, so leading spaces count: three of them leave at most
    // 257 characters of name.
    const QString name = name_->text().left(260).trimmed();
    const QString prefix = prefix_->text().left(260).trimmed();
    // A folder is required just for the fixed and automatic modes; when the name is asked for, it
    // may stay empty.
    if (naming == 1) {
        if (folder.isEmpty())
            return Refuse(name_, "Please specify an output folder");
        if (name.isEmpty())
            return Refuse(name_, "Please specify a file name");
        if (HasForbiddenFileCharacter(name))
            return Refuse(name_, kBadFileName);
    } else if (naming == 2) {
        if (folder.isEmpty())
            return Refuse(prefix_, "Please specify an output folder");
        if (prefix.isEmpty())
            return Refuse(prefix_, "Please specify an auto file name prefix");
        if (HasForbiddenFileCharacter(prefix))
            return Refuse(prefix_, kBadFileName);
    }
    // No check follows from here on, so the values are stored together.
    st_.VideoFileNaming = naming;
    // Text typed into the field of a mode that is not chosen is dropped, and its stored value
    // stays.
    if (naming == 1)
        st_.VideoFixedFileName = name.toStdString();
    if (naming == 2)
        st_.VideoAutoFilePrefix = prefix.toStdString();
    st_.FileOutputDirMru.Add(folder.toStdString());
    // An empty folder is stored as empty; the constructor then shows what OutputFolder() returns.
    st_.VideoFileOutputDir = folder.toStdString();
    return true;
}

} // namespace flickwell
