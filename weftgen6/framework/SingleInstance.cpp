#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

namespace {
constexpr char kRequest[] = "activate\n";
}

CSingleInstance::CSingleInstance(const QString& name, QObject* parent) : QObject(parent)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/weftgen6-%1").arg(getuid());
    QDir().mkpath(dir);
    path_ = dir + QLatin1Char('/') + name;
}

CSingleInstance::~CSingleInstance() = default;

bool CSingleInstance::AskRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(kRequest);
    socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    return true;
}

bool CSingleInstance::Listen(std::function<void()> activate)
{
    activate_ = std::move(activate);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path_)) {
        // A socket left by a copy that crashed answers nobody; replace it.
        QLocalServer::removeServer(path_);
        if (!server_->listen(path_))
            return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().startsWith("activate") && activate_)
                    activate_();
            });
        }
    });
    return true;
}
