/*
 * Uses a lock file to settle which copy runs and a local socket to pass requests to it. Acquire
 * comes first: the copy that gets Held can go on to Listen, while one told TakenByAnotherCopy can
 * call AskRunningCopy. Both paths are built from the same folder and name, so copies meet only
 * when these agree.
 */
#include "SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
constexpr char kRequest[] = "activate\n";
constexpr int kAskAttempts = 15;
constexpr int kAskPauseMs = 200;
} // namespace

CSingleInstance::CSingleInstance(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent), m_lockPath(folder + QLatin1Char('/') + name + QStringLiteral(".lock")),
      m_socketPath(folder + QLatin1Char('/') + name + QStringLiteral(".sock"))
{
}

CSingleInstance::~CSingleInstance()
{
    // The socket file goes before the lock does; the other way round, a new holder could already
    // be listening and lose its socket.
    if (m_server) {
        m_server->close();
        QLocalServer::removeServer(m_socketPath);
    }
    if (m_fd >= 0)
        ::close(m_fd); // frees the lock
}

CSingleInstance::Lock CSingleInstance::Acquire()
{
    if (m_fd >= 0)
        return Lock::Held;
    const QByteArray path = m_lockPath.toLocal8Bit();
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor, which would hold
    // the flock after this copy ends.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Lock::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_fd = fd;
        return Lock::Held;
    }
    // Saved first because close() may overwrite errno. Only EWOULDBLOCK shows that somebody else
    // holds the lock.
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? Lock::TakenByAnotherCopy : Lock::Unavailable;
}

// Tries 15 times with 200 ms after each failure, so about 3 s when every connection is refused at
// once. True means a connection was made; no reply is read.
bool CSingleInstance::AskRunningCopy()
{
    // A copy that won the lock a moment ago may not listen yet.
    for (int attempt = 0; attempt < kAskAttempts; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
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
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, any socket file left here is one a dead copy left.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().startsWith("activate") && m_activate)
                    m_activate();
            });
        }
    });
    return true;
}
