// The desktop shell as the programs use it: opening addresses and files with
// the desktop's handler, choosing a folder, private temporary files, the
// tray icon.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace shell {

// Opens a web or mail address, or a local file, with the desktop's handler.
// Never goes through a command line. False when no handler took it.
bool OpenAddress(const QString& address);

// Lets the user choose an existing folder, starting at `start`.
std::optional<QString> BrowseForFolder(QWidget* parent, const QString& title, const QString& start);

// A folder of the current user's own under the system temporary folder
// (mode 0700, owned by the user, not a link), created when missing. Empty
// when it cannot be made safe.
std::string UserTempFolder();

enum class CreateResult { Created, Exists, Failed };
// Creates an empty file that did not exist (O_EXCL, mode 0600, never
// through a symbolic link).
CreateResult CreateNewFile(const std::string& path);

// Milliseconds of a monotonic clock.
uint64_t TickCount();

// The notification-area icon. Shown only where the desktop has a tray.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    static bool Available();

    void SetIcon(const QIcon& icon);
    void SetToolTip(const QString& tip);
    // The menu the context button opens; owned by the caller.
    void SetMenu(QMenu* menu);
    // Shows the icon when a tray exists; answers whether it is shown.
    bool Show();
    void Hide();
    bool IsShown() const;

signals:
    void DoubleClicked();
    // The context button was released over the icon.
    void MenuRequested();

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
    bool shown_ = false;
};

} // namespace shell
