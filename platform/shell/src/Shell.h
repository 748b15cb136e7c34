// The desktop shell as the programs use it: opening addresses and files with
// the desktop's handler, choosing a folder, the tray icon; private temporary
// files come from TempFiles.h, which needs no windows.
#pragma once

#include "TempFiles.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>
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

// Whether the desktop has a program that opens the local file `path` (by its
// type): false when nothing is there to open files at all, or when the
// desktop names no default program for the file's type. Looks for the
// desktop's tools in `searchPaths` (the PATH when empty).
bool HasOpener(const QString& path, const QStringList& searchPaths = {});

// The user's videos folder (XDG), made when it does not exist yet; the home
// folder when it cannot be made.
QString VideosFolder();

// Lets the user choose an existing folder, starting at `start`.
std::optional<QString> BrowseForFolder(QWidget* parent, const QString& title, const QString& start);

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
