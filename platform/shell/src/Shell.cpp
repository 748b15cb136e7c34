#include "Shell.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QSystemTrayIcon>
#include <QUrl>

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
