/*
 * Builds the page's check boxes from a table that pairs a label with a settings field, and adds
 * the temporary folder box below them. The constructor fills the controls from the settings
 * record; OnKillActive checks the folder and then writes the controls back through the same field
 * pointers. Nothing reaches the record until the folder has passed.
 */
#include "CaptureOptionsDlg.h"

#include "RecorderSettings.h"
#include "Shell.h"
#include "ShellHelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace flickwell {

namespace {

using S = CRecorderSettings;
struct SwitchText {
    const char* text;
    int32_t S::*field;
};
// Row order matters: the constructor picks out row 2 for NotBuilt and places "Always on top" by
// position, so a row added in between shifts both.
const SwitchText kSwitches[] = {
    {"Minimize before starting capture", &S::VideoMinimize},
    {"Pause before starting capture", &S::VideoPauseOnStart},
    {"Boost priority during capture", &S::VideoPriorityBoost},
    {"Hide capture rectangle", &S::VideoHideRect},
    {"Solid capture rectangle", &S::VideoSolidRect},
    {"Play movie after saving file", &S::VideoAutoPlay},
    {"Report dropped frames", &S::ReportDroppedFrames},
    {"Round frame size to a 4 pixel boundary", &S::RoundFrameSize},
};

} // namespace

CCaptureOptionsDlg::CCaptureOptionsDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent)
    : COptionPage("Program", record, host, parent)
{
    auto* layout = new QVBoxLayout(this);
    for (const SwitchText& s : kSwitches) {
        auto* box = new QCheckBox(s.text, this);
        box->setObjectName(s.text);
        box->setChecked(st_.*s.field != 0);
        layout->addWidget(box);
        switches_.push_back({box, s.field});
    }
    onTop_ = new QCheckBox("Always on top", this);
    onTop_->setObjectName("Always on top");
    // The preference is stored the other way round: a set kPrefNotTopmost clears the box.
    onTop_->setChecked(!st_.Preference(kPrefNotTopmost));
    // Position 7 is just before the last of the eight switches, the frame size rounding.
    layout->insertWidget(7, onTop_);
    // The capture thread keeps its normal priority.
    NotBuilt({switches_[2].box});

    auto* group = new QGroupBox("Temporary File Folder", this);
    auto* row = new QGridLayout(group);
    folder_ = new QLineEdit(group);
    folder_->setObjectName("VideoTempDir");
    // The stored folder comes first, then the user's temporary folder, then the program's.
    QString folder = QString::fromStdString(st_.VideoTempDir);
    if (folder.isEmpty())
        folder = QString::fromStdString(shell::UserTempFolder());
    if (folder.isEmpty())
        folder = QString::fromStdString(st_.ProgramFolder());
    folder_->setText(folder);
    auto* browse = new QToolButton(group);
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setToolTip("Browse");
    connect(browse, &QToolButton::clicked, this, [this] { CFolderBrowser(this, folder_, "Please select a folder").Browse(); });
    row->addWidget(folder_, 0, 0);
    row->addWidget(browse, 0, 1);
    layout->addWidget(group);
    layout->addStretch(1);
    WatchControls();
}

bool CCaptureOptionsDlg::OnKillActive()
{
    // The cut comes before the trim, so leading blanks count towards the 260 characters.
    const QString text = folder_->text().left(260).trimmed();
    if (text.isEmpty())
        return Refuse(folder_, "Please specify an output folder");
    const QString folder = ResolveFolder(text, QString::fromStdString(st_.ProgramFolder()));
    if (!CheckFolder(folder_, folder, "Folder: %1 does not exist.\n\nCreate Folder Now?"))
        return false;
    st_.VideoTempDir = folder.toStdString();
    // A disabled box leaves its field as it was; an enabled one reduces it to 0 or 1.
    for (const Switch& s : switches_)
        if (s.box->isEnabled())
            st_.*s.field = s.box->isChecked() ? 1 : 0;
    st_.SetPreference(kPrefNotTopmost, !onTop_->isChecked());
    return true;
}

} // namespace flickwell
