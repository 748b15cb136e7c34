// Small helpers the recorder's windows and capture engine share: unique
// temporary files, opening addresses, the folder browser of the option pages.
#pragma once

#include <QString>
#include <string>

class QLineEdit;
class QWidget;

namespace flickwell {

// Creates an empty file folder/base<ticks in hex><extension> that did not
// exist before (private to the user) and answers its path in `outPath`.
// Another file of that name makes it try the next number. False with an
// empty path on any other failure. Safe on any thread.
bool UniqueTempFile(const std::string& folder, const std::string& base, const std::string& extension,
                    std::string& outPath);

// Opens an address with the desktop's handler; false when none took it.
bool OpenAddress(const QString& address);

// Whether the program's own video capture device (a loopback device whose
// name contains "vidlore", any case) is present among the video devices
// listed in `classFolder` (each device a folder with a "name" file).
bool LiveOutputDeviceInstalled(const std::string& classFolder = "/sys/class/video4linux");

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
