/*
 * Wraps Qt's desktop services: opening addresses, asking whether a file type has a program,
 * choosing folders and showing a tray icon. TrayIcon owns a QSystemTrayIcon, turns two of its
 * activation reasons into signals of its own, and keeps in shown_ what Show() and Hide() last did.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QUrl>

namespace shell {

bool OpenAddress(const QString& address)
{
    const QString a = address.trimmed();
    if (a.isEmpty())
        return false;
    QUrl url(a, QUrl::StrictMode);
    // "C:\x" would parse with the one-letter scheme "c", so it is taken as a path; "mailto:" is
    // long enough to stay an address.
    if (!url.isValid() || url.scheme().size() < 2) // "C:" style or no scheme: a path
        url = QUrl::fromLocalFile(a);
    return QDesktopServices::openUrl(url);
}

bool HasOpener(const QString& path, const QStringList& searchPaths)
{
    // Files are opened through xdg-open; without it nothing opens them.
    if (QStandardPaths::findExecutable("xdg-open", searchPaths).isEmpty())
        return false;
    const QString query = QStandardPaths::findExecutable("xdg-mime", searchPaths);
    if (query.isEmpty())
        return true; // no way to ask: xdg-open will find out
    // Matching by extension alone means the file need not exist or be read.
    const QString type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    QProcess p;
    p.start(query, {"query", "default", type});
    // Without an answer in five seconds the tool is ended and the result is true, as when it is
    // not installed.
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return true;
    }
    return p.exitCode() == 0 && !p.readAllStandardOutput().trimmed().isEmpty();
}

QString VideosFolder()
{
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // mkpath also succeeds when the folder is already there.
    if (!videos.isEmpty() && QDir().mkpath(videos))
        return videos;
    return QDir::homePath();
}

std::optional<QString> BrowseForFolder(QWidget* parent, const QString& title, const QString& start)
{
    const QString dir = QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
    // Qt returns an empty string when the user cancels.
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

TrayIcon::TrayIcon(QObject* parent) : QObject(parent), icon_(std::make_unique<QSystemTrayIcon>())
{
    // Other reasons, such as a single click, are ignored.
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick)
            emit DoubleClicked();
        else if (r == QSystemTrayIcon::Context)
            emit MenuRequested();
    });
}

// Defined here because the header only declares QSystemTrayIcon, and deleting it needs the full
// type.
TrayIcon::~TrayIcon() = default;

bool TrayIcon::Available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::SetIcon(const QIcon& icon)
{
    icon_->setIcon(icon);
}

void TrayIcon::SetToolTip(const QString& tip)
{
    icon_->setToolTip(tip);
}

void TrayIcon::SetMenu(QMenu* menu)
{
    icon_->setContextMenu(menu);
}

bool TrayIcon::Show()
{
    if (!Available())
        return false;
    icon_->show();
    shown_ = true;
    return true;
}

void TrayIcon::Hide()
{
    icon_->hide();
    shown_ = false;
}

bool TrayIcon::IsShown() const
{
    return shown_;
}

} // namespace shell
