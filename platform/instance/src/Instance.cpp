/*
 * Finds another process of the same user by class name and hands it one fixed-size request over a
 * local socket. Both sides derive the path from SocketPath, so they meet there without any other
 * agreement. A client goes through Connect, which also checks who owns the other end, then writes
 * its request; only Send waits for a four-byte reply. Listen probes the path before taking it
 * over, after which OnNewConnection admits peers and OnReadable decodes each request and runs the
 * matching handler.
 */
#include "Instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace instance {

namespace {

// Kind at offset 0, message at 1, w at 5 and l at 13, 21 bytes in all. EncodeRequest and
// OnReadable both rely on these offsets and on host byte order, so they must change together.
constexpr int kRequestSize = 1 + 4 + 8 + 8;
constexpr int kConnectTimeoutMs = 2000;

// A folder only the current user can enter: ours, not a link, no group or
// other access.
bool IsPrivateFolder(const std::string& dir)
{
    // lstat looks at the entry itself, so a symbolic link fails the directory test even when its
    // target would pass. The mask accepts 0700 and refuses 0755, because 0755 & 077 leaves 055.
    struct stat st {};
    if (dir.empty() || lstat(dir.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

std::string PrivateFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && IsPrivateFolder(runtime))
        return runtime;
    const std::string dir = QDir::tempPath().toStdString() + "/instance-" + std::to_string(getuid());
    // The result is ignored because the folder usually exists from an earlier run. The check below
    // decides either way, and also refuses a folder that someone else made first.
    mkdir(dir.c_str(), 0700);
    return IsPrivateFolder(dir) ? dir : std::string();
}

std::array<char, kRequestSize> EncodeRequest(RequestKind kind, uint32_t msg, int64_t w, int64_t l)
{
    std::array<char, kRequestSize> b{};
    b[0] = char(kind);
    std::memcpy(b.data() + 1, &msg, 4);
    std::memcpy(b.data() + 5, &w, 8);
    std::memcpy(b.data() + 13, &l, 8);
    return b;
}

// Connects to the running instance and makes sure it is one of ours.
std::unique_ptr<QLocalSocket> Connect(const std::string& className)
{
    const std::string path = SocketPath(className);
    if (path.empty())
        return nullptr;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(QString::fromStdString(path));
    if (!socket->waitForConnected(kConnectTimeoutMs))
        return nullptr;
    // A successful connect says nothing about who is listening, so the owner is checked before any
    // request is written.
    if (!PeerIsSameUser(socket->socketDescriptor())) {
        socket->abort();
        return nullptr;
    }
    return socket;
}

bool Deliver(const std::string& className, RequestKind kind, uint32_t msg, int64_t w, int64_t l)
{
    auto socket = Connect(className);
    if (!socket)
        return false;
    const auto req = EncodeRequest(kind, msg, w, l);
    socket->write(req.data(), req.size());
    // True means the bytes were written to the socket, not that a handler ran. The result is kept
    // before the disconnect so that closing can't alter it.
    const bool ok = socket->waitForBytesWritten(kConnectTimeoutMs);
    socket->disconnectFromServer();
    return ok;
}

} // namespace

std::string SocketPath(const std::string& className)
{
    const std::string dir = PrivateFolder();
    if (dir.empty() || className.empty())
        return {};
    std::string name;
    // Everything else, slashes included, becomes an underscore, so the name stays a single path
    // component: "Some Class" gives Some_Class.sock. Names that differ only in replaced characters
    // map to the same socket. The cast is needed because isalnum is undefined for negative char
    // values.
    for (char c : className)
        name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.') ? c : '_';
    return dir + "/" + name + ".sock";
}

bool PeerIsSameUser(intptr_t socketDescriptor)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    // The kernel fills in the credentials, so they don't depend on anything the peer sends. A
    // failed query counts as a different user.
    if (socketDescriptor < 0 || getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}

std::optional<int32_t> Send(const std::string& className, uint32_t msg, int64_t wParam, int64_t lParam, int timeoutMs)
{
    auto socket = Connect(className);
    if (!socket)
        return std::nullopt;
    const auto req = EncodeRequest(RequestKind::Send, msg, wParam, lParam);
    socket->write(req.data(), req.size());
    // timeoutMs bounds each wait on its own, not the whole call; connecting has its separate limit
    // in Connect.
    if (!socket->waitForBytesWritten(timeoutMs))
        return std::nullopt;
    // The reply may arrive in pieces, so the loop goes on until a whole int32 is buffered. A
    // timeout or a server that hangs up without replying ends in nullopt.
    while (socket->bytesAvailable() < 4) {
        if (!socket->waitForReadyRead(timeoutMs))
            return std::nullopt;
    }
    int32_t answer = 0;
    socket->read(reinterpret_cast<char*>(&answer), 4);
    socket->disconnectFromServer();
    return answer;
}

bool Post(const std::string& className, uint32_t msg, int64_t wParam, int64_t lParam)
{
    return Deliver(className, RequestKind::Post, msg, wParam, lParam);
}

bool Activate(const std::string& className)
{
    return Deliver(className, RequestKind::Activate, 0, 0, 0);
}

bool IsRunning(const std::string& className)
{
    // The temporary connection closes at once without a request, which the server drops without
    // calling a handler.
    return Connect(className) != nullptr;
}

Server::Server(QObject* parent) : QObject(parent) {}

Server::~Server()
{
    if (server_)
        server_->close();
}

bool Server::IsListening() const
{
    return server_ && server_->isListening();
}

Server::ListenResult Server::Listen(const std::string& className)
{
    const std::string path = SocketPath(className);
    if (path.empty())
        return ListenResult::Failed;
    const QString qpath = QString::fromStdString(path);
    {
        // Any listener counts here, with no check of its user, since the path is taken in either
        // case. The inner scope destroys the probe before the server is set up.
        QLocalSocket probe;
        probe.connectToServer(qpath);
        if (probe.waitForConnected(kConnectTimeoutMs)) {
            probe.abort();
            return ListenResult::AlreadyRunning;
        }
        const auto err = probe.error();
        // Only these two errors show that nobody listens: no socket at the path, or one that
        // refuses. After anything else, such as a timeout, a live instance may still own the path,
        // so it is left alone.
        if (err != QLocalSocket::ServerNotFoundError && err != QLocalSocket::ConnectionRefusedError)
            return ListenResult::Failed;
    }
    // Nobody answers there: whatever lies at the path is left over from a
    // dead instance.
    QLocalServer::removeServer(qpath);
    server_ = std::make_unique<QLocalServer>();
    // The access option has to be set before listen, which creates the socket.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(qpath)) {
        // The error must be read before reset destroys the server. An address in use means another
        // instance took the path after the probe.
        const bool inUse = server_->serverError() == QAbstractSocket::AddressInUseError;
        server_.reset();
        return inUse ? ListenResult::AlreadyRunning : ListenResult::Failed;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &Server::OnNewConnection);
    return ListenResult::Listening;
}

