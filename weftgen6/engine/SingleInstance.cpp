#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr char kRequest[] = "activate\n";
constexpr int kAskAttempts = 15;
constexpr int kAskPauseMs = 200;
} // namespace

namespace {

// A socket name that stands for the lock file: a socket file beside it
// would not fit a socket address under a long folder name.
QString SocketNameFor(const QString& lockPath, const QString& name)
{
    const QByteArray hash = QCryptographicHash::hash(lockPath.toUtf8(), QCryptographicHash::Sha256).toHex();
    return name + QLatin1Char('-') + QString::fromLatin1(hash.left(32));
}

// Only the user's own copies may ask: the socket's name is open to all.
bool SameUser(const QLocalSocket& peer)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(int(peer.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::getuid();
}

} // namespace

CSingleInstance::CSingleInstance(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent), m_lockPath(folder + QLatin1Char('/') + name + QStringLiteral(".lock")),
      m_socketName(SocketNameFor(m_lockPath, name))
{
}

CSingleInstance::~CSingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_fd >= 0)
        ::close(m_fd); // frees the lock
}

CSingleInstance::Lock CSingleInstance::Acquire()
{
    if (m_fd >= 0)
        return Lock::Held;
    const QByteArray path = m_lockPath.toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Lock::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_fd = fd;
        return Lock::Held;
    }
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? Lock::TakenByAnotherCopy : Lock::Unavailable;
}

bool CSingleInstance::AskRunningCopy()
{
    // A copy that won the lock a moment ago may not listen yet.
    for (int attempt = 0; attempt < kAskAttempts; ++attempt) {
        QLocalSocket socket;
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket.connectToServer(m_socketName);
        if (socket.waitForConnected(500)) {
            socket.write(kRequest);
            socket.waitForBytesWritten(500);
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(kAskPauseMs);
    }
    return false;
}

bool CSingleInstance::Listen(std::function<void()> activate)
{
    if (m_fd < 0)
        return false; // only the copy holding the lock answers
    m_activate = std::move(activate);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!m_server->listen(m_socketName))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            if (!SameUser(*peer)) {
                peer->abort();
                peer->deleteLater();
                continue;
            }
            // The request may be in before the socket is handed over, and
            // the asking copy gone: read what is there now and what comes.
            const auto read = [this, peer] {
                if (peer->bytesAvailable() > 0 && peer->readAll().startsWith("activate") && m_activate)
                    m_activate();
            };
            connect(peer, &QLocalSocket::readyRead, this, read);
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            read();
        }
    });
    return true;
}
