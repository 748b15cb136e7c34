/*
 * Works out the folder recordings go to, and lets the user choose a folder through the shell
 * layer, copying the choice into an edit box.
 */
#include "ShellHelpers.h"

#include "RecorderSettings.h"
#include "Shell.h"

#include <QLineEdit>

namespace flickwell {

std::string OutputFolder(const CRecorderSettings& st)
{
    std::string folder = st.VideoFileOutputDir.empty() ? shell::VideosFolder().toStdString() : st.VideoFileOutputDir;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool OpenAddress(const QString& address)
{
    return shell::OpenAddress(address);
}

CFolderBrowser::CFolderBrowser(QWidget* parentDialog, QLineEdit* edit, QString title)
    : parent_(parentDialog), edit_(edit), title_(std::move(title)), path_(edit ? edit->text() : QString())
{
}

int CFolderBrowser::Browse()
{
    QString start = path_.trimmed();
    // "/home/a//" becomes "/home/a", while "/" alone stays.
    while (start.size() > 1 && start.endsWith('/'))
        start.chop(1);
    const auto chosen = shell::BrowseForFolder(parent_, title_, start);
    // Nothing chosen: 2 is returned, and path_ and the edit box keep their text.
    if (!chosen)
        return 2;
    path_ = *chosen;
    if (edit_)
        edit_->setText(path_);
    return 1;
}

} // namespace flickwell