void Server::OnNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is drained until it
    // returns null.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!PeerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        // Bytes that came in before readyRead was connected would raise no further signal, so they
        // are picked up here.
        if (socket->bytesAvailable() > 0)
            OnReadable(socket);
    }
}

void Server::OnReadable(QLocalSocket* socket)
{
    // A partial request stays buffered until a later readyRead completes it: with 20 of the 21
    // bytes present this returns without reading. The mark is set before the handler runs, so a
    // nested event loop can't dispatch the same connection twice.
    if (socket->property("handled").toBool() || socket->bytesAvailable() < kRequestSize)
        return;
    // One request per connection.
    socket->setProperty("handled", true);
    std::array<char, kRequestSize> b{};
    socket->read(b.data(), b.size());
    uint32_t msg = 0;
    int64_t w = 0, l = 0;
    std::memcpy(&msg, b.data() + 1, 4);
    std::memcpy(&w, b.data() + 5, 8);
    std::memcpy(&l, b.data() + 13, 8);
    switch (RequestKind(uint8_t(b[0]))) {
    case RequestKind::Send: {
        // Without a handler the reply is 0, so the sender gets an answer instead of waiting for
        // its timeout.
        const int32_t answer = onMessage_ ? onMessage_(msg, w, l) : 0;
        socket->write(reinterpret_cast<const char*>(&answer), 4);
        socket->flush();
        break;
    }
    case RequestKind::Post:
        if (onMessage_)
            onMessage_(msg, w, l);
        break;
    case RequestKind::Activate:
        if (onActivate_)
            onActivate_();
        break;
    default:
        socket->abort();
        break;
    }
}

} // namespace instance
