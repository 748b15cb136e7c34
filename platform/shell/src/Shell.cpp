#include "Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QSystemTrayIcon>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace shell {

bool OpenAddress(const QString& address)
{
    const QString a = address.trimmed();
    if (a.isEmpty())
        return false;
    QUrl url(a, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().size() < 2) // "C:" style or no scheme: a path
        url = QUrl::fromLocalFile(a);
    return QDesktopServices::openUrl(url);
}

std::optional<QString> BrowseForFolder(QWidget* parent, const QString& title, const QString& start)
{
    const QString dir = QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

std::string UserTempFolder()
{
    const std::string dir = QDir::tempPath().toStdString() + "/flickwell-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077))
        return {};
    return dir;
}

CreateResult CreateNewFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? CreateResult::Exists : CreateResult::Failed;
    close(fd);
    return CreateResult::Created;
}

uint64_t TickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

TrayIcon::TrayIcon(QObject* parent) : QObject(parent), icon_(std::make_unique<QSystemTrayIcon>())
{
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick)
            emit DoubleClicked();
        else if (r == QSystemTrayIcon::Context)
            emit MenuRequested();
    });
}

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
