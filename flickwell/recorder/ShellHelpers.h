// Small helpers of the recorder's windows: opening addresses and the folder
// browser of the option pages; the file helpers come from ShellFiles.h.
#pragma once

#include "ShellFiles.h"

#include <QString>
#include <string>

class QLineEdit;
class QWidget;

namespace flickwell {

class CRecorderSettings;

// Where finished takes go: the output folder of the settings, or the user's
// videos folder (XDG) when none was chosen; ends in "/".
std::string OutputFolder(const CRecorderSettings& st);

// Opens an address with the desktop's handler; false when none took it.
bool OpenAddress(const QString& address);

// The "Browse..." button of a path edit box.
class CFolderBrowser {
public:
    CFolderBrowser(QWidget* parentDialog, QLineEdit* edit, QString title);
    // 1 when a folder was chosen (the edit box and Path() then hold it), 2 otherwise.
    int Browse();
    const QString& Path() const { return path_; }

private:
    QWidget* parent_;
    QLineEdit* edit_;
    QString title_;
    QString path_;
};

} // namespace flickwell
